#include "survey/ui/survey_grid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "common/dialogs.h"
#include "common/language.h"
#include "survey/survey_editing.h"

namespace {

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Built-in texts of the refusals, while the language file has none.
const char* RefusalText(int entry) {
  switch (entry) {
    case 820:
      return "Please type a motor milestone code: 0, 1, 2 or 3.";
    case 825:
      return "Please type numbers only.";
    case 826:
      return "Oedema: please choose y or n.";
    case 827:
      return "Measure: please choose l or h.";
    case 858:
      return "Cluster: please type digits only.";
    case 859:
      return "Sex: please type m or 1 (male), f or 2 (female).";
    default:
      return "";
  }
}

}  // namespace

SurveyGrid::SurveyGrid(QWidget* parent) : TextGrid(parent) {
  setGridDelegate(new SurveyDelegate(this));
}

void SurveyGrid::typeInstead(QKeyEvent* event, QWidget* editor, const QString& text) {
  QWidget* target = editor != nullptr ? TypingTarget(editor) : this;
  QKeyEvent replaced(QEvent::KeyPress, text == u" " ? Qt::Key_Space : Qt::Key_unknown,
                     event->modifiers() & Qt::ShiftModifier, text);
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
  const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));

  if (plain && !event->text().isEmpty() && event->text().front().isPrint()) {
    const SurveyKey rule = SurveyKeyRule(column, event->text());
    if (rule.kind == SurveyKey::Kind::Refuse) {
      Dialogs::Inform(LangOr(rule.entry, RefusalText(rule.entry)));
      setFocus(Qt::OtherFocusReason);
      if (QWidget* open = gridDelegate()->openEditor()) TypingTarget(open)->setFocus();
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

  const bool enterOrTab =
      plain && (IsEnter(key) || (key == Qt::Key_Tab && !(mods & Qt::ShiftModifier)));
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
  if (!event->text().isEmpty()) emit keyTyped();
  return handled;
}

SurveyDelegate::SurveyDelegate(SurveyGrid* grid) : GridDelegate(grid), survey_grid_(grid) {}

QWidget* SurveyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  QWidget* editor = GridDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int column = TextTableModel::tableColumn(index);
    const int row = TextTableModel::tableRow(index);
    SurveyGrid* grid = survey_grid_;
    grid->original_ = index.data(Qt::EditRole).toString();
    connect(line, &QLineEdit::textEdited, grid,
            [grid, column, row](const QString& text) { emit grid->cellTyped(column, row, text); });
  }
  return editor;
}

void SurveyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
  GridDelegate::setModelData(editor, model, index);
  emit survey_grid_->cellCommitted(TextTableModel::tableColumn(index),
                                   TextTableModel::tableRow(index));
}
