/*
 * Turns a text grid into the survey's data entry table. Keys come to SurveyGrid::handleKey, which
 * applies the column's key rules, then the moves of Enter, Tab and the right arrow, and leaves the
 * rest to TextGrid. SurveyDelegate makes and fills the editors, reports typing through cellTyped
 * and stored cells through cellCommitted. It also keeps the cell's text in original_ when an
 * editor is made, which handleKey sends again on Escape. SurveyHeader marks the row and column of
 * the current cell and relies on the grid to repaint it when that cell changes.
 */
#include "survey/ui/survey_grid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <optional>

#include "common/dialogs.h"
#include "common/language_entries.h"
#include "common/regional.h"
#include "common/settings.h"
#include "common/text.h"
#include "survey/survey_columns.h"
#include "survey/survey_editing.h"
#include "widgets/date_text_editor.h"

namespace {

// Without blanks at both ends.
QString Trimmed(const QString& text) { return TrimLeadingBlanks(TrimTrailingBlanks(text)); }

// Key_Return is the main key, Key_Enter the one on the number pad.
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Turns the entry number of a refused key into its message; a number not listed here is looked up
// directly with Lang.
QString RefusalText(int entry) {
  switch (entry) {
    case 820:
      return LangOr(LangText::SurveyMilestoneCodeOnly);
    case 825:
      return LangOr(LangText::NumbersOnly);
    case 826:
      return LangOr(LangText::OedemaChoice);
    case 827:
      return LangOr(LangText::MeasureChoice);
    case 858:
      return LangOr(LangText::SurveyClusterDigitsOnly);
    case 859:
      return LangOr(LangText::SurveySexChoice);
    default:
      return Lang(entry);
  }
}

}  // namespace

SurveyGrid::SurveyGrid(QWidget* parent) : TextGrid(parent) {
  setGridDelegate(new SurveyDelegate(this));
  // The headers in the window's colours, set up as the grid set up its own.
  QHeaderView* oldTop = horizontalHeader();
  // The settings are copied while the old header still exists, because setHorizontalHeader deletes
  // the header it replaces. The same order holds for the vertical header below.
  auto* top = new SurveyHeader(Qt::Horizontal, this);
  top->setFont(oldTop->font());
  top->setFixedHeight(oldTop->minimumHeight());
  top->setDefaultAlignment(oldTop->defaultAlignment());
  setHorizontalHeader(top);
  QHeaderView* oldSide = verticalHeader();
  auto* side = new SurveyHeader(Qt::Vertical, this);
  side->setDefaultSectionSize(oldSide->defaultSectionSize());
  side->setSectionResizeMode(QHeaderView::Fixed);
  side->setDefaultAlignment(oldSide->defaultAlignment());
  setVerticalHeader(side);
}

void SurveyGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  TextGrid::currentChanged(current, previous);
  // paintSection looks up the current cell, so without these repaints the old row and column could
  // stay marked.
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
}

void SurveyGrid::typeInstead(QKeyEvent* event, QWidget* editor, const QString& text) {
  QWidget* target = editor != nullptr ? TypingTarget(editor) : this;
  // The text carries the character: a blank goes out as Key_Space, while "m" goes out as
  // Key_unknown with the text "m". Of the modifiers only Shift is kept.
  QKeyEvent replaced(QEvent::KeyPress, text == u" " ? Qt::Key_Space : Qt::Key_unknown,
                     event->modifiers() & Qt::ShiftModifier, text);
  // While this is set, handleKey lets the substitute key pass; otherwise it would go through the
  // column's rules a second time.
  typing_ = true;
  if (editor != nullptr) {
    QCoreApplication::sendEvent(target, &replaced);
  } else {
    forwardKey(&replaced);  // opens the editor with the text
  }
  typing_ = false;
}

