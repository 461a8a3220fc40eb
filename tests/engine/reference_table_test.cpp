/*
 * Checks how the binary reference file gets into a ReferenceTableData: through the plain loader,
 * which keeps the whole records it could read, and through the checked one, which ends in Loaded,
 * Refused or Missing. The file is a run of 24-byte records, three doubles L, M and S, numbered
 * from 1 in the table. The CheckedLoad tests put the built file or an altered copy into a
 * temporary folder, load it from there and compare the table with RealTable or with zero. The
 * SHA-256 routine is tested on its own against known digests.
 */
#include "engine/reference_table.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "engine/sha256.h"
#include "engine_test_support.h"

namespace {

// 13546 records x 24 bytes = 325104. The six age sections hold 1857 rows each (days 0 to 1856),
// the two length sections 651 each and the two height sections 551 each.
TEST(ReferenceFile, HasTheExactSizeAndSectionLayout) {
  EXPECT_EQ(std::filesystem::file_size(MENSOR_REFERENCE_FILE), 325104u);
  ReferenceTableData table;
  ASSERT_EQ(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, table), 13546);

  // First and last row of every section, against the published tables.
  struct Case {
    // The section's first record plus the row's offset: 72.3 cm is (72.3 - 45.0) x 10 = 273 rows
    // into the section that starts at 7429.
    int record;
    const char* tsv;
    int sex;
    // Days in the age tables, centimetres in the other two.
    double key;
  } cases[] = {
      {1, "weight_for_age.tsv", 1, 0},
      {1857, "weight_for_age.tsv", 1, 1856},
      {1858, "weight_for_age.tsv", 2, 0},
      {3714, "weight_for_age.tsv", 2, 1856},
      {3715, "length_height_for_age.tsv", 1, 0},
      {5571, "length_height_for_age.tsv", 1, 1856},
      {5572, "length_height_for_age.tsv", 2, 0},
      {7428, "length_height_for_age.tsv", 2, 1856},
      {7429, "weight_for_length.tsv", 1, 45.0},
      {8079, "weight_for_length.tsv", 1, 110.0},
      {8080, "weight_for_length.tsv", 2, 45.0},
      {8730, "weight_for_length.tsv", 2, 110.0},
      {8731, "weight_for_height.tsv", 1, 65.0},
      {9281, "weight_for_height.tsv", 1, 120.0},
      {9282, "weight_for_height.tsv", 2, 65.0},
      {9832, "weight_for_height.tsv", 2, 120.0},
      {9833, "bmi_for_age.tsv", 1, 0},
      {11689, "bmi_for_age.tsv", 1, 1856},
      {11690, "bmi_for_age.tsv", 2, 0},
      {13546, "bmi_for_age.tsv", 2, 1856},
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
  // Closing flushes QFile's buffer; the loader opens the file by name and must find all 2410
  // bytes.
  shortFile.close();

  EXPECT_EQ(LoadReferenceTableFrom(shortFile.fileName().toStdString(), table), 100);
  EXPECT_EQ(table[100].M, RealTable()[100].M);
  EXPECT_EQ(table[101].M, 0.0);
  // The torn record had all 8 bytes of its L and 2 of its M, yet none of it may reach the table.
  EXPECT_EQ(table[101].L, 0.0);
}

TEST(ReferenceFile, LoadReferenceTableReadsTheCurrentDirectory) {
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(MENSOR_REFERENCE_FILE, dir.path() + "/mensor_qor2005.dat"));
  // The loader takes a fixed file name relative to the working directory. That directory belongs
  // to the whole process, so it is put back before anything is checked.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path().toStdString());
  ReferenceTable = ReferenceTableData{};
  LoadReferenceTable();
  std::filesystem::current_path(previous);
  EXPECT_EQ(ReferenceTable[13546].M, RealTable()[13546].M);
  // ReferenceTable is global; left filled, it could make a later test depend on the order of the
  // tests.
  ReferenceTable = ReferenceTableData{};
}

