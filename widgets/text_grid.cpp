/*
 * Shows and edits a table of texts as a spreadsheet-like grid. Row 0 and column 0 of the table
 * hold the headings, so view index (0, 0) stands for table cell (1, 1), and the grid's own methods
 * speak in table numbers. Typing goes from the delegate's editor through setData into the table,
 * while paste, cut and delete go through setTexts. Code that changes the table directly must do so
 * inside a scope object or call refresh, or the view is not told. Keys reach handleKey either from
 * the grid or, through the delegate's event filter, from an open editor.
 */
#include "widgets/text_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <climits>

#include "widgets/form_kit.h"

namespace {

const char* const kEditorProperty = "mensorGridEditor";
// Marks an editor that has had its first text, see setEditorData.
const char* const kFilledProperty = "mensorGridEditorFilled";

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// Follows the focus proxies to the last widget of the chain, the one that really receives the
// keys. The editor must not be null.
QWidget* TypingTarget(QWidget* editor) {
  QWidget* target = editor;
  while (target->focusProxy() != nullptr) target = target->focusProxy();
  return target;
}

// --- TextTableModel -------------------------------------------------------------

TextTableModel::TextTableModel(TextTable* table, QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      shown_rows_(std::max(table->rowCount() - 1, 0)),
      shown_columns_(std::max(table->columnCount() - 1, 0)) {}

// Answers with the size last announced to the view, not the table's present one; the two may
// differ until refresh runs. A valid parent has no children, as the table is flat.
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
      // A non-empty answer from the check marks the cell as unreadable and also serves as its
      // tooltip. This colour wins over the cell's own background.
      if (unreadable_ && !unreadable_(tableColumn(index), tableRow(index), cell.text).isEmpty())
        return QBrush(kUnreadableColour);
      return cell.background.isValid() ? QVariant(QBrush(cell.background)) : QVariant();
    case Qt::ToolTipRole: {
      const QString why =
          unreadable_ ? unreadable_(tableColumn(index), tableRow(index), cell.text) : QString();
      return why.isEmpty() ? QVariant() : QVariant(why);
    }
    case Qt::ForegroundRole:
      return cell.foreground.isValid() ? QVariant(QBrush(cell.foreground)) : QVariant();
    default:
      return {};
  }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Other roles go to the base class, so the alignment and font set on the header views stay in
  // force.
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
  // Leaving an editor without a change counts as success but emits no cellsEdited.
  if (table_->text(column, row) == text) return true;
  table_->setText(column, row, text);
  showChanged(column, row, column, row);
  emit cellsEdited();
  return true;
}

// Writes a block of cells as one edit: however many change, there is one dataChanged over the
// rectangle around them and one cellsEdited. Changes in (2, 3) and (4, 6) announce columns 2 to 4
// and rows 3 to 6. Headings, cells outside the table, read-only columns and unchanged texts are
// passed over silently.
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
  // Still -1 when no cell was changed, so nothing is announced.
  if (bottom < 0) return;
  showChanged(left, top, right, bottom);
  emit cellsEdited();
}

// Unlike setData and setTexts, this also writes to read-only columns and does not emit
// cellsEdited, so it suits values the program sets itself.
void TextTableModel::setText(int column, int row, const QString& text) {
  if (table_->text(column, row) == text) return;
  table_->setText(column, row, text);
  if (cellIndex(column, row).isValid()) showChanged(column, row, column, row);
}

void TextTableModel::showChanged(int left, int top, int right, int bottom) {
  // The check of a cell may depend on the others of its column.
  if (unreadable_ && shown_rows_ > 0) {
    // With a check in place, a change in row 3 of 20 repaints rows 1 to 20 of the changed columns.
    top = 1;
    bottom = shown_rows_;
  }
  const QModelIndex first = cellIndex(left, top);
  const QModelIndex last = cellIndex(right, bottom);
  if (first.isValid() && last.isValid()) emit dataChanged(first, last);
}

// Scopes may nest: each one raises the count, and only the end of the outermost refreshes the
// view, once for all the changes made inside.
TextTableModel::EditScope::EditScope(TextTableModel& model) : model_(model) {
  ++model_.open_scopes_;
}

TextTableModel::EditScope::~EditScope() {
  if (--model_.open_scopes_ == 0) model_.refresh();
}

// Remembers how one row looks so that its end can announce just the cells that differ. Only this
// row is compared, so changes to other rows belong in an EditScope.
TextTableModel::RowScope::RowScope(TextTableModel& model, int row)
    : model_(model),
      row_(row),
      columns_(model.table().columnCount()),
      rows_(model.table().rowCount()) {
  ++model_.open_scopes_;
  // An inner scope takes no picture because the outermost one does the announcing. A row that is
  // not shown has none either, and an empty before_ makes the destructor refresh everything.
  if (model_.open_scopes_ > 1 || !model_.cellIndex(1, row_).isValid()) return;
  before_.reserve(static_cast<size_t>(columns_));
  for (int c = 1; c < columns_; ++c) before_.push_back(lookOf(c));
}

