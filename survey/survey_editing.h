// The editing rules of the survey table that need no window: what a key
// typed into a column becomes, the automatic filling of a new row, the
// recomputation of the current row with its normalisations, inserting and
// deleting rows and variables, sorting, and the text exchanged with other
// spreadsheets.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "engine/indicators.h"
#include "survey/survey_data.h"
#include "survey/survey_rows.h"

// What a key typed into a cell of a column does.
struct SurveyKey {
  enum class Kind {
    Pass,     // the key goes in as typed
    Replace,  // `text` goes in instead
    Refuse,   // a blank goes in instead, and message `entry` is shown
  };
  Kind kind = Kind::Pass;
  QString text;
  int entry = 0;
};

// The key rules of the data columns for the text a key types (Enter, Tab,
// Backspace and other control keys always pass).
SurveyKey SurveyKeyRule(int column, const QString& typed);

// "Cluster", "Sex", "Oedema" and "Measure": before any key is checked the
// cell's text loses its blanks at both ends, so a blank left by a refused
// key, or one pasted in, is gone by the next key.
bool TrimmedBeforeKeyCheck(int column);

// The sex codes of other programs and of the keypad: "1", "m", "M", "male"
// are "m"; "2", "0", "f", "F", "female" are "f"; other texts as they are.
QString NormalizedSex(const QString& text);

// A date typed as digits alone (ddmmyy, ddmmyyyy, or the year first under
// a year-first regional order; five digits get a leading zero) gets the
// regional date separators, a two-digit year its century (up to this
// year's two digits this century, else the last). Any other text, a date
// with separators included, stays as it is.
QString DateWithSeparators(const QString& text);

// The computation of the current row: "Sex" and the two dates normalised,
// then the row computed as LineCalculate computes it (CalculateRowRecord),
// so that clicking a row never changes its cells. Gives the engine's
// record for the window's display; the shared ReferenceSelector is set to
// the survey's reference for the call.
CalcRecordData ComputeCurrentRow(Survey& survey, int row, const SurveyReference& reference);

// The row a new row goes into: the first row below the header that holds
// nothing of a child (every cell but "Surveydate" empty); the table grows by
// one row. Below row 1 the enabled auto-fill rules copy from the
// row above: "ID" and "Household" plus one (when the row above has them),
// "Cluster", "Team" and "Surveydate" as they are (also when empty). The row
// is then marked in Survey::autoFilled with what was written: while it
// holds just that, it is no record (IsSurveyRecord).
int NewSurveyRow(Survey& survey);

// An empty row before `row`; the table grows by one row. Auto-fill marks
// move with their rows.
void InsertSurveyRow(Survey& survey, int row);
// Removes rows top..bottom; the rows below move up, the table keeps its
// size with empty rows at the bottom. Auto-fill marks move with their rows;
// those of removed rows go.
void DeleteSurveyRows(Survey& survey, int top, int bottom);

// The row of the first "ID" equal to `id` in rows 1 .. rows - 3; 0 when
// there is none.
int FindIdRow(const TextTable& table, const QString& id);
// The last row before the first one with both "Surveydate" and "Cluster"
// empty (at least 1).
int LastDataRow(const TextTable& table);
// The number the caption shows: the last row, searching upward from
// rows - 2, with a non-empty "Sex"; 0 when none.
int RecordCount(const TextTable& table);

// Enter in column 1: counts the rows from row 1 down with a "Surveydate";
// when fewer than 21 rows follow them the table gets count + 21 rows.
void EnsureRowsAfterDates(TextTable& table);

// A new variable's name: upper case, its first eight characters.
QString VariableName(const QString& typed);

// Adds a variable at the current column (a user column, above the
// standard ones): with the current column beyond the named ones, at the
// first column after them. The columns from there up to the first unnamed
// one move right by one, in the table and in the variable list. Gives the
// column of the new variable, or 0 when nothing was added (a standard
// column, an empty name, no room).
int AddSurveyVariable(Survey& survey, int column, const QString& name);
// Names a column without a name that text was typed into: its cells move
// to the first column after the named ones (when it lies further right),
// which gets `name` and a numeric variable entry. Gives that column, or 0
// when there is no room or the column is a standard one.
int NameSurveyColumn(Survey& survey, int column, const QString& name);
// Removes a user column: the columns to its right move left, in the table
// and in the variable list. False (and nothing changed) for a standard
// column or one outside the table.
bool DeleteSurveyVariable(Survey& survey, int column);

// The rows a sort orders: 1 .. the last record (IsSurveyRecord).
int LastSortedRow(const Survey& survey);
// Sorts the records of rows 1 .. LastSortedRow by the column: by number
// when every non-empty cell is one (an empty cell first), else by the
// lower-case text. Rows with equal keys keep their order. Every cell moves
// with its row; a row holding only what New row wrote keeps its place.
void SortSurveyRows(Survey& survey, int column);

// The cells of text from the clipboard: lines (CR LF or LF) of
// TAB-separated fields; a last line end adds no empty line.
std::vector<QStringList> ParseTabText(const QString& text);
// Pastes `cells` with their top left at (column, row), growing the table as
// needed; then 20 more rows and 10 more columns (not beyond 255), the rows
// numbered, every "Sex" normalised and every row recomputed. A row pasted
// into loses its auto-fill mark.
void PasteIntoSurvey(Survey& survey, int column, int row, const std::vector<QStringList>& cells,
                     const SurveyReference& reference);

// What Copy to spreadsheet hands over: the table as it would be saved
// (header line and every row with data, fields 8 onward with the regional
// decimal separator), each line ending in a line feed, then the reference
// line ("Reference:" and the reference name).
QString SpreadsheetExport(const Survey& survey, const QString& referenceLine);

// The standard report, or the database report (flag mode always off), of
// the survey: its age groups, its reference, the flags left out and the
// confidence intervals of its options, and the z-score limits of its
// variable list. `progress` is told how far the report got.
QString BuildSurveyReport(const Survey& survey, char selector, bool database, bool flagZeroOnly,
                          const std::function<void(const QString&)>& progress = {});
