// Build-time generator of the reference files from the published LMS
// tables (data/reference/*.tsv).
//
//   mkreference DATA_DIR OUTPUT_FILE               mensor_qor2005.dat
//   mkreference --additional DATA_DIR OUTPUT_FILE  mensor_qor2005_more.dat
//
// The sections of each file and the published table each comes from are
// the indicator catalog's (engine/indicator_catalog.h): in the first file
// weight-for-age, length/height-for-age, weight-for-length,
// weight-for-height, BMI-for-age; in the second head circumference, arm
// circumference, triceps skinfold, subscapular skinfold for age and any
// further one. Boys then girls in each.
// Every row is checked against the key it must have, so a damaged or
// reordered table stops the build instead of shifting records.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/reference_table.h"

namespace {

struct Section {
  int start;  // record number of its first row
  const char* file;
  int rows_per_sex;
  int first_key_x10;  // key of the first row, in tenths (days x 10 or mm)
  int step_x10;       // 10 for days, 1 for 0.1 cm
};

// A file's sections as the indicator catalog describes them, in file order.
std::vector<Section> SectionsOf(ReferenceFile file) {
  std::vector<Section> sections;
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    if (info.file != file) continue;
    // Ages are whole days; lengths and heights step by 0.1 cm from a first
    // value in thousandths of a cm.
    const int first_x10 = info.by_age ? info.section.first * 10 : info.section.first / 100;
    sections.push_back({info.section.boys, info.reference_data, info.section.rows, first_x10,
                        info.by_age ? 10 : 1});
    if (info.reference_data_standing != nullptr)
      sections.push_back({info.section_standing.boys, info.reference_data_standing,
                          info.section_standing.rows, info.section_standing.first / 100, 1});
  }
  std::sort(sections.begin(), sections.end(),
            [](const Section& a, const Section& b) { return a.start < b.start; });
  return sections;
}

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  std::cerr << "mkreference: " << where << ": " << what << "\n";
  std::exit(1);
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

double ParseNumber(const std::string& text, const std::string& where) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value))
    Fail(where, "bad number '" + text + "'");
  return value;
}

void PutLittleEndian(std::vector<unsigned char>& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
  const bool additional = argc == 4 && std::strcmp(argv[1], "--additional") == 0;
  if (argc != 3 && !additional) {
    std::cerr << "usage: mkreference [--additional] DATA_DIR OUTPUT_FILE\n";
    return 2;
  }
  if (additional) ++argv;
  const std::string dir = argv[1];
  // Sizes of the files the program reads.
  const std::size_t expected_bytes = additional ? kAdditionalFileBytes : kReferenceFileBytes;
  std::vector<unsigned char> image;
  for (const Section& section :
       SectionsOf(additional ? ReferenceFile::Additional : ReferenceFile::Standard)) {
    const std::string path = dir + "/" + section.file;
    std::ifstream in(path);
    if (!in) Fail(path, "cannot open");
    std::string line;
    std::getline(in, line);  // header
    int line_no = 1;
    for (int sex = 1; sex <= 2; ++sex) {
      for (int row = 0; row < section.rows_per_sex; ++row) {
        ++line_no;
        const std::string where = path + ":" + std::to_string(line_no);
        if (!std::getline(in, line)) Fail(where, "table ends early");
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() < 5) Fail(where, "too few columns");
        if (ParseNumber(f[0], where) != sex) Fail(where, "unexpected sex");
        const double key = ParseNumber(f[1], where);
        const long expected_x10 = section.first_key_x10 + static_cast<long>(row) * section.step_x10;
        if (std::lround(key * 10) != expected_x10 || std::fabs(key * 10 - expected_x10) > 1e-6)
          Fail(where, "unexpected key " + f[1]);
        PutLittleEndian(image, ParseNumber(f[2], where));
        PutLittleEndian(image, ParseNumber(f[3], where));
        PutLittleEndian(image, ParseNumber(f[4], where));
      }
    }
    while (std::getline(in, line)) {
      if (!line.empty() && line != "\r") Fail(path, "rows beyond the expected count");
    }
  }
  if (image.size() != expected_bytes)
    Fail(argv[2], "unexpected size " + std::to_string(image.size()));
  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out) Fail(tmp, "write failed");
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) Fail(argv[2], "rename failed");
  return 0;
}
