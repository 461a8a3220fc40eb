/*
 * Prints the version line and the help text, the version being fixed at compile time by
 * MENSOR_VERSION.
 */
#include "common/version.h"

#include <cstring>

const char* const kMensorVersion = MENSOR_VERSION;

void PrintVersion(const char* program, std::FILE* to) {
  std::fprintf(to, "%s %s\n", program, kMensorVersion);
}

void PrintHelp(const char* usage, const char* text) {
  if (std::strncmp(usage, "usage:", 6) == 0) {
    std::fputs("Usage:", stdout);
    // Skips the six characters already printed with a capital, so "usage: tool" becomes "Usage:
    // tool".
    usage += 6;
  }
  std::fputs(usage, stdout);
  std::fputs("\n", stdout);
  std::fputs(text, stdout);
}
