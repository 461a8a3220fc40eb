/*
 * Loads two binary tables of L, M and S values into memory and decides whether their content may
 * be used. The checked path clears the table, reads the file, compares its SHA-256 with a digest
 * passed in or recorded beside the file, decodes the records, and finally compares selected ones
 * with known values. A mismatch clears the table again and returns a reason as text. The unchecked
 * path only reads and decodes. Templates carry the work for both table types, and the public
 * functions choose the table and its list of known records.
 */
#include "engine/reference_table.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/sha256.h"

// Shared by the whole process without locking, and a load clears it before refilling it, so
// loading has to finish before any other thread computes with it.
ReferenceTableData ReferenceTable;
AdditionalReferenceTableData AdditionalReferenceTable;

namespace {

// Building the value by shifts, from the highest byte p[7] down, gives the same result on hosts of
// either byte order. Bytes 00 00 00 00 00 00 F0 3F become 0x3FF0000000000000, which is 1.0. The
// memcpy reinterprets the bits without alignment or aliasing trouble.
double ReadLittleEndianDouble(const unsigned char* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

struct KnownRecord {
  // Counts from 1 across all sections. Boys' weight-for-age starts at record 1 with day 0, so day
  // 400 is record 401; boys' weight-for-length starts at 7429 with 45.0 cm in steps of 0.1 cm, so
  // 72.3 cm is 7429 + 273 = 7702.
  int record;
  // Quoted in the refusal text, so it should read well inside a sentence.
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

// The same guard for the second file: first and last row of each section.
constexpr KnownRecord kKnownAdditionalRecords[] = {
    {1, "head circumference-for-age, boys, day 0", {1, 34.4618, 0.03686}},
    {1857, "head circumference-for-age, boys, day 1856", {1, 50.7752, 0.02948}},
    {1858, "head circumference-for-age, girls, day 0", {1, 33.8787, 0.03496}},
    {2786, "head circumference-for-age, girls, day 928", {1, 47.9869, 0.02931}},
    {3714, "head circumference-for-age, girls, day 1856", {1, 49.9652, 0.02848}},
    {3715, "arm circumference-for-age, boys, day 91", {0.3933, 13.4779, 0.07474}},
    {5480, "arm circumference-for-age, boys, day 1856", {-0.405, 16.5506, 0.08652}},
    {5481, "arm circumference-for-age, girls, day 91", {-0.1733, 13.0245, 0.08262}},
    {6364, "arm circumference-for-age, girls, day 974", {-0.1733, 15.4351, 0.08265}},
    {7246, "arm circumference-for-age, girls, day 1856", {-0.1733, 16.9004, 0.09379}},
    {7247, "triceps skinfold-for-age, boys, day 91", {0.003, 9.7658, 0.16611}},
    {9012, "triceps skinfold-for-age, boys, day 1856", {-0.3107, 7.5583, 0.25702}},
    {9013, "triceps skinfold-for-age, girls, day 91", {0.1882, 9.7533, 0.17525}},
    {9896, "triceps skinfold-for-age, girls, day 974", {-0.217, 8.1224, 0.21657}},
    {10778, "triceps skinfold-for-age, girls, day 1856", {-0.2372, 8.8528, 0.26008}},
    {10779, "subscapular skinfold-for-age, boys, day 91", {-0.303, 7.692, 0.17019}},
    {12544, "subscapular skinfold-for-age, boys, day 1856", {-1.029, 5.352, 0.19283}},
    {12545, "subscapular skinfold-for-age, girls, day 91", {-0.2019, 7.7874, 0.18428}},
    {13428, "subscapular skinfold-for-age, girls, day 974", {-0.7347, 6.0733, 0.20021}},
    {14310, "subscapular skinfold-for-age, girls, day 1856", {-0.9152, 6.0886, 0.23376}},
};

// Turns a record number from FirstWrong back into its entry. The caller dereferences the result
// directly, which holds as long as both calls get the same array.
template <std::size_t N>
const KnownRecord* FindKnownRecord(const KnownRecord (&known)[N], int record) {
  for (const KnownRecord& k : known)
    if (k.record == record) return &k;
  return nullptr;
}

// Exact equality is intended: the file must hold the very doubles that the decimal literals
// convert to. A NaN equals nothing and so counts as wrong.
bool SameValues(const ReferenceRecord& a, const ReferenceRecord& b) {
  return a.L == b.L && a.M == b.M && a.S == b.S;
}

// The file's bytes, at most one more than a whole table (enough to tell a
// longer file from the right one). False when it cannot be opened.
bool ReadImage(const std::string& path, std::size_t table_bytes,
               std::vector<unsigned char>& image) {
  // Binary mode keeps the bytes unchanged on platforms that translate line ends in text mode.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  image.resize(table_bytes + 1);
  // Shrinks the buffer to what was actually read, so a short file is hashed and decoded at its
  // true length. A longer file keeps the extra byte, which makes its hash differ from that of the
  // right table.
  image.resize(std::fread(image.data(), 1, image.size(), f));
  std::fclose(f);
  return true;
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Absent and Unreadable stay apart because LoadChecked goes on without a checksum file but refuses
// the table when the file is there and malformed.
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
  // Exactly 64 characters without a line end are accepted. Otherwise the next one must be white
  // space, which rejects longer digests, such as 128 hexadecimal digits, instead of cutting them
  // short.
  if (got < 64 || (got > 64 && !std::isspace(static_cast<unsigned char>(text[64]))))
    return Recorded::Unreadable;
  digest.clear();
  for (std::size_t i = 0; i < 64; ++i) {
    // The character functions have undefined behaviour for negative values, which a plain char
    // above 127 may be.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isxdigit(c)) return Recorded::Unreadable;
    // LoadChecked compares digests as plain strings, so the letters need one case.
    digest.push_back(static_cast<char>(std::tolower(c)));
  }
  return Recorded::Read;
}

// Clearing here as well as at the start of a load matters for the known-record check, which fails
// only after the table has been filled.
template <class Table>
ReferenceLoadResult Refuse(Table& table, std::string problem) {
  table.records.fill(ReferenceRecord{});
  ReferenceLoadResult result;
  result.status = ReferenceLoadResult::Status::Refused;
  result.problem = std::move(problem);
  return result;
}

// Records 1.. of `table` from the file image; as many whole records as
// `size` holds, at most the table's.
template <class Table>
int Decode(const unsigned char* data, std::size_t size, Table& table) {
  // Slot 0 is unused, so the table holds one record fewer than its array has elements.
  const std::size_t capacity = table.records.size() - 1;
  // Integer division drops an incomplete record at the end, including the one extra byte ReadImage
  // may deliver.
  std::size_t count = size / kReferenceRecordBytes;
  if (count > capacity) count = capacity;
  // Records past count keep their old values; a caller that wants them zero must clear the table
  // first, as LoadChecked does.
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* p = data + i * kReferenceRecordBytes;
    ReferenceRecord& r = table.records[i + 1];
    r.L = ReadLittleEndianDouble(p);
    r.M = ReadLittleEndianDouble(p + 8);
    r.S = ReadLittleEndianDouble(p + 16);
  }
  return static_cast<int>(count);
}

// Returns the first mismatch in list order, or 0 for none, which is free as a marker because
// records count from 1. Entries beyond the number of decoded records are skipped, so a short table
// is judged only on what it holds.
template <class Table, std::size_t N>
int FirstWrong(const Table& table, int records, const KnownRecord (&known)[N]) {
  for (const KnownRecord& k : known) {
    if (k.record <= records && !SameValues(table[k.record], k.lms)) return k.record;
  }
  return 0;
}

// Returns the number of records decoded. A result of 0 means the file could not be opened or held
// no whole record, and in both cases the table keeps its previous content.
template <class Table>
int LoadUnchecked(const std::string& path, Table& table) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  // One block read of at most the whole table; anything past it is ignored.
  std::vector<unsigned char> buffer((table.records.size() - 1) * kReferenceRecordBytes);
  std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
  std::fclose(f);
  return Decode(buffer.data(), got, table);
}

template <class Table, std::size_t N>
ReferenceLoadResult LoadChecked(const std::string& path, Table& table,
                                const KnownRecord (&known)[N],
                                const std::string* expected = nullptr) {
  // Done before the file is opened, so a failed load cannot leave an earlier table in use.
  table.records.fill(ReferenceRecord{});
  std::vector<unsigned char> image;
  if (!ReadImage(path, (table.records.size() - 1) * kReferenceRecordBytes, image)) return {};

  const std::string checksumPath = path + kReferenceChecksumSuffix;
  // A digest from the caller replaces the checksum file, which is then not read at all. It must be
  // written exactly as Sha256Hex writes it, since the strings are compared unchanged.
  if (expected) {
    if (Sha256Hex(image.data(), image.size()) != *expected)
      return Refuse(table,
                    "its content is not the file this program was built with (its SHA-256 "
                    "differs)");
  } else {
    std::string recorded;
    switch (ReadRecordedDigest(checksumPath, recorded)) {
      case Recorded::Absent:
        // Program folders from before the checksum have none; the known
        // records below still guard them.
        break;
      case Recorded::Unreadable:
        return Refuse(table,
                      FileName(checksumPath) + " beside it does not hold a SHA-256 checksum");
      case Recorded::Read:
        if (Sha256Hex(image.data(), image.size()) != recorded)
          return Refuse(table,
                        "its content differs from the checksum in " + FileName(checksumPath));
        break;
    }
  }

  // Decoding waits until the digest has been settled, so a file that fails it never reaches the
  // table.
  const int records = Decode(image.data(), image.size(), table);
  if (const int wrong = FirstWrong(table, records, known)) {
    return Refuse(table, "record " + std::to_string(wrong) + " (" +
                             FindKnownRecord(known, wrong)->what +
                             ") does not hold the published values");
  }
  ReferenceLoadResult result;
  result.status = ReferenceLoadResult::Status::Loaded;
  // May be lower than the table's capacity when the file is short, so a caller needing every
  // section has to look at this count as well as the status.
  result.records = records;
  return result;
}

}  // namespace

