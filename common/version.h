// The version of this build, from the top-level project(): what every tool
// and the program answer to --version.
#pragma once

#include <cstdio>

extern const char* const kMensorVersion;

// "NAME VERSION" and the one line help2man takes as the version, to `to`.
void PrintVersion(const char* program, std::FILE* to = stdout);

// The answer to --help on standard output: `usage` (as printed after bad
// usage, "usage: ...") headed "Usage:" as help2man reads it, a blank line,
// then `text`.
void PrintHelp(const char* usage, const char* text);
