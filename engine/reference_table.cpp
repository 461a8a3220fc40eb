#include "engine/reference_table.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/sha256.h"

ReferenceTableData ReferenceTable;

namespace {

double ReadLittleEndianDouble(const unsigned char* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

struct KnownRecord {
  int record;
  const char* what;
  ReferenceRecord lms;
};

// Published values: the first and last row of every section and a few rows
// inside, so that a file of another table, one shifted by some records or
// one written in another byte order is caught even without its checksum.
constexpr KnownRecord kKnownRecords[] = {
    {1, "weight-for-age, boys, day 0", {0.3487, 3.3464, 0.14602}},
    {401, "weight-for-age, boys, day 400", {0.0552, 9.9065, 0.10953}},
    {1857, "weight-for-age, boys, day 1856", {-0.1534, 18.4968, 0.1358}},
    {1858, "weight-for-age, girls, day 0", {0.3809, 3.2322, 0.14171}},
    {2786, "weight-for-age, girls, day 928", {-0.311, 12.8012, 0.12609}},
    {3714, "weight-for-age, girls, day 1856", {-0.3531, 18.389, 0.14892}},
    {3715, "length/height-for-age, boys, day 0", {1, 49.8842, 0.03795}},
    {5571, "length/height-for-age, boys, day 1856", {1, 110.4969, 0.04226}},
    {5572, "length/height-for-age, girls, day 0", {1, 49.1477, 0.0379}},
    {6303, "length/height-for-age, girls, day 731", {1, 85.7299, 0.03764}},
    {7428, "length/height-for-age, girls, day 1856", {1, 109.9352, 0.04358}},
    {7429, "weight-for-length, boys, 45.0 cm", {-0.3521, 2.441, 0.09182}},
    {7702, "weight-for-length, boys, 72.3 cm", {-0.3521, 8.9353, 0.08259}},
    {8079, "weight-for-length, boys, 110.0 cm", {-0.3521, 18.2689, 0.08755}},
    {8080, "weight-for-length, girls, 45.0 cm", {-0.3833, 2.4607, 0.09029}},
    {8730, "weight-for-length, girls, 110.0 cm", {-0.3833, 18.3324, 0.09401}},
    {8731, "weight-for-height, boys, 65.0 cm", {-0.3521, 7.4327, 0.08217}},
    {9281, "weight-for-height, boys, 120.0 cm", {-0.3521, 22.353, 0.09424}},
    {9282, "weight-for-height, girls, 65.0 cm", {-0.3833, 7.2402, 0.09113}},
    {9632, "weight-for-height, girls, 100.0 cm", {-0.3833, 15.2246, 0.09088}},
    {9832, "weight-for-height, girls, 120.0 cm", {-0.3833, 22.8173, 0.09828}},
    {9833, "BMI-for-age, boys, day 0", {-0.3053, 13.4069, 0.0956}},
    {11689, "BMI-for-age, boys, day 1856", {-0.7235, 15.184, 0.0874}},
    {11690, "BMI-for-age, girls, day 0", {-0.0631, 13.3363, 0.09272}},
    {12690, "BMI-for-age, girls, day 1000", {-0.5684, 15.4604, 0.08465}},
    {13546, "BMI-for-age, girls, day 1856", {-0.5684, 15.2798, 0.09825}},
};

const KnownRecord* FindKnownRecord(int record) {
  for (const KnownRecord& k : kKnownRecords)
    if (k.record == record) return &k;
  return nullptr;
}

bool SameValues(const ReferenceRecord& a, const ReferenceRecord& b) {
  return a.L == b.L && a.M == b.M && a.S == b.S;
}

// The file's bytes, at most one more than a whole table (enough to tell a
// longer file from the right one). False when it cannot be opened.
bool ReadImage(const std::string& path, std::vector<unsigned char>& image) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  image.resize(kReferenceFileBytes + 1);
  image.resize(std::fread(image.data(), 1, image.size(), f));
  std::fclose(f);
  return true;
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

enum class Recorded { Absent, Unreadable, Read };

// The digest a checksum file records: its first 64 characters, which must be
// hexadecimal digits (upper case accepted), followed by nothing but the rest
// of a sha256sum line.
Recorded ReadRecordedDigest(const std::string& path, std::string& digest) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Recorded::Absent;
  char text[256];
  const std::size_t got = std::fread(text, 1, sizeof text, f);
  std::fclose(f);
  if (got < 64 || (got > 64 && !std::isspace(static_cast<unsigned char>(text[64]))))
    return Recorded::Unreadable;
  digest.clear();
  for (std::size_t i = 0; i < 64; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isxdigit(c)) return Recorded::Unreadable;
    digest.push_back(static_cast<char>(std::tolower(c)));
  }
  return Recorded::Read;
}

ReferenceLoadResult Refuse(ReferenceTableData& table, std::string problem) {
  table.records.fill(ReferenceRecord{});
  ReferenceLoadResult result;
  result.status = ReferenceLoadResult::Status::Refused;
  result.problem = std::move(problem);
  return result;
}

}  // namespace

int FirstWrongKnownRecord(const ReferenceTableData& table, int records) {
  for (const KnownRecord& k : kKnownRecords) {
    if (k.record <= records && !SameValues(table[k.record], k.lms)) return k.record;
  }
  return 0;
}

int DecodeReferenceRecords(const unsigned char* data, std::size_t size, ReferenceTableData& table) {
  std::size_t count = size / kReferenceRecordBytes;
  if (count > static_cast<std::size_t>(kReferenceRecordCount)) count = kReferenceRecordCount;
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

ReferenceLoadResult LoadCheckedReferenceTable(const std::string& path, ReferenceTableData& table) {
  table.records.fill(ReferenceRecord{});
  std::vector<unsigned char> image;
  if (!ReadImage(path, image)) return {};

  const std::string checksumPath = path + kReferenceChecksumSuffix;
  std::string recorded;
  switch (ReadRecordedDigest(checksumPath, recorded)) {
    case Recorded::Absent:
      // Program folders from before the checksum have none; the known
      // records below still guard them.
      break;
    case Recorded::Unreadable:
      return Refuse(table, FileName(checksumPath) + " beside it does not hold a SHA-256 checksum");
    case Recorded::Read:
      if (Sha256Hex(image.data(), image.size()) != recorded)
        return Refuse(table, "its content differs from the checksum in " + FileName(checksumPath));
      break;
  }

  const int records = DecodeReferenceRecords(image.data(), image.size(), table);
  if (const int wrong = FirstWrongKnownRecord(table, records)) {
    return Refuse(table, "record " + std::to_string(wrong) + " (" + FindKnownRecord(wrong)->what +
                             ") does not hold the published values");
  }
  ReferenceLoadResult result;
  result.status = ReferenceLoadResult::Status::Loaded;
  result.records = records;
  return result;
}

ReferenceLoadResult LoadReferenceTable() {
  return LoadCheckedReferenceTable(kReferenceFileName, ReferenceTable);
}
