// The import readers (Epi Info, CSV, dBase through shapelib), the mapping
// proposals and the import's conversions, on small files built here and on
// the fixtures made by the real tools (tests/fixtures/import).
#include "survey/survey_import.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <string>

#include "common/regional.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "reference_fixture.h"
#include "survey/survey_columns.h"
#include "survey/survey_rows.h"

namespace {

using namespace SurveyColumn;

// Adjacent literals are joined at compile time, so MENSOR_FIXTURES_DIR must expand to a string
// literal. The path ends with a slash, and file names are appended to it directly.
const QString kFixtures = QStringLiteral(MENSOR_FIXTURES_DIR "/import/");

// The returned reference holds a pointer to the table, not a table of its own, so what RealTable()
// refers to must outlive each import that uses it.
SurveyReference Standard() { return {kReferenceGrowthStandard, &RealTable()}; }

// An Epi Info field line: the name in characters 2 to 13, the length in 39
// and 40.
QByteArray FieldLine(const QByteArray& name, const QByteArray& length) {
  // One blank, 12 characters of name and 25 blanks put the length at characters 39 and 40 (1 + 12
  // + 25 = 38). The justifying calls pad but do not cut: a name over 12 characters or a length
  // over two digits would shift what follows.
  return " " + name.leftJustified(12, ' ') + QByteArray(25, ' ') + length.rightJustified(2, ' ') +
         "   0\r\n";
}

// A file of `widths.size()` fields and the given record texts, each cut
// into lines of 78 characters.
QByteArray RecFile(const std::vector<int>& widths, const std::vector<QByteArray>& records) {
  // The first line carries the number of fields, which has to agree with the number of field lines
  // that follow.
  QByteArray out = QByteArray::number(static_cast<int>(widths.size())) + " 1\r\n";
  for (size_t i = 0; i < widths.size(); ++i)
    out +=
        FieldLine("F" + QByteArray::number(static_cast<int>(i + 1)), QByteArray::number(widths[i]));
  // mid() returns what is left when fewer than 78 characters remain, so a record of 79 becomes a
  // line of 78 and a line of 1. An empty record writes no line at all.
  for (const QByteArray& r : records)
    for (qsizetype at = 0; at < r.size(); at += 78) out += r.mid(at, 78) + "\r\n";
  return out;
}

// Fields of at most 99 characters that add up to `total`.
std::vector<int> WidthsSummingTo(int total) {
  // A total of 157 gives 50, 50, 50 and 7; a total of 0 gives no fields. The limit of 99 comes
  // from FieldLine, which has two characters for a length.
  std::vector<int> widths;
  for (; total > 0; total -= 50) widths.push_back(std::min(total, 50));
  return widths;
}

TEST(EpiInfoReader, ARecordTakesOneLinePer78Characters) {
  // Records of these lengths follow each other; the second must start
  // where the first ends. Lengths a line of 80 would misjudge are here
  // (79, 157 to 159, 235 to 239).
  const struct {
    int length;
    int lines;
  } cases[] = {{1, 1},   {77, 1},  {78, 1},  {79, 2},  {100, 2}, {156, 2}, {157, 3},
               {158, 3}, {159, 3}, {160, 3}, {234, 3}, {235, 4}, {239, 4}, {240, 4}};
  // For each length, first the line count alone is checked, then a whole file of that record
  // length. 156 characters fill exactly two lines of 78, and one more character (157) opens a
  // third.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(EpiInfoLinesPerRecord(c.length), c.lines);
    const std::vector<int> widths = WidthsSummingTo(c.length);
    // Each record is filled with its own letter. If the parser took one line too many or too few
    // for a record, the next would start in the wrong place and its letters would not match.
    const ImportReadResult read = ParseEpiInfoFile(RecFile(
        widths, {QByteArray(c.length, 'a'), QByteArray(c.length, 'b'), QByteArray(c.length, 'c')}));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // A fatal check, because the loop below indexes the three records.
    ASSERT_EQ(read.source.records.size(), 3u);
    for (int r = 0; r < 3; ++r)
      for (size_t f = 0; f < widths.size(); ++f)
        EXPECT_EQ(read.source.records[static_cast<size_t>(r)][static_cast<qsizetype>(f)],
                  QString(widths[f], QLatin1Char('a' + r)));
  }
  // Length 0 still counts as one line. It stands outside the table because RecFile writes no line
  // for an empty record, so the file half of the loop would not fit it.
  EXPECT_EQ(EpiInfoLinesPerRecord(0), 1);
}

TEST(EpiInfoReader, FieldsFollowEachOtherAndLinesMayLoseTheirTrailingBlanks) {
  // The fixture: 15 fields of 87 characters, two lines a record.
  QFile file(kFixtures + "children.rec");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  // An editor that strips trailing blanks shortens the first line of each
  // record; the second line's characters keep their places.
  bytes.replace("North            \r\n", "North\r\n");
  const ImportReadResult read = ParseEpiInfoFile(bytes);
  ASSERT_TRUE(read.ok) << read.error.toStdString();
  const std::vector<ImportField>& f = read.source.fields;
  ASSERT_EQ(f.size(), 15u);
  // A field is its name, its first character counted from 1, and its width. Each start is the
  // previous start plus the previous width: SURVDATE takes 1 to 10, so CLUSTER begins at 11.
  EXPECT_EQ(f[0], (ImportField{"SURVDATE", 1, 10}));
  EXPECT_EQ(f[1], (ImportField{"CLUSTER", 11, 4}));
  EXPECT_EQ(f[6], (ImportField{"BIRTHDAT", 28, 10}));
  EXPECT_EQ(f[14], (ImportField{"WAZ", 82, 6}));
  ASSERT_EQ(read.source.records.size(), 6u);
  EXPECT_EQ(read.source.records[0][13].trimmed(), QStringLiteral("North"));
  // WAZ starts at character 82, the fourth character of the second line (82 - 78). It is found
  // there only if the shortened first line still counts as 78 characters. The leading blanks show
  // that the reader does not trim values.
  EXPECT_EQ(read.source.records[0][14], QStringLiteral("  -1.5"));
  EXPECT_EQ(read.source.records[1][13].trimmed(), QString::fromUtf8("Müller"));
  // The reader hands dates on as the file's text; turning them into regional dates is left to
  // ImportEpiInfoFile.
  EXPECT_EQ(read.source.records[1][6], QStringLiteral("2003/06/20"));
}

