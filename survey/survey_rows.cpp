#include "survey/survey_rows.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "common/engine_inputs.h"
#include "common/regional.h"
#include "common/text.h"
#include "engine/indicator_catalog.h"
#include "engine/indicators.h"
#include "survey/row_tasks.h"
#include "survey/survey_columns.h"

using namespace SurveyColumn;

namespace {

// The catalog's columns are the survey table's: each measurement and each
// z-score under its own header.
static_assert([] {
  for (const MeasurementInfo& m : kMeasurementCatalog)
    if (m.survey_column < 1 || m.survey_column > kStandardCount ||
        std::string_view(Header(m.survey_column)) != m.visit_header)
      return false;
  for (const IndicatorInfo& info : kIndicatorCatalog)
    if (info.survey_column < 1 || info.survey_column > kStandardCount ||
        std::string_view(Header(info.survey_column)) != info.code)
      return false;
  return true;
}());

// The z-scores the flag is made of, in the order of its letters: the four
// of the first reference file.
constexpr std::array<Indicator, 4> kFlagged = {Indicator::Whz, Indicator::Haz, Indicator::Waz,
                                               Indicator::Baz};
static_assert(std::ranges::none_of(kFlagged, IsFurther));

// Limits read once for a whole pass over the table: every row of a pass
// sees the same variable list.
struct CheckContext {
  struct Column {
    int type = 0;  // 0 other, 1 numeric, 2 date
    bool hasMin = false, hasMax = false;
    double min = 0, max = 0;
  };
  std::vector<Column> columns;  // index = column; ends before the first unnamed entry
  std::array<double, 4> flagMin{}, flagMax{};  // of kFlagged
  char selector = kReferenceGrowthStandard;

  CheckContext(const VariableList& variables, char referenceSelector)
      : selector(referenceSelector) {
    columns.resize(1);
    for (size_t r = 1; r < variables.size() && !variables[r].name.isEmpty(); ++r) {
      const VariableEntry& e = variables[r];
      Column c;
      if (e.type == QLatin1String("numeric")) c.type = 1;
      if (e.type == QLatin1String("date")) c.type = 2;
      c.hasMin = !e.min.isEmpty();
      c.hasMax = !e.max.isEmpty();
      c.min = ParseReal(e.min);
      c.max = ParseReal(e.max);
      columns.push_back(c);
    }
    for (size_t i = 0; i < kFlagged.size(); ++i) {
      const auto entry = static_cast<size_t>(Info(kFlagged[i]).survey_column);
      // An empty limit reads as MISSING_VALUE, as ParseReal gives it.
      flagMin[i] = entry < variables.size() ? ParseReal(variables[entry].min) : MISSING_VALUE;
      flagMax[i] = entry < variables.size() ? ParseReal(variables[entry].max) : MISSING_VALUE;
    }
  }
};

const ReferenceTableData& EmptyTable() {
  static const ReferenceTableData table{};
  return table;
}

// The one call into the engine for every survey row; a row needs no curve
// values, so it takes the path without them.
void ComputeIndicators(CalcRecordData& rec, const SurveyReference& reference) {
  const ReferenceTableData& table = reference.table != nullptr ? *reference.table : EmptyTable();
  if (reference.more != nullptr)
    CalculateScores(rec, reference.selector, table, *reference.more);
  else
    CalculateScores(rec, reference.selector, table);
}

// The first character of a code, blanks around it aside: the check trims
// these cells right after, and the row must compute as it is then stored.
QChar FirstOr(QStringView text, QChar fallback) {
  for (const QChar c : text)
    if (c.unicode() > ' ') return c;
  return fallback;
}

void SetZScore(TextTable& table, int column, int row, double z) {
  if (!std::isfinite(z) || std::fabs(z) >= 98) {
    table.setText(column, row, QString());
  } else {
    SetHundredths(table, column, row, 4, z);
  }
}

// Blanks and control characters off both ends.
QString TrimBoth(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].unicode() <= ' ') ++begin;
  while (end > begin && text[end - 1].unicode() <= ' ') --end;
  if (begin == 0 && end == text.size()) return text;
  return text.mid(begin, end - begin);
}

