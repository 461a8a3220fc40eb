#include "visit_grid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <climits>

#include "clock.h"
#include "decimal_spin.h"
#include "dialogs.h"
#include "language.h"
#include "regional.h"
#include "visit_table.h"

namespace {

constexpr int kNumbersOnlyEntry = 825;
constexpr int kOedemaChoiceEntry = 826;
constexpr int kMeasureChoiceEntry = 827;
const char* const kEditorProperty = "mensorGridEditor";
const char* const kFilledProperty = "mensorGridEditorFilled";

QString EntryOr(int entry, const char* builtIn) {
  const QString text = Lang(entry);
  return text.isEmpty() ? QString::fromUtf8(builtIn) : text;
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool IsArrow(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

// The widget inside an editor that takes the typing.
QWidget* TypingTarget(QWidget* editor) {
  QWidget* target = editor;
  while (target->focusProxy() != nullptr) target = target->focusProxy();
  return target;
}

}  // namespace

// --- TextTableModel -------------------------------------------------------------

TextTableModel::TextTableModel(TextTable* table, QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      shown_rows_(std::max(table->rowCount() - 1, 0)),
      shown_columns_(std::max(table->columnCount() - 1, 0)) {}

int TextTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_rows_;
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_columns_;
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TextCell& cell = table_->cell(tableColumn(index), tableRow(index));
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return cell.text;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(cell.alignment);
    case Qt::BackgroundRole:
      return cell.background.isValid() ? QVariant(QBrush(cell.background)) : QVariant();
    case Qt::ForegroundRole:
      return cell.foreground.isValid() ? QVariant(QBrush(cell.foreground)) : QVariant();
    default:
      return {};
  }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  return orientation == Qt::Horizontal ? table_->text(section + 1, 0)
                                       : table_->text(0, section + 1);
}

Qt::ItemFlags TextTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (!isReadOnly(tableColumn(index))) result |= Qt::ItemIsEditable;
  return result;
}

bool TextTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || isReadOnly(tableColumn(index))) return false;
  const QString text = value.toString();
  const int column = tableColumn(index);
  const int row = tableRow(index);
  if (table_->text(column, row) == text) return true;
  table_->setText(column, row, text);
  emit dataChanged(index, index);
  emit cellsEdited();
  return true;
}

void TextTableModel::setTexts(const std::vector<std::tuple<int, int, QString>>& cells) {
  int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
  for (const auto& [column, row, text] : cells) {
    if (column < 1 || row < 1 || column >= table_->columnCount() || row >= table_->rowCount() ||
        isReadOnly(column) || table_->text(column, row) == text)
      continue;
    table_->setText(column, row, text);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    left = std::min(left, column);
    right = std::max(right, column);
  }
  if (bottom < 0) return;
  emit dataChanged(cellIndex(left, top), cellIndex(right, bottom));
  emit cellsEdited();
}

void TextTableModel::refresh() {
  const int rows = std::max(table_->rowCount() - 1, 0);
  const int columns = std::max(table_->columnCount() - 1, 0);
  // Rows come and go at the bottom only, so that the current cell and an
  // open editor above stay where they are.
  if (rows < shown_rows_) {
    beginRemoveRows({}, rows, shown_rows_ - 1);
    shown_rows_ = rows;
    endRemoveRows();
  } else if (rows > shown_rows_) {
    beginInsertRows({}, shown_rows_, rows - 1);
    shown_rows_ = rows;
    endInsertRows();
  }
  if (columns != shown_columns_) {
    beginResetModel();
    shown_columns_ = columns;
    endResetModel();
  }
  if (shown_rows_ > 0 && shown_columns_ > 0) {
    emit dataChanged(index(0, 0), index(shown_rows_ - 1, shown_columns_ - 1));
    emit headerDataChanged(Qt::Vertical, 0, shown_rows_ - 1);
  }
  if (shown_columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, shown_columns_ - 1);
}

// --- VisitDateEditor ---------------------------------------------------------------

VisitDateEditor::VisitDateEditor(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
  setAutoFillBackground(true);
  edit_->setObjectName("dateText");
  edit_->setFrame(false);
  edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setFocusProxy(edit_);
  button_->setObjectName("dateDropDown");
  button_->setArrowType(Qt::DownArrow);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setStyleSheet("QToolButton { padding: 0px; margin: 0px; }");
  connect(button_, &QToolButton::clicked, this, &VisitDateEditor::showCalendar);

  edit_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(edit_, &QLineEdit::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName("dateEditorMenu");
    menu.addAction(QStringLiteral("Delete Row"), this, &VisitDateEditor::deleteRowRequested);
    menu.exec(edit_->mapToGlobal(at));
  });
}

QString VisitDateEditor::text() const { return edit_->text(); }

