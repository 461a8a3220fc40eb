/*
 * Fills the shared SortTable, runs NumericSort or TextSort over its first n entries and reads the
 * order back from the same table. Entries count from 1 while the vectors and lists feeding them
 * count from 0, hence the shifted indexes throughout. The table is one global that no case here
 * clears, so each case writes the entries it relies on. The last case leaves sorting aside and
 * pins the table's own limits: how much of a text or tag it keeps, when it grows and which indexes
 * it refuses.
 */
#include "common/sorting.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "qstring_print.h"

namespace {

// Fills 1..n with the keys and the row number as tag, sorts, and checks the
// order against std::sort and that every tag still names its key.
void SortAndCheck(const std::vector<double>& keys) {
  const int n = static_cast<int>(keys.size());
  for (int i = 1; i <= n; ++i) {
    // The tag is the only way back to the unsorted row. Even 50000 has five digits, within the
    // seven characters a tag keeps; a longer number would be cut and name the wrong row.
    SortTable.setTag(i, QString::number(i));
    SortTable.setKey(i, keys[i - 1]);
  }
  NumericSort(n);
  std::vector<double> expected = keys;
  std::sort(expected.begin(), expected.end());
  std::vector<bool> seen(static_cast<size_t>(n) + 1, false);
  for (int i = 1; i <= n; ++i) {
    ASSERT_EQ(SortTable.key(i), expected[i - 1]) << "entry " << i;
    bool ok = false;
    const int row = SortTable.tag(i).toInt(&ok);
    // The range is tested before seen[row] is read, so a damaged tag fails the check instead of
    // indexing outside the vector.
    ASSERT_TRUE(ok && row >= 1 && row <= n && !seen[row]) << "entry " << i;
    seen[row] = true;
    // Equal keys may come out in either order: for the two 2.0 entries, tags 3 and 4 both pass in
    // either place.
    ASSERT_EQ(keys[row - 1], SortTable.key(i)) << "tag " << row << " lost its key";
  }
}

TEST(NumericSort, TagsTravelWithTheirKeys) {
  SortAndCheck({3.5, -1.0, 2.0, 2.0, 10.0, 0.0, -1.0, 1e-9});
  EXPECT_EQ(SortTable.key(1), -1.0);
  EXPECT_EQ(SortTable.key(8), 10.0);
  EXPECT_EQ(SortTable.tag(8), QStringLiteral("5"));
}

TEST(NumericSort, SortsOnlyTheGivenRange) {
  SortTable.setKey(1, 2.0);
  SortTable.setKey(2, 1.0);
  // Smaller than both sorted keys, so it would move to the front if the sort took in one entry too
  // many.
  SortTable.setKey(3, -5.0);
  NumericSort(2);
  EXPECT_EQ(SortTable.key(1), 1.0);
  EXPECT_EQ(SortTable.key(2), 2.0);
  EXPECT_EQ(SortTable.key(3), -5.0);
  NumericSort(1);  // one entry and none are already sorted
  NumericSort(0);
  EXPECT_EQ(SortTable.key(1), 1.0);
}

TEST(NumericSort, ManyEntriesBeyondTheInitialTable) {
  std::mt19937 random(20050217);
  std::uniform_real_distribution<double> value(-50.0, 150.0);
  std::vector<double> keys(50000);
  // Tenths from -50.0 to 150.0 give at most 2001 different values for 50000 keys.
  for (double& k : keys) k = std::round(value(random) * 10) / 10;  // many duplicates
  SortAndCheck(keys);
  EXPECT_GE(SortTable.size(), 50000);

  // Inputs that hurt a careless quicksort: sorted, reversed, all equal.
  std::vector<double> sorted(50000);
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = static_cast<double>(i);
  SortAndCheck(sorted);
  std::reverse(sorted.begin(), sorted.end());
  SortAndCheck(sorted);
  SortAndCheck(std::vector<double>(50000, 7.0));
}

TEST(TextSort, ComparesWindows1252BytesCaseSensitively) {
  const QStringList texts = {
      QStringLiteral("b"),      QStringLiteral("B"),       QStringLiteral("abc"),
      QStringLiteral("a"),      QStringLiteral("ab"),      QStringLiteral("M\u00fcller"),
      QStringLiteral("Muller"), QStringLiteral("Mz"),      QString(),
      QStringLiteral("a"),      QStringLiteral("\u20ac5"),  // the euro sign is byte 0x80
  };
  for (int i = 0; i < texts.size(); ++i) SortTable.setText(i + 1, texts[i]);
  TextSort(static_cast<int>(texts.size()));
  // Byte order puts capitals first (B is 0x42, a is 0x61) and accented letters after plain ones: u
  // umlaut is 0xFC, z is 0x7A, so it follows "Mz".
  const QStringList expected = {
      QString(),
      QStringLiteral("B"),
      QStringLiteral("Muller"),
      QStringLiteral("Mz"),
      QStringLiteral("M\u00fcller"),
      QStringLiteral("a"),
      QStringLiteral("a"),
      QStringLiteral("ab"),
      QStringLiteral("abc"),
      QStringLiteral("b"),
      QStringLiteral("\u20ac5"),
  };
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(SortTable.text(i + 1), expected[i]) << i;
}

TEST(SortTable, CutsTextsAndGrowsOnDemand) {
  SortTable.setText(1, QStringLiteral("abcdefghijklmnopq"));
  EXPECT_EQ(SortTable.text(1), QStringLiteral("abcdefghijklmno"));
  SortTable.setTag(1, QStringLiteral("123456789"));
  SortTable.setKey(1, 4.25);
  EXPECT_EQ(SortTable.tag(1), QStringLiteral("1234567"));
  EXPECT_EQ(SortTable.key(1), 4.25);  // the tag does not reach into the key

  const int before = SortTable.size();
  EXPECT_EQ(SortTable.key(before + 10), 0.0);  // reading past the end sees an empty entry
  EXPECT_EQ(SortTable.text(before + 10), QString());
  EXPECT_EQ(SortTable.size(), before);
  SortTable.setKey(before + 10, 1.5);
  EXPECT_GE(SortTable.size(), before + 10);
  EXPECT_EQ(SortTable.key(before + 10), 1.5);

  // Only indexes below 1 are refused; one past the end grows the table on writing, as above.
  EXPECT_THROW(SortTable.setKey(0, 1.0), std::out_of_range);
  EXPECT_THROW(static_cast<void>(SortTable.tag(-1)), std::out_of_range);
}

}  // namespace
