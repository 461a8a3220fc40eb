/*
 * Changes the rows and columns of the survey table, fits the column widths and exchanges the
 * variable list with its own grid. The editing commands share one order: commit the open cell
 * edit, ask where needed, change the table and recheck all rows inside a TableEdit scope, and only
 * then move the current cell or refit columns, since the grid shows the change when the scope
 * closes. Table columns and rows count from 1, with the headers in row 0, while the grid's column
 * widths count from 0.
 */
#include <QClipboard>

#include "common/dialogs.h"
#include "common/language_entries.h"
#include "survey/survey_columns.h"
#include "survey/survey_editing.h"
#include "survey/ui/survey_grid.h"
#include "survey/ui/survey_window.h"
#include "survey/ui/survey_window_parts.h"
#include "ui_survey_window.h"

using namespace SurveyColumn;
using SurveyWindowParts::kVariableFields;
using SurveyWindowParts::SurveyColumnWidth;

// Covers all data cells. The headers in row 0 are not measured.
void SurveyWindow::fitColumns(bool fromStandard) {
  fitColumns(fromStandard, 1, 1, table().columnCount() - 1, table().rowCount() - 1);
}

void SurveyWindow::fitColumnsTo(int left, int top, int right, int bottom) {
  fitColumns(false, left, top, right, bottom);
}

// The rectangle may reach beyond the table: it is cut to the data cells, and an empty one changes
// nothing.
void SurveyWindow::fitColumns(bool fromStandard, int left, int top, int right, int bottom) {
  right = std::min(right, table().columnCount() - 1);
  bottom = std::min(bottom, table().rowCount() - 1);
  const QFontMetrics metrics = grid()->fontMetrics();
  const int widest = metrics.maxWidth();
  const int margin = 8;  // the cell's text margins and grid line
  // Opening a large survey stays quick. The text whose letters, each as
  // wide as it is alone, add up to most is measured first; a text whose
  // letters then fit with room to spare is not measured (kerning moves a
  // letter by a fraction of a pixel; the room is half a pixel a letter).
  // The rest are measured once each, as a column repeats its values.
  // Letters outside Latin-1, control and soft-hyphen bytes are always
  // measured: shaping may change their width.
  const QFontMetricsF exact(grid()->font());
  std::array<qreal, 256> advance{};
  for (int u = 0; u < 256; ++u) {
    const bool plain = (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u != 0xAD);
    // The value -1 marks a character whose width alone says too little; one of them in a text
    // sends the whole text to be measured.
    advance[static_cast<size_t>(u)] = plain ? exact.horizontalAdvance(QChar(u)) : -1;
  }
  // The letters' widths with the room added; negative: to be measured.
  const auto lettersWidth = [&advance](QStringView text) {
    // With three letters of 6 pixels each the result is 3 * 6.5 = 19.5.
    qreal sum = 0;
    for (const QChar c : text) {
      if (c.unicode() >= 256 || advance[c.unicode()] < 0) return qreal(-1);
      sum += advance[c.unicode()] + 0.5;
    }
    return sum;
  };
  // Holds views into the table's own texts, so the table must not change while this runs. It is
  // cleared for each column, as the widths are independent.
  QSet<QStringView> measured;
  for (int c = std::max(left, 1); c <= right; ++c) {
    // Without fromStandard the present width is the lower bound, so a column the user widened does
    // not shrink.
    int width = fromStandard ? SurveyColumnWidth(c)
                             : std::max(SurveyColumnWidth(c), grid()->columnWidth(c - 1));
    measured.clear();
    const auto measure = [&](QStringView text) {
      if (measured.contains(text)) return;
      measured.insert(text);
      width = std::max(width, metrics.horizontalAdvance(text.toString()) + margin);
    };
    // Only a text that could be wider than the column is looked at.
    const auto mayBeWider = [&](QStringView text) {
      // A cheap upper bound: every letter as wide as the widest. With a widest letter of 20 and a
      // column of 68, three letters need at most 3 * 20 + 8 = 68 and are skipped; four could need
      // 88 and are looked at. As width grows, more texts are skipped.
      return !text.isEmpty() && text.size() * widest + margin > width;
    };
    QStringView largest;
    qreal largestLetters = 0;
    for (int r = std::max(top, 1); r <= bottom; ++r) {
      const QStringView text = table().textView(c, r);
      if (!mayBeWider(text)) continue;
      const qreal letters = lettersWidth(text);
      if (letters < 0) {
        measure(text);
      } else if (letters > largestLetters) {
        largest = text;
        largestLetters = letters;
      }
    }
    if (!largest.isEmpty()) measure(largest);
    // Runs only if the largest letter sum still exceeds the room in the column. Say that sum is 60
    // and the text measured 56, giving a width of 64: texts with a sum above 56 might still be
    // wider and are measured. In a column of 80 the room is 72, so the pass is skipped. Texts
    // marked -1 were measured in the first pass.
    for (int r = std::max(top, 1); r <= bottom && largestLetters > width - margin; ++r) {
      const QStringView text = table().textView(c, r);
      if (mayBeWider(text) && lettersWidth(text) > width - margin) measure(text);
    }
    if (grid()->columnWidth(c - 1) != width) grid()->setColumnWidth(c - 1, width);
  }
}