bool IsOneOf(QStringView text, const char* a, const char* b) {
  return text == QLatin1String(a) || text == QLatin1String(b);
}

// "[blanks][-]digits,dd" (either decimal sign) in hundredths: the form the
// row computation writes a z-score in. k / 100.0 is then exactly what
// ParseReal gives for the text (both are the double nearest to it).
int16_t ReadHundredths(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == QLatin1Char(' ')) ++i;
  const bool negative = i < n && text[i] == QLatin1Char('-');
  if (negative) ++i;
  int value = 0;
  int digits = 0;
  while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') && digits < 4) {
    value = value * 10 + (text[i].unicode() - '0');
    ++i;
    ++digits;
  }
  if (digits == 0 || i + 3 != n || (text[i] != QLatin1Char('.') && text[i] != QLatin1Char(',')))
    return kNoHundredths;
  const char16_t a = text[i + 1].unicode(), b = text[i + 2].unicode();
  if (a < '0' || a > '9' || b < '0' || b > '9') return kNoHundredths;
  value = value * 100 + (a - '0') * 10 + (b - '0');
  if (value > 9999) return kNoHundredths;
  return static_cast<int16_t>(negative ? -value : value);
}

void SetImplausible(SurveyRowState& state, std::vector<int>& beyond, int column, bool implausible) {
  if (column < 64) {
    const uint64_t bit = uint64_t{1} << column;
    state.implausible = implausible ? state.implausible | bit : state.implausible & ~bit;
  } else if (implausible) {
    beyond.push_back(column);
  }
}

// The two dates as the row computation or the row's last state read them,
// so that the check and the typed values do not read them again.
constexpr int32_t kDayNotRead = INT32_MAX;
struct KnownDates {
  int32_t surveyDay = kDayNotRead;
  int32_t birthDay = kDayNotRead;
};

int32_t DayOf(const std::optional<QDate>& date) {
  return date ? static_cast<int32_t>(date->toJulianDay()) : kNoDay;
}

int32_t ReadDay(const TextTable& t, int column, int row) {
  const QStringView text = t.textView(column, row);
  // The cell's own characters, not a copy: nothing changes the row meanwhile.
  return text.isEmpty() ? kNoDay
                        : DayOf(ParseRegionalDate(QString::fromRawData(text.data(), text.size())));
}

// What the state holds for the row's dates while it is current.
KnownDates DatesOfCurrentState(const Survey& survey, int row) {
  const SurveyRowState* state = CurrentRowState(survey, row);
  if (state == nullptr) return {};
  return {state->surveyDay, state->birthDay};
}

void ReadValues(const TextTable& t, int row, SurveyRowState& state, KnownDates known,
                RowDates dates);

