// The survey filter without its window: which rows meet the conditions, and
// the state that keeps the full table while the survey window shows only
// the rows a filter chose.
//
// Every filled condition must hold (AND), and a row is kept once, in table
// order, so that the statistics of a filtered table count every child once.
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "common/text_table.h"
#include "survey/survey_file.h"
#include "survey/survey_rows.h"

struct FilterConditions {
  // "=": the cell is non-empty and equals one of the filled texts exactly.
  std::array<QString, 3> equal;
  // ">=" and "<=": the cell reads as a number of at least / at most the
  // field's number. A field that is not a number leaves its condition out;
  // an empty or unreadable cell never meets it.
  QString atLeast;
  QString atMost;
  // "<>": the cell equals none of the filled texts (empty cells included).
  std::array<QString, 3> notEqual;
};

// Whether at least one condition is filled in a way that takes part.
bool HasActiveCondition(const FilterConditions& conditions);

// Whether row `row` of `table` meets every active condition on `column`.
bool RowMeetsConditions(const TextTable& table, int column, int row,
                        const FilterConditions& conditions);

// The rows 1 .. rows - 1 of `table` meeting every active condition, each
// once, in table order. No active condition selects nothing.
std::vector<int> SelectRows(const TextTable& table, int column, const FilterConditions& conditions);
// The same on a survey: ">=" and "<=" on "Months", "Wt factor" and the
// z-scores read the numbers of the rows' current state (the texts of a row
// changed since its check), with the result the texts give.
bool RowMeetsConditions(const Survey& survey, int column, int row,
                        const FilterConditions& conditions);
std::vector<int> SelectRows(const Survey& survey, int column, const FilterConditions& conditions);

// The filter of one survey window. The window holds one and keeps it as
// long as the window lives; the document's filterActive tells whether the
// table is filtered now.
class SurveyFilter {
 public:
  // The first filter keeps the entire table as the backup; a filter while
  // one is active narrows the table already filtered. The selected rows
  // become rows 1 on of a table of the current size, headers kept, rows
  // renumbered, colours set anew; an auto-filled row chosen keeps its mark.
  // False (nothing changed) when no condition is active.
  bool apply(SurveyDocument& document, int column, const FilterConditions& conditions);

  // Whether a backup is held ("Remove Filter" is possible).
  bool hasBackup() const { return hasBackup_; }

  // Whether the table was changed since the last filter (or noteSaved): a
  // header or a cell that is not computed from the others (z-scores and FLAG are
  // left out, since a reference switch rewrites them). Removing the filter
  // would drop such changes, so the window asks first.
  bool editedSinceFilter(const SurveyDocument& document) const;

  // After the filtered table was saved (Save as): its changes are in that
  // file now, so removing the filter no longer drops them unseen.
  void noteSaved(const SurveyDocument& document);

  // Whether the table being restored is not what the document's file holds
  // (it was saved under another name while filtered): the window then marks
  // the survey unsaved, so that closing asks before the full table is lost.
  bool restoreDiffersFromFile(const SurveyDocument& document) const;

  // The document's file name when the first filter was applied.
  const QString& backupFileName() const { return backupFileName_; }

  // "Remove Filter": the table as it was before the first filter (with its
  // auto-filled rows), every row
  // recomputed when the reference changed meanwhile; the backup emptied and
  // the filter state none. The document gets back the file name it had
  // then: after a Save as of the filtered rows the full table is not that
  // file's, and a Save must not write it there. False when there is no
  // backup.
  bool remove(SurveyDocument& document, const ReferenceTableData* table,
              const AdditionalReferenceTableData* more = nullptr);

  // New, Open, import and a hand-held fetch: the backup belongs to a survey
  // that is gone, so it is dropped.
  void forget();

 private:
  TextTable backup_;
  std::vector<AutoFilledRow> backupAutoFilled_;  // the backup's auto-filled rows
  bool hasBackup_ = false;
  char backupSelector_ = kReferenceGrowthStandard;
  QString backupFileName_;
  TextTable filtered_;  // the table as the last filter left it
};
