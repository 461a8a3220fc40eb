/*
 * Keeps each row's texts in one packed block, which a cell write changes in place when the new
 * text fits and otherwise replaces with a newly built one. Writes to single cells first make sure
 * the cell is inside, growing the table if needed, and then give the row a new stamp when its
 * texts change. Looks live apart from the texts, in a short list per row; reading one falls back
 * from that list to the column's or the table's values. A missing block or list means empty or
 * inherited, and the writers return to that state once nothing is left to store.
 */
#include "common/text_table.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

void TextTable::touch(Row& r) {
  // Every change of every row of every table gets a stamp of its own, so
  // that two copies of a row that were changed apart never share one. A
  // thread takes stamps from the common counter in blocks.
  static std::atomic<uint64_t> next{1};
  // Atomic blocks cannot overlap, so threads need the shared counter once in 4096 stamps. Counting
  // starts at 1 because 0 marks a row never written.
  constexpr uint64_t kBlock = 4096;
  thread_local uint64_t mine = 0, end = 0;
  // Both are 0 in a new thread, so its first call fetches a block.
  if (mine == end) {
    mine = next.fetch_add(kBlock, std::memory_order_relaxed);
    end = mine + kBlock;
  }
  r.stamp = mine++;
}

bool TextTable::Style::inheritsAll() const {
  return !background.isValid() && !foreground.isValid() && alignment == Qt::Alignment();
}

// The copied rows keep their stamps: their texts are equal, so values read from one copy hold for
// the other until either changes.
TextTable::TextTable(const TextTable& other)
    : columns_(other.columns_),
      columnBackgrounds_(other.columnBackgrounds_),
      defaultAlignment_(other.defaultAlignment_) {
  rows_.reserve(other.rows_.size());
  for (const Row& r : other.rows_) rows_.push_back(copyRow(r, columns_));
}

TextTable& TextTable::operator=(const TextTable& other) {
  if (this != &other) {
    // The copy is complete before anything is replaced, so an allocation that throws leaves this
    // table as it was.
    TextTable copy(other);
    *this = std::move(copy);
  }
  return *this;
}

namespace {

using Block = TextTable::Block;

size_t EndBytes(int count, int width) { return Block::endBytes(count, width); }

// Ends are running totals, so the row's whole length decides the width, not its longest cell: 255
// characters fit 1 byte per end, 256 need 2.
uint8_t WidthFor(size_t characters) {
  return characters <= 0xFF ? 1 : characters <= 0xFFFF ? 2 : 4;
}

unsigned char* EndsOf(Block* b) { return b->ends(); }
const unsigned char* EndsOf(const Block* b) { return b->ends(); }
char16_t* CharsOf(Block* b) { return b->chars(); }
const char16_t* CharsOf(const Block* b) { return b->chars(); }
uint32_t EndOf(const Block* b, int column) { return b->end(column); }

// The column must be below the block's count and the value must fit its width; neither is checked
// here.
void SetEndOf(Block* b, int column, uint32_t value) {
  unsigned char* p = EndsOf(b) + static_cast<size_t>(column) * b->width;
  if (b->width == 1) {
    *p = static_cast<unsigned char>(value);
  } else if (b->width == 2) {
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(p, &v, sizeof v);
  } else {
    std::memcpy(p, &value, sizeof value);
  }
}

// The ends and characters are left unset: the caller must write all `count` ends and the size
// before the block is read. EndBytes rounds up to an even number so that the UTF-16 text behind is
// aligned; three ends of 1 byte take 4.
Block* NewBlock(int count, uint8_t width, uint32_t capacity) {
  const size_t bytes = sizeof(Block) + EndBytes(count, width) + size_t{capacity} * 2;
  auto* b = static_cast<Block*>(std::malloc(bytes));
  if (b == nullptr) throw std::bad_alloc();
  b->size = 0;
  b->capacity = capacity;
  b->count = static_cast<uint16_t>(count);
  b->width = width;
  b->unused = 0;
  return b;
}

}  // namespace

// Blocks come from malloc and realloc, so delete would be the wrong way to release them.
void TextTable::BlockFree::operator()(Block* block) const { std::free(block); }

TextTable::Row TextTable::copyRow(const Row& r, int /*columns*/) const {
  Row out;
  out.stamp = r.stamp;
  if (const Block* b = r.block.get()) {
    // The capacity is the size in use, so spare room is not copied.
    out.block.reset(NewBlock(b->count, b->width, b->size));
    Block* copy = out.block.get();
    copy->size = b->size;
    std::memcpy(EndsOf(copy), EndsOf(b), EndBytes(b->count, b->width));
    std::copy_n(CharsOf(b), b->size, CharsOf(copy));
  }
  if (r.styles) out.styles = std::make_unique<std::vector<Style>>(*r.styles);
  return out;
}

