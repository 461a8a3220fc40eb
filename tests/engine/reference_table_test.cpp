#include "reference_table.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "engine_test_support.h"

namespace {

TEST(ReferenceFile, HasTheExactSizeAndSectionLayout) {
  EXPECT_EQ(std::filesystem::file_size(MENSOR_REFERENCE_FILE), 325104u);
  ReferenceTableData table;
  ASSERT_EQ(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, table), 13546);

  // First and last row of every section, against the published tables.
  struct Case {
    int record;
    const char* tsv;
    int sex;
    double key;
  } cases[] = {
      {1, "weight_for_age.tsv", 1, 0},        {1857, "weight_for_age.tsv", 1, 1856},
      {1858, "weight_for_age.tsv", 2, 0},     {3714, "weight_for_age.tsv", 2, 1856},
      {3715, "length_height_for_age.tsv", 1, 0}, {5571, "length_height_for_age.tsv", 1, 1856},
      {5572, "length_height_for_age.tsv", 2, 0}, {7428, "length_height_for_age.tsv", 2, 1856},
      {7429, "weight_for_length.tsv", 1, 45.0}, {8079, "weight_for_length.tsv", 1, 110.0},
      {8080, "weight_for_length.tsv", 2, 45.0}, {8730, "weight_for_length.tsv", 2, 110.0},
      {8731, "weight_for_height.tsv", 1, 65.0}, {9281, "weight_for_height.tsv", 1, 120.0},
      {9282, "weight_for_height.tsv", 2, 65.0}, {9832, "weight_for_height.tsv", 2, 120.0},
      {9833, "bmi_for_age.tsv", 1, 0},        {11689, "bmi_for_age.tsv", 1, 1856},
      {11690, "bmi_for_age.tsv", 2, 0},       {13546, "bmi_for_age.tsv", 2, 1856},
      {7429 + 273, "weight_for_length.tsv", 1, 72.3},  // 10 x (x - first value)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const Lms3 want = TsvRow(c.tsv, c.sex, c.key);
    EXPECT_EQ(table[c.record].L, want.L);
    EXPECT_EQ(table[c.record].M, want.M);
    EXPECT_EQ(table[c.record].S, want.S);
  }
  EXPECT_EQ(table[1].M, 3.3464);  // boys, weight-for-age, day 0
}

TEST(ReferenceFile, MissingOrShortFileLeavesTheRestZero) {
  QTemporaryDir dir;
  ReferenceTableData table;
  EXPECT_EQ(LoadReferenceTableFrom((dir.path() + "/none.dat").toStdString(), table), 0);
  EXPECT_EQ(table[1].M, 0.0);

  QFile full(MENSOR_REFERENCE_FILE);
  ASSERT_TRUE(full.open(QIODevice::ReadOnly));
  const QByteArray head = full.read(24 * 100 + 10);  // 100 records and a torn one
  QFile shortFile(dir.path() + "/short.dat");
  ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
  shortFile.write(head);
  shortFile.close();

  EXPECT_EQ(LoadReferenceTableFrom(shortFile.fileName().toStdString(), table), 100);
  EXPECT_EQ(table[100].M, RealTable()[100].M);
  EXPECT_EQ(table[101].M, 0.0);
  EXPECT_EQ(table[101].L, 0.0);
}

TEST(ReferenceFile, LoadReferenceTableReadsTheCurrentDirectory) {
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(MENSOR_REFERENCE_FILE, dir.path() + "/mensor_qor2005.dat"));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path().toStdString());
  ReferenceTable = ReferenceTableData{};
  LoadReferenceTable();
  std::filesystem::current_path(previous);
  EXPECT_EQ(ReferenceTable[13546].M, RealTable()[13546].M);
  ReferenceTable = ReferenceTableData{};
}

}  // namespace
