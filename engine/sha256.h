// SHA-256 (FIPS 180-4), for checking that a data file is the one the build
// produced. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <string>

// The digest of `size` bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const unsigned char* data, std::size_t size);
