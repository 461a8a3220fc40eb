// A table of texts in a table view: the model over a TextTable that
// somebody else owns (row 0 as the column headers, column 0 as the row
// headers), the delegate whose editors survive message boxes and
// recomputations, and the grid with its keys and TAB-separated copy and
// paste.
#pragma once

#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

#include "common/text_table.h"

// Shows a TextTable that somebody else owns. Cell (column, row) of the
// table is the model's index (row - 1, column - 1).
class TextTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  TextTableModel(TextTable* table, QObject* parent = nullptr);

  TextTable& table() const { return *table_; }
  static int tableColumn(const QModelIndex& index) { return index.column() + 1; }
  static int tableRow(const QModelIndex& index) { return index.row() + 1; }
  QModelIndex cellIndex(int column, int row) const { return index(row - 1, column - 1); }

  // Table columns that cannot be edited.
  void setReadOnlyColumns(std::set<int> columns) { read_only_ = std::move(columns); }
  // Says why a cell's text cannot be read (empty: it can). Such a cell shows
  // in the unreadable colour with the reason as its tool tip; its text stays.
  // The check may look at the other cells of the column: an edit shows the
  // whole column again.
  void setUnreadableCheck(std::function<QString(int column, int row, const QString& text)> check) {
    unreadable_ = std::move(check);
  }
  bool isReadOnly(int column) const { return read_only_.count(column) > 0; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // An edit of the user's; emits cellsEdited when the text changed.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Several cells edited by the user at once (paste, cut, clearing); one
  // cellsEdited for all of them.
  void setTexts(const std::vector<std::tuple<int, int, QString>>& cells);
  // A change of the program's own to one cell (not an edit of the user's:
  // no cellsEdited).
  void setText(int column, int row, const QString& text);

  // Changes made to the table directly (rows inserted, deleted, sorted,
  // filled) while a scope is open; the outermost scope shows them when it
  // closes. Rows come and go at the bottom only, so that the current cell
  // and an open editor above stay where they are; a table that changed its
  // number of columns is shown anew, which closes an open editor.
  class EditScope {
   public:
    explicit EditScope(TextTableModel& model);
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

   private:
    TextTableModel& model_;
  };

  // The program's own changes to one row (a recomputation of the row):
  // when the outermost scope closes, only the cells whose text or look
  // changed are shown again, so that the cost of a change does not grow
  // with the table. A table that changed its size is shown anew.
  class RowScope {
   public:
    RowScope(TextTableModel& model, int row);
    ~RowScope();
    RowScope(const RowScope&) = delete;
    RowScope& operator=(const RowScope&) = delete;

   private:
    struct Look {
      QVariant text, background, foreground, alignment;
      bool operator==(const Look&) const = default;
    };
    Look lookOf(int column) const;

    TextTableModel& model_;
    int row_;
    int columns_;
    int rows_;
    std::vector<Look> before_;
  };

 signals:
  void cellsEdited();

 private:
  void refresh();

  TextTable* table_;
  int shown_rows_ = 0;
  int shown_columns_ = 0;
  int open_scopes_ = 0;
  std::set<int> read_only_;
  void showChanged(int left, int top, int right, int bottom);

  std::function<QString(int, int, const QString&)> unreadable_;
};

class TextGrid;

// Editors that stay open while a message box or pop-up is up, are filled
// from their cell once (a recomputation of the table never overwrites what
// is being typed), and hand their keys to the grid.
class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit GridDelegate(TextGrid* grid);

  QWidget* openEditor() const { return open_editor_; }
  // The cell of the open editor.
  QModelIndex openIndex() const { return open_editor_ ? QModelIndex(open_index_) : QModelIndex(); }
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  // The editor is filled from the model once, when it opens.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  // Hands the editor's contents to the model and closes it; nothing when
  // the grid has closed that editor already.
  void finishEditing(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);

 protected:
  // Every created editor goes through here (its children get the filter too).
  QWidget* track(QWidget* editor, const QModelIndex& index) const;
  // Hands the contents of a still open editor to the model (a signal of an
  // editor the grid has just closed must not reach the view).
  void commitIfOpen(QWidget* editor);
  bool eventFilter(QObject* object, QEvent* event) override;
  virtual void fillEditor(QWidget* editor, const QModelIndex& index) const;

  TextGrid* grid_;

 private:
  QWidget* editorOf(QObject* object) const;
  // The grid still shows `editor` on its cell. A commit can rebuild the
  // table, and the grid then lets go of its editor without asking us.
  bool gridOwns(QWidget* editor) const;
  mutable QPointer<QWidget> open_editor_;
  mutable QPersistentModelIndex open_index_;
};

// The widget inside an editor that takes the typing (the end of its chain
// of focus proxies).
QWidget* TypingTarget(QWidget* editor);

// A table view over a TextTableModel: fixed header row and column with the
// widths of the table, Enter and Tab move on to the next cell, TAB-separated
// copy, cut and paste, Del clears the selected cells. `cellEntered` follows
// every move of the current cell and every click on it.
class TextGrid : public QTableView {
  Q_OBJECT

 public:
  // A grid without its table yet (a form's): setTextModel gives it one.
  explicit TextGrid(QWidget* parent = nullptr);
  TextGrid(TextTableModel* model, const std::function<int(int)>& columnWidth,
           QWidget* parent = nullptr);

  // The table to show, with the pixel width of each table column (0: the
  // row headers).
  void setTextModel(TextTableModel* model, const std::function<int(int)>& columnWidth);

  TextTableModel* textModel() const { return model_; }
  GridDelegate* gridDelegate() const { return delegate_; }
  void setGridDelegate(GridDelegate* delegate);

  int currentTableColumn() const;
  int currentTableRow() const;
  void setCurrentCell(int column, int row);

  // Writes an open editor's text into its cell and closes it.
  void commitEditing();

  // Called for every key pressed in the grid or one of its editors (null
  // when none is open); true when the key was dealt with.
  virtual bool handleKey(QKeyEvent* event, QWidget* editor);
  // True while a key the grid has seen goes on to open an editor.
  bool forwardingKey() const { return forwarding_; }

  // The TAB-separated text of the selected cells (lines end in CR LF).
  QString selectedText() const;
  void copySelection();
  void cutSelection();
  void paste();
  void clearSelectedCells();

 signals:
  void cellEntered(int column, int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Moves to the next cell to the right (at the end of a row: column 1 of
  // the next row), or back with `forward` false.
  void moveOn(bool forward);
  // The editor's text into the table, the editor closed.
  void finishEditor(QWidget* editor);
  // The view's own handling of a key (opening an editor with it).
  void forwardKey(QKeyEvent* event);

 private:
  TextTableModel* model_ = nullptr;
  GridDelegate* delegate_ = nullptr;
  bool forwarding_ = false;
};
