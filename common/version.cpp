#include "common/version.h"

const char* const kMensorVersion = MENSOR_VERSION;

void PrintVersion(const char* program, std::FILE* to) {
  std::fprintf(to, "%s %s\n", program, kMensorVersion);
}