int FirstWrongKnownRecord(const ReferenceTableData& table, int records) {
  return FirstWrong(table, records, kKnownRecords);
}

// Does not clear the table or check any values; FirstWrongKnownRecord can be run afterwards with
// the count returned here.
int DecodeReferenceRecords(const unsigned char* data, std::size_t size, ReferenceTableData& table) {
  return Decode(data, size, table);
}

int LoadReferenceTableFrom(const std::string& path, ReferenceTableData& table) {
  return LoadUnchecked(path, table);
}

ReferenceLoadResult LoadCheckedReferenceTable(const std::string& path, ReferenceTableData& table) {
  return LoadChecked(path, table, kKnownRecords);
}

ReferenceLoadResult LoadCheckedReferenceTable(const std::string& path, ReferenceTableData& table,
                                              const std::string& expectedDigest) {
  return LoadChecked(path, table, kKnownRecords, &expectedDigest);
}

// Fills the global table that the argument-less CalculateIndicators reads, so it has to run before
// that.
ReferenceLoadResult LoadReferenceTable() {
  return LoadCheckedReferenceTable(kReferenceFileName, ReferenceTable);
}

int FirstWrongKnownAdditionalRecord(const AdditionalReferenceTableData& table, int records) {
  return FirstWrong(table, records, kKnownAdditionalRecords);
}

int LoadAdditionalTableFrom(const std::string& path, AdditionalReferenceTableData& table) {
  return LoadUnchecked(path, table);
}

ReferenceLoadResult LoadCheckedAdditionalTable(const std::string& path,
                                               AdditionalReferenceTableData& table) {
  return LoadChecked(path, table, kKnownAdditionalRecords);
}

ReferenceLoadResult LoadCheckedAdditionalTable(const std::string& path,
                                               AdditionalReferenceTableData& table,
                                               const std::string& expectedDigest) {
  return LoadChecked(path, table, kKnownAdditionalRecords, &expectedDigest);
}

ReferenceLoadResult LoadAdditionalReferenceTable() {
  return LoadCheckedAdditionalTable(kAdditionalReferenceFileName, AdditionalReferenceTable);
}

bool AdditionalReferenceTableLoaded() {
  // A missing or refused file leaves every record zero.
  for (int n = 1; n <= kAdditionalRecordCount; ++n) {
    // One nonzero M is enough. Record 1 of a loaded table has M 34.4618, so the loop normally ends
    // at its first step and runs to the end only for an empty table.
    if (AdditionalReferenceTable[n].M != 0) return true;
  }
  return false;
}