void CheckRow(Survey& survey, int row, const CheckContext& context, KnownDates known) {
  TextTable& t = survey.table;
  SurveyRowState& state = survey.rowStates[static_cast<size_t>(row)];
  state.implausible = 0;
  std::vector<int> beyond;

  // Plausibility of the four z-scores; an empty cell reads as MISSING_VALUE.
  std::array<bool, kFlagged.size()> plausible{};
  for (size_t i = 0; i < kFlagged.size(); ++i) {
    const QStringView text = t.textView(Info(kFlagged[i]).survey_column, row);
    const int16_t hundredths = ReadHundredths(text);
    const double z = hundredths != kNoHundredths ? hundredths / 100.0
                     : text.isEmpty()            ? MISSING_VALUE
                                                 : ParseReal(text);
    plausible[i] = context.flagMin[i] <= z && z <= context.flagMax[i];
  }
  const bool w = plausible[0], h = plausible[1], a = plausible[2], b = plausible[3];
  const bool standard = context.selector != kReferenceNchs;
  const bool measured = !t.textView(Weight, row).isEmpty() || !t.textView(Height, row).isEmpty();
  const char* flag = "";
  if (standard ? (w && h && a && b) : (w && h && a)) {
    flag = "0";
  } else if (!w && h && a) {
    flag = "1";
  } else if (w && !h && a) {
    flag = "2";
  } else if (w && h && !a) {
    flag = "3";
  } else if (!w && !h && a) {
    flag = "4";
  } else if (!w && h && !a) {
    flag = "5";
  } else if (w && !h && !a) {
    flag = "6";
  } else if (!w && !h && !a && measured) {
    flag = "7";
  } else if (standard && w && h && a && !b) {
    flag = "8";
  }
  if (t.textView(Flag, row) != QLatin1String(flag)) {
    const char16_t code[1] = {static_cast<char16_t>(flag[0])};
    t.setTextView(Flag, row, QStringView(code, flag[0] != 0 ? 1 : 0));
  }
  state.flag = flag[0];

  // Cells against their column's type and limits.
  int32_t unknownDay = kDayNotRead;
  for (size_t c = 1; c < context.columns.size(); ++c) {
    const int column = static_cast<int>(c);
    if (column >= t.columnCount()) break;
    const QStringView cellText = t.textView(column, row);
    const CheckContext::Column& limits = context.columns[c];
    bool implausible = false;
    if (limits.type != 0 && !cellText.isEmpty()) {
      QStringView text = cellText;
      while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);
      if (!text.isEmpty()) {
        if (limits.type == 1) {
          const double v = ParseReal(text);
          implausible = v == MISSING_VALUE || (limits.hasMin && limits.min > v) ||
                        (limits.hasMax && limits.max < v);
        } else {
          int32_t& day = column == SurveyDate  ? known.surveyDay
                         : column == BirthDate ? known.birthDay
                                               : unknownDay;
          if (day == kDayNotRead)
            day = DayOf(ParseRegionalDate(QString::fromRawData(text.data(), text.size())));
          implausible = day == kNoDay;
          unknownDay = kDayNotRead;
        }
      }
    }
    SetImplausible(state, beyond, column, implausible);
  }

  // The coded entries of a measured child.
  if (!t.textView(Weight, row).isEmpty() || !t.textView(Oedema, row).isEmpty()) {
    for (int c : {Sex, Oedema, Measure}) {
      const QStringView text = t.textView(c, row);
      if (!text.isEmpty() && (text.front().unicode() <= ' ' || text.back().unicode() <= ' '))
        t.setText(c, row, TrimBoth(text.toString()));
    }
    const QStringView sex = t.textView(Sex, row);
    if (!IsOneOf(sex, "f", "m")) SetImplausible(state, beyond, Sex, true);
    const QStringView oedema = t.textView(Oedema, row);
    if (!oedema.isEmpty() && !IsOneOf(oedema, "n", "y"))
      SetImplausible(state, beyond, Oedema, true);
    const QStringView measure = t.textView(Measure, row);
    if (!measure.isEmpty() && !IsOneOf(measure, "h", "l"))
      SetImplausible(state, beyond, Measure, true);
  }

  // Walking alone (1) or never having reached a milestone (3) settles the
  // other five.
  const QStringView walkView = t.textView(WalkAlone, row);
  if (walkView == QLatin1String("1") || walkView == QLatin1String("3")) {
    const QString walk = walkView.toString();
    for (int c : {Sit, StandWithAssistance, Crawl, WalkWithAssistance, StandAlone})
      if (t.textView(c, row) != walk) t.setText(c, row, walk);
  }

  // The row's texts are final now: their typed values go beside them.
  state.implausibleBeyond = ColumnList(std::move(beyond));
  ReadValues(t, row, state, known, RowDates::Read);
  state.checked = true;
}

// Room for the state of every row of the table.
void MakeRoomForStates(Survey& survey) {
  if (survey.rowStates.size() < static_cast<size_t>(survey.table.rowCount()))
    survey.rowStates.resize(static_cast<size_t>(survey.table.rowCount()));
}