// The rows are set first, so only those that stay are cut to the new width. Cell looks beyond the
// last column go too; otherwise they would reappear when the table grows again.
void TextTable::resize(int columns, int rows) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  rows_.resize(static_cast<size_t>(rows));
  if (columns == columns_) return;
  columnBackgrounds_.resize(static_cast<size_t>(columns));
  for (Row& r : rows_) {
    // Cells beyond the stored ends are empty already when the table grows.
    const Block* b = r.block.get();
    if (b != nullptr && columns < b->count) {
      const uint32_t last = columns > 0 ? EndOf(b, columns - 1) : 0;
      // Only lost characters count as a change. With ends 2, 5, 5, 9, cutting to three columns
      // keeps 5 of 9 characters and takes a new stamp; with ends 2, 5, 5, 5 the stamp stays.
      if (last != b->size) touch(r);
      if (last == 0) {
        r.block.reset();
      } else {
        Block* cut = NewBlock(columns, b->width, last);
        cut->size = last;
        for (int c = 0; c < columns; ++c) SetEndOf(cut, c, EndOf(b, c));
        std::copy_n(CharsOf(b), last, CharsOf(cut));
        r.block.reset(cut);
      }
    }
    if (r.styles) {
      std::erase_if(*r.styles, [&](const Style& s) { return s.column >= columns; });
      if (r.styles->empty()) r.styles.reset();
    }
  }
  columns_ = columns;
}

// Growing may move the rows in memory, so callers take their Row reference only after this call.
bool TextTable::reach(int column, int row) {
  if (column < 0 || row < 0) return false;
  if (column >= columns_ || row >= rowCount())
    resize(std::max(columns_, column + 1), std::max(rowCount(), row + 1));
  return true;
}

void TextTable::setTextView(int column, int row, QStringView text) {
  if (!inside(column, row)) {
    if (text.isEmpty() || !reach(column, row)) return;
  }
  Row& r = rows_[static_cast<size_t>(row)];
  Block* b = r.block.get();
  const int count = b != nullptr ? b->count : 0;
  // Cells past the stored ends are empty already; storing an end for one would only enlarge the
  // block.
  if (column >= count && text.isEmpty()) return;
  const uint32_t size = b != nullptr ? b->size : 0;
  // A cell past the stored ends has no place yet, so its text goes behind all the others: begin
  // and end are both the row's size.
  const uint32_t begin = column >= count ? size : column == 0 ? 0 : EndOf(b, column - 1);
  const uint32_t end = column >= count ? size : EndOf(b, column);
  // Writing the same text again leaves the stamp alone, so values read from the row stay good.
  if (column < count && QStringView(CharsOf(b) + begin, end - begin) == text) return;
  if (column > 0) touch(r);
  const auto length = static_cast<uint32_t>(text.size());
  const size_t newSize = size_t{size} - (end - begin) + length;
  // The last text is gone, so the row goes back to having no block instead of one with all ends 0.
  if (newSize == 0) {
    r.block.reset();
    return;
  }
  if (newSize > UINT32_MAX) throw std::length_error("row too long");
  const int newCount = std::max(count, column + 1);
  const uint8_t width = std::max<uint8_t>(b != nullptr ? b->width : 1, WidthFor(newSize));
  const auto delta = static_cast<int64_t>(length) - static_cast<int64_t>(end - begin);
  // Only the ends from the written column on move. With ends 2, 5, 9, replacing the three
  // characters of column 1 by one gives delta -2 and ends 2, 3, 7.
  const auto shifted = [&](int c, uint32_t e) {
    return c >= column ? static_cast<uint32_t>(static_cast<int64_t>(e) + delta) : e;
  };
  if (b != nullptr && newCount == count && width == b->width && newSize <= b->capacity) {
    char16_t* chars = CharsOf(b);
    // The tail moves before the new text is written, or a longer text would overwrite it. Source
    // and target may overlap, hence memmove.
    std::memmove(chars + begin + length, chars + end, (size - end) * sizeof(char16_t));
    std::copy_n(text.utf16(), length, chars + begin);
    if (b->width == 1) {
      // Short rows, the common case: eight ends at a time. Every end moved
      // stays within 0..255, so no byte carries into the next.
      unsigned char* p = EndsOf(b) + column;
      size_t n = static_cast<size_t>(count - column);
      // One byte of |delta| for each end. When shrinking, each end from this column on is at least
      // the length removed, so no byte borrows from its neighbour either.
      const uint64_t step =
          static_cast<uint64_t>(delta >= 0 ? delta : -delta) * 0x0101010101010101ULL;
      for (; n >= 8; n -= 8, p += 8) {
        uint64_t eight;
        std::memcpy(&eight, p, sizeof eight);
        eight = delta >= 0 ? eight + step : eight - step;
        std::memcpy(p, &eight, sizeof eight);
      }
      for (; n > 0; --n, ++p) *p = static_cast<unsigned char>(static_cast<int64_t>(*p) + delta);
    } else {
      for (int c = column; c < count; ++c) SetEndOf(b, c, shifted(c, EndOf(b, c)));
    }
    b->size = static_cast<uint32_t>(newSize);
    return;
  }
  Block* grown = NewBlock(newCount, width, static_cast<uint32_t>(newSize));
  grown->size = static_cast<uint32_t>(newSize);
  // Skipped columns get the old size as their end and so are empty. With ends 2, 5, writing three
  // characters to column 3 gives 2, 5, 5, 8.
  for (int c = 0; c < newCount; ++c) SetEndOf(grown, c, shifted(c, c < count ? EndOf(b, c) : size));
  char16_t* chars = CharsOf(grown);
  if (b != nullptr) std::copy_n(CharsOf(b), begin, chars);
  std::copy_n(text.utf16(), length, chars + begin);
  if (b != nullptr) std::copy_n(CharsOf(b) + end, size - end, chars + begin + length);
  // The old block is freed only now because the copies above read from it.
  r.block.reset(grown);
}