// Published test vectors of SHA-256.
TEST(Sha256, KnownDigests) {
  // The lengths exercise the padding. 56 bytes leave too little of a 64-byte block for the marker
  // byte and the 8-byte length, so a second block is needed; a million bytes fill exactly 15625
  // blocks.
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.message.data());
    EXPECT_EQ(Sha256Hex(bytes, c.message.size()), c.digest) << c.message.size();
  }
}

// A folder with a copy of the built file (changed as a case says) and,
// when asked, a checksum file beside it.
class CheckedLoad : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no case runs on an image that was
  // not read.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile built(MENSOR_REFERENCE_FILE);
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    image_ = built.readAll();
    QFile sum(MENSOR_REFERENCE_FILE ".sha256");
    ASSERT_TRUE(sum.open(QIODevice::ReadOnly));
    checksum_ = sum.readAll();
  }
  // Only names the file; until write() is called the folder holds none, which the missing-file
  // test relies on.
  std::string path() const { return (dir_.path() + "/mensor_qor2005.dat").toStdString(); }
  // A test may call this for several cases in the same folder, so the checksum file of the case
  // before is removed first. A null checksum means no file; an empty but non-null one would still
  // write an empty file.
  void write(const QByteArray& image, const QByteArray& checksum) {
    Write(QString::fromStdString(path()), image);
    const QString sumPath = QString::fromStdString(path()) + ".sha256";
    QFile::remove(sumPath);
    if (!checksum.isNull()) Write(sumPath, checksum);
  }
  static void Write(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  // The image with the lowest bit of the double at `offset` flipped.
  QByteArray flipped(int offset) const {
    // Record n starts at 24 x (n - 1), with M 8 and S 16 bytes further on: 24 x 4999 + 8 is the M
    // of record 5000. Writing to the copy detaches it, so image_ stays as built.
    QByteArray copy = image_;
    copy[offset] = static_cast<char>(copy[offset] ^ 1);
    return copy;
  }

  QTemporaryDir dir_;
  QByteArray image_;
  QByteArray checksum_;
};

TEST_F(CheckedLoad, TheBuiltFileLoadsWithOrWithoutItsChecksum) {
  EXPECT_EQ(checksum_.left(64).size(), 64);
  // The digest is accepted in upper case and without the text that follows it; the last entry is
  // null and writes no checksum file.
  for (const QByteArray& checksum :
       {checksum_, checksum_.toUpper(), checksum_.left(64), QByteArray()}) {
    SCOPED_TRACE(checksum.constData());
    write(image_, checksum);
    ReferenceTableData table;
    const ReferenceLoadResult r = LoadCheckedReferenceTable(path(), table);
    EXPECT_EQ(r.status, ReferenceLoadResult::Status::Loaded) << r.problem;
    EXPECT_EQ(r.records, kReferenceRecordCount);
    EXPECT_EQ(table[1].M, 3.3464);
    EXPECT_EQ(table[5000].M, RealTable()[5000].M);
    EXPECT_EQ(FirstWrongKnownRecord(table, r.records), 0);
  }
}

