/*
 * Carries options between the settings and a survey, lays out the standard columns, and decides
 * which table rows are records. A record needs a value in an entry column and must not be a row
 * that still matches its auto-fill mark. The marks are compared with the live cells at each
 * question, so ForgetChangedAutoFills has to run while a change is still visible; after the old
 * text is restored, the row would match its mark again.
 */
#include "survey/survey_data.h"

#include <algorithm>

#include "common/language.h"
#include "engine/indicator_catalog.h"
#include "survey/row_tasks.h"
#include "survey/survey_columns.h"

SurveyOptions SurveyOptionsFrom(const SettingsData& settings) {
  SurveyOptions options;
  options.auto_id = settings.auto_id;
  options.auto_household = settings.auto_household;
  options.auto_cluster = settings.auto_cluster;
  options.auto_team = settings.auto_team;
  options.auto_survey_date = settings.auto_survey_date;
  // The target has room for 12 bounds, so the settings must not hold more than that.
  std::copy(settings.age_group_bounds.begin(), settings.age_group_bounds.end(),
            options.age_group_bounds.begin());
  options.flagExclusion =
      settings.smart_flag_exclusion ? FlagExclusion::Smart : FlagExclusion::FixedLimits;
  options.intervals =
      settings.simple_random_intervals ? IntervalDesign::SimpleRandom : IntervalDesign::Cluster;
  return options;
}

void StoreSurveyOptions(const SurveyOptions& options, SettingsData& settings) {
  settings.auto_id = options.auto_id;
  settings.auto_household = options.auto_household;
  settings.auto_cluster = options.auto_cluster;
  settings.auto_team = options.auto_team;
  settings.auto_survey_date = options.auto_survey_date;
  std::copy(options.age_group_bounds.begin(), options.age_group_bounds.end(),
            settings.age_group_bounds.begin());
  settings.smart_flag_exclusion = options.flagExclusion == FlagExclusion::Smart;
  settings.simple_random_intervals = options.intervals == IntervalDesign::SimpleRandom;
}

void ApplyColumnDefinition(Survey& survey) {
  using namespace SurveyColumn;
  // Sizing the list first makes every column number used below a valid index; entries already
  // there keep their contents.
  survey.variables.resize(kVariableListSize);
  // Column numbers start at 1 beside the row number column, so 33 standard columns need a width of
  // 34, and the header texts need at least row 0.
  if (survey.table.columnCount() <= kStandardCount)
    survey.table.resize(kStandardCount + 1, std::max(survey.table.rowCount(), 1));
  for (int c = 1; c <= kStandardCount; ++c) {
    const QString name = QString::fromLatin1(Header(c));
    survey.table.setText(c, 0, name);
    VariableEntry& entry = survey.variables[static_cast<size_t>(c)];
    entry.name = name;
    entry.type = QStringLiteral("numeric");
    entry.label = Lang(895 + c);
  }
  for (int c : {SurveyDate, BirthDate}) survey.variables[c].type = QStringLiteral("date");
  for (int c : {Sex, Oedema, Measure, EstimatedBirthDate})
    survey.variables[c].type = QStringLiteral("character");

  const struct {
    int column;
    const char* min;
    const char* max;
  } kLimits[] = {{Cluster, "1", "99"},
                 {Team, "1", "10"},
                 {Months, "0", "60"},
                 {Weight, "3", "31"},
                 {Height, "", ""}};
  for (const auto& l : kLimits) {
    survey.variables[l.column].min = QString::fromLatin1(l.min);
    survey.variables[l.column].max = QString::fromLatin1(l.max);
  }
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    VariableEntry& entry = survey.variables[static_cast<size_t>(info.survey_column)];
    entry.min = QString::number(info.growth_standard_limits.min);
    entry.max = QString::number(info.growth_standard_limits.max);
  }
}

