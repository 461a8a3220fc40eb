#include "text_table.h"

#include <algorithm>

void TextTable::resize(int columns, int rows) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  std::vector<TextCell> cells(static_cast<size_t>(columns) * rows);
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(columns, columns_); ++c)
      cells[static_cast<size_t>(r) * columns + c] =
          std::move(cells_[static_cast<size_t>(r) * columns_ + c]);
  cells_ = std::move(cells);
  columns_ = columns;
  rows_ = rows;
}

const TextCell& TextTable::cell(int column, int row) const {
  static const TextCell kEmpty;
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return kEmpty;
  return cells_[static_cast<size_t>(row) * columns_ + column];
}

TextCell& TextTable::cell(int column, int row) {
  if (column < 0 || row < 0) {
    static TextCell scratch;
    scratch = TextCell{};
    return scratch;
  }
  if (column >= columns_ || row >= rows_)
    resize(std::max(columns_, column + 1), std::max(rows_, row + 1));
  return cells_[static_cast<size_t>(row) * columns_ + column];
}

void TextTable::insertRow(int row) {
  if (row < 0 || row > rows_) return;
  cells_.insert(cells_.begin() + static_cast<ptrdiff_t>(row) * columns_,
                static_cast<size_t>(columns_), TextCell{});
  ++rows_;
}

void TextTable::removeRow(int row) {
  if (row < 0 || row >= rows_) return;
  const auto first = cells_.begin() + static_cast<ptrdiff_t>(row) * columns_;
  cells_.erase(first, first + columns_);
  cells_.insert(cells_.end(), static_cast<size_t>(columns_), TextCell{});
}

void TextTable::clear() {
  for (TextCell& c : cells_) c = TextCell{};
}
