// The growth standard's LMS table, mensor_qor2005.dat: 13,546 records of
// three little-endian doubles (L, M, S), numbered from 1, in ten sections
// (indicator x sex). No header; the engine finds rows by index arithmetic.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "engine/indicator_catalog.h"

struct ReferenceRecord {
  double L = 0;
  double M = 0;
  double S = 0;
};

inline constexpr int kReferenceRecordCount = ReferenceRecordCount(ReferenceFile::Standard);
// Earlier program folders and peers rely on this file's layout.
static_assert(kReferenceRecordCount == 13546);
inline constexpr std::size_t kReferenceRecordBytes = 24;
inline constexpr std::size_t kReferenceFileBytes =
    kReferenceRecordCount * kReferenceRecordBytes;  // 325,104
inline constexpr const char* kReferenceFileName = "mensor_qor2005.dat";

// Section starts (record numbers), as the indicator catalog gives them.
namespace refsec {
inline constexpr int WA_BOYS = Info(Indicator::Waz).section.boys;
inline constexpr int WA_GIRLS = Info(Indicator::Waz).section.girls;
inline constexpr int HA_BOYS = Info(Indicator::Haz).section.boys;
inline constexpr int HA_GIRLS = Info(Indicator::Haz).section.girls;
inline constexpr int WL_BOYS = Info(Indicator::Whz).section.boys;
inline constexpr int WL_GIRLS = Info(Indicator::Whz).section.girls;
inline constexpr int WH_BOYS = Info(Indicator::Whz).section_standing.boys;
inline constexpr int WH_GIRLS = Info(Indicator::Whz).section_standing.girls;
inline constexpr int BMI_BOYS = Info(Indicator::Baz).section.boys;
inline constexpr int BMI_GIRLS = Info(Indicator::Baz).section.girls;
inline constexpr int AGE_ROWS = Info(Indicator::Waz).section.rows;          // 0..1856 days
inline constexpr int WL_ROWS = Info(Indicator::Whz).section.rows;           // 45.0..110.0 cm
inline constexpr int WH_ROWS = Info(Indicator::Whz).section_standing.rows;  // 65.0..120.0 cm
}  // namespace refsec

// 1-based: records[0] is unused and stays zero.
struct ReferenceTableData {
  std::array<ReferenceRecord, kReferenceRecordCount + 1> records{};
  const ReferenceRecord& operator[](int n) const { return records[n]; }
  ReferenceRecord& operator[](int n) { return records[n]; }
};

extern ReferenceTableData ReferenceTable;

// Beside the reference file, the build writes its SHA-256 in the form
// sha256sum reads: 64 hex digits, two blanks, the file name.
inline constexpr const char* kReferenceChecksumSuffix = ".sha256";

struct ReferenceLoadResult {
  enum class Status {
    Loaded,   // the table holds the file's records
    Missing,  // no file: the table is zero
    Refused,  // the file is not the growth standard: the table is zero
  };
  Status status = Status::Missing;
  int records = 0;      // records now in the table
  std::string problem;  // when refused: what is wrong with the file
};

// Reads mensor_qor2005.dat from the current directory into ReferenceTable,
// checked as LoadCheckedReferenceTable does. Shows nothing: the caller
// decides how to tell the user about a refused file.
ReferenceLoadResult LoadReferenceTable();

// Reads a reference file into `table` and refuses it, leaving the table
// zero, when its content is not the growth standard's:
// - with a checksum file beside it (path + kReferenceChecksumSuffix), the
//   file's SHA-256 must be the one recorded there;
// - in every case, the known records it holds (first and last row of every
//   section, a few inside) must have their published L, M and S.
// A short file without a checksum file loads the records it holds, as the
// program always did; with one, it no longer matches and is refused.
ReferenceLoadResult LoadCheckedReferenceTable(const std::string& path, ReferenceTableData& table);
// The same, but the file's SHA-256 must be `expectedDigest` (64 lower-case
// hex digits, the digest of the file the build made) whatever a checksum
// file beside it says or whether there is one; the known records are
// checked as well. This is how the program folder is loaded
// (common/program_folder.h).
ReferenceLoadResult LoadCheckedReferenceTable(const std::string& path, ReferenceTableData& table,
                                              const std::string& expectedDigest);

// The first of the known records among 1..records whose L, M or S differs
// from the published value; 0 when all agree.
int FirstWrongKnownRecord(const ReferenceTableData& table, int records);

// Reads a named file into a table passed in, unchecked; returns the number
// of whole records read (0 when the file cannot be opened).
int LoadReferenceTableFrom(const std::string& path, ReferenceTableData& table);

// Decodes the file image (as many whole records as `size` holds).
int DecodeReferenceRecords(const unsigned char* data, std::size_t size, ReferenceTableData& table);

// ---------------------------------------------------------------------------
// The four further indicators (head circumference, mid-upper arm
// circumference, triceps and subscapular skinfold for age) live in a second
// file beside the first, mensor_qor2005_more.dat, so that the first keeps
// the layout earlier program folders and peers rely on. Same records (three
// little-endian doubles L, M, S), numbered from 1, no header; eight
// sections (indicator x sex, boys first), found by index arithmetic.
//
// The engine takes this table as an argument of its own beside the first
// (CalculateIndicators / CalculateScores with both tables); the windows'
// global form reads the process-wide AdditionalReferenceTable below.
// A missing file leaves the table zero, and an all-zero record makes its
// indicator "not computed" as for the first file.

// The sections of the catalog's further indicators: 14,310 records.
inline constexpr int kAdditionalRecordCount = ReferenceRecordCount(ReferenceFile::Additional);
inline constexpr std::size_t kAdditionalFileBytes = kAdditionalRecordCount * kReferenceRecordBytes;
inline constexpr const char* kAdditionalReferenceFileName = "mensor_qor2005_more.dat";

// The sections are in the indicator catalog (IndicatorInfo::section). Head
// circumference has a row for every day 0..1856; the other three start at
// 91 days (3 months).

// 1-based: records[0] is unused and stays zero.
struct AdditionalReferenceTableData {
  std::array<ReferenceRecord, kAdditionalRecordCount + 1> records{};
  const ReferenceRecord& operator[](int n) const { return records[n]; }
  ReferenceRecord& operator[](int n) { return records[n]; }
};

extern AdditionalReferenceTableData AdditionalReferenceTable;

// Reads mensor_qor2005_more.dat from the current directory into
// AdditionalReferenceTable, checked as LoadCheckedAdditionalTable does.
ReferenceLoadResult LoadAdditionalReferenceTable();

// Whether AdditionalReferenceTable holds records (its file was loaded): the
// windows then compute the four further indicators.
bool AdditionalReferenceTableLoaded();

// The same checks as LoadCheckedReferenceTable (checksum beside the file,
// known published records), for the second file.
ReferenceLoadResult LoadCheckedAdditionalTable(const std::string& path,
                                               AdditionalReferenceTableData& table);
ReferenceLoadResult LoadCheckedAdditionalTable(const std::string& path,
                                               AdditionalReferenceTableData& table,
                                               const std::string& expectedDigest);

// The first of the second file's known records among 1..records whose L, M
// or S differs from the published value; 0 when all agree.
int FirstWrongKnownAdditionalRecord(const AdditionalReferenceTableData& table, int records);

// Unchecked read of the second file; the number of whole records read.
int LoadAdditionalTableFrom(const std::string& path, AdditionalReferenceTableData& table);
