// The grids of the assessment window: a table of texts shown in a table
// view (row 0 as the column headers, column 0 as the row headers), with the
// editors of the visit table chosen per cell, TAB-separated copy and paste,
// and the keys of the visit table.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <set>

#include "text_table.h"

class QCalendarWidget;
class QComboBox;
class QLineEdit;
class QToolButton;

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
  // After the table was changed directly: shows its contents again (a table
  // that changed its size is shown anew, which closes an open editor).
  void refresh();

 signals:
  void cellsEdited();

 private:
  TextTable* table_;
  int shown_rows_ = 0;
  int shown_columns_ = 0;
  std::set<int> read_only_;
};

// The drop-down date editor of column 1: a text field (a typed text stays
// as typed) with a button that opens a calendar; a date picked there is
// written as a regional short date. Its pop-up menu offers "Delete Row".
class VisitDateEditor : public QWidget {
  Q_OBJECT

 public:
  explicit VisitDateEditor(QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  QLineEdit* lineEdit() const { return edit_; }
  QToolButton* dropDownButton() const { return button_; }
  // Opens the calendar at the date of the text (today when unreadable).
  void showCalendar();
  // What picking a date in the calendar does.
  void pickDate(const QDate& date);

 signals:
  void datePicked();
  void deleteRowRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* edit_;
  QToolButton* button_;
  QCalendarWidget* calendar_ = nullptr;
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
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  // The editor is filled from the model once, when it opens.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  // Hands the editor's contents to the model and closes it.
  void finishEditing(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);

 protected:
  // Every created editor goes through here (its children get the filter too).
  QWidget* track(QWidget* editor) const;
  bool eventFilter(QObject* object, QEvent* event) override;
  virtual void fillEditor(QWidget* editor, const QModelIndex& index) const;

  TextGrid* grid_;

 private:
  QWidget* editorOf(QObject* object) const;
  mutable QPointer<QWidget> open_editor_;
};

// The visit table's editors: in row 1 and in every row below a row with a
// visit date, column 1 a date editor, columns 3 and 6 decimal spin fields,
// columns 4 and 5 the lists "y"/"n" and "l"/"h"; plain text elsewhere.
class VisitDelegate : public GridDelegate {
  Q_OBJECT

 public:
  explicit VisitDelegate(TextGrid* grid);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

  // The lower-cased choice of a list editor when it is one of its two
  // texts (or empty); nullopt otherwise.
  static std::optional<QString> CheckedChoice(int column, const QString& text);
  // The message of a refused choice (entry 826 or 827).
  static QString RefusedChoiceMessage(int column);

 signals:
  void deleteRowRequested();

 protected:
  void fillEditor(QWidget* editor, const QModelIndex& index) const override;
};

// A table view over a TextTableModel: fixed header row and column with the
// widths of the table, Enter and Tab move on to the next cell, TAB-separated
// copy, cut and paste, Del clears the selected cells. `cellEntered` follows
// every move of the current cell and every click on it.
class TextGrid : public QTableView {
  Q_OBJECT

 public:
  TextGrid(TextTableModel* model, const std::function<int(int)>& columnWidth,
           QWidget* parent = nullptr);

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
  TextTableModel* model_;
  GridDelegate* delegate_ = nullptr;
  bool forwarding_ = false;
};

// The visit table's grid: the key rules of the measurement columns, the
// motor-milestone column, the arrow-navigation and no-milestones flags.
class VisitGrid : public TextGrid {
  Q_OBJECT

 public:
  explicit VisitGrid(TextTableModel* model, QWidget* parent = nullptr);

  // Set by arrow keys; the next move of the current cell then copies
  // nothing from the row above.
  bool arrowNavigation = false;
  // Set by Enter or Tab in column 10, so that landing in column 11 opens
  // no motor milestones window.
  bool noMilestones = false;

  bool handleKey(QKeyEvent* event, QWidget* editor) override;

 signals:
  // A key is typed into the table (before it takes effect).
  void keyTyped();
  void deleteRowRequested();

 private:
  // Refuses a key of the measurement columns 7 to 10 with the message of
  // entry 825 and types a blank instead; true when refused.
  bool refuseMeasurementKey(QKeyEvent* event, QWidget* editor);

  bool typing_blank_ = false;
};