// Collects the digits from the last to the first and then turns them round: 305 is gathered as 5,
// 0, 3. A negative number is written as 0, and the do-while gives 0 its one digit. No terminator
// is written, so the caller must use the returned length.
int DigitsInto(int number, char16_t* digits) {
  char16_t reversed[12];
  int n = 0;
  auto rest = static_cast<unsigned>(std::max(number, 0));
  do {
    reversed[n++] = static_cast<char16_t>(u'0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  return n;
}

void NumberSurveyRows(TextTable& table) {
  // Column 0 must exist before the rows are shared among threads, since nothing may resize the
  // table while they run.
  if (table.columnCount() < 1) table.resize(1, table.rowCount());
  survey_detail::ForEachRow(1, table.rowCount(), [&](int r) {
    // The buffer is local to each call, so threads working on different rows do not overwrite each
    // other's digits.
    char16_t digits[12];
    table.setTextView(0, r, QStringView(digits, DigitsInto(r, digits)));
  });
}

int LastHeaderColumn(const TextTable& table) {
  // Searching from the right lets unnamed columns lie in between: with headers in columns 1, 2 and
  // 5 the result is 5.
  for (int c = table.columnCount() - 1; c >= 1; --c)
    if (!table.text(c, 0).isEmpty()) return c;
  return 0;
}

bool IsSurveyRow(const TextTable& table, int row) {
  using namespace SurveyColumn;
  for (int c : {Cluster, Team, Id, Household, Sex, Months, Weight, Oedema, Measure, Height})
    if (!table.textView(c, row).isEmpty()) return true;
  return false;
}

namespace {

// The caller passes the last named column, so that counting over many rows looks it up only once.
bool WithoutEntryColumn(const TextTable& table, int row, int last) {
  using namespace SurveyColumn;
  if (IsSurveyRow(table, row)) return false;
  for (int c = 1; c <= last; ++c) {
    // A row holding only a WHZ is therefore not reported, but one holding only a text in a named
    // user column is.
    const bool dateOrComputed =
        c == SurveyDate || c == BirthDate || c == Flag || IsIndicatorSurveyColumn(c);
    if (!dateOrComputed && !table.text(c, row).isEmpty()) return true;
  }
  return false;
}

// The columns New row fills, in the order of AutoFilledRow::texts, are the
// first five of the table.
static_assert(SurveyColumn::SurveyDate == 1 && SurveyColumn::Cluster == 2 &&
              SurveyColumn::Team == 3 && SurveyColumn::Id == 4 && SurveyColumn::Household == 5);

bool HoldsExactly(const TextTable& table, const AutoFilledRow& mark) {
  const int row = mark.row;
  // A mark stores a plain row number, which may lie outside the table once the table has become
  // shorter.
  if (row < 1 || row >= table.rowCount()) return false;
  for (int c = 1; c < table.columnCount(); ++c) {
    const QStringView text = table.textView(c, row);
    // Columns 1 to 5 must equal the stored texts and everything from column 6 on must be empty.
    // Column 0 is left out because it holds the row number.
    if (c <= static_cast<int>(mark.texts.size()) ? text != mark.texts[static_cast<size_t>(c - 1)]
                                                 : !text.isEmpty())
      return false;
  }
  return true;
}

}  // namespace

bool IsRowWithoutEntryColumn(const TextTable& table, int row) {
  return WithoutEntryColumn(table, row, LastHeaderColumn(table));
}

int CountRowsWithoutEntryColumn(const TextTable& table) {
  const int last = LastHeaderColumn(table);
  int count = 0;
  for (int r = 1; r < table.rowCount(); ++r)
    if (WithoutEntryColumn(table, r, last)) ++count;
  return count;
}

bool IsUntouchedAutoFill(const Survey& survey, int row) {
  for (const AutoFilledRow& mark : survey.autoFilled)
    if (mark.row == row) return HoldsExactly(survey.table, mark);
  return false;
}

bool IsSurveyRecord(const Survey& survey, int row) {
  return IsSurveyRow(survey.table, row) && !IsUntouchedAutoFill(survey, row);
}

void ForgetChangedAutoFills(Survey& survey) {
  std::erase_if(survey.autoFilled,
                [&](const AutoFilledRow& mark) { return !HoldsExactly(survey.table, mark); });
}

void EnsureSpareRows(TextTable& table) {
  using namespace SurveyColumn;
  int last = 0;
  for (int r = table.rowCount() - 1; r >= 1; --r) {
    if (!table.text(Id, r).isEmpty() || !table.text(Sex, r).isEmpty()) {
      last = r;
      break;
    }
  }
  // With 21 rows and the last child in row 1, 19 spare rows remain and nothing happens; with the
  // last child in row 2 only 18 remain and the table grows to 41 rows.
  if (table.rowCount() - 1 - last < kSpareRows)
    table.resize(table.columnCount(), table.rowCount() + kNewSurveyRows);
}
