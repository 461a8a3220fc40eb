#include "tools/zscores/zscores_table.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/engine_inputs.h"
#include "common/text.h"
#include "engine/indicators.h"

namespace {

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The single character of a one-character field, lower case; 0 otherwise.
char Code(std::string_view field) {
  const std::string_view v = TrimBlanks(field);
  return v.size() == 1 ? LowerAscii(v.front()) : '\0';
}

}  // namespace

// Unknown sex, unstated position: a blank, as the survey rows hand them.
char SexCode(std::string_view field) {
  switch (Code(field)) {
    case 'm':
    case '1':
      return 'm';
    case 'f':
    case 'w':
    case '2':
      return 'w';
    default:
      return ' ';
  }
}

char PositionCode(std::string_view field) {
  const char c = Code(field);
  return c == 'l' || c == 'h' ? c : ' ';
}

char OedemaCode(std::string_view field) { return Code(field) == 'y' ? 'y' : 'n'; }

double AgeDays(double value) { return value == MISSING_VALUE || std::isnan(value) ? -1.0 : value; }

double AgeDays(std::string_view field) { return AgeDays(ParseReal(field)); }

CalcRecordData BlankZscoresRecord() {
  CalcRecordData rec;
  rec.sex = ' ';
  rec.age_days = -1;
  rec.weight_g = 0;
  rec.height_x1000 = 0;
  rec.position = ' ';
  rec.oedema = 'n';
  return rec;
}

bool BmiComputed(double bmi) { return bmi != 0 && std::isfinite(bmi); }

namespace {

void Apply(Column column, std::string_view field, CalcRecordData& rec) {
  if (column >= Column::kFirstMeasurement) {
    const auto m = static_cast<BodyMeasurement>(
        static_cast<std::size_t>(column) - static_cast<std::size_t>(Column::kFirstMeasurement));
    rec.measured[m] = EngineThousandths(ParseReal(field));
    return;
  }
  switch (column) {
    case Column::kOther:
      break;
    case Column::kSex:
      rec.sex = SexCode(field);
      break;
    case Column::kAgeDays:
      rec.age_days = AgeDays(field);
      break;
    case Column::kWeightKg:
      rec.weight_g = EngineThousandths(ParseReal(field));
      break;
    case Column::kHeightCm:
      rec.height_x1000 = EngineThousandths(ParseReal(field));
      break;
    case Column::kPosition:
      rec.position = PositionCode(field);
      break;
    case Column::kOedema:
      rec.oedema = OedemaCode(field);
      break;
    case Column::kFirstMeasurement:
      break;  // above
  }
}

void AppendFixed(double v, std::string& out) {
  // Room for the longest fixed-point double with six decimals.
  char buffer[400];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
  if (ec == std::errc()) out.append(buffer, end);
}

void AppendIndicator(double z, double pct, std::string& out) {
  out.push_back('\t');
  if (ZscoreComputed(z)) AppendFixed(z, out);
  out.push_back('\t');
  if (ZscoreComputed(z)) AppendFixed(pct, out);
}

// The result columns of one child, each preceded by a TAB, and the LF.
void AppendResults(CalcRecordData& rec, char selector, const ReferenceTableData& table,
                   const AdditionalReferenceTableData& more, std::string& out) {
  CalculateScores(rec, selector, table, more);

  // In the order of kResultHeader.
  bool further_begun = false;
  auto bmi_and_position = [&] {
    out.push_back('\t');
    if (BmiComputed(rec.bmi)) AppendFixed(rec.bmi, out);
    out.push_back('\t');
    if (rec.position == 'l' || rec.position == 'h') out.push_back(rec.position);
    further_begun = true;
  };
  for (const Indicator i : kResultOrder) {
    if (IsFurther(i) && !further_begun) bmi_and_position();
    AppendIndicator(rec.z[i], rec.pct[i], out);
  }
  if (!further_begun) bmi_and_position();
  out.push_back('\n');
}

}  // namespace

