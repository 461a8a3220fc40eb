#include "common/text_table.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TextTable Numbered(int columns, int rows) {
  TextTable t(columns, rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) t.setText(c, r, QString("%1,%2").arg(c).arg(r));
  return t;
}

TEST(TextTable, ResizeKeepsCellsAndGrowsOnWrite) {
  TextTable t = Numbered(3, 3);
  t.resize(2, 4);
  EXPECT_EQ(t.text(1, 2), "1,2");
  EXPECT_EQ(t.text(2, 2), "");  // outside now
  EXPECT_EQ(t.text(0, 3), "");
  t.setText(5, 6, "x");
  EXPECT_EQ(t.columnCount(), 6);
  EXPECT_EQ(t.rowCount(), 7);
  EXPECT_EQ(t.text(1, 1), "1,1");
  EXPECT_EQ(t.text(5, 6), "x");
  EXPECT_EQ(t.text(-1, 0), "");
  EXPECT_EQ(t.text(99, 0), "");
}

TEST(TextTable, InsertAndRemoveRows) {
  TextTable t = Numbered(2, 4);
  t.setBackground(1, 2, Qt::red);
  t.insertRow(1);
  ASSERT_EQ(t.rowCount(), 5);
  EXPECT_EQ(t.text(0, 1), "");
  EXPECT_EQ(t.text(0, 2), "0,1");
  EXPECT_EQ(t.cell(1, 3).background, QColor(Qt::red));

  t.removeRow(1);  // back as it was, the table keeps its size
  ASSERT_EQ(t.rowCount(), 5);
  EXPECT_EQ(t.text(0, 1), "0,1");
  EXPECT_EQ(t.text(0, 3), "0,3");
  EXPECT_EQ(t.text(0, 4), "");
  t.removeRow(0);
  EXPECT_EQ(t.text(1, 0), "1,1");
  t.clear();
  EXPECT_EQ(t.rowCount(), 5);
  EXPECT_EQ(t.text(1, 0), "");
}

}  // namespace