// The age, the engine's inputs and the z-score cells of a row; `known`
// tells the check which dates were read.
CalcRecordData ComputeRowCells(TextTable& t, int row, const SurveyReference& reference,
                               KnownDates& known) {
  double ageDays = -1;
  if (!t.textView(SurveyDate, row).isEmpty() && !t.textView(BirthDate, row).isEmpty()) {
    // An unreadable date leaves the age unknown; the rest still runs.
    if (known.surveyDay == kDayNotRead) known.surveyDay = ReadDay(t, SurveyDate, row);
    const bool measured = known.surveyDay != kNoDay;
    if (measured && known.birthDay == kDayNotRead) known.birthDay = ReadDay(t, BirthDate, row);
    if (measured && known.birthDay != kNoDay) {
      ageDays = static_cast<double>(static_cast<int64_t>(known.surveyDay) - known.birthDay);
      SetHundredths(t, Months, row, 5, ageDays / kDaysPerMonth);
    }
  } else if (!t.textView(Months, row).isEmpty()) {
    const double m = ParseReal(t.textView(Months, row));
    ageDays = m >= 0 ? m * kDaysPerMonth : -1;
  }

  CalcRecordData rec;
  rec.age_days = ageDays;
  rec.oedema = FirstOr(t.textView(Oedema, row), QLatin1Char('n')).toLatin1();
  rec.position = FirstOr(t.textView(Measure, row), QLatin1Char(' ')).toLatin1();
  rec.weight_g = EngineThousandths(t.textView(Weight, row));
  rec.height_x1000 = EngineThousandths(t.textView(Height, row));
  // Only a boy or a girl has z-scores; the NCHS path would take anything
  // else for a girl.
  ComputeRowScores(t, row, FirstOr(t.textView(Sex, row), QLatin1Char(' ')).toLower(), rec,
                   reference);
  return rec;
}

CalcRecordData CalculateRow(Survey& survey, int row, const SurveyReference& reference,
                            const CheckContext& context) {
  KnownDates known = DatesOfCurrentState(survey, row);
  const CalcRecordData rec = ComputeRowCells(survey.table, row, reference, known);
  CheckRow(survey, row, context, known);
  return rec;
}

// Every row of a survey reads from the right: a property of the table, set
// before rows are computed (on several threads). Colours are the grid's
// (CellColour).
void PrepareLook(TextTable& table) { table.setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter); }

// Columns every row computation reads or writes.
void MakeRoomForRows(TextTable& table) {
  if (table.columnCount() <= kStandardCount) table.resize(kStandardCount + 1, table.rowCount());
}

}  // namespace

namespace {

// The text of FormatHundredths into `text` (room for 64), giving its
// length; -1 where only FormatPadded's general path gives it.
int HundredthsInto(int width, double value, QChar* text) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  const double magnitude = std::fabs(value);
  if (!std::isfinite(value) || width < 3 || width > 15 || magnitude >= kPowers[width - 2] - 0.005)
    return -1;
  // Correctly rounded digits; an exact half (x.125, x.375, ... are the only
  // ones a double holds) goes away from zero as FormatPadded rounds it.
  char digits[48];
  const double eighths = magnitude * 8;
  char* end;
  if (eighths == std::floor(eighths) && std::fmod(eighths, 2.0) == 1.0) {
    end = std::to_chars(digits, digits + sizeof digits, (std::floor(magnitude * 100) + 1) / 100,
                        std::chars_format::fixed, 2)
              .ptr;
  } else {
    end = std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed, 2).ptr;
  }
  const bool zero = std::all_of(digits, end, [](char c) { return c == '0' || c == '.'; });
  int n = 0;
  const int length = static_cast<int>(end - digits) + (value < 0 && !zero ? 1 : 0);
  for (int i = length; i <= width; ++i) text[n++] = QLatin1Char(' ');
  if (value < 0 && !zero) text[n++] = QLatin1Char('-');
  for (const char* p = digits; p != end; ++p)
    text[n++] = *p == '.' ? RegionalDecimalSeparator : QLatin1Char(*p);
  return n;
}

}  // namespace

QString FormatHundredths(int width, double value) {
  QChar text[64];
  const int n = HundredthsInto(width, value, text);
  return n < 0 ? FormatPadded(width, 2, value) : QString(text, n);
}

void SetHundredths(TextTable& table, int column, int row, int width, double value) {
  QChar text[64];
  const int n = HundredthsInto(width, value, text);
  if (n < 0)
    table.setText(column, row, FormatPadded(width, 2, value));
  else
    table.setTextView(column, row, QStringView(text, n));
}

