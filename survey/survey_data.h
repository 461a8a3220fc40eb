// A survey in memory: the survey table, the list that describes its
// columns, and the options that travel with it in the survey file.
#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/settings.h"
#include "common/text.h"
#include "common/text_table.h"

// One description per table column: entry r describes column r; entry 0
// holds the list's own captions.
struct VariableEntry {
  QString name;  // equals the column header
  QString type;  // "numeric", "date" or "character"
  QString label;
  QString note;  // free text no computation reads
  QString min;   // plausible limits, may be empty
  QString max;

  bool operator==(const VariableEntry&) const = default;
};

// Room for entries 0..254; a survey never has more columns than that.
inline constexpr int kVariableListSize = 255;
// The last column that can have a name: every named column has its entry
// in the variable list.
inline constexpr int kMaxSurveyColumns = kVariableListSize - 1;

using VariableList = std::vector<VariableEntry>;  // kVariableListSize entries

// Which children the evaluation of "Only with flag = 0" leaves out.
enum class FlagExclusion {
  FixedLimits,  // "FLAG" is not "0": a z-score outside the variable list's limits
  Smart,        // the z-score itself carries a SMART flag (smart_flags.h)
};

// The sample the report's confidence intervals assume.
enum class IntervalDesign { Cluster, SimpleRandom };

struct SurveyOptions {
  bool auto_id = true;
  bool auto_household = true;
  bool auto_cluster = true;
  bool auto_team = true;
  bool auto_survey_date = true;
  // Six (lower, upper) pairs in months.
  std::array<int, 12> age_group_bounds = {0, 5, 6, 11, 12, 23, 24, 35, 36, 47, 48, 60};
  // Choices of the evaluation that the survey file does not hold: a survey
  // takes them from the settings when it is begun or opened.
  FlagExclusion flagExclusion = FlagExclusion::FixedLimits;
  IntervalDesign intervals = IntervalDesign::Cluster;

  bool operator==(const SurveyOptions&) const = default;
};

SurveyOptions SurveyOptionsFrom(const SettingsData& settings);
// Into the settings' survey group; the pull-down editor choice is not part of
// a survey and stays as it is.
void StoreSurveyOptions(const SurveyOptions& options, SettingsData& settings);

// A row that New row filled from the row above, and what it wrote into
// "Surveydate", "Cluster", "Team", "ID" and "Household".
struct AutoFilledRow {
  int row = 0;
  std::array<QString, 5> texts;

  bool operator==(const AutoFilledRow&) const = default;
};

// A few column numbers, copied with their holder; rare enough to be a
// pointer until there are any.
class ColumnList {
 public:
  ColumnList() = default;
  explicit ColumnList(std::vector<int> columns)
      : list_(columns.empty() ? nullptr : std::make_unique<std::vector<int>>(std::move(columns))) {}
  ColumnList(const ColumnList& other)
      : list_(other.list_ ? std::make_unique<std::vector<int>>(*other.list_) : nullptr) {}
  ColumnList& operator=(const ColumnList& other) {
    if (this != &other) *this = ColumnList(other);
    return *this;
  }
  ColumnList(ColumnList&&) noexcept = default;
  ColumnList& operator=(ColumnList&&) noexcept = default;
  ~ColumnList() = default;

  bool contains(int column) const {
    return list_ != nullptr && std::find(list_->begin(), list_->end(), column) != list_->end();
  }

 private:
  std::unique_ptr<std::vector<int>> list_;
};

