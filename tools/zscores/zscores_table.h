// The row work of mensor-zscores: which header field is which input, and
// one line of the table turned into the line plus its indicator columns.
// Plain C++ over views of the input buffer; nothing is allocated per field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "reference_table.h"

// Lines handed to a thread at a time. The output keeps input order whatever
// order the chunks finish in.
inline constexpr std::size_t kChunkLines = 4096;

// Names of the appended columns, each preceded by a TAB, as the header gets
// them.
inline constexpr std::string_view kResultHeader =
    "\tz_wa\tpct_wa\tz_ha\tpct_ha\tz_wh\tpct_wh\tz_bmi\tpct_bmi\tbmi\tposition_used";

enum class Column : unsigned char {
  kOther,
  kSex,
  kAgeDays,
  kWeightKg,
  kHeightCm,
  kPosition,
  kOedema
};

struct TableLayout {
  std::vector<Column> columns;  // one per header field; the first of duplicate names counts
  bool has_sex = false;
};

// The header line, without its line end.
TableLayout ReadHeader(std::string_view header);

// A line without its LF: drops a CR at the end.
inline std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Appends every line of `lines` (LF-terminated, the last one may lack its LF)
// to `out`: the line as read, empty fields up to the header's width when it
// is short, then the result columns and an LF.
void ProcessLines(std::string_view lines, const TableLayout& layout, char selector,
                  const ReferenceTableData& table, std::string& out);