void ComputeRowScores(TextTable& t, int row, QChar sex, CalcRecordData& rec,
                      const SurveyReference& reference) {
  if (reference.more != nullptr) {
    for (const MeasurementInfo& m : kMeasurementCatalog)
      rec.measured[m.measurement] = EngineThousandths(t.textView(m.survey_column, row));
  }
  if (sex == QLatin1Char('m') || sex == QLatin1Char('f')) {
    rec.sex = sex.toLatin1();
    ComputeIndicators(rec, reference);
  } else {
    for (const Indicator k : kIndicators) {
      rec.z[k] = ZScoreNotComputed;
      if (!IsFurther(k)) rec.pct[k] = 0;
    }
  }
  // Without the second table the further columns keep what they hold.
  for (const IndicatorInfo& info : kIndicatorCatalog)
    if (reference.more != nullptr || !IsFurther(info.indicator))
      SetZScore(t, info.survey_column, row, rec.z[info.indicator]);
}

void LineCalculate(Survey& survey, int row, const SurveyReference& reference) {
  CalculateRowRecord(survey, row, reference);
}

CalcRecordData CalculateRowRecord(Survey& survey, int row, const SurveyReference& reference) {
  PrepareLook(survey.table);
  MakeRoomForStates(survey);
  return CalculateRow(survey, row, reference, CheckContext(survey.variables, reference.selector));
}

void LineCheck(Survey& survey, int row, char selector) {
  PrepareLook(survey.table);
  MakeRoomForStates(survey);
  CheckRow(survey, row, CheckContext(survey.variables, selector), DatesOfCurrentState(survey, row));
}

void Coloring(Survey& survey, char selector, const std::function<void(int row)>& progress) {
  const CheckContext context(survey.variables, selector);
  PrepareLook(survey.table);
  MakeRoomForStates(survey);
  for (int r = 1; r < survey.table.rowCount(); ++r) {
    CheckRow(survey, r, context, DatesOfCurrentState(survey, r));
    if (progress) progress(r);
  }
}

void ReadRowValues(const TextTable& t, int row, SurveyRowState& state, RowDates dates) {
  ReadValues(t, row, state, {}, dates);
}

namespace {

void ReadValues(const TextTable& t, int row, SurveyRowState& state, KnownDates known,
                RowDates dates) {
  const QStringView months = t.textView(Months, row);
  state.months = months.isEmpty() ? MISSING_VALUE : ParseReal(months);
  state.weightFactor = ParseReal(t.textView(WeightFactor, row));
  const QStringView muac = t.textView(Muac, row);
  state.muac = muac.isEmpty() ? MISSING_VALUE : ParseReal(muac);
  if (dates == RowDates::Read) {
    state.surveyDay =
        known.surveyDay != kDayNotRead ? known.surveyDay : ReadDay(t, SurveyDate, row);
    state.birthDay = known.birthDay != kDayNotRead ? known.birthDay : ReadDay(t, BirthDate, row);
  } else {
    state.surveyDay = state.birthDay = kNoDay;
  }
  state.emptyZ = 0;
  for (size_t k = 0; k < kRowStateZColumns.size(); ++k) {
    const QStringView text = t.textView(kRowStateZColumns[k], row);
    state.z[k] = ReadHundredths(text);
    if (text.isEmpty()) state.emptyZ |= static_cast<uint8_t>(1u << k);
  }
  const QStringView cluster = t.textView(Cluster, row);
  state.cluster = cluster.isEmpty() ? 0 : StrToIntOrZero(cluster);
  const QStringView sex = t.textView(Sex, row);
  state.sex = (sex == QLatin1String("m") || sex == QLatin1String("1"))   ? 1
              : (sex == QLatin1String("f") || sex == QLatin1String("2")) ? 2
                                                                         : 0;
  state.oedema = t.textView(Oedema, row) == QLatin1String("y");
  state.flagZero = FlagZeroForEvaluation(t, row);
  state.checked = false;
  state.stamp = t.rowStamp(row);
}

}  // namespace