bool SurveyGrid::handleKey(QKeyEvent* event, QWidget* editor) {
  if (typing_) return false;
  const int key = event->key();
  const int column = currentTableColumn();
  const int row = currentTableRow();
  const Qt::KeyboardModifiers mods = event->modifiers();
  // Shift still counts as plain, so capitals go through the key rules, while a shortcut such as
  // Ctrl+C does not.
  const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));

  // The blanks must go before the rules below are applied. This happens on whatever key arrives,
  // not only on printable ones.
  if (TrimmedBeforeKeyCheck(column)) trimCurrentCell(editor, column, row);

  if (plain && !event->text().isEmpty() && event->text().front().isPrint()) {
    // A refused key brings a message and then types rule.text in its place, a replaced key types
    // it without a message, and any other kind goes on to the moves and TextGrid below.
    const SurveyKey rule = SurveyKeyRule(column, event->text());
    if (rule.kind == SurveyKey::Kind::Refuse) {
      // The message takes the focus, so the editor passed in may be closed by the time it returns.
      // From here on the open editor is asked for again.
      Dialogs::Inform(RefusalText(rule.entry));
      // Focus back into an open editor directly: through the grid it would
      // finish the editor, and the blank would replace what it holds.
      if (QWidget* open = gridDelegate()->openEditor()) {
        TypingTarget(open)->setFocus(Qt::OtherFocusReason);
      } else {
        setFocus(Qt::OtherFocusReason);
      }
      typeInstead(event, gridDelegate()->openEditor(), rule.text);
      emit keyTyped();
      return true;
    }
    if (rule.kind == SurveyKey::Kind::Replace) {
      typeInstead(event, editor, rule.text);
      emit keyTyped();
      return true;
    }
  }

  // Outside an editor the right arrow moves on as Enter does.
  const bool enterOrTab =
      plain && (IsEnter(key) || (key == Qt::Key_Tab && !(mods & Qt::ShiftModifier)) ||
                (key == Qt::Key_Right && editor == nullptr));
  // The editor is finished first, so that its text is handed over before enterMove chooses the
  // next cell. column and row were read earlier and still name the cell where the key was pressed.
  // When enterMove returns false, the grid's own moveOn follows; without an enterMove the key goes
  // to TextGrid.
  if (enterOrTab && enterMove) {
    if (editor != nullptr) finishEditor(editor);
    if (enterMove(column, row)) {
      emit keyTyped();
      return true;
    }
    moveOn(true);
    emit keyTyped();
    return true;
  }
  if (editor != nullptr && key == Qt::Key_Escape)
    emit cellTyped(column, row, original_);  // the typing shown in the row goes
  const bool handled = TextGrid::handleKey(event, editor);
  // Keys without text, such as the up and down arrows, send no keyTyped here.
  if (!event->text().isEmpty()) emit keyTyped();
  return handled;
}

void SurveyGrid::trimCurrentCell(QWidget* editor, int column, int row) {
  // Without an editor the table cell itself is trimmed, and written only when that changes it.
  // With one, only the editor's text changes and the table waits for the commit.
  if (editor == nullptr) {
    const QString text = textModel()->table().text(column, row);
    const QString trimmed = Trimmed(text);
    if (trimmed != text)
      textModel()->setData(textModel()->cellIndex(column, row), trimmed, Qt::EditRole);
    return;
  }
  auto* line = qobject_cast<QLineEdit*>(TypingTarget(editor));
  if (line == nullptr) return;
  const QString trimmed = Trimmed(line->text());
  if (trimmed == line->text()) return;
  line->setText(trimmed);
  // setText does not send textEdited, the signal createEditor ties to cellTyped, so the change is
  // reported by hand.
  emit cellTyped(column, row, trimmed);
}

SurveyHeader::SurveyHeader(Qt::Orientation orientation, SurveyGrid* grid)
    : QHeaderView(orientation, grid), grid_(grid) {
  // A header made directly ignores clicks until this is set. Qt's own highlighting is off because
  // paintSection does the marking.
  setSectionsClickable(true);
  setHighlightSections(false);
}

void SurveyHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const QModelIndex current = grid_->currentIndex();
  const int section = orientation() == Qt::Horizontal ? current.column() : current.row();
  const bool isCurrent = current.isValid() && section == logicalIndex;
  painter->save();
  painter->fillRect(
      rect, isCurrent ? SurveyGrid::kCurrentHeaderColor : palette().color(QPalette::Button));
  painter->setPen(palette().color(QPalette::Mid));
  // Only the right and bottom edges are drawn, so neighbouring sections share one line.
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  painter->setPen(palette().color(QPalette::ButtonText));
  painter->setFont(font());
  const QString text =
      model() != nullptr ? model()->headerData(logicalIndex, orientation()).toString() : QString();
  // The margins take 6 pixels of the width: a section of 60 leaves 54 for the text.
  const QRect inner = rect.adjusted(3, 1, -3, -1);
  Qt::Alignment alignment = defaultAlignment();
  // A single word too wide for its column shows its beginning.
  if (!text.contains(QLatin1Char(' ')) && fontMetrics().horizontalAdvance(text) > inner.width())
    alignment = (alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
  painter->drawText(inner, static_cast<int>(alignment), text);
  painter->restore();
}

SurveyDelegate::SurveyDelegate(SurveyGrid* grid) : GridDelegate(grid), survey_grid_(grid) {}