TEST(EpiInfoReader, DamagedFilesGiveAMessage) {
  // The 241 field lines match the count in the first line, so the limit of 240 is the one thing
  // this file breaks.
  QByteArray tooMany = "241\r\n";
  for (int i = 0; i < 241; ++i) tooMany += FieldLine("F", "1");
  const struct {
    const char* what;
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "empty"},
      {"no count", "FIELDS\r\n", "number of fields"},
      {"count above 240", tooMany, "at most 240"},
      {"field list cut off", "3\r\n" + FieldLine("A", "2"), "ends within"},
      {"negative length", "2\r\n" + FieldLine("A", "2") + FieldLine("B", "-5") + "aa\r\n",
       "negative length -5"},
      // A field's name is the file's text: a "%2" in it stays as it is.
      {"name like a placeholder", "1\r\n" + FieldLine("%2%3X", "-5") + "aa\r\n",
       "line 2: the field %2%3X has the negative length -5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportReadResult read = ParseEpiInfoFile(c.bytes);
    EXPECT_FALSE(read.ok);
    // Only a telling fragment of the message is compared, so the rest of the wording can change
    // without breaking the test.
    EXPECT_TRUE(read.error.contains(QLatin1String(c.message))) << read.error.toStdString();
  }
}

TEST(CsvReader, SeparatorsQuotesAndLineBreaks) {
  // The files are different spellings of the same two records, so one set of expectations serves
  // them all. In the TAB file the quotes around b stand inside an unquoted value and are kept as
  // ordinary characters.
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"comma, CR LF", "ID,Region,Note\r\n1,\"South, coast\",\"a \"\"b\"\"\"\r\n2,East,\r\n"},
      {"semicolon, LF", "ID;Region;Note\n1;South, coast;\"a \"\"b\"\"\"\n2;East;\n"},
      {"TAB, quoted name", "ID\t\"Region\"\tNote\n1\t\"South, coast\"\ta \"b\"\n2\tEast\t\n"},
      {"trailing separators, blank line",
       "ID,Region,Note\n1,\"South, coast\",\"a \"\"b\"\"\",\n\n2,East,,\n"},
      {"fewer fields", "ID,Region,Note\n1,\"South, coast\",\"a \"\"b\"\"\"\n2,East\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportReadResult read = ParseCsvFile(c.bytes);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.source.fields.size(), 3u);
    // The width is that of the longest value without its quotes: "South, coast" has 12 characters,
    // more than the 6 of the name.
    EXPECT_EQ(read.source.fields[1], (ImportField{"Region", 2, 12}));
    ASSERT_EQ(read.source.records.size(), 2u);
    EXPECT_EQ(read.source.records[0], (QStringList{"1", "South, coast", "a \"b\""}));
    // The last value is empty whether the line ends with a separator or stops after East: a short
    // record is filled up to the number of fields. Empty values beyond the header are dropped.
    EXPECT_EQ(read.source.records[1], (QStringList{"2", "East", ""}));
  }

  // Inside quotes a line break belongs to the value and keeps its form, LF or CR LF. The plain
  // third record shows that the reader finds its way back to one record per line.
  const ImportReadResult broken =
      ParseCsvFile("ID,Note\n1,\"two\nlines\"\n2,\"three\r\nlines\r\nhere\"\n3,x\n");
  ASSERT_TRUE(broken.ok);
  ASSERT_EQ(broken.source.records.size(), 3u);
  EXPECT_EQ(broken.source.records[0][1], QStringLiteral("two\nlines"));
  EXPECT_EQ(broken.source.records[1][1], QStringLiteral("three\r\nlines\r\nhere"));
  EXPECT_EQ(broken.source.records[2][1], QStringLiteral("x"));
}

TEST(CsvReader, Utf8WithOrWithoutBomElseWindows1252) {
  // The byte FC alone is not valid UTF-8, so the third file falls back to Windows-1252, where it
  // is the same letter. A hex escape swallows all hex digits that follow; these end where they
  // should because N and l are not hex digits.
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"UTF-8 with BOM", "\xEF\xBB\xBFName\nM\xC3\xBCller\n"},
      {"UTF-8", "Name\nM\xC3\xBCller\n"},
      {"Windows-1252", "Name\nM\xFCller\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportReadResult read = ParseCsvFile(c.bytes);
    ASSERT_TRUE(read.ok);
    // Comparing the whole name also proves that the byte order mark was removed, as it would
    // otherwise be part of the first field's name.
    EXPECT_EQ(read.source.fields[0].name, QStringLiteral("Name"));
    ASSERT_EQ(read.source.records.size(), 1u);
    EXPECT_EQ(read.source.records[0][0], QString::fromUtf8("Müller"));
  }
}

