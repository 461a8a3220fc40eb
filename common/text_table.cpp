#include "common/text_table.h"

#include <algorithm>
#include <atomic>

void TextTable::touch(Row& r) {
  // Every change of every row of every table gets a stamp of its own, so
  // that two copies of a row that were changed apart never share one. A
  // thread takes stamps from the common counter in blocks.
  static std::atomic<uint64_t> next{1};
  constexpr uint64_t kBlock = 4096;
  thread_local uint64_t mine = 0, end = 0;
  if (mine == end) {
    mine = next.fetch_add(kBlock, std::memory_order_relaxed);
    end = mine + kBlock;
  }
  r.stamp = mine++;
}

bool TextTable::Style::inheritsAll() const {
  return !background.isValid() && !foreground.isValid() && alignment == Qt::Alignment();
}

TextTable::TextTable(const TextTable& other)
    : columns_(other.columns_),
      columnBackgrounds_(other.columnBackgrounds_),
      defaultAlignment_(other.defaultAlignment_) {
  rows_.reserve(other.rows_.size());
  for (const Row& r : other.rows_) rows_.push_back(copyRow(r, columns_));
}

TextTable& TextTable::operator=(const TextTable& other) {
  if (this != &other) {
    TextTable copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TextTable::Row TextTable::copyRow(const Row& r, int /*columns*/) const {
  Row out;
  out.texts = r.texts;
  out.stamp = r.stamp;
  out.endCount = r.endCount;
  out.wide = r.wide;
  if (r.ends) {
    const size_t units = static_cast<size_t>(r.endCount) * (r.wide ? 2 : 1);
    out.ends = std::make_unique<uint16_t[]>(units);
    std::copy_n(r.ends.get(), units, out.ends.get());
  }
  if (r.styles) out.styles = std::make_unique<std::vector<Style>>(*r.styles);
  return out;
}

void TextTable::reshapeEnds(Row& r, int count, bool wide) {
  const int kept = std::min<int>(count, r.endCount);
  Row shaped;
  shaped.ends = std::make_unique<uint16_t[]>(static_cast<size_t>(count) * (wide ? 2 : 1));
  shaped.wide = wide;
  for (int c = 0; c < kept; ++c) shaped.setEnd(c, r.end(c));
  const uint32_t last = kept > 0 ? r.end(kept - 1) : 0;
  for (int c = kept; c < count; ++c) shaped.setEnd(c, last);
  r.ends = std::move(shaped.ends);
  r.wide = wide;
  r.endCount = static_cast<uint16_t>(count);
}

void TextTable::clearRow(Row& r) {
  r.ends.reset();
  r.endCount = 0;
  r.wide = false;
  r.texts = QString();
}

void TextTable::resize(int columns, int rows) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  rows_.resize(static_cast<size_t>(rows));
  if (columns == columns_) return;
  columnBackgrounds_.resize(static_cast<size_t>(columns));
  for (Row& r : rows_) {
    // Cells beyond the stored ends are empty already when the table grows.
    if (r.ends && columns < r.endCount) {
      const uint32_t last = columns > 0 ? r.end(columns - 1) : 0;
      if (last != static_cast<uint32_t>(r.texts.size())) touch(r);
      r.texts.truncate(static_cast<qsizetype>(last));
      if (r.texts.isEmpty())
        clearRow(r);
      else
        reshapeEnds(r, columns, r.wide);
    }
    if (r.styles) {
      std::erase_if(*r.styles, [&](const Style& s) { return s.column >= columns; });
      if (r.styles->empty()) r.styles.reset();
    }
  }
  columns_ = columns;
}

bool TextTable::reach(int column, int row) {
  if (column < 0 || row < 0) return false;
  if (column >= columns_ || row >= rowCount())
    resize(std::max(columns_, column + 1), std::max(rowCount(), row + 1));
  return true;
}

QStringView TextTable::textView(int column, int row) const {
  if (!inside(column, row)) return {};
  const Row& r = rows_[static_cast<size_t>(row)];
  if (!r.ends || column >= r.endCount) return {};
  const uint32_t begin = column == 0 ? 0 : r.end(column - 1);
  const uint32_t end = r.end(column);
  return QStringView(r.texts).sliced(begin, end - begin);
}

void TextTable::setText(int column, int row, const QString& text) {
  if (!inside(column, row)) {
    if (text.isEmpty() || !reach(column, row)) return;
  }
  Row& r = rows_[static_cast<size_t>(row)];
  if (column >= r.endCount) {
    if (text.isEmpty()) return;
    if (!r.ends) r.texts.clear();
    reshapeEnds(r, column + 1, r.wide);
  }
  const uint32_t begin = column == 0 ? 0 : r.end(column - 1);
  const uint32_t end = r.end(column);
  if (QStringView(r.texts).sliced(begin, end - begin) == text) return;
  if (column > 0) touch(r);
  const auto delta = static_cast<int64_t>(text.size()) - static_cast<int64_t>(end - begin);
  if (!r.wide && r.texts.size() + delta > 0xFFFF) reshapeEnds(r, r.endCount, true);
  r.texts.replace(begin, end - begin, text);
  for (int c = column; c < r.endCount; ++c)
    r.setEnd(c, static_cast<uint32_t>(static_cast<int64_t>(r.end(c)) + delta));
  if (r.texts.isEmpty()) clearRow(r);
}

void TextTable::setRowTexts(int row, const QStringView* texts, int count, int spare) {
  if (row < 0 || row >= rowCount()) return;
  count = std::clamp(count, 0, columns_);
  Row& r = rows_[static_cast<size_t>(row)];
  qsizetype total = 0;
  int used = 0;
  for (int c = 0; c < count; ++c) {
    total += texts[c].size();
    if (!texts[c].isEmpty()) used = c + 1;
  }
  const bool wasEmpty = !r.ends;
  if (total == 0) {
    clearRow(r);
    if (!wasEmpty) touch(r);
    return;
  }
  QString joined;
  joined.reserve(total + std::max(spare, 0));
  r.ends.reset();
  r.endCount = 0;
  reshapeEnds(r, used, total > 0xFFFF);
  for (int c = 0; c < used; ++c) {
    joined += texts[c];
    r.setEnd(c, static_cast<uint32_t>(joined.size()));
  }
  r.texts = std::move(joined);
  touch(r);
}

const TextTable::Style* TextTable::findStyle(const Row& r, int column) const {
  if (!r.styles) return nullptr;
  for (const Style& s : *r.styles)
    if (s.column == column) return &s;
  return nullptr;
}

TextTable::Style& TextTable::styleFor(Row& r, int column) {
  if (!r.styles) r.styles = std::make_unique<std::vector<Style>>();
  for (Style& s : *r.styles)
    if (s.column == column) return s;
  r.styles->push_back(Style{column, {}, {}, {}});
  return r.styles->back();
}

void TextTable::dropStyleIfInherited(Row& r, int column) {
  if (!r.styles) return;
  std::erase_if(*r.styles, [&](const Style& s) { return s.column == column && s.inheritsAll(); });
  if (r.styles->empty()) r.styles.reset();
}

QColor TextTable::background(int column, int row) const {
  if (!inside(column, row)) return {};
  const Style* s = findStyle(rows_[static_cast<size_t>(row)], column);
  if (s && s->background.isValid()) return s->background;
  return row > 0 ? columnBackgrounds_[static_cast<size_t>(column)] : QColor();
}

void TextTable::setColumnBackground(int column, const QColor& colour) {
  if (column < 0) return;
  if (column >= columns_) {
    if (!colour.isValid()) return;
    resize(column + 1, rowCount());
  }
  columnBackgrounds_[static_cast<size_t>(column)] = colour;
}

QColor TextTable::columnBackground(int column) const {
  if (column < 0 || column >= columns_) return {};
  return columnBackgrounds_[static_cast<size_t>(column)];
}

QColor TextTable::foreground(int column, int row) const {
  if (!inside(column, row)) return {};
  const Style* s = findStyle(rows_[static_cast<size_t>(row)], column);
  return s ? s->foreground : QColor();
}

Qt::Alignment TextTable::alignment(int column, int row) const {
  if (!inside(column, row)) return kDefaultAlignment;
  const Style* s = findStyle(rows_[static_cast<size_t>(row)], column);
  return s && s->alignment != Qt::Alignment() ? s->alignment : inheritedAlignment(row);
}

void TextTable::setBackground(int column, int row, const QColor& colour) {
  if (!inside(column, row) && (!colour.isValid() || !reach(column, row))) return;
  Row& r = rows_[static_cast<size_t>(row)];
  styleFor(r, column).background = colour;
  dropStyleIfInherited(r, column);
}

void TextTable::setForeground(int column, int row, const QColor& colour) {
  if (!inside(column, row) && (!colour.isValid() || !reach(column, row))) return;
  Row& r = rows_[static_cast<size_t>(row)];
  styleFor(r, column).foreground = colour;
  dropStyleIfInherited(r, column);
}

void TextTable::setAlignment(int column, int row, Qt::Alignment alignment) {
  if (!inside(column, row) && (alignment == inheritedAlignment(row) || !reach(column, row))) return;
  Row& r = rows_[static_cast<size_t>(row)];
  styleFor(r, column).alignment = alignment;
  dropStyleIfInherited(r, column);
}

void TextTable::clearStyle(int column, int row) {
  if (!inside(column, row)) return;
  Row& r = rows_[static_cast<size_t>(row)];
  if (!r.styles) return;
  std::erase_if(*r.styles, [&](const Style& s) { return s.column == column; });
  if (r.styles->empty()) r.styles.reset();
}

TextCell TextTable::cell(int column, int row) const {
  TextCell c;
  if (!inside(column, row)) return c;
  c.text = text(column, row);
  c.background = background(column, row);
  c.foreground = foreground(column, row);
  c.alignment = alignment(column, row);
  return c;
}

void TextTable::setCell(int column, int row, const TextCell& cell) {
  setText(column, row, cell.text);
  clearStyle(column, row);
  if (cell.background != background(column, row)) setBackground(column, row, cell.background);
  if (cell.foreground.isValid()) setForeground(column, row, cell.foreground);
  if (cell.alignment != alignment(column, row)) setAlignment(column, row, cell.alignment);
}

void TextTable::insertRow(int row) {
  if (row < 0 || row > rowCount()) return;
  rows_.insert(rows_.begin() + row, Row{});
}

void TextTable::removeRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  rows_.erase(rows_.begin() + row);
  rows_.push_back(Row{});
}

void TextTable::clear() {
  for (Row& r : rows_) r = Row{};
}

void TextTable::squeezeRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  rows_[static_cast<size_t>(row)].texts.squeeze();
}