// Reads the look through data(), so a background that comes from the check is compared too.
TextTableModel::RowScope::Look TextTableModel::RowScope::lookOf(int column) const {
  const QModelIndex index = model_.cellIndex(column, row_);
  return {model_.data(index, Qt::DisplayRole), model_.data(index, Qt::BackgroundRole),
          model_.data(index, Qt::ForegroundRole), model_.data(index, Qt::TextAlignmentRole)};
}

TextTableModel::RowScope::~RowScope() {
  if (--model_.open_scopes_ > 0) return;
  // After a change of size the remembered cells no longer match the columns, and the view must
  // learn the new counts, so a full refresh takes over.
  if (model_.table().columnCount() != columns_ || model_.table().rowCount() != rows_ ||
      before_.empty()) {
    model_.refresh();
    return;
  }
  // One signal for each run of changed cells.
  int first = 0;
  // Runs one step past the last cell so that a run reaching the edge is closed too. With columns_
  // = 6 and cells 2, 3 and 5 changed, it announces 2 to 3 at c = 4 and 5 alone at c = 6.
  for (int c = 1; c <= columns_; ++c) {
    const bool changed = c < columns_ && !(lookOf(c) == before_[static_cast<size_t>(c - 1)]);
    if (changed && first == 0) first = c;
    if (!changed && first > 0) {
      model_.showChanged(first, row_, c - 1, row_);
      first = 0;
    }
  }
}

// Brings the announced size in line with the table and then repaints all cells and headings. Rows
// are added or removed at the end: going from 10 shown rows to 7 removes indexes 7 to 9. Each
// count changes between its begin and end call, as Qt requires of a model.
void TextTableModel::refresh() {
  const int rows = std::max(table_->rowCount() - 1, 0);
  const int columns = std::max(table_->columnCount() - 1, 0);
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
    // A reset makes the view drop its selection, current cell and open editor, so it is kept for a
    // change in the number of columns.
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

// --- GridDelegate --------------------------------------------------------------------

GridDelegate::GridDelegate(TextGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

// Registers a new editor, which the rest of the delegate relies on: the property lets editorOf
// find it, and the filter sends its keys and focus changes to eventFilter. The cast is needed
// because Qt declares createEditor const while an event filter must be a non-const object.
QWidget* GridDelegate::track(QWidget* editor, const QModelIndex& index) const {
  auto* self = const_cast<GridDelegate*>(this);
  editor->setProperty(kEditorProperty, true);
  // Keys and focus go to the widget that takes the typing (a composite
  // editor's text field).
  editor->installEventFilter(self);
  QWidget* target = TypingTarget(editor);
  if (target != editor) target->installEventFilter(self);
  open_editor_ = editor;
  open_index_ = index;
  return editor;
}

// True only while the view itself still holds this editor for the remembered cell; an editor that
// is closed or replaced fails the test.
bool GridDelegate::gridOwns(QWidget* editor) const {
  return editor != nullptr && editor == open_editor_ && open_index_.isValid() &&
         grid_->indexWidget(open_index_) == editor;
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  return track(QStyledItemDelegate::createEditor(parent, option, index), index);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // The view calls this again whenever the cell's data are announced as changed, for example by
  // refresh. Filling the editor only once keeps such a call from overwriting what the user is
  // typing.
  if (editor->property(kFilledProperty).toBool()) return;
  editor->setProperty(kFilledProperty, true);
  fillEditor(editor, index);
}

void GridDelegate::fillEditor(QWidget* editor, const QModelIndex& index) const {
  QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // Forgotten before it is destroyed, so commitEditing cannot reach a dead widget.
  if (open_editor_ == editor) open_editor_ = nullptr;
  QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::commitIfOpen(QWidget* editor) {
  if (gridOwns(editor)) emit commitData(editor);
}

void GridDelegate::finishEditing(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (!gridOwns(editor)) return;
  if (hint != QAbstractItemDelegate::RevertModelCache) emit commitData(editor);
  // Asked again because commitData runs setData and the handlers of cellsEdited at once, and these
  // may already have closed the editor.
  if (gridOwns(editor)) emit closeEditor(editor, hint);
}

// Climbs from the object to the marked editor around it and stops at the grid; null when the
// object is no widget or lies in no editor.
QWidget* GridDelegate::editorOf(QObject* object) const {
  for (auto* w = qobject_cast<QWidget*>(object); w != nullptr; w = w->parentWidget()) {
    if (w->property(kEditorProperty).toBool()) return w;
    if (w == grid_) break;
  }
  return nullptr;
}

// Returning false passes the event on to the widget. The base class filter is not called, so its
// own handling of Tab, Enter, Escape and lost focus does not compete with the grid's.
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
        // Once accepted here, the key comes back as an ordinary KeyPress and takes the branch
        // above.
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
      // Focus that moved to a part of the same editor has not left it.
      if (now != nullptr && (now == editor || editor->isAncestorOf(now))) return false;
      if (QApplication::activeModalWidget() != nullptr) return false;
      // Closing an editor can itself move the focus, so one that is no longer the open editor is
      // not finished again.
      if (open_editor_ == editor) finishEditing(editor, QAbstractItemDelegate::NoHint);
      return false;
    }
    default:
      return false;
  }
}

