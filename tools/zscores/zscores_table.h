// The row work of mensor-zscores: which header field is which input, and
// one line of the table turned into the line plus its indicator columns.
// Plain C++ over views of a chunk of the input; nothing is allocated per
// field.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/indicators.h"
#include "engine/reference_table.h"

// About how much input a thread gets at a time, and the size of one read.
// The output keeps input order whatever order the chunks finish in.
inline constexpr std::size_t kChunkBytes = 64 * 1024;
inline constexpr std::size_t kReadBytes = kChunkBytes;
// The longest line read, without its line end. Memory stays bounded by it
// and the chunks in flight, whatever the input's size.
inline constexpr std::size_t kMaxLineBytes = 1024 * 1024;

// The indicators in the order of the appended columns: the first file's,
// then the second file's, each file's in the order of its sections. The
// further ones come after the first ones, which keep their places.
inline constexpr auto kResultOrder = [] {
  std::array<Indicator, kIndicators.size()> order = kIndicators;
  auto place = [](Indicator i) { return std::pair(Info(i).file, Info(i).section.boys); };
  for (std::size_t a = 0; a < order.size(); ++a)
    for (std::size_t b = a + 1; b < order.size(); ++b)
      if (place(order[b]) < place(order[a])) std::swap(order[a], order[b]);
  return order;
}();

namespace zscores_detail {
// The result header, built from the catalog at compile time.
template <typename Out>
constexpr void WriteResultHeader(Out&& out) {
  auto put = [&out](std::string_view text) {
    for (const char c : text) out(c);
  };
  bool further_begun = false;
  for (const Indicator i : kResultOrder) {
    if (IsFurther(i) && !further_begun) {
      put("\tbmi\tposition_used");
      further_begun = true;
    }
    put("\tz_");
    put(Info(i).batch_name);
    put("\tpct_");
    put(Info(i).batch_name);
  }
  if (!further_begun) put("\tbmi\tposition_used");
}
constexpr std::size_t ResultHeaderLength() {
  std::size_t n = 0;
  WriteResultHeader([&n](char) { ++n; });
  return n;
}
inline constexpr auto kResultHeaderChars = [] {
  std::array<char, ResultHeaderLength()> chars{};
  std::size_t n = 0;
  WriteResultHeader([&](char c) { chars[n++] = c; });
  return chars;
}();
}  // namespace zscores_detail

// Names of the appended columns, each preceded by a TAB, as the header gets
// them: "\tz_wa\tpct_wa ... \tz_bmi\tpct_bmi\tbmi\tposition_used\tz_hc ...".
inline constexpr std::string_view kResultHeader(zscores_detail::kResultHeaderChars.data(),
                                                zscores_detail::kResultHeaderChars.size());

// What a header field is. The further indicators' measurements follow
// kFirstMeasurement in the catalog's order of measurements.
enum class Column : unsigned char {
  kOther,
  kSex,
  kAgeDays,
  kWeightKg,
  kHeightCm,
  kPosition,
  kOedema,
  kFirstMeasurement,
};

constexpr Column MeasurementColumn(BodyMeasurement m) {
  return static_cast<Column>(static_cast<std::size_t>(Column::kFirstMeasurement) +
                             static_cast<std::size_t>(m));
}

struct TableLayout {
  std::vector<Column> columns;  // one per header field; the first of duplicate names counts
  bool has_sex = false;
  bool has_further = false;  // a further indicator's measurement: hc_cm, muac_cm, ...
};

// What one field of the table gives the engine: sex 'm' or 'w' (' ' when
// unknown), position 'l' or 'h' (' ' when not stated), oedema 'y' or 'n';
// an age in days from ParseReal, -1 (date of birth unknown) when the field
// is empty or unreadable.
char SexCode(std::string_view field);
char PositionCode(std::string_view field);
char OedemaCode(std::string_view field);
double AgeDays(std::string_view field);
// The same for an age already read: -1 for a missing or not-a-number one.
double AgeDays(double value);

// The record a row starts from: what empty fields give.
CalcRecordData BlankZscoresRecord();

// Whether a z-score (and its percentile) and the BMI of a computed record
// are results, or stay empty.
inline bool ZscoreComputed(double z) { return std::fabs(z) < 98; }
bool BmiComputed(double bmi);

// The header line, without its line end.
TableLayout ReadHeader(std::string_view header);

struct LinesOutcome {
  enum class Stop : unsigned char {
    kNone,
    kExtraField,  // a non-empty field beyond the header's width
    kTooLong,     // a line longer than kMaxLineBytes
  };
  std::size_t lines = 0;  // lines written to the output
  Stop stop = Stop::kNone;
  std::size_t field = 0;  // kExtraField: the field's number, from 1
};

// Appends the lines of `lines` (each ended by CR, LF or CR LF, the last one
// perhaps by nothing) to `out`: the line as read up to the header's width
// (empty fields beyond it are dropped), empty fields up to that width when
// it is short, then the result columns and an LF. Stops before a line that
// holds a value beyond the header's width or is too long, so `out` holds
// complete lines only.
// `more` is the second reference table (head circumference, arm
// circumference, skinfolds); zero, those columns stay empty.
LinesOutcome ProcessLines(std::string_view lines, const TableLayout& layout, char selector,
                          const ReferenceTableData& table, const AdditionalReferenceTableData& more,
                          std::string& out);