// A row of the survey table as numbers and codes, read from its texts when
// the row was last computed or checked: what the statistics, the charts and
// the grid's colours read instead of parsing the texts again. Good while
// `stamp` is the table row's stamp (TextTable::rowStamp).
struct SurveyRowState {
  uint64_t stamp = 0;
  double months = 0;             // "Months" read as a number; MISSING_VALUE: empty or not one
  double weightFactor = 0;       // "Wt factor" read as a number; MISSING_VALUE likewise
  double muac = 0;               // "MUAC (cm)" read as a number; MISSING_VALUE likewise
  uint64_t implausible = 0;      // bit c: column c (1..63) failed the check
  ColumnList implausibleBeyond;  // columns from 64 on that failed it
  // The z-scores of columns 13..16 and 22..25 in hundredths, as the row
  // computation writes them; kNoHundredths: the cell holds anything else
  // (empty, or a text the computation did not write).
  std::array<int16_t, 8> z{};
  int32_t cluster = 0;  // "Cluster" read as a whole number; 0: empty or not one
  // "Surveydate" and "Birthdate" as ParseRegionalDate reads them, in days
  // (QDate::toJulianDay); kNoDay: empty or not a date.
  int32_t surveyDay = 0;
  int32_t birthDay = 0;
  uint8_t sex = 0;        // 1 for "m" or "1", 2 for "f" or "2", else 0
  bool oedema = false;    // "Oedema" is "y"
  bool checked = false;   // the check below ran on these texts
  bool flagZero = false;  // the row takes part in "Only with flag = 0"
  char flag = 0;          // the "FLAG" code the check gave, '0' to '8'; 0: none
  uint8_t emptyZ = 0;     // bit k: the z-score cell k is empty
};
inline constexpr int32_t kNoDay = INT32_MIN;
inline constexpr int16_t kNoHundredths = INT16_MIN;

struct Survey {
  TextTable table;  // row 0 headers, column 0 row numbers
  // Index = table row; may be shorter than the table (rows not yet read).
  std::vector<SurveyRowState> rowStates;
  VariableList variables = VariableList(kVariableListSize);
  SurveyOptions options;
  // The rows New row filled that nobody has typed into since: Enter after
  // the last height leaves one below the children, and it describes no
  // child. Held in memory only; a file never marks a row.
  std::vector<AutoFilledRow> autoFilled;
};

// Rows and columns of a new survey's table.
inline constexpr int kNewSurveyRows = 20;
inline constexpr int kNewSurveyColumns = 40;
// Spare rows kept below the last row with an "ID" or a "Sex".
inline constexpr int kSpareRows = 19;

// The column definition: header cells 1..33 get the standard texts, and
// variable entries 1..33 their name, type, label (language texts 896..928)
// and the default limits of "Cluster", "Team", "Months", "Weight (kg)",
// "Height (cm)" (emptied), the four z-scores (growth standard) and the
// z-scores of columns 22..25 (-5 to 5). Every other field is left as it is.
void ApplyColumnDefinition(Survey& survey);

// Column 0 numbered 1 .. rows - 1.
void NumberSurveyRows(TextTable& table);
// The decimal digits of a row number >= 0 into `digits` (room for 12),
// giving how many: the text QString::number gives.
int DigitsInto(int number, char16_t* digits);

// The last column with a non-empty header (0 when none).
int LastHeaderColumn(const TextTable& table);

// The row rule of the survey file: a row is kept when one of "Cluster",
// "Team", "ID", "Household", "Sex", "Months", "Weight (kg)", "Oedema",
// "Measure" and "Height (cm)" is non-empty.
bool IsSurveyRow(const TextTable& table, int row);

// A row that shows a value but that the survey file cannot keep: none of
// the columns the row rule reads holds anything, yet a named column other
// than the dates and the computed columns does (a file whose headers name
// no entry column: "sex ", "weight").
bool IsRowWithoutEntryColumn(const TextTable& table, int row);
int CountRowsWithoutEntryColumn(const TextTable& table);
// Whether `row` is one New row filled (Survey::autoFilled) and still holds
// exactly what it wrote there, every other cell empty.
bool IsUntouchedAutoFill(const Survey& survey, int row);
// The rows Save writes, Copy to spreadsheet exports and Sort orders: those
// of the file's row rule, except a row that holds only what New row wrote
// into it. A row where anything was typed is always one.
bool IsSurveyRecord(const Survey& survey, int row);
// Drops the mark of every auto-filled row whose cells no longer are what
// New row wrote: once changed, the row stays a record even when the change
// is taken back.
void ForgetChangedAutoFills(Survey& survey);

// Appends 20 empty rows when fewer than 19 follow the last row that has an
// "ID" or a "Sex".
void EnsureSpareRows(TextTable& table);
