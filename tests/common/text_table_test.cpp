#include "text_table.h"

#include <gtest/gtest.h>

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
  t.cell(1, 2).background = Qt::red;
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
