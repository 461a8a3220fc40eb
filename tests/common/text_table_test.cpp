#include "common/text_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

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

namespace {

// Every change of a row checked against a plain list of its cells, in rows
// that cross the lengths where the ends of its cells need wider numbers
// (255 and 65,535 characters), with characters outside Latin-1.
TEST(TextTable, RowsAgreeWithTheirCellsAcrossEveryWidthOfTheCellEnds) {
  const QString polish = QString::fromUtf8(
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA");  // Łódź
  const QString euro = QString::fromUtf8("\xE2\x82\xAC");
  struct Case {
    const char* what;
    std::vector<int> lengths;  // cells of the row set as a whole at first
  } cases[] = {
      {"short row", {3, 0, 4}},
      {"just below one byte", {100, 100, 55}},
      {"just above one byte", {100, 100, 56}},
      {"just below two bytes", {30000, 35535}},
      {"just above two bytes", {30000, 35536}},
      {"empty", {}},
  };
  const int columns = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<QString> model(columns);
    std::vector<QStringView> views;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      model[i] = QString(c.lengths[i], i % 2 ? euro[0] : QLatin1Char('a'));
      views.emplace_back(model[i]);
    }
    TextTable t(columns, 3);
    t.setRowTexts(1, views.data(), static_cast<int>(views.size()), 10);
    std::mt19937 random(7);
    const QString samples[] = {QString(),
                               polish,
                               euro,
                               QStringLiteral("x"),
                               QString(200, QLatin1Char('b')),
                               QString(40000, euro[0])};
    const auto check = [&](const TextTable& table, const char* step, int i) {
      for (int col = 0; col < columns; ++col)
        ASSERT_EQ(table.text(col, 1), model[static_cast<size_t>(col)])
            << step << " " << i << " column " << col;
      EXPECT_EQ(table.text(0, 0), "");
      EXPECT_EQ(table.text(0, 2), "");
    };
    check(t, "set as a whole", 0);
    for (int i = 0; i < 60; ++i) {
      const int col = static_cast<int>(random() % columns);
      // Mostly short texts, so that the row shrinks back as often as it grows.
      const QString& text = samples[random() % (i % 3 == 0 ? 6 : 4)];
      model[static_cast<size_t>(col)] = text;
      t.setText(col, 1, text);
      check(t, "set", i);
      if (i % 7 == 0) {
        t.squeezeRow(1);
        check(t, "squeezed", i);
      }
      if (i % 11 == 0) {
        const TextTable copy = t;
        check(copy, "copied", i);
      }
    }
    t.resize(4, 3);
    for (int col = 4; col < columns; ++col) model[static_cast<size_t>(col)].clear();
    t.resize(columns, 3);
    check(t, "narrower and wider again", 0);
  }
}

}  // namespace