TEST(CsvReader, DamagedFilesGiveAMessage) {
  QByteArray wide;
  // The names F0 to F256 make 257 fields, one above the limit. The last comma is cut off below so
  // that it does not add an empty field to the header.
  for (int i = 0; i < 257; ++i) wide += "F" + QByteArray::number(i) + ",";
  wide.chop(1);
  const struct {
    const char* what;
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {"nothing", "\n\n", "no header"},
      {"unclosed quote", "ID,Note\n1,ok\n2,\"never closed\n3,x\n", "line 3: a quoted field"},
      {"value without a field", "ID,Note\n1,a\n2,b,lost\n", "line 3 has 3 fields"},
      {"257 fields", wide + "\n", "at most 256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportReadResult read = ParseCsvFile(c.bytes);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.error.contains(QLatin1String(c.message))) << read.error.toStdString();
  }
}

TEST(DBaseReader, ReadsTheFilesOfLibreOfficeAndShapelib) {
  const ImportReadResult calc = ReadDBaseFile(kFixtures + "calc_children.dbf");
  ASSERT_TRUE(calc.ok) << calc.error.toStdString();
  ASSERT_EQ(calc.source.fields.size(), 15u);
  // Positions in a dBase record count from 1 and the first byte is the deletion mark, so the first
  // field starts at 2 and, being 8 wide, puts CLUSTER at 10.
  EXPECT_EQ(calc.source.fields[0], (ImportField{"SURVDATE", 2, 8}));
  EXPECT_EQ(calc.source.fields[1], (ImportField{"CLUSTER", 10, 2}));
  ASSERT_EQ(calc.source.records.size(), 6u);
  // A dBase date field holds eight digits, year first, and the reader passes them on unchanged.
  EXPECT_EQ(calc.source.records[0][0], QStringLiteral("20040312"));
  EXPECT_EQ(calc.source.records[1][13].trimmed(), QString::fromUtf8("Müller"));
  EXPECT_EQ(calc.source.records[2][6].trimmed(), QString());  // no birth date
  EXPECT_EQ(calc.source.deletedRecords, 0);
  const ImportReadResult utf8 = ReadDBaseFile(kFixtures + "calc_children_utf8.dbf");
  ASSERT_TRUE(utf8.ok) << utf8.error.toStdString();
  EXPECT_EQ(utf8.source.records[1][13].trimmed(), QString::fromUtf8("Müller"));

  const ImportReadResult shp = ReadImportSource(kFixtures + "shapelib_children.dbf");
  ASSERT_TRUE(shp.ok) << shp.error.toStdString();
  EXPECT_EQ(shp.source.kind, ImportFileKind::DBase);
  // The seventh child is marked deleted.
  EXPECT_EQ(shp.source.records.size(), 6u);
  // Deleted records are counted but not handed over: seven in the file are six read and one
  // deleted.
  EXPECT_EQ(shp.source.deletedRecords, 1);
  // Numbers keep the decimals the file gives them. The import, not the reader, makes "7.0" a
  // cluster 7 and "1.0" a sex code.
  EXPECT_EQ(shp.source.records[0][1].trimmed(), QStringLiteral("7.0"));
  EXPECT_EQ(shp.source.records[0][5].trimmed(), QStringLiteral("1.0"));
  EXPECT_EQ(shp.source.records[5][3].trimmed(), QStringLiteral("6"));
}

TEST(DBaseReader, DamagedHeadersGiveAMessage) {
  QFile file(kFixtures + "calc_children.dbf");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray good = file.readAll();
  // Bytes 10 and 11 of a dBase header hold the record length, low byte first: 5000 is 0x1388, so
  // byte 10 gets 0x88 and byte 11 gets 0x13. The true length is 56, so a length of 20 leaves later
  // fields outside the record.
  auto withRecordLength = [&](int length) {
    QByteArray b = good;
    b[10] = static_cast<char>(length & 0xFF);
    b[11] = static_cast<char>(length >> 8);
    return b;
  };
  QByteArray moreRecords = good;
  // Byte 4 is the lowest byte of the record count. The cast is needed because 200 does not fit a
  // signed char.
  moreRecords[4] = static_cast<char>(200);  // the header says 200, the file holds 6
  const struct {
    const char* what;
    QByteArray bytes;
    const char* message;  // nullptr: reads
  } cases[] = {
      {"shorter than a header", good.left(20), "too short"},
      {"fields past the record's end", withRecordLength(20), "cannot be read"},
      {"record of 5000 bytes", withRecordLength(5000), "at most 4096"},
      {"more records said than present", moreRecords, nullptr},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath(QStringLiteral("damaged.dbf"));
    QFile out(path);
    // The same path is used for each case, so Truncate matters: without it a short file would keep
    // the tail of a longer one written before.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.bytes);
    // Closing flushes the buffered bytes, so that ReadDBaseFile sees the whole file.
    out.close();
    const ImportReadResult read = ReadDBaseFile(path);
    if (c.message == nullptr) {
      // A count above what the file holds is no reason to refuse it; the six records present are
      // read.
      ASSERT_TRUE(read.ok);
      EXPECT_EQ(read.source.records.size(), 6u);
    } else {
      EXPECT_FALSE(read.ok);
      EXPECT_TRUE(read.error.contains(QLatin1String(c.message))) << read.error.toStdString();
    }
  }
  // A file that cannot be opened comes back as a failed result like any other bad input.
  EXPECT_FALSE(ReadDBaseFile(dir.filePath(QStringLiteral("missing.dbf"))).ok);
}

TEST(ImportKind, ByTheName) {
  // The kind follows from the extension in any case, and tsv files go to the CSV reader too.
  EXPECT_EQ(ImportKindOf(QStringLiteral("a/KIDS.REC")), ImportFileKind::EpiInfo);
  EXPECT_EQ(ImportKindOf(QStringLiteral("kids.dbf")), ImportFileKind::DBase);
  EXPECT_EQ(ImportKindOf(QStringLiteral("kids.CSV")), ImportFileKind::Csv);
  EXPECT_EQ(ImportKindOf(QStringLiteral("kids.tsv")), ImportFileKind::Csv);
  EXPECT_EQ(ImportProposedName(QStringLiteral("/data/kids.rec")), QStringLiteral("/data/kids.qns"));
  // Only the extension of the file name is replaced: the dot in the directory stays, and so does
  // the upper case of the name.
  EXPECT_EQ(ImportProposedName(QStringLiteral("/data.v2/KIDS.DBF")),
            QStringLiteral("/data.v2/KIDS.qns"));
}

// Start and width stay 0 because the mapping goes by names and the import takes values by their
// index in the record.
std::vector<ImportField> Fields(const QStringList& names) {
  std::vector<ImportField> fields;
  for (const QString& n : names) fields.push_back({n, 0, 0});
  return fields;
}

TEST(ImportMapping, ProposalsLastMatchInFileOrder) {
  const std::vector<ImportField> epi = Fields({"SURVDATE", "CLUSTER", "SEX", "BIRTHDAT", "WEIGHT",
                                               "HEIGHT", "MEASURE", "OEDEMA", "WAZ", "REGION"});
  const ImportMapping m = ProposeImportMapping(epi);
  // The position in this array is a row of kImportMappingTable, the value is the index of the
  // proposed field, and -1 means no field. Row 5 holds 2, the index of SEX. WAZ (8) and REGION (9)
  // appear nowhere, so the import will treat them as user columns.
  const int expected[kImportMappingRows] = {0, 1, -1, -1, -1, 2, 3, -1, 4, 7, 6, 5, -1, -1};
  for (int row = 0; row < kImportMappingRows; ++row)
    EXPECT_EQ(m[static_cast<size_t>(row)], expected[row]) << kImportMappingTable[row].shown;

  // Several matches: the last one; names compared in upper case; the
  // weight and height rows take any name beginning so.
  const ImportMapping many = ProposeImportMapping(
      Fields({"weight1", "HH", "Weight (kg)", "household", "Height_cm", "heightx", "age", "Months",
              "wt factor", "muac", "id", "team", "edema", "surveydate", "birthdate"}));
  // Where several fields fit, the higher index wins: household (3) over HH (1), Months (7) over
  // age (6), "Weight (kg)" (2) over weight1 (0) and heightx (5) over Height_cm (4).
  const int expectedMany[kImportMappingRows] = {13, -1, 11, 10, 3, -1, 14, 7, 2, 12, -1, 5, 9, 8};
  for (int row = 0; row < kImportMappingRows; ++row)
    EXPECT_EQ(many[static_cast<size_t>(row)], expectedMany[row]) << kImportMappingTable[row].shown;
}

class Import : public ::testing::Test {
 protected:
  // The regional formats are shared by the whole process. Setting a decimal point and
  // day/month/year here makes the expected cells independent of the machine, and TearDown leaves a
  // fixed format for the tests that follow.
  void SetUp() override { DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%d/%m/%Y")); }
  void TearDown() override {
    DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%Y-%m-%d"));
  }

  // One record of the given fields, mapped by the proposals.
  static ImportOutcome One(const QStringList& names, const QStringList& values,
                           ImportFileKind kind = ImportFileKind::DBase) {
    // names and values run in parallel: the value at an index belongs to the field at the same
    // index.
    ImportSource source;
    source.kind = kind;
    source.fields = Fields(names);
    source.records.push_back(values);
    return ImportEpiInfoFile(source, ProposeImportMapping(source.fields), Standard());
  }
};

// The cases cover codes written as numbers with decimals, upper and lower case, and words. A code
// that is not known, such as sex 3 or measure x, stays as it is. An empty oedema becomes "n",
// while an empty sex stays empty.
TEST_F(Import, CodesOfSexClusterOedemaAndMeasure) {
  const struct {
    const char* field;
    const char* value;
    int column;
    const char* cell;
  } cases[] = {
      {"SEX", "1", Sex, "m"},
      {"SEX", "M", Sex, "m"},
      {"SEX", "1.0", Sex, "m"},
      {"SEX", "1.00", Sex, "m"},
      {"SEX", "2", Sex, "f"},
      {"SEX", "F", Sex, "f"},
      {"SEX", "2.0", Sex, "f"},
      {"SEX", "3", Sex, "3"},
      {"SEX", " f ", Sex, "f"},
      {"CLUSTER", "7.0", Cluster, "7"},
      {"CLUSTER", "12.0", Cluster, "12"},
      {"CLUSTER", "12", Cluster, "12"},
      {"OEDEMA", "1", Oedema, "y"},
      {"OEDEMA", "y", Oedema, "y"},
      {"EDEMA", "Y", Oedema, "y"},
      {"OEDEMA", "N", Oedema, "n"},
      {"OEDEMA", "0", Oedema, "n"},
      {"OEDEMA", "", Oedema, "n"},
      {"SEX", "male", Sex, "m"},
      {"SEX", "Female", Sex, "f"},
      {"MEASURE", "L", Measure, "l"},
      {"MEASURE", "H", Measure, "h"},
      {"MEASURE", "l", Measure, "l"},
      {"MEASURE", "x", Measure, "x"},
      {"WEIGHT", "11,4", Weight, "11.4"},
      {"REGION", "South, coast", kFirstUserColumn, "South, coast"},
      {"REGION", "two\nlines", kFirstUserColumn, "two lines"},
      {"REGION", "a\tb\x01", kFirstUserColumn, "a b"},
      {"SEX", "\x1e", Sex, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    const ImportOutcome o = One({QString::fromLatin1(c.field)}, {QString::fromLatin1(c.value)});
    ASSERT_TRUE(o.ok);
    // Row 0 of the table holds the column names, so the first record is in row 1. REGION matches
    // no mapping row and therefore lands in the first user column.
    EXPECT_EQ(o.survey.table.text(c.column, 1), QString::fromLatin1(c.cell));
  }
}

TEST_F(Import, TheAgeComesFromTheDatesOrTheMonths) {
  // Both dates by the same rule: the same day, so the age is zero.
  const ImportOutcome rec = One({"SURVDATE", "BIRTHDAT", "SEX", "WEIGHT"},
                                {"20050315", "20050315", "1", "3.3"}, ImportFileKind::EpiInfo);
  // Equal dates give an age of zero, shown with two decimals and padded on the left.
  EXPECT_EQ(rec.survey.table.text(Months, 1), QStringLiteral("  0.00"));
  // No birth date: the age comes from the months the file gives.
  const ImportOutcome months = One({"SURVDATE", "BIRTHDAT", "AGE", "SEX", "WEIGHT"},
                                   {"20040313", "        ", "30", "1", "12.9"});
  // An empty dBase date is eight blanks. It becomes an empty cell and does not count as a value
  // that failed to convert.
  EXPECT_EQ(months.survey.table.text(BirthDate, 1), QString());  // an empty dBase date
  EXPECT_EQ(months.survey.table.text(Months, 1), QStringLiteral("30"));
  // A z-score is computed although there is no birth date, which shows that the months from the
  // file serve as the age.
  EXPECT_FALSE(months.survey.table.text(Waz, 1).isEmpty());
  EXPECT_EQ(months.unconvertedValues(), 0);
}

TEST_F(Import, UnassignedFieldsBecomeUserColumnsInFileOrder) {
  ImportSource source;
  source.fields = Fields({"WAZ", "SEX", "REGION", "ID", "", "WEIGHT"});
  source.records.push_back({"-1.5", "2", "North", "17", "lost", "9.5"});
  source.records.push_back({"0.3", "1", "East", "18", "", "10"});
  source.deletedRecords = 2;
  ImportMapping mapping = ProposeImportMapping(source.fields);
  // ID assigned to Household: it fills Household, not the column of its name.
  mapping[static_cast<size_t>(ImportMappingRowOf(QStringLiteral("ID")))] = -1;
  mapping[static_cast<size_t>(ImportMappingRowOf(QStringLiteral("household")))] = 3;
  std::vector<int> told;
  const ImportOutcome o =
      ImportEpiInfoFile(source, mapping, Standard(), [&](int row) { told.push_back(row); });
  ASSERT_TRUE(o.ok);
  // The callback is told the number of each record, counted from 1 and in order.
  EXPECT_EQ(told, (std::vector<int>{1, 2}));
  const TextTable& t = o.survey.table;
  // A field named like one of the survey's computed columns gets a leading underscore, which keeps
  // it apart from the Waz column the survey fills itself.
  EXPECT_EQ(t.text(kFirstUserColumn, 0), QStringLiteral("_WAZ"));
  EXPECT_EQ(t.text(kFirstUserColumn + 1, 0), QStringLiteral("REGION"));
  // The field without a name gets no column, so its value "lost" is dropped and nothing follows
  // REGION.
  EXPECT_EQ(t.text(kFirstUserColumn + 2, 0), QString());
  EXPECT_EQ(t.text(kFirstUserColumn, 1), QStringLiteral("-1.5"));
  EXPECT_EQ(t.text(kFirstUserColumn + 1, 2), QStringLiteral("East"));
  EXPECT_EQ(t.text(Household, 1), QStringLiteral("17"));
  EXPECT_EQ(t.text(Id, 1), QString());
  EXPECT_EQ(t.text(Sex, 1), QStringLiteral("f"));
  EXPECT_EQ(t.text(Weight, 2), QStringLiteral("10"));
  // The survey's own WAZ is computed, not the file's.
  EXPECT_EQ(t.text(Waz, 1), QString());  // no age
  EXPECT_EQ(o.records, 2);
  EXPECT_EQ(o.deletedRecords, 2);
  EXPECT_EQ(t.rowCount(), 22);
  // Column 0 holds the row's own number.
  EXPECT_EQ(t.text(0, 2), QStringLiteral("2"));
  EXPECT_EQ(o.survey.variables[Whz].min, QStringLiteral("-5"));
  EXPECT_FALSE(o.manyFields);
  // The width is 40 more than the number of fields in the file. All six count here, including the
  // unnamed one and those assigned to survey columns.
  EXPECT_EQ(t.columnCount(), 6 + 40);
}

TEST_F(Import, EachFieldFillsOneColumn) {
  ImportSource source;
  source.fields = Fields({"NOTE", "WEIGHT", "NOTE"});
  source.records.push_back({"first", "9.5", "second"});
  ImportMapping mapping = ProposeImportMapping(source.fields);
  // Two rows naming the same field: the later row's column gets it.
  mapping[static_cast<size_t>(ImportMappingRowOf(QStringLiteral("Height (cm)")))] = 1;
  const ImportOutcome o = ImportEpiInfoFile(source, mapping, Standard());
  ASSERT_TRUE(o.ok);
  const TextTable& t = o.survey.table;
  EXPECT_EQ(t.text(Weight, 1), QString());
  EXPECT_EQ(t.text(Height, 1), QStringLiteral("9.5"));
  // Two fields of one name keep their own columns and values.
  EXPECT_EQ(t.text(kFirstUserColumn, 0), QStringLiteral("NOTE"));
  EXPECT_EQ(t.text(kFirstUserColumn + 1, 0), QStringLiteral("NOTE"));
  EXPECT_EQ(t.text(kFirstUserColumn, 1), QStringLiteral("first"));
  EXPECT_EQ(t.text(kFirstUserColumn + 1, 1), QStringLiteral("second"));
}

TEST_F(Import, ManyFields) {
  // Names such as V1 match no mapping row, so each field needs a user column of its own, and each
  // value equals the number in its field's name.
  auto withFields = [](int count) {
    ImportSource source;
    QStringList values;
    for (int i = 1; i <= count; ++i) {
      source.fields.push_back({QStringLiteral("V%1").arg(i), 0, 0});
      values << QString::number(i);
    }
    source.records.push_back(values);
    return ImportEpiInfoFile(source, ProposeImportMapping(source.fields), Standard());
  };
  // 214 fields and the 40 further columns make 254, still below the point where manyFields is set.
  const ImportOutcome o214 = withFields(214);
  ASSERT_TRUE(o214.ok);
  EXPECT_FALSE(o214.manyFields);
  EXPECT_EQ(o214.survey.table.columnCount(), 254);

  // With 215 fields the table reaches 255 columns and manyFields is set, but nothing is lost: the
  // last field sits at column 34 + 214 = 248 with its own value.
  const ImportOutcome o215 = withFields(215);
  ASSERT_TRUE(o215.ok);
  EXPECT_TRUE(o215.manyFields);
  EXPECT_EQ(o215.survey.table.columnCount(), 255);
  EXPECT_EQ(o215.survey.table.text(kFirstUserColumn + 214, 0), QStringLiteral("V215"));
  EXPECT_EQ(o215.survey.table.text(kFirstUserColumn + 214, 1), QStringLiteral("215"));

  // Columns 34 to 254 hold 221 fields; one more has nowhere to go.
  EXPECT_TRUE(withFields(221).ok);
  // 222 fields exceed the 221 user columns, and the import fails with a message naming the limit
  // instead of dropping the last field.
  const ImportOutcome o222 = withFields(222);
  EXPECT_FALSE(o222.ok);
  EXPECT_TRUE(o222.error.contains(QLatin1String("221"))) << o222.error.toStdString();
}

// --- Under the four regional formats --------------------------------------

class ImportUnderLocale : public ::testing::TestWithParam<const char*> {
 protected:
  // The first setlocale call tests whether the locale is installed; it returns null if not, and
  // the test is skipped. The process then goes back to "C", so when DetectRegionalFormats() runs
  // the locale is named by the environment variable and not by the C library's current setting.
  void SetUp() override {
    if (!std::setlocale(LC_ALL, GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    std::setlocale(LC_ALL, "C");
    setenv("LC_ALL", GetParam(), 1);
    DetectRegionalFormats();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a skip in SetUp, which is harmless because removing a
    // variable that is not set does nothing.
    unsetenv("LC_ALL");
    DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%Y-%m-%d"));
  }
  static ImportOutcome One(const QStringList& names, const QStringList& values) {
    ImportSource source;
    source.kind = ImportFileKind::DBase;
    source.fields = Fields(names);
    source.records.push_back(values);
    return ImportEpiInfoFile(source, ProposeImportMapping(source.fields), Standard());
  }
  // The same text goes into both date fields. A readable date therefore gives an age of zero, and
  // an unreadable one is counted twice, once per column.
  static ImportOutcome Dates(const QString& value, ImportFileKind kind) {
    ImportSource source;
    source.kind = kind;
    source.fields = Fields({"SURVDATE", "BIRTHDAT", "SEX", "WEIGHT"});
    source.records.push_back({value, value, "f", "9.5"});
    return ImportEpiInfoFile(source, ProposeImportMapping(source.fields), Standard());
  }
};

// --- Codes as people type them --------------------------------------------

TEST_P(ImportUnderLocale, OedemaInFourLanguagesAndAnyCase) {
  // The meaning of a letter depends on the field: F is "no" here but female under SEX. The last
  // row holds values that must not be guessed at, including "yes!", which only begins like a known
  // word.
  const struct {
    const char* value;  // UTF-8
    const char* cell;   // nullptr: stays as it is, implausible and counted
  } cases[] = {
      {"yes", "y"},       {"Yes", "y"},   {"YES", "y"},   {"true", "y"},     {"TRUE", "y"},
      {"1", "y"},         {"y", "y"},     {"Y", "y"},     {"oui", "y"},      {"Oui", "y"},
      {"sí", "y"},        {"SÍ", "y"},    {"si", "y"},    {"sim", "y"},      {"Sim", "y"},
      {"1.0", "y"},       {"T", "y"},     {"no", "n"},    {"No", "n"},       {"false", "n"},
      {"FALSE", "n"},     {"0", "n"},     {"n", "n"},     {"N", "n"},        {"non", "n"},
      {"NON", "n"},       {"não", "n"},   {"NÃO", "n"},   {"0.0", "n"},      {"F", "n"},
      {"maybe", nullptr}, {"?", nullptr}, {"2", nullptr}, {"yes!", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const QString value = QString::fromUtf8(c.value);
    const ImportOutcome o = One({"OEDEMA", "SEX", "WEIGHT"}, {value, "1", "9.5"});
    ASSERT_TRUE(o.ok);
    const TextTable& t = o.survey.table;
    EXPECT_EQ(t.text(Oedema, 1), c.cell ? QString::fromLatin1(c.cell) : value);
    // Comparing two truth values checks both directions: an unknown value must be coloured and a
    // known one must not be.
    EXPECT_EQ(CellColour(o.survey, Oedema, 1) == kImplausibleColour, c.cell == nullptr);
    // Fatal, because the lines below read the first entry of the list.
    ASSERT_EQ(o.unconvertedValues(), c.cell ? 0 : 1);
    if (!c.cell) {
      EXPECT_EQ(o.unconverted[0].column, Oedema);
      EXPECT_EQ(o.unconverted[0].first, value);
    }
  }
  // A kwashiorkor case counts as oedema: no weight-for-height for it.
  const ImportOutcome yes = One({"OEDEMA", "SEX", "WEIGHT", "HEIGHT", "MEASURE", "AGE"},
                                {"Yes", "1", "9.5", "80", "h", "20"});
  EXPECT_EQ(yes.survey.table.text(Whz, 1), QString());
  // The same child without oedema does get a weight-for-height, so the empty cell above is due to
  // the oedema and not to a missing measurement.
  const ImportOutcome no = One({"OEDEMA", "SEX", "WEIGHT", "HEIGHT", "MEASURE", "AGE"},
                               {"No", "1", "9.5", "80", "h", "20"});
  EXPECT_FALSE(no.survey.table.text(Whz, 1).isEmpty());
}

TEST_P(ImportUnderLocale, SexWordsBecomeCodesInEveryRow) {
  // Male and female words alternate, which lets the loop below expect m in odd rows and f in even
  // ones. Keep the order when adding words, and add them in pairs: rows 15 and 16 are the two
  // unknown values.
  const QStringList values = {"male", "female", "Male", "FEMALE", "boy", "girl", "Boy",
                              "GIRL", "M",      "F",    "m",      "f",   "1",    "2"};
  ImportSource source;
  source.fields = Fields({"SEX", "WEIGHT"});
  for (const QString& v : values) source.records.push_back({v, "9.5"});
  source.records.push_back({"x", "9.5"});
  source.records.push_back({"unknown", "9.5"});
  const ImportOutcome o =
      ImportEpiInfoFile(source, ProposeImportMapping(source.fields), Standard());
  ASSERT_TRUE(o.ok);
  const TextTable& t = o.survey.table;
  for (int r = 1; r <= static_cast<int>(values.size()); ++r) {
    SCOPED_TRACE(values[r - 1].toStdString());
    EXPECT_EQ(t.text(Sex, r), r % 2 == 1 ? QStringLiteral("m") : QStringLiteral("f"));
    EXPECT_NE(CellColour(o.survey, Sex, r), kImplausibleColour);
  }
  EXPECT_EQ(t.text(Sex, 15), QStringLiteral("x"));
  EXPECT_EQ(CellColour(o.survey, Sex, 16), kImplausibleColour);
  // Failures are gathered by column: two bad values give one entry with a count of 2 and the first
  // bad text in file order.
  ASSERT_EQ(o.unconverted.size(), 1u);
  EXPECT_EQ(o.unconverted[0].column, Sex);
  EXPECT_EQ(o.unconverted[0].count, 2);
  EXPECT_EQ(o.unconverted[0].first, QStringLiteral("x"));
}

TEST_P(ImportUnderLocale, TheSummaryCountsWhatWasReadSkippedAndNotConverted) {
  ImportSource source;
  source.fields = Fields({"SEX", "OEDEMA", "WEIGHT", "REGION"});
  source.records.push_back({"male", "maybe", "9,5", "North"});
  source.records.push_back({"girl", "?", "heavy", "South"});
  source.records.push_back({"what", "no", "", "a b"});
  source.deletedRecords = 1;
  source.skippedRecords = 3;
  source.damage << QStringLiteral("the header counts 7 records, the file ends after 4");
  const ImportOutcome o =
      ImportEpiInfoFile(source, ProposeImportMapping(source.fields), Standard());
  ASSERT_TRUE(o.ok);
  // The four are "what" for sex, "maybe" and "?" for oedema, and "heavy" for weight. "9,5" is read
  // as a number in each locale, the empty weight is no failure, and REGION is free text.
  EXPECT_EQ(o.unconvertedValues(), 4);
  const QString summary = ImportSummary(o);
  for (const char* part :
       {"3 records read.", "1 records of the file are marked as deleted",
        "3 records of the damaged file were skipped",
        "the header counts 7 records, the file ends after 4", "4 values could not be converted",
        "Sex: 1 (the first: \"what\")", "Weight (kg): 1 (the first: \"heavy\")",
        "Oedema: 2 (the first: \"maybe\")"})
    EXPECT_TRUE(summary.contains(QLatin1String(part))) << part << "\n" << summary.toStdString();
  // Column order, a user column never counted.
  EXPECT_LT(summary.indexOf("Sex:"), summary.indexOf("Weight (kg):"));
  // The file has OEDEMA before WEIGHT, so this order can come only from the survey's columns, not
  // from the file.
  EXPECT_LT(summary.indexOf("Weight (kg):"), summary.indexOf("Oedema:"));
  EXPECT_FALSE(summary.contains("REGION"));

  // The same source is cut down to one good record without damage. The summary must then leave out
  // the lines about deleted, skipped and damaged records and use the singular.
  source.records.resize(1);
  source.records[0] = {"male", "no", "9.5", "North"};
  source.deletedRecords = source.skippedRecords = 0;
  source.damage.clear();
  const QString clean =
      ImportSummary(ImportEpiInfoFile(source, ProposeImportMapping(source.fields), Standard()));
  EXPECT_EQ(clean, QStringLiteral("1 record read.\nEvery value was converted."));
}

TEST_P(ImportUnderLocale, YearMonthDayDatesAreWrittenTheRegionalWay) {
  const QString regional = FormatRegionalDate(2024, 3, 15);
  // The expected text is made by the formatter itself, so it is first read back. If the format
  // lost the year or swapped day and month, the comparisons below would mean little.
  ASSERT_EQ(ParseRegionalDate(regional), QDate(2024, 3, 15));
  const struct {
    const char* value;
    ImportFileKind kind;
  } cases[] = {
      {"20240315", ImportFileKind::DBase},    // a D field
      {"20240315", ImportFileKind::EpiInfo},  // eight digits
      {"2024-03-15", ImportFileKind::Csv},    // ISO, as phones export it
      {"2024-03-15T08:30:00.000+03:00", ImportFileKind::Csv},
      {"2024/3/15", ImportFileKind::EpiInfo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const ImportOutcome o = Dates(QString::fromLatin1(c.value), c.kind);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.survey.table.text(SurveyDate, 1), regional);
    EXPECT_EQ(o.survey.table.text(BirthDate, 1), regional);
    // The expected text is built with FormatHundredths because the decimal sign differs between
    // the locales.
    EXPECT_EQ(o.survey.table.text(Months, 1), FormatHundredths(5, 0.0));
    EXPECT_NE(CellColour(o.survey, SurveyDate, 1), kImplausibleColour);
    EXPECT_EQ(o.unconvertedValues(), 0);
  }
  // LibreOffice's dBase file holds its dates as D fields.
  const ImportReadResult calc = ReadDBaseFile(kFixtures + "calc_children.dbf");
  ASSERT_TRUE(calc.ok);
  const ImportOutcome o =
      ImportEpiInfoFile(calc.source, ProposeImportMapping(calc.source.fields), Standard());
  // The cell is parsed back instead of compared as text, so the check holds whichever way the
  // locale writes dates.
  EXPECT_EQ(ParseRegionalDate(o.survey.table.text(SurveyDate, 1)), QDate(2004, 3, 12));
  EXPECT_EQ(o.survey.table.text(BirthDate, 1), FormatRegionalDate(2002, 1, 5));
  EXPECT_EQ(o.unconvertedValues(), 0);
}

TEST_P(ImportUnderLocale, OtherDatesStayAsTheyStand) {
  // Not reordered as if they were year, month, day: the regional reading
  // decides, and a date it cannot read is implausible and counted.
  for (const char* value :
       {"10/05/22", "15.03.2024", "03/15/2024", "sometime 2022", "20241399", "2024-02-30"}) {
    SCOPED_TRACE(value);
    const QString v = QString::fromLatin1(value);
    const ImportOutcome o = Dates(v, ImportFileKind::EpiInfo);
    ASSERT_TRUE(o.ok);
    // Whether a text such as "15.03.2024" can be read depends on the locale, so the expectation is
    // asked of the parser. "20241399" has eight digits but no valid month, and "2024-02-30" names
    // a day that does not exist; both must stay as written.
    const bool readable = ParseRegionalDate(v).has_value();
    EXPECT_EQ(o.survey.table.text(SurveyDate, 1), v);
    EXPECT_EQ(o.survey.table.text(BirthDate, 1), v);
    EXPECT_EQ(CellColour(o.survey, SurveyDate, 1) == kImplausibleColour, !readable);
    // An unreadable value counts 2 because Dates() puts it into both the survey date and the birth
    // date.
    EXPECT_EQ(o.unconvertedValues(), readable ? 0 : 2);
  }
  // The hand-written file: its birth dates "05/01/02" and "10/05/22" kept.
  QFile file(kFixtures + "handwritten.rec");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const ImportReadResult read = ParseEpiInfoFile(file.readAll());
  ASSERT_TRUE(read.ok) << read.error.toStdString();
  const ImportOutcome o =
      ImportEpiInfoFile(read.source, ProposeImportMapping(read.source.fields), Standard());
  const TextTable& t = o.survey.table;
  EXPECT_EQ(t.text(BirthDate, 1), QStringLiteral("05/01/02"));
  // In the same file a date with the year first is rewritten the regional way, while the two short
  // dates around it keep their text.
  EXPECT_EQ(t.text(BirthDate, 2), FormatRegionalDate(2003, 6, 20));
  EXPECT_EQ(t.text(BirthDate, 3), QStringLiteral("10/05/22"));
  EXPECT_EQ(t.text(SurveyDate, 3), FormatRegionalDate(2004, 3, 13));
  EXPECT_EQ(QStringList({t.text(Sex, 1), t.text(Sex, 2), t.text(Sex, 3), t.text(Sex, 4)}),
            QStringList({"m", "f", "f", "m"}));
  EXPECT_EQ(
      QStringList({t.text(Oedema, 1), t.text(Oedema, 2), t.text(Oedema, 3), t.text(Oedema, 4)}),
      QStringList({"y", "n", "y", "maybe"}));
  // How many of the two kept dates fail depends on the locale. The oedema "maybe" always adds one,
  // so a locale that reads neither date gives 1 + 2 = 3.
  int unreadable = 0;
  for (const char* date : {"05/01/02", "10/05/22"})
    if (!ParseRegionalDate(QString::fromLatin1(date))) ++unreadable;
  EXPECT_EQ(o.unconvertedValues(), 1 + unreadable);
}

INSTANTIATE_TEST_SUITE_P(Locales, ImportUnderLocale,
                         ::testing::Values("C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& locale) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "en_US.UTF-8" becomes "en_US_UTF_8". The cast to unsigned
                           // char is needed because isalnum is undefined for negative values.
                           std::string name = locale.param;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// --- Damaged and oddly named files -----------------------------------------

QByteArray Bytes(const QString& path) {
  // The fatal ASSERT macros work only in functions returning void, so a file that does not open is
  // reported here but the caller goes on with empty bytes.
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// The file is flushed and closed when out goes out of scope, so it is complete once this returns.
// A failed ASSERT leaves this function only, not the calling test.
void Write(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(bytes);
}

TEST(DBaseReader, OpensExactlyTheFileNamed) {
  const QByteArray calc = Bytes(kFixtures + "calc_children.dbf");
  const QByteArray shp = Bytes(kFixtures + "shapelib_children.dbf");
  QTemporaryDir dir;
  // Upper and mixed case, and a sibling of the other case that differs.
  Write(dir.filePath("solo.Dbf"), calc);
  // The two names differ only in case and hold different data, which needs a file system that
  // tells the cases apart; elsewhere the second write would replace the first.
  Write(dir.filePath("kids.DBF"), calc);
  Write(dir.filePath("kids.dbf"), shp);
  Write(dir.filePath("noextension"), calc);
  for (const char* name : {"solo.Dbf", "kids.DBF", "noextension"}) {
    SCOPED_TRACE(name);
    const ImportReadResult read = ReadImportSource(dir.filePath(name));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // CLUSTER is 2 wide in the one file and 4 in the other, so the width shows which file was
    // really opened.
    EXPECT_EQ(read.source.fields[1], (ImportField{"CLUSTER", 10, 2}));  // calc's, not shapelib's
    EXPECT_EQ(read.source.records.size(), 6u);
  }
  const ImportReadResult lower = ReadDBaseFile(dir.filePath("kids.dbf"));
  ASSERT_TRUE(lower.ok);
  EXPECT_EQ(lower.source.fields[1], (ImportField{"CLUSTER", 10, 4}));
  EXPECT_EQ(lower.source.deletedRecords, 1);
  // dbfadd's empty number is a field of "*": no value, not "*****".
  EXPECT_EQ(lower.source.records[0][7], QString());
}

TEST(DBaseReader, DamagedFilesAreRefusedOrTellWhatWasSkipped) {
  const QByteArray good = Bytes(kFixtures + "calc_children.dbf");  // 6 records of 56 bytes
  // Writes a 16-bit number, low byte first, at a header offset: 4 is the lower half of the record
  // count, 8 the header length and 10 the record length.
  auto with16 = [&](int at, int value) {
    QByteArray b = good;
    b[at] = static_cast<char>(value & 0xFF);
    b[at + 1] = static_cast<char>(value >> 8);
    return b;
  };
  // A header is 32 bytes, 32 more for each field and one closing byte: 32 + 15 * 32 + 1 = 513. The
  // first record starts at this offset.
  const int header = 513;
  const struct {
    const char* what;
    QByteArray bytes;
    const char* refused;  // nullptr: read
    size_t records;
    int skipped;
    const char* told;
  } cases[] = {
      {"header length 3 bytes long", with16(8, header + 3), "ends at byte 513", 0, 0, nullptr},
      {"header length 1 byte short", with16(8, header - 1), "ends at byte 513", 0, 0, nullptr},
      {"record length 2 bytes long", with16(10, 58), "records of 58 bytes", 0, 0, nullptr},
      {"more records counted", with16(4, 9), nullptr, 6, 3,
       "counts 9 records, the file ends after 6"},
      {"fewer records counted", with16(4, 4), nullptr, 4, 2, "2 records more than the 4"},
      {"cut within the last record", good.left(good.size() - 21), nullptr, 5, 1,
       "counts 6 records, the file ends after 5"},
      {"cut after the header", good.left(header + 10), "ends before the first of the 6", 0, 0,
       nullptr},
      {"cut within the field list", good.left(300), "ends within its list of fields", 0, 0,
       nullptr},
      {"a record's mark overwritten",
       [&] {
         QByteArray b = good;
         // Offset 513 + 2 * 56 = 625 is the first byte of the third record, where a blank or "*"
         // belongs. That record is skipped, and the five around it are still read.
         b[header + 2 * 56] = 'X';
         return b;
       }(),
       nullptr, 5, 1, "1 records do not begin with a deletion mark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportReadResult read = ParseDBaseFile(c.bytes);
    if (c.refused) {
      EXPECT_FALSE(read.ok);
      EXPECT_TRUE(read.error.contains(QLatin1String(c.refused))) << read.error.toStdString();
      continue;
    }
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.source.records.size(), c.records);
    // skipped is the gap between the header's count and the records read. A count of 9 with 6
    // present gives 3, a count of 4 with 6 present gives 2, and cutting 21 bytes off the last
    // record of 56 gives 1.
    EXPECT_EQ(read.source.skippedRecords, c.skipped);
    ASSERT_EQ(read.source.damage.size(), 1);
    EXPECT_TRUE(read.source.damage[0].contains(QLatin1String(c.told)))
        << read.source.damage[0].toStdString();
    // What was read is what the file holds.
    EXPECT_EQ(read.source.records[0][0], QStringLiteral("20040312"));
  }
  // A count of four billion and a record without its mark: told, not
  // overflowed.
  QByteArray huge = good;
  // All four bytes of the count are set, which makes it 4294967295. The next line also spoils the
  // mark of the second record, at 513 + 56.
  for (int at = 4; at < 8; ++at) huge[at] = '\xFF';
  huge[header + 56] = 'X';
  const ImportReadResult most = ParseDBaseFile(huge);
  ASSERT_TRUE(most.ok) << most.error.toStdString();
  EXPECT_EQ(most.source.records.size(), 5u);
  // The records missing from the file far exceed what an int can hold, so the number stops at
  // INT_MAX. The message still gives the full count.
  EXPECT_EQ(most.source.skippedRecords, INT_MAX);
  // One message tells of the count and one of the missing mark; neither hides the other.
  EXPECT_EQ(most.source.damage.size(), 2);
  EXPECT_TRUE(most.source.damage.join(' ').contains("counts 4294967295 records"));

  // The intact file: nothing to tell.
  const ImportReadResult intact = ParseDBaseFile(good);
  ASSERT_TRUE(intact.ok);
  EXPECT_EQ(intact.source.skippedRecords, 0);
  EXPECT_TRUE(intact.source.damage.isEmpty());
}

TEST(EpiInfoReader, AFieldCountThatDoesNotMatchTheListIsRefused) {
  const QByteArray good = Bytes(kFixtures + "children.rec");  // 15 fields
  ASSERT_TRUE(ParseEpiInfoFile(good).ok);
  // Everything from the first line end on is kept, so the new first line changes the count and
  // leaves the 15 field lines and the records untouched.
  const qsizetype firstLineEnd = good.indexOf("\r\n");
  // Two counts are too small and two too large. With 3, the remaining field lines would otherwise
  // be taken for records; with 24, records would be taken for field lines.
  for (const char* count : {"3", "14", "16", "24"}) {
    SCOPED_TRACE(count);
    const QByteArray bytes = QByteArray(count) + " 1 FIELDS" + good.mid(firstLineEnd);
    const ImportReadResult read = ParseEpiInfoFile(bytes);
    EXPECT_FALSE(read.ok) << read.source.records.size() << " records";
    EXPECT_TRUE(read.error.contains(QLatin1String("line 1 says the file has")))
        << read.error.toStdString();
  }
}

TEST(CsvReader, AnUnbalancedQuoteIsRefused) {
  // A stray quote takes the lines up to the next quote into one field.
  const ImportReadResult read =
      ParseCsvFile("ID,Note,Weight\n1,\"5 kg,9.5\n2,x,8.1\n3,\"y\",7.5\n4,z,6\n");
  EXPECT_FALSE(read.ok);
  EXPECT_TRUE(read.error.contains(QLatin1String("line 2: the quoted field")))
      << read.error.toStdString();
  // A blank between the closing quote and the separator is no damage.
  const ImportReadResult blank = ParseCsvFile("ID,Note\n1,\"a, b\" ,\n");
  ASSERT_TRUE(blank.ok) << blank.error.toStdString();
  // The last comma in the file adds an empty third value to a header of two fields, which is
  // dropped as in the files with trailing separators.
  EXPECT_EQ(blank.source.records[0][1], QStringLiteral("a, b"));
}

TEST(ImportMapping, NamesOfPhoneExports) {
  const std::vector<ImportField> phone = Fields(
      {"start", "interview/survey_date", "interview/cluster", "interview/team", "interview/hh",
       "child/id", "child/sex", "child/dob", "child/age_months", "anthro/weight", "anthro/oedema",
       "anthro/measure", "anthro/length", "anthro/muac", "group:wt factor", "_id"});
  const ImportMapping m = ProposeImportMapping(phone);
  // A path before "/" or ":" is ignored, so "child/id" fills the id row. "_id" comes last but does
  // not match, or index 15 would have won there. "anthro/length" (12) fills the height row.
  const int expected[kImportMappingRows] = {1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  for (int row = 0; row < kImportMappingRows; ++row)
    EXPECT_EQ(m[static_cast<size_t>(row)], expected[row]) << kImportMappingTable[row].shown;

  const ImportMapping other =
      ProposeImportMapping(Fields({"age", "dob", "height", "muac", "oedema", "gender"}));
  // Other words for the same things: gender (5) fills the sex row and dob (1) the birth date row.
  // Age alone (0) fills the months row, as there is no Months field to take precedence.
  const int expectedOther[kImportMappingRows] = {-1, -1, -1, -1, -1, 5, 1, 0, -1, 4, -1, 2, 3, -1};
  for (int row = 0; row < kImportMappingRows; ++row)
    EXPECT_EQ(other[static_cast<size_t>(row)], expectedOther[row])
        << kImportMappingTable[row].shown;
  // Our own z-score column is no arm circumference.
  EXPECT_EQ(ProposeImportMapping(Fields({"MUACZ"}))[12], -1);
}

}  // namespace