// --- TextGrid --------------------------------------------------------------------------------

TextGrid::TextGrid(QWidget* parent) : QTableView(parent) {
  // Set first, since commitEditing and handleKey use delegate_ without testing it.
  setGridDelegate(new GridDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setTabKeyNavigation(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);

  QHeaderView* top = horizontalHeader();
  // The column headers keep the platform's header font rather than the
  // window's smaller one, as the grids have always shown them.
  top->setFont(QApplication::font(top));
  top->setFixedHeight(30);
  top->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
  top->setHighlightSections(false);
  QHeaderView* side = verticalHeader();
  side->setDefaultSectionSize(20);
  side->setSectionResizeMode(QHeaderView::Fixed);
  side->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  side->setHighlightSections(false);
}

TextGrid::TextGrid(TextTableModel* model, const std::function<int(int)>& columnWidth,
                   QWidget* parent)
    : TextGrid(parent) {
  setTextModel(model, columnWidth);
}

// columnWidth is asked by table column: 0 is the width of the row headings, 1 and up the columns.
// The widths come after setModel because the header has no sections before it. The view does not
// take ownership of the model.
void TextGrid::setTextModel(TextTableModel* model, const std::function<int(int)>& columnWidth) {
  model_ = model;
  setModel(model);
  for (int c = 0; c < model->columnCount(); ++c) setColumnWidth(c, columnWidth(c + 1));
  verticalHeader()->setFixedWidth(columnWidth(0));
}

// Both must name the same object: the view listens to its item delegate for commitData and
// closeEditor, while the grid finishes editors through delegate_. Qt leaves ownership of the
// delegate with its parent.
void TextGrid::setGridDelegate(GridDelegate* delegate) {
  delegate_ = delegate;
  setItemDelegate(delegate);
}

int TextGrid::currentTableColumn() const {
  const QModelIndex current = currentIndex();
  // Without a current cell, the first cell (1, 1) stands in, here and in currentTableRow, so paste
  // and moveOn have a place to start.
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

// Until this runs, text being typed is in the editor alone; call it before reading the table.
void TextGrid::commitEditing() {
  if (QWidget* editor = delegate_->openEditor()) finishEditor(editor);
}

void TextGrid::finishEditor(QWidget* editor) {
  delegate_->finishEditing(editor, QAbstractItemDelegate::NoHint);
  // The closing editor had the focus; the grid takes it so that the next key lands here.
  setFocus(Qt::OtherFocusReason);
}

// Steps through the cells in reading order. With 4 columns, forward from (4, 2) goes to (1, 3),
// and backward from there returns to (4, 2). At the first or last cell of the table it stays put.
// Read-only columns are visited too.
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

// Decides on a key for the grid (editor null) or for an open editor, and returns true when the key
// is used up. An editor is finished before the move, because moveOn starts from the current cell.
bool TextGrid::handleKey(QKeyEvent* event, QWidget* editor) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  // Shift is left out on purpose of this test: Shift+Enter still moves forward.
  const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (plain && (IsEnter(key) || (key == Qt::Key_Tab && !(mods & Qt::ShiftModifier)))) {
    if (editor != nullptr) finishEditor(editor);
    moveOn(true);
    return true;
  }
  // A Key_Tab that gets this far has Shift held, since the test above took the plain one.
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
    // Copy, cut, paste and Delete stay with the text field while an editor is open and act on its
    // text, not on the cells.
    return false;
  }
  if (event->matches(QKeySequence::Copy)) {
    copySelection();
    return true;
  }
  // Tested before Delete, so where the platform binds Shift+Delete to cut, the cells are copied
  // before they are cleared.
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
  // The base class may open an editor and hand it this same key before it returns. The flag makes
  // eventFilter leave that key to the editor rather than treat it as a new one.
  forwarding_ = true;
  QTableView::keyPressEvent(event);
  forwarding_ = false;
}

void TextGrid::mousePressEvent(QMouseEvent* event) {
  // currentChanged is silent when the current cell stays the same. Comparing with the cell before
  // the press reports such a click here without reporting a real move twice.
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

// Copies the whole rectangle around the selection, including cells in it that are not selected:
// (1, 1) and (3, 2) give two lines of three fields. Fields are parted by tabs, and each line ends
// with a line break, the form paste reads back. With no selection the current cell is taken.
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

// Empties the cells as a single edit; setTexts leaves read-only columns as they are.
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
  // Removes just the empty piece after a final line break; empty lines further up still clear
  // their cell.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  const int column = currentTableColumn();
  const int row = currentTableRow();
  std::vector<std::tuple<int, int, QString>> changes;
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList fields = lines[i].split(QLatin1Char('\t'));
    // The block starts at the current cell. At (2, 5), two lines of two fields fill (2, 5), (3,
    // 5), (2, 6) and (3, 6); setTexts drops what runs past the table's edge.
    for (int j = 0; j < fields.size(); ++j) changes.emplace_back(column + j, row + i, fields[j]);
  }
  model_->setTexts(changes);
}