int32_t RowDay(const Survey& survey, int column, int row) {
  if (const SurveyRowState* state = CurrentRowState(survey, row)) {
    if (column == SurveyDate) return state->surveyDay;
    if (column == BirthDate) return state->birthDay;
  }
  return ReadDay(survey.table, column, row);
}

double RowStateZ(const SurveyRowState& state, const TextTable& table, int row, int k) {
  if ((state.emptyZ >> k) & 1) return MISSING_VALUE;
  const int16_t hundredths = state.z[static_cast<size_t>(k)];
  if (hundredths != kNoHundredths && hundredths != 0) return hundredths / 100.0;
  return ParseReal(table.textView(kRowStateZColumns[static_cast<size_t>(k)], row));
}

int RowStateZIndex(int column) {
  for (size_t k = 0; k < kRowStateZColumns.size(); ++k)
    if (kRowStateZColumns[k] == column) return static_cast<int>(k);
  return -1;
}

const SurveyRowState* CurrentRowState(const Survey& survey, int row) {
  if (row < 1 || static_cast<size_t>(row) >= survey.rowStates.size()) return nullptr;
  const SurveyRowState& state = survey.rowStates[static_cast<size_t>(row)];
  return state.stamp == survey.table.rowStamp(row) && state.checked ? &state : nullptr;
}

QColor CellColour(const Survey& survey, int column, int row) {
  if (const SurveyRowState* state = CurrentRowState(survey, row)) {
    const bool implausible = column < 64 ? (state->implausible >> column) & 1
                                         : state->implausibleBeyond.contains(column);
    if (implausible) return kImplausibleColour;
  }
  if (row > 0 && IsIndicatorSurveyColumn(column)) return kComputedColour;
  return {};
}

bool Valid(const Survey& survey, int column, int row, char selector, bool flagMode) {
  const TextTable& t = survey.table;
  bool empty = true;
  double z = MISSING_VALUE;
  ZScoreLimits limits;
  if (!flagMode) {
    if (column < Whz || column > Baz) return false;
    const QString& text = t.text(column, row);
    empty = text.isEmpty();
    if (!empty) z = ParseReal(text);
    const VariableEntry& entry = survey.variables[static_cast<size_t>(column)];
    limits = {ParseReal(entry.min), ParseReal(entry.max)};
  }
  return ZScoreCounts(empty, z, ParseReal(t.text(Months, row)),
                      flagMode && FlagZeroForEvaluation(t, row), limits, selector, flagMode);
}

bool FlagZeroForEvaluation(const TextTable& table, int row) {
  return FlagZeroForEvaluation(table.textView(Flag, row), table.textView(Oedema, row),
                               table.textView(Whz, row).isEmpty(),
                               table.textView(Waz, row).isEmpty());
}

void SetFlagLimits(VariableList& variables, char selector) {
  variables.resize(std::max<size_t>(variables.size(), kVariableListSize));
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    if (!info.limits_follow_reference) continue;
    const FlagLimits limits = DefaultFlagLimits(info.indicator, selector == kReferenceNchs);
    VariableEntry& entry = variables[static_cast<size_t>(info.survey_column)];
    entry.min = QString::number(limits.min);
    entry.max = QString::number(limits.max);
  }
}

void RecalculateAll(Survey& survey, const SurveyReference& reference,
                    const std::function<void(int row)>& progress) {
  const CheckContext context(survey.variables, reference.selector);
  MakeRoomForRows(survey.table);
  PrepareLook(survey.table);
  MakeRoomForStates(survey);
  // The regional locale is made on first use; not inside the threads.
  (void)ParseRegionalDate(QStringLiteral("1"));
  const std::thread::id caller = std::this_thread::get_id();
  survey_detail::ForEachRow(1, survey.table.rowCount(), [&](int r) {
    CalculateRow(survey, r, reference, context);
    survey.table.squeezeRow(r);
    if (progress && std::this_thread::get_id() == caller) progress(r);
  });
}

void SwitchReference(Survey& survey, const SurveyReference& reference,
                     const std::function<void(int row)>& progress) {
  SetFlagLimits(survey.variables, reference.selector);
  RecalculateAll(survey, reference, progress);
}