// --- Rows ----------------------------------------------------------------------------------------

void SurveyWindow::newRow() {
  grid()->commitEditing();
  int target = 1;
  {
    const TableEdit edit(*this);
    target = NewSurveyRow(doc_.survey);
    checkAllRows();
  }
  // Moved after the scope has closed, as the grid does not show the new row before.
  grid()->setCurrentCell(SurveyDate, target);
  grid()->setFocus();
  markUnsaved();
}

void SurveyWindow::insertRow() {
  grid()->commitEditing();
  {
    const TableEdit edit(*this);
    InsertSurveyRow(doc_.survey, grid()->currentTableRow());
    checkAllRows();
  }
  markUnsaved();
  showCaption();
}

void SurveyWindow::deleteRow() {
  grid()->commitEditing();
  // A row appears in the selection once for each selected cell; the set reduces this to one entry
  // a row, in ascending order.
  std::set<int> rows;
  for (const QModelIndex& index : grid()->selectionModel()->selectedIndexes())
    rows.insert(TextTableModel::tableRow(index));
  // Without a selection the current row is the one deleted.
  if (rows.empty()) rows.insert(grid()->currentTableRow());
  if (Dialogs::Ask(LangOr(LangText::SurveyDeleteRows), Dialogs::Buttons::YesNo) !=
      Dialogs::Answer::Yes)
    return;
  {
    const TableEdit edit(*this);
    // From the bottom up, since a deletion shifts the rows below it. With rows 2 and 5 selected,
    // deleting 2 first would turn row 5 into row 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) DeleteSurveyRows(doc_.survey, *it, *it);
    checkAllRows();
  }
  markUnsaved();
  showCaption();
}

void SurveyWindow::goToFirstRow() { grid()->setCurrentCell(grid()->currentTableColumn(), 1); }

void SurveyWindow::goToLastRow() {
  grid()->setCurrentCell(grid()->currentTableColumn(), LastDataRow(table()));
}

void SurveyWindow::goToId() {
  const std::optional<QString> id =
      Dialogs::AskText(LangOr(LangText::SurveyGoToIdTitle), LangOr(LangText::SurveyGoToIdPrompt));
  if (!id) return;
  const int row = FindIdRow(table(), *id);
  // Row 0 holds the headers, so only a positive result is a hit. The column of the current cell is
  // kept.
  if (row > 0) {
    grid()->setCurrentCell(grid()->currentTableColumn(), row);
  } else {
    Dialogs::Inform(LangOr(LangText::SurveyIdNotFound));
  }
}

// --- Variables -------------------------------------------------------------------------------

void SurveyWindow::addVariable() {
  grid()->commitEditing();
  const int column = grid()->currentTableColumn();
  if (column < kFirstUserColumn) {
    Dialogs::Inform(LangOr(LangText::SurveyVariableAfterStandard));
    return;
  }
  const std::optional<QString> typed = Dialogs::AskText(LangOr(LangText::SurveyNewVariable),
                                                        LangOr(LangText::SurveyNewVariablePrompt));
  if (!typed) return;
  // The typed text is turned into a usable name first; if nothing is left of it, the command ends
  // without a message.
  const QString name = VariableName(*typed);
  if (name.isEmpty()) return;
  int added = 0;
  {
    const TableEdit edit(*this);
    added = AddSurveyVariable(doc_.survey, column, name);
    checkAllRows();
  }
  // Zero means that no column was added: the survey is then not marked as changed.
  if (added == 0) return;
  fitColumns();
  grid()->setCurrentCell(added, grid()->currentTableRow());
  markUnsaved();
}