// Replaces the row's texts and leaves its looks alone. A row that does not exist is ignored, not
// created. Unlike setTextView it does not compare, so writing the same texts again takes a new
// stamp.
void TextTable::setRowTexts(int row, const QStringView* texts, int count, int spare) {
  if (row < 0 || row >= rowCount()) return;
  count = std::clamp(count, 0, columns_);
  Row& r = rows_[static_cast<size_t>(row)];
  size_t total = 0;
  int used = 0;
  for (int c = 0; c < count; ++c) {
    total += static_cast<size_t>(texts[c].size());
    // Ends are stored only up to the last text that is not empty: "a", "", "b", "" needs three.
    if (!texts[c].isEmpty()) used = c + 1;
  }
  // Emptying a row that was empty before is no change and takes no stamp.
  const bool wasEmpty = r.block == nullptr;
  if (total == 0) {
    r.block.reset();
    if (!wasEmpty) touch(r);
    return;
  }
  if (total + static_cast<size_t>(std::max(spare, 0)) > UINT32_MAX)
    throw std::length_error("row too long");
  Block* b = NewBlock(used, WidthFor(total), static_cast<uint32_t>(total + std::max(spare, 0)));
  char16_t* chars = CharsOf(b);
  uint32_t at = 0;
  for (int c = 0; c < used; ++c) {
    std::copy_n(texts[c].utf16(), texts[c].size(), chars + at);
    at += static_cast<uint32_t>(texts[c].size());
    SetEndOf(b, c, at);
  }
  b->size = at;
  // The old block goes after the copying, so `texts` may be views of this same row.
  r.block.reset(b);
  touch(r);
}

const TextTable::Style* TextTable::findStyle(const Row& r, int column) const {
  if (!r.styles) return nullptr;
  for (const Style& s : *r.styles)
    if (s.column == column) return &s;
  return nullptr;
}

// The reference holds until the row's list changes next. A new entry inherits everything, so a
// caller that sets nothing in it must drop it again with dropStyleIfInherited.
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

// The cell's own colour comes first, then the column's, but the header row does not take the
// column's.
QColor TextTable::background(int column, int row) const {
  if (!inside(column, row)) return {};
  const Style* s = findStyle(rows_[static_cast<size_t>(row)], column);
  if (s && s->background.isValid()) return s->background;
  return row > 0 ? columnBackgrounds_[static_cast<size_t>(column)] : QColor();
}

void TextTable::setColumnBackground(int column, const QColor& colour) {
  if (column < 0) return;
  if (column >= columns_) {
    // Removing a colour from a column that does not exist must not create the column.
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

// An invalid colour takes the cell's own away, and the entry goes once nothing else is in it.
// Outside the table that would change nothing, so the table does not grow for it.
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
  // Outside the table, the inherited alignment is no reason to grow. Inside, it is stored as the
  // cell's own and so outlasts a later setDefaultAlignment.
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
  // With the old look gone, the comparisons below see what the cell inherits, and only differences
  // are stored: a grey cell in a grey column keeps no entry.
  clearStyle(column, row);
  if (cell.background != background(column, row)) setBackground(column, row, cell.background);
  if (cell.foreground.isValid()) setForeground(column, row, cell.foreground);
  if (cell.alignment != alignment(column, row)) setAlignment(column, row, cell.alignment);
}

// A row equal to rowCount() appends. Stamps move with their rows; the new one has 0.
void TextTable::insertRow(int row) {
  if (row < 0 || row > rowCount()) return;
  rows_.insert(rows_.begin() + row, Row{});
}

void TextTable::removeRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  rows_.erase(rows_.begin() + row);
  rows_.push_back(Row{});
}

// Cell looks go and stamps return to 0, but the column backgrounds and the table's alignment stay.
void TextTable::clear() {
  for (Row& r : rows_) r = Row{};
}

// The texts and so the stamp stay the same, but the block may move, which ends views taken from
// the row.
void TextTable::squeezeRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  Row& r = rows_[static_cast<size_t>(row)];
  Block* b = r.block.get();
  if (b == nullptr || b->capacity == b->size) return;
  const size_t bytes = sizeof(Block) + EndBytes(b->count, b->width) + size_t{b->size} * 2;
  auto* squeezed = static_cast<Block*>(std::realloc(b, bytes));
  if (squeezed == nullptr) return;  // the larger block stays good
  // realloc has already taken the old block over, so the pointer is released first; reset alone
  // would free it a second time.
  squeezed->capacity = squeezed->size;
  (void)r.block.release();
  r.block.reset(squeezed);
}