TableLayout ReadHeader(std::string_view header) {
  static constexpr std::pair<std::string_view, Column> kFixedNames[] = {
      {"sex", Column::kSex},
      {"age_days", Column::kAgeDays},
      {"weight_kg", Column::kWeightKg},
      {"height_cm", Column::kHeightCm},
      {"position", Column::kPosition},
      {"oedema", Column::kOedema}};
  static constexpr auto kNames = [] {
    std::array<std::pair<std::string_view, Column>,
               std::size(kFixedNames) + kMeasurementCatalog.size()>
        names{};
    std::size_t n = 0;
    for (const auto& fixed : kFixedNames) names[n++] = fixed;
    for (const MeasurementInfo& m : kMeasurementCatalog)
      names[n++] = {m.column, MeasurementColumn(m.measurement)};
    return names;
  }();

  // Spreadsheet exports often begin with a UTF-8 byte-order mark; it must
  // not hide the first column's name. The header itself passes unchanged.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::size_t start = header.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;

  TableLayout layout;
  bool seen[std::size(kNames)] = {};
  for (std::size_t pos = start;;) {
    const std::size_t tab = header.find('\t', pos);
    const std::size_t length = tab == std::string_view::npos ? std::string_view::npos : tab - pos;
    const std::string_view name = TrimBlanks(header.substr(pos, length));
    Column column = Column::kOther;
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (!seen[i] && EqualsIgnoringCase(name, kNames[i].first)) {
        seen[i] = true;
        column = kNames[i].second;
        break;
      }
    }
    if (column == Column::kSex) layout.has_sex = true;
    if (column >= Column::kFirstMeasurement) layout.has_further = true;
    layout.columns.push_back(column);
    if (tab == std::string_view::npos) break;
    pos = tab + 1;
  }
  return layout;
}

LinesOutcome ProcessLines(std::string_view lines, const TableLayout& layout, char selector,
                          const ReferenceTableData& table, const AdditionalReferenceTableData& more,
                          std::string& out) {
  // The line plus roughly what the results add, so the buffer rarely grows.
  out.reserve(out.size() + lines.size() * 4 + 1024);
  LinesOutcome outcome;
  const std::size_t width = layout.columns.size();
  const char* p = lines.data();
  const char* const end = p + lines.size();
  while (p != end) {
    const char* const line = p;

    // These are also what an empty field gives, so a short line needs
    // nothing more for the fields it lacks.
    CalcRecordData rec = BlankZscoresRecord();

    // One pass over the line: fields end at a TAB, the line at CR or LF.
    std::size_t fields = 0;
    const char* field = p;
    const char* kept_end = p;  // end of the last field within the header's width
    for (;; ++p) {
      const char c = p == end ? '\n' : *p;
      if (c != '\t' && c != '\n' && c != '\r') continue;
      if (fields < width) {
        Apply(layout.columns[fields], std::string_view(field, static_cast<std::size_t>(p - field)),
              rec);
        kept_end = p;
      } else if (p != field) {
        // A value with no column name: its results would sit under the
        // wrong names.
        outcome.stop = LinesOutcome::Stop::kExtraField;
        outcome.field = fields + 1;
        return outcome;
      }
      ++fields;
      if (c != '\t') break;
      field = p + 1;
    }
    if (static_cast<std::size_t>(p - line) > kMaxLineBytes) {
      outcome.stop = LinesOutcome::Stop::kTooLong;
      return outcome;
    }

    out.append(line, kept_end);
    // Keeps the result columns under their names.
    if (fields < width) out.append(width - fields, '\t');
    AppendResults(rec, selector, table, more, out);
    ++outcome.lines;

    if (p != end) {
      if (*p == '\r' && p + 1 != end && p[1] == '\n') ++p;
      ++p;
    }
  }
  return outcome;
}