namespace {

TEST(TextTable, CellsOfARowKeepTheirOwnTextsWhateverOrderTheyAreWritten) {
  TextTable t(5, 2);
  // Middle first, then both ends, then a cell emptied and one replaced.
  t.setText(2, 1, "mid");
  t.setText(4, 1, "last");
  t.setText(0, 1, "first");
  t.setText(1, 1, "");
  t.setText(2, 1, "longer middle");
  t.setText(3, 1, QString::fromUtf8("M\xC3\xBCller"));
  const QStringList expected = {"first", "", "longer middle", QString::fromUtf8("M\xC3\xBCller"),
                                "last"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(t.text(c, 1), expected[c]) << c;
  EXPECT_EQ(t.textView(2, 1), QStringLiteral("longer middle"));

  // Narrower keeps the cells on the left; wider again gives empty cells.
  TextTable narrow = t;
  narrow.resize(3, 2);
  narrow.resize(5, 2);
  EXPECT_EQ(narrow.text(2, 1), "longer middle");
  EXPECT_EQ(narrow.text(3, 1), "");
  EXPECT_EQ(narrow.text(4, 1), "");
  EXPECT_EQ(t.text(4, 1), "last");  // the copy is independent

  for (int c = 0; c < 5; ++c) t.setText(c, 1, "");
  for (int c = 0; c < 5; ++c) EXPECT_EQ(t.text(c, 1), "") << c;
}

TEST(TextTable, CellsInheritTheirColumnsBackgroundAndTheTablesAlignmentBelowTheHeader) {
  TextTable t(3, 4);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  t.setDefaultAlignment(right);
  t.setColumnBackground(2, Qt::gray);
  EXPECT_EQ(t.alignment(1, 0), TextTable::kDefaultAlignment);  // the header row
  EXPECT_FALSE(t.background(2, 0).isValid());
  EXPECT_EQ(t.alignment(1, 3), right);
  EXPECT_EQ(t.background(2, 3), QColor(Qt::gray));

  // A cell's own look wins; clearing it brings back what it inherits.
  t.setBackground(2, 1, Qt::magenta);
  t.setAlignment(0, 1, Qt::AlignCenter);
  EXPECT_EQ(t.cell(2, 1).background, QColor(Qt::magenta));
  EXPECT_EQ(t.cell(0, 1).alignment, Qt::AlignCenter);
  t.setBackground(2, 1, QColor());
  EXPECT_EQ(t.background(2, 1), QColor(Qt::gray));
  t.clearStyle(0, 1);
  EXPECT_EQ(t.alignment(0, 1), right);

  // A whole cell written back reads the same.
  TextCell c;
  c.text = "x";
  c.foreground = Qt::blue;
  c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
  t.setCell(1, 2, c);
  const TextCell back = t.cell(1, 2);
  EXPECT_EQ(back.text, "x");
  EXPECT_EQ(back.foreground, QColor(Qt::blue));
  EXPECT_FALSE(back.background.isValid());
  EXPECT_EQ(back.alignment, Qt::AlignLeft | Qt::AlignVCenter);

  // Inserted rows inherit too, and their cells' own looks move with them.
  t.setBackground(1, 3, Qt::red);
  t.insertRow(1);
  EXPECT_EQ(t.background(2, 1), QColor(Qt::gray));
  EXPECT_EQ(t.background(1, 4), QColor(Qt::red));
  EXPECT_EQ(t.text(1, 3), "x");
}

// A row keeps the ends of its cells in 16 bits until its texts outgrow them;
// cells on both sides of that stay what was written, also when the row
// shrinks back, is copied, or set as a whole.
TEST(TextTable, RowsLongerThanSixteenBitsKeepTheirCells) {
  const QString big(70000, QLatin1Char('x'));
  TextTable t(6, 2);
  t.setText(1, 1, "a");
  t.setText(4, 1, "d");
  t.setText(2, 1, big);
  EXPECT_EQ(t.text(1, 1), "a");
  EXPECT_EQ(t.text(2, 1).size(), 70000);
  EXPECT_EQ(t.text(4, 1), "d");
  t.setText(3, 1, big);
  const TextTable copy = t;
  EXPECT_EQ(copy.text(3, 1).size(), 70000);
  EXPECT_EQ(copy.text(4, 1), "d");
  t.setText(2, 1, "b");
  t.setText(3, 1, QString());
  EXPECT_EQ(t.text(2, 1), "b");
  EXPECT_EQ(t.text(4, 1), "d");
  EXPECT_EQ(t.text(5, 1), "");

  const QStringView cells[] = {u"", u"one", QStringView(big), u"", u"four"};
  t.setRowTexts(1, cells, 5);
  EXPECT_EQ(t.text(1, 1), "one");
  EXPECT_EQ(t.text(2, 1).size(), 70000);
  EXPECT_EQ(t.text(4, 1), "four");
  t.resize(3, 2);
  EXPECT_EQ(t.text(2, 1).size(), 70000);
  EXPECT_EQ(t.text(4, 1), "");
}

// A row's stamp changes with every change of its texts (not of its looks or
// its row number) and moves with the row; rows of different texts never
// share one, copies of a row do.
TEST(TextTable, RowStampsFollowTheTexts) {
  TextTable t = Numbered(3, 4);
  const uint64_t first = t.rowStamp(1);
  const uint64_t second = t.rowStamp(2);
  EXPECT_NE(first, second);
  struct Case {
    const char* what;
    std::function<void(TextTable&)> change;
    bool changes;
  } cases[] = {
      {"same text", [](TextTable& x) { x.setText(1, 1, "1,1"); }, false},
      {"colour", [](TextTable& x) { x.setBackground(1, 1, Qt::red); }, false},
      {"row number", [](TextTable& x) { x.setText(0, 1, "7"); }, false},
      {"squeezed", [](TextTable& x) { x.squeezeRow(1); }, false},
      {"wider table", [](TextTable& x) { x.resize(5, 4); }, false},
      {"new text", [](TextTable& x) { x.setText(2, 1, "y"); }, true},
      {"emptied", [](TextTable& x) { x.setText(1, 1, QString()); }, true},
      {"narrower table", [](TextTable& x) { x.resize(2, 4); }, true},
      {"whole row",
       [](TextTable& x) {
         const QStringView cells[] = {u"0,1", u"1,1", u"2,1"};
         x.setRowTexts(1, cells, 3);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextTable copy = t;
    EXPECT_EQ(copy.rowStamp(1), first);
    c.change(copy);
    EXPECT_EQ(copy.rowStamp(1) != first, c.changes);
  }
  // Two copies changed apart.
  TextTable a = t, b = t;
  a.setText(1, 1, "a");
  b.setText(1, 1, "b");
  EXPECT_NE(a.rowStamp(1), b.rowStamp(1));

  t.insertRow(1);
  EXPECT_EQ(t.rowStamp(2), first);
  EXPECT_EQ(t.rowStamp(1), 0u);  // a new empty row
  t.removeRow(1);
  EXPECT_EQ(t.rowStamp(1), first);
}

}  // namespace
