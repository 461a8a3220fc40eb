#include "reference_table.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

ReferenceTableData ReferenceTable;

namespace {

double ReadLittleEndianDouble(const unsigned char* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

int DecodeReferenceRecords(const unsigned char* data, std::size_t size,
                           ReferenceTableData& table) {
  std::size_t count = size / kReferenceRecordBytes;
  if (count > static_cast<std::size_t>(kReferenceRecordCount))
    count = kReferenceRecordCount;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* p = data + i * kReferenceRecordBytes;
    ReferenceRecord& r = table.records[i + 1];
    r.L = ReadLittleEndianDouble(p);
    r.M = ReadLittleEndianDouble(p + 8);
    r.S = ReadLittleEndianDouble(p + 16);
  }
  return static_cast<int>(count);
}

int LoadReferenceTableFrom(const std::string& path, ReferenceTableData& table) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  // One block read of at most the whole table; anything past it is ignored.
  std::vector<unsigned char> buffer(kReferenceFileBytes);
  std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
  std::fclose(f);
  return DecodeReferenceRecords(buffer.data(), got, table);
}

void LoadReferenceTable() { LoadReferenceTableFrom(kReferenceFileName, ReferenceTable); }
