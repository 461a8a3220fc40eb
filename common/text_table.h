// A rectangle of text cells with a colour and alignment per cell: the data
// behind every grid of the program (visit table, survey table, the hidden
// work grids). Addressed as (column, row) like the grids on screen; row 0
// and column 0 are the fixed header row and column.
#pragma once

#include <QColor>
#include <QString>
#include <Qt>
#include <vector>

struct TextCell {
  QString text;
  QColor background;  // invalid: the grid's default
  QColor foreground;  // invalid: the grid's default
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class TextTable {
 public:
  TextTable() = default;
  TextTable(int columns, int rows) { resize(columns, rows); }

  int columnCount() const { return columns_; }
  int rowCount() const { return rows_; }
  // Keeps the cells that stay inside; new cells are empty.
  void resize(int columns, int rows);

  // Reading outside the table gives an empty cell; writing outside grows it.
  const TextCell& cell(int column, int row) const;
  TextCell& cell(int column, int row);
  QString text(int column, int row) const { return cell(column, row).text; }
  void setText(int column, int row, const QString& text) { cell(column, row).text = text; }

  // Inserts an empty row before `row` (rows below move down one).
  void insertRow(int row);
  // Removes a row; the rows below move up and an empty row is added at the
  // bottom, so the table keeps its size.
  void removeRow(int row);
  void clear();  // every cell emptied, size kept

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::vector<TextCell> cells_;  // row-major
};