// An empty list means the column gets the plain editor. The clusters end at 99, like kMaxCluster
// in the statistics.
QStringList SurveyDelegate::Choices(int column) {
  QStringList choices;
  switch (column) {
    case SurveyColumn::Cluster:
      for (int k = 1; k <= 99; ++k) choices << QString::number(k);
      break;
    case SurveyColumn::Team:
      for (int k = 1; k <= 9; ++k) choices << QString::number(k);
      break;
    case SurveyColumn::Sex:
      choices = {"m", "f"};
      break;
    case SurveyColumn::Oedema:
      choices = {"y", "n"};
      break;
    case SurveyColumn::Measure:
      choices = {"l", "h"};
      break;
    default:
      break;
  }
  return choices;
}

QWidget* SurveyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const int column = TextTableModel::tableColumn(index);
  const int row = TextTableModel::tableRow(index);
  SurveyGrid* grid = survey_grid_;
  // Kept for Escape, which reports this text again to undo what cellTyped has shown.
  grid->original_ = index.data(Qt::EditRole).toString();
  auto* self = const_cast<SurveyDelegate*>(this);
  // The cell is captured by value, so typing is reported for the cell the editor was opened on,
  // even if the current cell changes.
  auto report = [grid, column, row](const QString& text) {
    emit grid->cellTyped(column, row, text);
  };

  if (Settings.pull_down_editors) {
    if (column == SurveyColumn::SurveyDate || column == SurveyColumn::BirthDate) {
      // Typing goes in as in a plain cell, under the same key rules; only a
      // date picked in the calendar is written by the editor.
      auto* date = new DateTextEditor(parent);
      if (column == SurveyColumn::SurveyDate) {
        // An empty survey date starts at the survey's first one.
        date->setStartDate([grid] {
          // Row 1 is the first child's row. It is read when the editor asks for the date, and
          // without a readable date there the result is a null date.
          return ParseRegionalDate(grid->textModel()->table().text(SurveyColumn::SurveyDate, 1))
              .value_or(QDate());
        });
      }
      connect(date, &DateTextEditor::datePicked, self, [self, date] { self->commitIfOpen(date); });
      connect(date->lineEdit(), &QLineEdit::textEdited, grid, report);
      return track(date, index);
    }
    const QStringList choices = Choices(column);
    if (!choices.isEmpty()) {
      auto* list = new QComboBox(parent);
      // Editable, so values outside the list can be typed; NoInsert keeps such values from being
      // added to it.
      list->setEditable(true);
      list->setInsertPolicy(QComboBox::NoInsert);
      list->addItems(choices);
      // textActivated comes only from a choice by the user, so filling the editor does not commit
      // it.
      connect(list, &QComboBox::textActivated, self, [self, list] { self->commitIfOpen(list); });
      connect(list->lineEdit(), &QLineEdit::textEdited, grid, report);
      return track(list, index);
    }
  }

  QWidget* editor = GridDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(line, &QLineEdit::textEdited, grid, report);
  }
  return editor;
}

void SurveyDelegate::fillEditor(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* date = qobject_cast<DateTextEditor*>(editor)) {
    date->setText(text);
  } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
    const int column = TextTableModel::tableColumn(index);
    // An empty cell opens with the usual answer already shown. setModelData stores what is shown,
    // so committing the editor unchanged writes "n" or "l" into the empty cell.
    const QString shown = text.isEmpty() && column == SurveyColumn::Oedema    ? QStringLiteral("n")
                          : text.isEmpty() && column == SurveyColumn::Measure ? QStringLiteral("l")
                                                                              : text;
    list->setEditText(shown);
    // With everything selected, the first character typed replaces the shown value.
    if (list->lineEdit() != nullptr) list->lineEdit()->selectAll();
  } else {
    GridDelegate::fillEditor(editor, index);
  }
}

void SurveyDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  // The base class places the editor first; a date editor is then only widened. If a date needs
  // 110 pixels, a cell of 70 gets an editor of 110 and one of 130 keeps its width.
  GridDelegate::updateEditorGeometry(editor, option, index);
  // The date columns are narrower than a date beside its button.
  if (auto* date = qobject_cast<DateTextEditor*>(editor))
    editor->resize(std::max(editor->width(), date->wholeDateWidth()), editor->height());
}

void SurveyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
  if (auto* date = qobject_cast<DateTextEditor*>(editor)) {
    model->setData(index, date->text(), Qt::EditRole);
  } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
    // Choices and typed text come the same way here, so blanks are cut and the sex is normalised
    // for both.
    const QString text = list->currentText().trimmed();
    model->setData(
        index, TextTableModel::tableColumn(index) == SurveyColumn::Sex ? NormalizedSex(text) : text,
        Qt::EditRole);
  } else {
    GridDelegate::setModelData(editor, model, index);
  }
  // Sent after the model has the new text, so a receiver that reads the table finds it there. It
  // is sent even when the text did not change.
  emit survey_grid_->cellCommitted(TextTableModel::tableColumn(index),
                                   TextTableModel::tableRow(index));
}
