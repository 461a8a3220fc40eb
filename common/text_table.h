// A rectangle of text cells with a colour and alignment per cell: the data
// behind every grid of the program (visit table, survey table, the hidden
// work grids). Addressed as (column, row) like the grids on screen; row 0
// and column 0 are the fixed header row and column.
//
// A survey holds tens of thousands of rows of some forty mostly short or
// empty cells, so a row keeps its texts and the end of each cell in one
// allocation, and only the cells that differ from the default look keep
// a colour or an alignment. Below the header row, a cell without colours or
// an alignment of its own takes its column's background and the table's
// alignment, so a look that a whole column shares costs nothing per row.
#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <Qt>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

struct TextCell {
  QString text;
  QColor background;  // invalid: the grid's default
  QColor foreground;  // invalid: the grid's default
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class TextTable {
 public:
  static constexpr Qt::Alignment kDefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

  TextTable() = default;
  TextTable(int columns, int rows) { resize(columns, rows); }
  TextTable(const TextTable& other);
  TextTable& operator=(const TextTable& other);
  TextTable(TextTable&&) noexcept = default;
  TextTable& operator=(TextTable&&) noexcept = default;
  ~TextTable() = default;

  // A row's storage: a header, the end of each cell up to the last one that
  // holds something (the others are empty) in 1, 2 or 4 bytes as the row's
  // length needs (padded to an even length), then the texts one after
  // another in UTF-16.
  struct Block {
    uint32_t size;      // characters in use
    uint32_t capacity;  // characters there is room for
    uint16_t count;     // cells with an end
    uint8_t width;      // bytes of an end: 1, 2 or 4
    uint8_t unused;

    static size_t endBytes(int count, int width) {
      return (static_cast<size_t>(count) * static_cast<size_t>(width) + 1) & ~size_t{1};
    }
    const unsigned char* ends() const { return reinterpret_cast<const unsigned char*>(this + 1); }
    unsigned char* ends() { return reinterpret_cast<unsigned char*>(this + 1); }
    const char16_t* chars() const {
      return reinterpret_cast<const char16_t*>(ends() + endBytes(count, width));
    }
    char16_t* chars() { return reinterpret_cast<char16_t*>(ends() + endBytes(count, width)); }
    uint32_t end(int column) const {
      const unsigned char* p = ends() + static_cast<size_t>(column) * width;
      if (width == 1) return *p;
      if (width == 2) {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
      }
      uint32_t v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
  };

  int columnCount() const { return columns_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // Keeps the cells that stay inside; new cells are empty.
  void resize(int columns, int rows);

  // Reading outside the table gives an empty cell; writing outside grows it.
  // Writing into different rows from different threads is safe as long as
  // the table does not have to grow.
  TextCell cell(int column, int row) const;
  void setCell(int column, int row, const TextCell& cell);
  QString text(int column, int row) const { return textView(column, row).toString(); }
  // Valid until the row is changed.
  QStringView textView(int column, int row) const {
    if (!inside(column, row)) return {};
    const Block* b = rows_[static_cast<size_t>(row)].block.get();
    if (b == nullptr || column >= b->count) return {};
    const uint32_t begin = column == 0 ? 0 : b->end(column - 1);
    return QStringView(b->chars() + begin, b->end(column) - begin);
  }
  void setText(int column, int row, const QString& text) { setTextView(column, row, text); }
  // The same from a view (which must not point into this table).
  void setTextView(int column, int row, QStringView text);
  // Every text of a row at once: texts[c] for column c < count (no more
  // than the table's columns), the other cells empty; the row must exist.
  // One allocation, however many cells, with room for `spare` characters
  // more (texts about to be written, so that they need no new allocation).
  void setRowTexts(int row, const QStringView* texts, int count, int spare = 0);

  QColor background(int column, int row) const;
  QColor foreground(int column, int row) const;
  Qt::Alignment alignment(int column, int row) const;
  void setBackground(int column, int row, const QColor& colour);
  void setForeground(int column, int row, const QColor& colour);
  void setAlignment(int column, int row, Qt::Alignment alignment);
  // Back to the colours and alignment the cell inherits.
  void clearStyle(int column, int row);

  // What the cells below the header row take when they have none of their
  // own: a background per column, one alignment for the whole table.
  void setColumnBackground(int column, const QColor& colour);
  QColor columnBackground(int column) const;
  void setDefaultAlignment(Qt::Alignment alignment) { defaultAlignment_ = alignment; }

  // Inserts an empty row before `row` (rows below move down one).
  void insertRow(int row);
  // Removes a row; the rows below move up and an empty row is added at the
  // bottom, so the table keeps its size.
  void removeRow(int row);
  void clear();  // every cell emptied, size kept
  // Gives back the room a row's texts grew into while it was filled.
  void squeezeRow(int row);

  // Changes whenever a text of the row changes, and differs between rows
  // of different texts, wherever rows move (values read from a row's texts
  // stay good while its stamp is the same). Every empty row that was never
  // written has stamp 0. The header column (0, the row numbers) is not
  // part of it.
  uint64_t rowStamp(int row) const {
    if (row < 0 || row >= rowCount()) return 0;
    const Row& r = rows_[static_cast<size_t>(row)];
    return r.stamp;
  }

 private:
  // A cell's own look; an invalid colour or a zero alignment is inherited.
  struct Style {
    int column = 0;
    QColor background;
    QColor foreground;
    Qt::Alignment alignment = {};
    bool inheritsAll() const;
  };
  // A row's cells in one allocation (Block).
  struct BlockFree {
    void operator()(Block* block) const;
  };
  struct Row {
    std::unique_ptr<Block, BlockFree> block;     // null: all empty
    std::unique_ptr<std::vector<Style>> styles;  // null: every cell looks as by default
    uint64_t stamp = 0;  // new with every change of the texts; 0: never written
  };
  static void touch(Row& r);

  bool inside(int column, int row) const {
    return column >= 0 && row >= 0 && column < columns_ && row < rowCount();
  }
  // Grows the table so that (column, row) is inside; false for negative ones.
  bool reach(int column, int row);
  const Style* findStyle(const Row& r, int column) const;
  Style& styleFor(Row& r, int column);
  void dropStyleIfInherited(Row& r, int column);
  Qt::Alignment inheritedAlignment(int row) const {
    return row > 0 ? defaultAlignment_ : kDefaultAlignment;
  }
  Row copyRow(const Row& r, int columns) const;

  int columns_ = 0;
  std::vector<Row> rows_;
  std::vector<QColor> columnBackgrounds_;
  Qt::Alignment defaultAlignment_ = kDefaultAlignment;
};