TEST_F(CheckedLoad, AWrongFileIsRefusedAndLeavesTheTableZero) {
  QByteArray otherDigest = checksum_;
  // Changing one digit keeps the digest well formed, so the refusal must come from the comparison
  // and not from the format.
  otherDigest[0] = otherDigest[0] == '0' ? '1' : '0';
  const struct {
    const char* what;
    QByteArray image;
    QByteArray checksum;  // null: no checksum file
    // Text the message must contain. The trailing space in "record 1 " keeps it from matching
    // "record 13546".
    const char* problem;
  } cases[] = {
      {"one M flipped, not a known record", flipped(24 * 4999 + 8), checksum_, ".sha256"},
      {"one L flipped in a known record", flipped(24 * 7428), {}, "record 7429"},
      {"last record's S flipped", flipped(24 * 13545 + 16), {}, "record 13546"},
      {"another digest recorded", image_, otherDigest, ".sha256"},
      {"checksum file of no digest", image_, "not a digest\n", ".sha256"},
      {"checksum file with a digest too long", image_, checksum_.left(64) + "0", ".sha256"},
      {"truncated, with its checksum", image_.left(24 * 100), checksum_, ".sha256"},
      {"one record longer, with its checksum", image_ + QByteArray(24, '\0'), checksum_, ".sha256"},
      {"shifted by one record",
       QByteArray(24, '\0') + image_.left(image_.size() - 24),
       {},
       "record 1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.image, c.checksum);
    ReferenceTableData table;
    table[2].M = 5;  // a previous content does not survive either
    const ReferenceLoadResult r = LoadCheckedReferenceTable(path(), table);
    EXPECT_EQ(r.status, ReferenceLoadResult::Status::Refused);
    EXPECT_EQ(r.records, 0);
    EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
    for (const int n : {1, 2, 4999, 7429, 13546}) EXPECT_EQ(table[n].M, 0.0) << n;
  }
}

// Without a checksum file the known records are the only guard: an older
// program folder, or a short file, is used as it always was.
TEST_F(CheckedLoad, WithoutAChecksumOnlyTheKnownRecordsAreChecked) {
  write(flipped(24 * 4999 + 8), {});
  ReferenceTableData table;
  ReferenceLoadResult r = LoadCheckedReferenceTable(path(), table);
  EXPECT_EQ(r.status, ReferenceLoadResult::Status::Loaded);
  EXPECT_NE(table[5000].M, RealTable()[5000].M);

  // Known records past the end of a short file do not count against it: 7429 is one of them, and
  // 100 records still load.
  write(image_.left(24 * 100 + 10), {});
  r = LoadCheckedReferenceTable(path(), table);
  EXPECT_EQ(r.status, ReferenceLoadResult::Status::Loaded);
  EXPECT_EQ(r.records, 100);
  EXPECT_EQ(table[100].M, RealTable()[100].M);
  // The first load had filled this record, so zero shows that the second one cleared the table.
  EXPECT_EQ(table[101].M, 0.0);
}

// With the digest the build made given, the file beside it has no say:
// neither a missing or wrong one refuses the built file, nor one made to
// match lets a changed file in.
TEST_F(CheckedLoad, AnExpectedDigestDecidesWhateverTheChecksumFileSays) {
  const std::string expected = checksum_.left(64).toStdString();
  const QByteArray changed = flipped(24 * 4999 + 8);
  // Made with Qt's hash, not the engine's own, over the changed bytes: it fits `changed` and is
  // wrong for the built image.
  const QByteArray matching =
      QCryptographicHash::hash(changed, QCryptographicHash::Sha256).toHex() + "  x\n";
  const struct {
    const char* what;
    QByteArray image;
    QByteArray checksum;
    // True just for the rows with the built image, whatever the checksum column holds. A shortened
    // image, which loads when no digest is given, is refused here.
    bool loads;
  } cases[] = {
      {"built, its checksum", image_, checksum_, true},
      {"built, no checksum", image_, {}, true},
      {"built, a wrong checksum", image_, matching, true},
      {"changed, the built checksum", changed, checksum_, false},
      {"changed, no checksum", changed, {}, false},
      {"changed, a checksum made to match", changed, matching, false},
      {"cut short, no checksum", image_.left(24 * 100), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.image, c.checksum);
    ReferenceTableData table;
    const ReferenceLoadResult r = LoadCheckedReferenceTable(path(), table, expected);
    EXPECT_EQ(r.status,
              c.loads ? ReferenceLoadResult::Status::Loaded : ReferenceLoadResult::Status::Refused)
        << r.problem;
    EXPECT_EQ(table[5000].M, c.loads ? RealTable()[5000].M : 0.0);
  }
}

TEST_F(CheckedLoad, AMissingFileIsNoProblem) {
  ReferenceTableData table;
  // A stale value, to show that a missing file clears the table as well.
  table[1].M = 5;
  const ReferenceLoadResult r = LoadCheckedReferenceTable(path(), table);
  EXPECT_EQ(r.status, ReferenceLoadResult::Status::Missing);
  EXPECT_TRUE(r.problem.empty());
  EXPECT_EQ(table[1].M, 0.0);
}

}  // namespace
