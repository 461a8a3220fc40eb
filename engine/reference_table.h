// The growth standard's LMS table, mensor_qor2005.dat: 13,546 records of
// three little-endian doubles (L, M, S), numbered from 1, in ten sections
// (indicator x sex). No header; the engine finds rows by index arithmetic.
#pragma once

#include <array>
#include <cstddef>
#include <string>

struct ReferenceRecord {
  double L = 0;
  double M = 0;
  double S = 0;
};

inline constexpr int kReferenceRecordCount = 13546;
inline constexpr std::size_t kReferenceRecordBytes = 24;
inline constexpr std::size_t kReferenceFileBytes =
    kReferenceRecordCount * kReferenceRecordBytes;  // 325,104
inline constexpr const char* kReferenceFileName = "mensor_qor2005.dat";

// Section starts (record numbers).
namespace refsec {
inline constexpr int WA_BOYS = 1, WA_GIRLS = 1858;
inline constexpr int HA_BOYS = 3715, HA_GIRLS = 5572;
inline constexpr int WL_BOYS = 7429, WL_GIRLS = 8080;
inline constexpr int WH_BOYS = 8731, WH_GIRLS = 9282;
inline constexpr int BMI_BOYS = 9833, BMI_GIRLS = 11690;
inline constexpr int AGE_ROWS = 1857;  // 0..1856 days
inline constexpr int WL_ROWS = 651;    // 45.0..110.0 cm
inline constexpr int WH_ROWS = 551;    // 65.0..120.0 cm
}  // namespace refsec

// 1-based: records[0] is unused and stays zero.
struct ReferenceTableData {
  std::array<ReferenceRecord, kReferenceRecordCount + 1> records{};
  const ReferenceRecord& operator[](int n) const { return records[n]; }
  ReferenceRecord& operator[](int n) { return records[n]; }
};

extern ReferenceTableData ReferenceTable;

// Reads mensor_qor2005.dat from the current directory into ReferenceTable.
// A missing file leaves the table zero; a short one fills the records it
// holds. Shows nothing, returns nothing.
void LoadReferenceTable();

// The same from a named file into a table passed in; returns the number of
// whole records read (0 when the file cannot be opened).
int LoadReferenceTableFrom(const std::string& path, ReferenceTableData& table);

// Decodes the file image (as many whole records as `size` holds).
int DecodeReferenceRecords(const unsigned char* data, std::size_t size,
                           ReferenceTableData& table);