void VisitDateEditor::setText(const QString& text) { edit_->setText(text); }

void VisitDateEditor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int buttonWidth = std::min(16, width() / 3);
  edit_->setGeometry(0, 0, width() - buttonWidth, height());
  button_->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
}

void VisitDateEditor::showCalendar() {
  if (calendar_ == nullptr) {
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName("dateCalendar");
    calendar_->setWindowFlags(Qt::Popup);
    calendar_->setGridVisible(true);
    connect(calendar_, &QCalendarWidget::clicked, this, &VisitDateEditor::pickDate);
    connect(calendar_, &QCalendarWidget::activated, this, &VisitDateEditor::pickDate);
  }
  calendar_->setSelectedDate(ReadVisitDate(text()).value_or(Today()));
  calendar_->adjustSize();
  calendar_->move(mapToGlobal(QPoint(0, height())));
  calendar_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

void VisitDateEditor::pickDate(const QDate& date) {
  if (calendar_ != nullptr) calendar_->hide();
  if (!date.isValid()) return;
  const QString text = FormatRegionalDate(date.year(), date.month(), date.day());
  if (text.isEmpty()) return;  // a date the regional format cannot write: ignored
  edit_->setText(text);
  edit_->setFocus(Qt::PopupFocusReason);
  emit datePicked();
}

// --- GridDelegate --------------------------------------------------------------------

GridDelegate::GridDelegate(TextGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* GridDelegate::track(QWidget* editor) const {
  auto* self = const_cast<GridDelegate*>(this);
  editor->setProperty(kEditorProperty, true);
  // Keys and focus go to the widget that takes the typing (a composite
  // editor's text field).
  editor->installEventFilter(self);
  QWidget* target = TypingTarget(editor);
  if (target != editor) target->installEventFilter(self);
  open_editor_ = editor;
  return editor;
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  return track(QStyledItemDelegate::createEditor(parent, option, index));
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (editor->property(kFilledProperty).toBool()) return;
  editor->setProperty(kFilledProperty, true);
  fillEditor(editor, index);
}

void GridDelegate::fillEditor(QWidget* editor, const QModelIndex& index) const {
  QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  if (open_editor_ == editor) open_editor_ = nullptr;
  QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::finishEditing(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (hint != QAbstractItemDelegate::RevertModelCache) emit commitData(editor);
  emit closeEditor(editor, hint);
}

QWidget* GridDelegate::editorOf(QObject* object) const {
  for (auto* w = qobject_cast<QWidget*>(object); w != nullptr; w = w->parentWidget()) {
    if (w->property(kEditorProperty).toBool()) return w;
    if (w == grid_) break;
  }
  return nullptr;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
  QWidget* editor = editorOf(object);
  // A key the text field left alone travels on to the editor: seen once.
  if (editor == nullptr || object != TypingTarget(editor)) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      // The key that opened the editor was seen by the grid already.
      if (grid_->forwardingKey()) return false;
      return grid_->handleKey(static_cast<QKeyEvent*>(event), editor);
    case QEvent::ShortcutOverride: {
      // The window's shortcuts must not take the keys the editor needs.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape || IsEnter(key->key()) || key->key() == Qt::Key_Delete) {
        event->accept();
        return true;
      }
      return false;
    }
    case QEvent::FocusOut: {
      // A message box or pop-up (the calendar, a list) leaves the editor
      // open; focus going anywhere else finishes it.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      QWidget* now = QApplication::focusWidget();
      if (now != nullptr && (now == editor || editor->isAncestorOf(now))) return false;
      if (QApplication::activeModalWidget() != nullptr) return false;
      if (open_editor_ == editor) finishEditing(editor, QAbstractItemDelegate::NoHint);
      return false;
    }
    default:
      return false;
  }
}

// --- VisitDelegate -----------------------------------------------------------------------

VisitDelegate::VisitDelegate(TextGrid* grid) : GridDelegate(grid) {}

std::optional<QString> VisitDelegate::CheckedChoice(int column, const QString& text) {
  const QString choice = text.toLower();
  if (choice.isEmpty()) return choice;
  if (column == VisitColumn::kOedema && (choice == u"y" || choice == u"n")) return choice;
  if (column == VisitColumn::kMeasure && (choice == u"l" || choice == u"h")) return choice;
  return std::nullopt;
}

QString VisitDelegate::RefusedChoiceMessage(int column) {
  return column == VisitColumn::kOedema
             ? EntryOr(kOedemaChoiceEntry, "Oedema: please choose y or n.")
             : EntryOr(kMeasureChoiceEntry, "Measure: please choose l or h.");
}

QWidget* VisitDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const int column = TextTableModel::tableColumn(index);
  const int row = TextTableModel::tableRow(index);
  const TextTable& table = grid_->textModel()->table();
  const bool dedicated = row == 1 || HasVisitDate(table, row - 1);
  if (!dedicated) return GridDelegate::createEditor(parent, option, index);

  auto* self = const_cast<VisitDelegate*>(this);
  switch (column) {
    case VisitColumn::kDate: {
      auto* editor = new VisitDateEditor(parent);
      connect(editor, &VisitDateEditor::datePicked, self,
              [self, editor] { emit self->commitData(editor); });
      connect(editor, &VisitDateEditor::deleteRowRequested, self,
              &VisitDelegate::deleteRowRequested);
      return track(editor);
    }
    case VisitColumn::kWeight:
    case VisitColumn::kLength: {
      auto* editor = new DecimalSpinField(parent);
      editor->setAutoFillBackground(true);
      editor->editor()->setFrame(false);
      editor->editor()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // A step of the buttons is a change of the cell at once.
      auto commit = [self, editor] { emit self->commitData(editor); };
      connect(editor->buttons(), &SpinButtons::upClicked, self, commit);
      connect(editor->buttons(), &SpinButtons::downClicked, self, commit);
      return track(editor);
    }
    case VisitColumn::kOedema:
    case VisitColumn::kMeasure: {
      auto* editor = new QComboBox(parent);
      editor->setEditable(true);
      editor->setInsertPolicy(QComboBox::NoInsert);
      editor->addItems(column == VisitColumn::kOedema ? QStringList{"y", "n"}
                                                      : QStringList{"l", "h"});
      // A choice from the list goes into the cell at once.
      connect(editor, &QComboBox::textActivated, self, [self, editor, column](const QString& text) {
        if (CheckedChoice(column, text)) emit self->commitData(editor);
      });
      return track(editor);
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

// --- TextGrid --------------------------------------------------------------------------------

TextGrid::TextGrid(TextTableModel* model, const std::function<int(int)>& columnWidth,
                   QWidget* parent)
    : QTableView(parent), model_(model) {
  setModel(model);
  setGridDelegate(new GridDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setTabKeyNavigation(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);

  QHeaderView* top = horizontalHeader();
  top->setFixedHeight(30);
  top->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
  top->setHighlightSections(false);
  for (int c = 0; c < model->columnCount(); ++c) setColumnWidth(c, columnWidth(c + 1));
  QHeaderView* side = verticalHeader();
  side->setFixedWidth(columnWidth(0));
  side->setDefaultSectionSize(20);
  side->setSectionResizeMode(QHeaderView::Fixed);
  side->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  side->setHighlightSections(false);
}

void TextGrid::setGridDelegate(GridDelegate* delegate) {
  delegate_ = delegate;
  setItemDelegate(delegate);
}

int TextGrid::currentTableColumn() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? TextTableModel::tableColumn(current) : 1;
}

int TextGrid::currentTableRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? TextTableModel::tableRow(current) : 1;
}

void TextGrid::setCurrentCell(int column, int row) {
  const QModelIndex index = model_->cellIndex(column, row);
  if (index.isValid()) setCurrentIndex(index);
}

void TextGrid::commitEditing() {
  if (QWidget* editor = delegate_->openEditor()) finishEditor(editor);
}

void TextGrid::finishEditor(QWidget* editor) {
  delegate_->finishEditing(editor, QAbstractItemDelegate::NoHint);
  setFocus(Qt::OtherFocusReason);
}

void TextGrid::moveOn(bool forward) {
  int column = currentTableColumn();
  int row = currentTableRow();
  const int lastColumn = model_->columnCount();
  const int lastRow = model_->rowCount();
  if (forward) {
    if (column < lastColumn) {
      ++column;
    } else if (row < lastRow) {
      column = 1;
      ++row;
    }
  } else {
    if (column > 1) {
      --column;
    } else if (row > 1) {
      column = lastColumn;
      --row;
    }
  }
  setCurrentCell(column, row);
}

bool TextGrid::handleKey(QKeyEvent* event, QWidget* editor) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (plain && (IsEnter(key) || (key == Qt::Key_Tab && !(mods & Qt::ShiftModifier)))) {
    if (editor != nullptr) finishEditor(editor);
    moveOn(true);
    return true;
  }
  if (plain && (key == Qt::Key_Backtab || key == Qt::Key_Tab)) {
    if (editor != nullptr) finishEditor(editor);
    moveOn(false);
    return true;
  }
  if (editor != nullptr) {
    if (key == Qt::Key_Escape) {
      delegate_->finishEditing(editor, QAbstractItemDelegate::RevertModelCache);
      setFocus(Qt::OtherFocusReason);
      return true;
    }
    return false;
  }
  if (event->matches(QKeySequence::Copy)) {
    copySelection();
    return true;
  }
  if (event->matches(QKeySequence::Cut)) {
    cutSelection();
    return true;
  }
  if (event->matches(QKeySequence::Paste)) {
    paste();
    return true;
  }
  if (key == Qt::Key_Delete && plain) {
    clearSelectedCells();
    return true;
  }
  return false;
}

void TextGrid::keyPressEvent(QKeyEvent* event) {
  if (handleKey(event, nullptr)) return;
  forwardKey(event);
}

void TextGrid::forwardKey(QKeyEvent* event) {
  forwarding_ = true;
  QTableView::keyPressEvent(event);
  forwarding_ = false;
}

void TextGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex before = currentIndex();
  QTableView::mousePressEvent(event);
  // A click on the cell that is already current is a move to it as well.
  const QModelIndex at = indexAt(event->position().toPoint());
  if (at.isValid() && at == before && currentIndex() == before)
    emit cellEntered(TextTableModel::tableColumn(at), TextTableModel::tableRow(at));
}

void TextGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (current.isValid())
    emit cellEntered(TextTableModel::tableColumn(current), TextTableModel::tableRow(current));
}

QString TextGrid::selectedText() const {
  QModelIndexList cells = selectionModel()->selectedIndexes();
  if (cells.isEmpty() && currentIndex().isValid()) cells << currentIndex();
  if (cells.isEmpty()) return {};
  int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
  for (const QModelIndex& c : cells) {
    top = std::min(top, c.row());
    bottom = std::max(bottom, c.row());
    left = std::min(left, c.column());
    right = std::max(right, c.column());
  }
  QStringList lines;
  for (int r = top; r <= bottom; ++r) {
    QStringList fields;
    for (int c = left; c <= right; ++c) fields << model_->table().text(c + 1, r + 1);
    lines << fields.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

void TextGrid::copySelection() { QGuiApplication::clipboard()->setText(selectedText()); }

void TextGrid::cutSelection() {
  copySelection();
  clearSelectedCells();
}

void TextGrid::clearSelectedCells() {
  QModelIndexList cells = selectionModel()->selectedIndexes();
  if (cells.isEmpty() && currentIndex().isValid()) cells << currentIndex();
  std::vector<std::tuple<int, int, QString>> changes;
  for (const QModelIndex& c : cells)
    changes.emplace_back(TextTableModel::tableColumn(c), TextTableModel::tableRow(c), QString());
  model_->setTexts(changes);
}

void TextGrid::paste() {
  QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  const int column = currentTableColumn();
  const int row = currentTableRow();
  std::vector<std::tuple<int, int, QString>> changes;
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList fields = lines[i].split(QLatin1Char('\t'));
    for (int j = 0; j < fields.size(); ++j) changes.emplace_back(column + j, row + i, fields[j]);
  }
  model_->setTexts(changes);
}

// --- VisitGrid -----------------------------------------------------------------------------------

VisitGrid::VisitGrid(TextTableModel* model, QWidget* parent)
    : TextGrid(model, VisitColumnWidth, parent) {
  auto* delegate = new VisitDelegate(this);
  connect(delegate, &VisitDelegate::deleteRowRequested, this, &VisitGrid::deleteRowRequested);
  setGridDelegate(delegate);
}

bool VisitGrid::refuseMeasurementKey(QKeyEvent* event, QWidget* editor) {
  const int column = currentTableColumn();
  if (column < VisitColumn::kMuac || column > VisitColumn::kSsf) return false;
  const QString text = event->text();
  // Enter, Tab, Backspace and the other control keys pass.
  if (text.isEmpty() || !text.front().isPrint()) return false;
  const QChar c = text.front();
  if ((c >= u'0' && c <= u'9') || c == u',' || c == u'.') return false;

  Dialogs::Inform(EntryOr(kNumbersOnlyEntry, "Please type numbers only."));
  QWidget* target = editor != nullptr ? TypingTarget(editor) : this;
  target->setFocus(Qt::OtherFocusReason);
  // The refused key becomes a blank.
  QKeyEvent blank(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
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

  if (!event->text().isEmpty()) emit keyTyped();
  if (IsArrow(key)) arrowNavigation = true;
  noMilestones = enterOrTab && column == VisitColumn::kSsf;

  if (refuseMeasurementKey(event, editor)) return true;

  TextTable& table = textModel()->table();
  if (enterOrTab && table.text(column, 0).contains(QLatin1String("Motor"))) {
    if (editor != nullptr) finishEditor(editor);
    if (row + 1 < table.rowCount() && !HasVisitDate(table, row + 1) && HasVisitDate(table, row))
      textModel()->setTexts({{VisitColumn::kDate, row + 1, table.text(VisitColumn::kDate, row)}});
    setCurrentCell(VisitColumn::kDate, row + 1);
    return true;
  }

  if (enterOrTab && editor != nullptr) {
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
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
