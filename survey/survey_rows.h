// The computed part of a survey row: age in months, the four z-scores and
// the plausibility flag, with the cell colours that mark implausible
// entries, and the test that decides whether a z-score counts for the
// statistics.
#pragma once

#include <QColor>
#include <QStringView>
#include <array>
#include <cmath>
#include <functional>

#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "survey/survey_data.h"

// Days per month of the survey's ages (slightly above 30.4375 on purpose).
inline constexpr double kDaysPerMonth = 30.4375000001;

// Cell colours set by LineCheck; an invalid colour is the grid's window
// colour.
inline const QColor kImplausibleColour = QColor(218, 112, 214);
inline const QColor kComputedColour = QColor(200, 200, 200);

// The reference a survey is computed against, with the growth standard's
// table (not read for the NCHS reference).
//
// `more` is the table of head circumference, arm circumference and the
// skinfolds. With it, the row computation writes "MUACZ", "HCZ", "TSFZ" and
// "SSFZ" like the first four z-scores (empty when not computed, always
// under NCHS). Without it (its file is missing) those cells stay as they
// were read.
struct SurveyReference {
  char selector;  // kReferenceGrowthStandard or kReferenceNchs
  const ReferenceTableData* table;
  const AdditionalReferenceTableData* more = nullptr;
};

// The text FormatPadded(width, 2, value) gives, without its general
// (slow) path for the values a row computation writes.
QString FormatHundredths(int width, double value);
// The same text written into a cell, without a string made for it.
void SetHundredths(TextTable& table, int column, int row, int width, double value);

// Recomputes one row: "Months" from the two dates (else the age from
// "Months"), the engine, the z-score cells (columns 13..16, and 22..25 when
// the reference has `more`), then LineCheck. The z-scores of columns 22..25
// never enter "FLAG".
void LineCalculate(Survey& survey, int row, const SurveyReference& reference);
// LineCalculate, giving the engine's record of the row (for a display).
// The window's current row is computed by this very function, so a row
// shows and keeps the same cells whichever of the two computed it.
CalcRecordData CalculateRowRecord(Survey& survey, int row, const SurveyReference& reference);

// The part of a row's computation both LineCalculate and the window's
// current row share, once `rec` holds the age, weight, height, oedema and
// position: the four further measurements read when the reference has
// `more`, the engine for a boy or a girl (`sex` 'm' or 'f'; anything else
// gets no z-scores), and the z-score cells written: columns 13..16 always,
// 22..25 only with `more` (without their table they stay as read).
void ComputeRowScores(TextTable& table, int row, QChar sex, CalcRecordData& rec,
                      const SurveyReference& reference);

// Flag, cell colours and the milestone completion of one row, with the
// limits the variable list holds now.
void LineCheck(Survey& survey, int row, char selector);

// LineCheck for every row, and every cell right-aligned.
// `progress`, when given, is told each row as it is checked.
void Coloring(Survey& survey, char selector, const std::function<void(int row)>& progress = {});

// Whether ReadRowValues reads the two dates (the statistics need none:
// Skip leaves both kNoDay).
enum class RowDates { Read, Skip };
// The typed values of a row read from its texts now (`checked` false: the
// cell check has not run on them).
void ReadRowValues(const TextTable& table, int row, SurveyRowState& state,
                   RowDates dates = RowDates::Read);
// "Surveydate" or "Birthdate" of a row in days (QDate::toJulianDay), as
// ParseRegionalDate reads the cell: from the row's state while it is
// current, else from the text. kNoDay: empty or not a date.
int32_t RowDay(const Survey& survey, int column, int row);
// The state the last computation or check of the row left, when the row's
// texts have not changed since; else null.
const SurveyRowState* CurrentRowState(const Survey& survey, int row);
// The colour of a cell as the last check of its row decided it: implausible,
// the grey of the computed columns, or invalid (the window colour). A row
// changed since its check shows no implausible cell.
QColor CellColour(const Survey& survey, int column, int row);
// The z-score columns of SurveyRowState::z, in order.
inline constexpr std::array<int, 8> kRowStateZColumns = {13, 14, 15, 16, 22, 23, 24, 25};
// The z-score k of a row state (k indexes kRowStateZColumns) as ParseReal
// reads its cell of `table`, MISSING_VALUE for an empty one. The cell is
// read again where the state holds no hundredths, and for a zero, whose
// text may carry a sign ("-0.00").
double RowStateZ(const SurveyRowState& state, const TextTable& table, int row, int k);
// The index into kRowStateZColumns of a z-score column; -1 for any other.
int RowStateZIndex(int column);

// The statistics count a z-score only below these ages, in months.
inline constexpr double kStandardAgeLimitMonths = 60.9775;
inline constexpr double kNchsAgeLimitMonths = 216;

// Plausible z-score range of one indicator: the min and max of its variable
// list entry read with ParseReal (an empty limit reads as MISSING_VALUE).
struct ZScoreLimits {
  double min = 0;
  double max = 0;
};

// Whether a row takes part in the evaluation of "Only with flag = 0":
// "FLAG" is "0" (blanks around it aside), or the flag comes from the
// oedema rule alone. The engine computes no weight-based z-score for a
// child with oedema, so such a child has "FLAG" "5" with empty "WHZ" and
// "WAZ" and a plausible "HAZ"; it must stay in the oedema counts.
inline bool FlagZeroForEvaluation(QStringView flag, QStringView oedema, bool whzEmpty,
                                  bool wazEmpty) {
  const QStringView code = flag.trimmed();
  if (code == QLatin1String("0")) return true;
  return code == QLatin1String("5") && oedema == QLatin1String("y") && whzEmpty && wazEmpty;
}

// The same for row `row` of a survey table.
bool FlagZeroForEvaluation(const TextTable& table, int row);

// The rule of whether a child's z-score counts for the statistics, on the
// row's cells once read: `zEmpty` for an empty z-score cell (it counts as
// 0), else `z` is ParseReal of it; `months` is ParseReal of "Months"
// (MISSING_VALUE when empty: an unknown age passes the age test). In flag
// mode only `flagZero` (FlagZeroForEvaluation) decides.
// Inline: the statistics call it four times for every row they read.
inline bool ZScoreCounts(bool zEmpty, double z, double months, bool flagZero,
                         const ZScoreLimits& limits, char selector, bool flagMode) {
  if (flagMode) return flagZero;
  const double zValid = zEmpty ? 0.0 : z;
  if (!(limits.min <= zValid && zValid <= std::fabs(limits.max))) return false;
  return months < (selector == kReferenceNchs ? kNchsAgeLimitMonths : kStandardAgeLimitMonths);
}

// Whether the z-score of column 13..16 of a row counts for the statistics:
// ZScoreCounts with the limits the variable list holds.
bool Valid(const Survey& survey, int column, int row, char selector, bool flagMode);

// The flag limits of "WHZ", "HAZ" and "WAZ" for the reference ("BAZ" keeps
// its own).
void SetFlagLimits(VariableList& variables, char selector);

// What opening a file does to every row: LineCalculate on rows 1 .. rows - 1
// (an empty row stays empty), then every cell right-aligned.
// The rows run on several threads; `progress`, when given, is told the rows
// that the calling thread computes, on that thread.
void RecalculateAll(Survey& survey, const SurveyReference& reference,
                    const std::function<void(int row)>& progress = {});

// The reference switch: the flag limits of the new reference, then every
// row recomputed as RecalculateAll does.
void SwitchReference(Survey& survey, const SurveyReference& reference,
                     const std::function<void(int row)>& progress = {});
