/*
 * Gives the visit table its cell editors and its keyboard rules. The delegate picks an editor by
 * column, fills it from the model's text and writes the text back, with the two-letter lists
 * passing through CheckedChoice first. The grid's handleKey sets the navigation flags, refuses
 * keys that cannot belong to a number in the measurement columns, handles Enter and Tab where they
 * need special care and leaves the rest to TextGrid. A row deletion chosen in the date editor's
 * menu travels as a signal from editor to delegate to grid; no row is removed here.
 */
#include "individual/ui/visit_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "common/dialogs.h"
#include "common/language_entries.h"
#include "individual/visit_table.h"
#include "widgets/decimal_spin.h"

namespace {

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool IsArrow(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

}  // namespace

// --- VisitDateEditor ---------------------------------------------------------------

VisitDateEditor::VisitDateEditor(QWidget* parent) : DateTextEditor(parent) {
  // The custom policy replaces the line edit's own pop-up menu, so Delete Row is the one entry
  // shown.
  lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lineEdit(), &QLineEdit::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName("dateEditorMenu");
    menu.addAction(QStringLiteral("&Delete Row"), this, &VisitDateEditor::deleteRowRequested);
    menu.exec(lineEdit()->mapToGlobal(at));
  });
}

// --- VisitDelegate -----------------------------------------------------------------------

VisitDelegate::VisitDelegate(TextGrid* grid) : GridDelegate(grid) {}

// "Y" in the oedema column comes back as "y", while "h" there gives nullopt. An empty string is a
// valid result that clears the cell, so callers must test the optional and not the string.
std::optional<QString> VisitDelegate::CheckedChoice(int column, const QString& text) {
  const QString choice = text.toLower();
  if (choice.isEmpty()) return choice;
  if (column == VisitColumn::kOedema && (choice == u"y" || choice == u"n")) return choice;
  if (column == VisitColumn::kMeasure && (choice == u"l" || choice == u"h")) return choice;
  return std::nullopt;
}

// Any column other than oedema gets the measure message, so call it for the two list columns only.
QString VisitDelegate::RefusedChoiceMessage(int column) {
  return column == VisitColumn::kOedema ? LangOr(LangText::OedemaChoice)
                                        : LangOr(LangText::MeasureChoice);
}

QWidget* VisitDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const int column = TextTableModel::tableColumn(index);
  const int row = TextTableModel::tableRow(index);
  const TextTable& table = grid_->textModel()->table();
  // Row 1 is tested first because the row above it is the header. With dates in rows 1 and 2, rows
  // 1 to 3 get the special editors and row 4 gets plain text.
  const bool dedicated = row == 1 || HasVisitDate(table, row - 1);
  if (!dedicated) return GridDelegate::createEditor(parent, option, index);

  // createEditor is const in Qt's interface, but the connections below need a receiver that is
  // not.
  auto* self = const_cast<VisitDelegate*>(this);
  switch (column) {
    case VisitColumn::kDate: {
      auto* editor = new VisitDateEditor(parent);
      connect(editor, &VisitDateEditor::datePicked, self,
              [self, editor] { self->commitIfOpen(editor); });
      connect(editor, &VisitDateEditor::deleteRowRequested, self,
              &VisitDelegate::deleteRowRequested);
      return track(editor, index);
    }
    case VisitColumn::kWeight:
    case VisitColumn::kLength: {
      auto* editor = new DecimalSpinField(parent);
      // The editor paints its own background, otherwise the cell's text would show through behind
      // it.
      editor->setAutoFillBackground(true);
      editor->editor()->setFrame(false);
      editor->editor()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // A step of the buttons is a change of the cell at once.
      auto commit = [self, editor] { self->commitIfOpen(editor); };
      connect(editor->buttons(), &SpinButtons::upClicked, self, commit);
      connect(editor->buttons(), &SpinButtons::downClicked, self, commit);
      return track(editor, index);
    }
    case VisitColumn::kOedema:
    case VisitColumn::kMeasure: {
      auto* editor = new QComboBox(parent);
      editor->setEditable(true);
      // Typed text is not added to the list, which keeps its two entries.
      editor->setInsertPolicy(QComboBox::NoInsert);
      editor->addItems(column == VisitColumn::kOedema ? QStringList{"y", "n"}
                                                      : QStringList{"l", "h"});
      // A choice from the list goes into the cell at once.
      connect(editor, &QComboBox::textActivated, self, [self, editor, column](const QString& text) {
        if (CheckedChoice(column, text)) self->commitIfOpen(editor);
      });
      return track(editor, index);
    }
    default:
      return GridDelegate::createEditor(parent, option, index);
  }
}

void VisitDelegate::fillEditor(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* date = qobject_cast<VisitDateEditor*>(editor)) {
    date->setText(text);
  } else if (auto* spin = qobject_cast<DecimalSpinField*>(editor)) {
    spin->setText(text);
  } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
    // A stored text outside the two choices is shown as it stands; it is tested when the editor is
    // committed.
    list->setEditText(text);
    // Typing replaces the choice, as in the other cells.
    if (list->lineEdit() != nullptr) list->lineEdit()->selectAll();
  } else {
    GridDelegate::fillEditor(editor, index);
  }
}

void VisitDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
  if (auto* date = qobject_cast<VisitDateEditor*>(editor)) {
    model->setData(index, date->text(), Qt::EditRole);
  } else if (auto* spin = qobject_cast<DecimalSpinField*>(editor)) {
    model->setData(index, spin->text(), Qt::EditRole);
  } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
    const int column = TextTableModel::tableColumn(index);
    // The lower-cased choice is stored, not the text as typed. Dates and decimal fields above are
    // written without any test.
    if (const std::optional<QString> choice = CheckedChoice(column, list->currentText())) {
      model->setData(index, *choice, Qt::EditRole);
    } else {
      // Left by a click elsewhere: the cell keeps its text, and the message
      // comes once the editor is gone.
      QTimer::singleShot(0, grid_, [column] { Dialogs::Inform(RefusedChoiceMessage(column)); });
    }
  } else {
    QStyledItemDelegate::setModelData(editor, model, index);
  }
}

// --- VisitGrid -----------------------------------------------------------------------------------

VisitGrid::VisitGrid(QWidget* parent) : TextGrid(parent) {
  auto* delegate = new VisitDelegate(this);
  connect(delegate, &VisitDelegate::deleteRowRequested, this, &VisitGrid::deleteRowRequested);
  setGridDelegate(delegate);
}

void VisitGrid::setVisitModel(TextTableModel* model) { setTextModel(model, VisitColumnWidth); }

bool VisitGrid::refuseMeasurementKey(QKeyEvent* event, QWidget* editor) {
  const int column = currentTableColumn();
  if (!IsMeasurementVisitColumn(column)) return false;
  const QString text = event->text();
  // Enter, Tab, Backspace and the other control keys pass.
  if (text.isEmpty() || !text.front().isPrint()) return false;
  const QChar c = text.front();
  // Both decimal marks pass, whatever the region. A minus sign is refused like a letter.
  if ((c >= u'0' && c <= u'9') || c == u',' || c == u'.') return false;

  Dialogs::Inform(LangOr(LangText::NumbersOnly));
  QWidget* target = editor != nullptr ? TypingTarget(editor) : this;
  // The message box took the focus, so it is given back before the blank is sent.
  target->setFocus(Qt::OtherFocusReason);
  // The refused key becomes a blank.
  QKeyEvent blank(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  // The blank comes through handleKey again. A space is printable and not a digit, so without this
  // flag it would be refused in turn, with another message and another blank.
  typing_blank_ = true;
  if (editor != nullptr) {
    QCoreApplication::sendEvent(target, &blank);
  } else {
    forwardKey(&blank);  // opens the editor with the blank
  }
  typing_blank_ = false;
  return true;
}

bool VisitGrid::handleKey(QKeyEvent* event, QWidget* editor) {
  if (typing_blank_) return false;
  const int key = event->key();
  const int column = currentTableColumn();
  const int row = currentTableRow();
  const bool enterOrTab = IsEnter(key) || key == Qt::Key_Tab;

  // Arrow and modifier keys carry no text and are not announced. A key refused further down has
  // already been announced here.
  if (!event->text().isEmpty()) emit keyTyped();
  // Set here but not reset by later keys, whereas noMilestones below is worked out anew at each
  // key.
  if (IsArrow(key)) arrowNavigation = true;
  noMilestones = enterOrTab && column == VisitColumn::kSsf;

  if (refuseMeasurementKey(event, editor)) return true;

  TextTable& table = textModel()->table();
  // The column is recognised by its header text in row 0, not by its number. Changing that header
  // therefore changes where this rule applies.
  if (enterOrTab && table.text(column, 0).contains(QLatin1String("Motor"))) {
    if (editor != nullptr) finishEditor(editor);
    // The next visit starts with this one's date: leaving row 2 with a date while row 3 has none
    // writes row 2's date into row 3. A date already there is kept.
    if (row + 1 < table.rowCount() && !HasVisitDate(table, row + 1) && HasVisitDate(table, row))
      textModel()->setTexts({{VisitColumn::kDate, row + 1, table.text(VisitColumn::kDate, row)}});
    setCurrentCell(VisitColumn::kDate, row + 1);
    return true;
  }

  if (enterOrTab && editor != nullptr) {
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
      // Enter or Tab on a wrong choice empties the editor and keeps it open for another try.
      // Leaving by a click elsewhere goes through setModelData instead, which keeps the old cell
      // text.
      if (!VisitDelegate::CheckedChoice(column, list->currentText())) {
        Dialogs::Inform(VisitDelegate::RefusedChoiceMessage(column));
        list->clearEditText();
        list->setFocus(Qt::OtherFocusReason);
        return true;
      }
    }
  }
  return TextGrid::handleKey(event, editor);
}