void SurveyWindow::deleteVariable() {
  grid()->commitEditing();
  const int column = grid()->currentTableColumn();
  if (column <= kStandardCount) {
    Dialogs::Inform(LangOr(LangText::SurveyStandardColumnsKept));
    return;
  }
  if (Dialogs::Ask(table().text(column, 0) + LangOr(LangText::SurveyDeleteVariableTail),
                   Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
    return;
  {
    const TableEdit edit(*this);
    // This return also closes the scope, so filling_ is lowered again and the survey stays
    // unmarked.
    if (!DeleteSurveyVariable(doc_.survey, column)) return;
    checkAllRows();
  }
  markUnsaved();
}

void SurveyWindow::enterVariableView() {
  grid()->commitEditing();
  inVariableView_ = true;
  const TextTableModel::EditScope scope(*variableModel_);
  TextTable& v = variableTable_;
  const LangText headers[] = {LangText::SurveyVariableName,  LangText::SurveyVariableType,
                              LangText::SurveyVariableLabel, LangText::SurveyVariableComment,
                              LangText::SurveyVariableMin,   LangText::SurveyVariableMax};
  for (int f = 0; f < kVariableFields; ++f) v.setText(f + 1, 0, LangOr(headers[f]));
  const TextTable& t = table();
  // An entry's index is its column number. The headers overwrite the entries' names up to the
  // first column without a name; later entries keep theirs.
  for (int c = 1; c < t.columnCount() && c < kVariableListSize && !t.text(c, 0).isEmpty(); ++c)
    doc_.survey.variables[static_cast<size_t>(c)].name = t.text(c, 0);
  for (int r = 1; r < kVariableListSize; ++r) {
    const VariableEntry& e = doc_.survey.variables[static_cast<size_t>(r)];
    // The order must match the headers above and the pointer list in leaveVariableView, which
    // reads the same cells back.
    const QString fields[] = {e.name, e.type, e.label, e.note, e.min, e.max};
    v.setText(0, r, QString::number(r));
    for (int f = 0; f < kVariableFields; ++f) v.setText(f + 1, r, fields[f]);
  }
  ui_->vsg->setFocus();
  ui_->vsg->setCurrentCell(1, 1);
}

void SurveyWindow::leaveVariableView() {
  // Without this test a call outside the variable view would overwrite the survey's entries with
  // whatever variableTable_ last held.
  if (!inVariableView_) return;
  ui_->vsg->commitEditing();
  inVariableView_ = false;
  for (int r = 1; r < kVariableListSize; ++r) {
    VariableEntry& e = doc_.survey.variables[static_cast<size_t>(r)];
    QString* fields[] = {&e.name, &e.type, &e.label, &e.note, &e.min, &e.max};
    for (int f = 0; f < kVariableFields; ++f) *fields[f] = variableTable_.text(f + 1, r);
    // The comparison is exact: a named entry with "Date" or an empty type becomes numeric. Entries
    // without a name keep their type as typed.
    if (!e.name.isEmpty() && e.type != u"date" && e.type != u"character")
      e.type = QStringLiteral("numeric");
  }
  const TableEdit edit(*this);
  // A name is its column's header: a user variable named or renamed here
  // is saved under that name.
  TextTable& t = table();
  // Only user columns take a new header. An emptied name leaves the header as it was, so the
  // column does not lose its name.
  for (int c = kFirstUserColumn; c < t.columnCount() && c < kVariableListSize; ++c) {
    const QString& name = doc_.survey.variables[static_cast<size_t>(c)].name;
    if (!name.isEmpty() && t.text(c, 0) != name) t.setText(c, 0, name);
  }
  checkAllRows();
}

// --- Sort, paste, copy ----------------------------------------------------------------------

void SurveyWindow::sortRows() {
  grid()->commitEditing();
  const int column = grid()->currentTableColumn();
  if (Dialogs::Ask(
          LangOr(LangText::SurveySortQuestion) + QLatin1Char(' ') + table().text(column, 0),
          Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
    return;
  {
    const TableEdit edit(*this);
    SortSurveyRows(doc_.survey, column);
    checkAllRows();
  }
  markUnsaved();
}

void SurveyWindow::pasteRows() {
  showDataEntry();
  grid()->commitEditing();
  if (Dialogs::Ask(LangOr(LangText::SurveyPasteQuestion), Dialogs::Buttons::YesNo) !=
      Dialogs::Answer::Yes)
    return;
  // Read after the question, so the clipboard's content at the moment of the answer is what gets
  // pasted.
  const std::vector<QStringList> cells = ParseTabText(QGuiApplication::clipboard()->text());
  {
    const TableEdit edit(*this);
    // The shared selector must match this survey, as pasting computes against the reference.
    ReferenceSelector = doc_.selector;
    PasteIntoSurvey(doc_.survey, grid()->currentTableColumn(), grid()->currentTableRow(), cells,
                    reference());
    checkAllRows();
  }
  fitColumns();
  markUnsaved();
  showCaption();
}

void SurveyWindow::copyCells() { grid()->copySelection(); }
