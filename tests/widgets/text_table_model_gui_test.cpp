#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "common/qstring_print.h"
#include "widgets/text_grid.h"

namespace {

// Three columns and four rows below the header row and column.
TextTable SmallTable() {
  TextTable table(4, 5);
  for (int c = 1; c < 4; ++c) table.setText(c, 0, QStringLiteral("H%1").arg(c));
  for (int r = 1; r < 5; ++r) table.setText(0, r, QString::number(r));
  return table;
}

class TextTableModelTest : public ::testing::Test {
 protected:
  TextTable table = SmallTable();
  TextTableModel model{&table};
  // Fails the test on any breach of the model rules, at every change.
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
  QSignalSpy edited{&model, &TextTableModel::cellsEdited};
};

TEST_F(TextTableModelTest, HeadersAreRowAndColumnZero) {
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "H1");
  EXPECT_EQ(model.headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), "4");
  table.setText(2, 3, "x");
  EXPECT_EQ(model.cellIndex(2, 3).data().toString(), "x");
  EXPECT_EQ(TextTableModel::tableColumn(model.cellIndex(2, 3)), 2);
  EXPECT_EQ(TextTableModel::tableRow(model.cellIndex(2, 3)), 3);
}

TEST_F(TextTableModelTest, UserEditsSignalOnceAndOnlyOnChange) {
  model.setReadOnlyColumns({3});
  EXPECT_TRUE(model.setData(model.cellIndex(1, 1), "a", Qt::EditRole));
  EXPECT_EQ(table.text(1, 1), "a");
  EXPECT_EQ(edited.count(), 1);
  // The same text again is no edit; a read-only column takes none.
  EXPECT_TRUE(model.setData(model.cellIndex(1, 1), "a", Qt::EditRole));
  EXPECT_FALSE(model.setData(model.cellIndex(3, 1), "b", Qt::EditRole));
  EXPECT_FALSE(model.flags(model.cellIndex(3, 1)) & Qt::ItemIsEditable);
  EXPECT_EQ(table.text(3, 1), "");
  EXPECT_EQ(edited.count(), 1);

  // A paste over the edge and over the read-only column writes the rest,
  // with one signal.
  model.setTexts({{1, 2, "p"}, {2, 2, "q"}, {3, 2, "r"}, {4, 2, "s"}, {1, 5, "t"}});
  EXPECT_EQ(table.text(1, 2), "p");
  EXPECT_EQ(table.text(2, 2), "q");
  EXPECT_EQ(table.text(3, 2), "");
  EXPECT_EQ(edited.count(), 2);
  model.setTexts({{1, 2, "p"}});
  EXPECT_EQ(edited.count(), 2);
}

TEST_F(TextTableModelTest, ProgramChangesAreShownButAreNoEdits) {
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  model.setText(2, 2, "z");
  EXPECT_EQ(model.cellIndex(2, 2).data().toString(), "z");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(edited.count(), 0);
}

TEST_F(TextTableModelTest, AnEditScopeShowsDirectChangesWhenTheOutermostCloses) {
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  {
    const TextTableModel::EditScope outer(model);
    {
      const TextTableModel::EditScope inner(model);
      table.resize(4, 8);
    }
    // Still open: the view keeps the old rows.
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(inserted.count(), 0);
  }
  EXPECT_EQ(model.rowCount(), 7);
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 4);
  EXPECT_EQ(inserted[0][2].toInt(), 6);

  {
    const TextTableModel::EditScope edit(model);
    table.resize(4, 3);
  }
  EXPECT_EQ(model.rowCount(), 2);
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed[0][1].toInt(), 2);
  EXPECT_EQ(removed[0][2].toInt(), 6);

  // A change of the columns shows the table anew.
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  {
    const TextTableModel::EditScope edit(model);
    table.resize(6, 3);
  }
  EXPECT_EQ(model.columnCount(), 5);
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(edited.count(), 0);
}

}  // namespace
