// mensor-survey fields and import end to end, on the fixtures made by
// LibreOffice, shapelib's tools, a script of the Epi Info layout and as
// phones export CSV (tests/fixtures/import/make_fixtures.sh). Each import of
// the six children must give what `mensor-survey table` gives for the same
// children typed by hand into a survey file (children_typed.qns).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <map>

#include "common/cp1252.h"
#include "common/text.h"

namespace {

// Runs the built mensor-survey program as a child process and judges it by its exit code, its two
// output streams and the files it leaves behind. Each test gets a temporary program folder that
// also takes the output files, and Run starts the program with that folder as MENSOR_HOME.
// TableRows parses what `table` prints and StoredRows what `import` wrote, both into the same Rows
// shape, so that Cell finds a value by its header in either one. The expected values are thus
// mostly the program's own table of the typed children or literals in the test, and the row counts
// include the header row.
const QString kFixtures = QStringLiteral(MENSOR_FIXTURES_DIR "/import/");

// One finished run. The tests expect exit code 0 for a completed import, 1 when part of the source
// had to be skipped, and 2 for a refusal that writes no survey.
struct Result {
  int exit_code = -1;
  QByteArray out;
  QByteArray err;
};

// A table as rows of cells; row 0 the headers.
using Rows = QList<QStringList>;

// What `table` prints: UTF-8 lines of TAB-separated cells.
Rows TableRows(const QByteArray& out) {
  Rows rows;
  // Empty lines are dropped, which removes the piece after the last newline, but empty cells are
  // kept: a child without a height must not shift the later cells under the wrong headers.
  for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    rows.push_back(line.split(QLatin1Char('\t')));
  return rows;
}

// The header and data lines of a survey file as the import wrote them.
Rows StoredRows(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  Rows rows;
  // Starts at 1 because the column headers are on the file's second line. The rows end at the
  // first blank line or at a line beginning with the byte A5, which is tested before the text is
  // decoded. A file that cannot be opened fails the test and gives no rows, so callers check the
  // size before they index.
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith('\xA5')) break;
    QStringList cells = FromCp1252(line).split(QLatin1Char('\t'));
    cells.removeLast();  // every field is followed by a TAB
    rows.push_back(cells);
  }
  return rows;
}

// A date's numbers, so that "05.01.2002" and "5.1.2002" are one day.
QList<int> DateNumbers(const QString& date) {
  // The numbers keep their written order, so "05.01.2002" gives 5, 1, 2002 while "2002-01-05"
  // gives 2002, 1, 5 and is not equal to it. An empty cell gives an empty list, so two missing
  // dates match.
  QList<int> numbers;
  for (const QString& part :
       date.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts))
    numbers << part.toInt();
  return numbers;
}

// Looks the header up in row 0, so both row 0 and the asked row must exist. An unknown header is a
// test failure and yields an empty text; a row that is merely too short yields an empty text
// without a failure.
QString Cell(const Rows& rows, int row, const QString& header) {
  const qsizetype column = rows[0].indexOf(header);
  EXPECT_GE(column, 0) << header.toStdString();
  return column >= 0 && column < rows[row].size() ? rows[row][column] : QString();
}

// The program folder is made anew for each test, so files written or removed by one test cannot
// affect another.
class SurveyImportTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(MENSOR_BIN_DIR "/mensor_qor2005.dat"),
                            home_.filePath(QStringLiteral("mensor_qor2005.dat"))));
    // A copy, because one test deletes language.dat from the program folder to see the import
    // refuse.
    ASSERT_TRUE(QFile::copy(QStringLiteral(MENSOR_SOURCE_DIR "/data/language.dat"),
                            home_.filePath(QStringLiteral("language.dat"))));
  }

  // Runs the program to its end and collects everything it wrote. LC_ALL overrides the other
  // locale variables inherited from the tester's environment, so the decimal mark in the results
  // depends on the argument; with the default "C" a weight is written with a point.
  Result Run(const QStringList& args, const char* locale = "C") const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MENSOR_HOME"), home_.path());
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(MENSOR_BIN_DIR "/mensor-survey"), args);
    EXPECT_TRUE(process.waitForStarted(20000));
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  }

  // Gives the path only; nothing is created, which lets tests use it for files that must not
  // exist.
  QString Out(const QString& name) const { return home_.filePath(name); }

  QTemporaryDir home_;
};

// Imports each fixture under two locales and compares six children, row by row, with the typed
// survey. Columns are compared by header, in one of three ways, since sources may write the same
// day or number differently.
TEST_F(SurveyImportTool, EveryFixtureGivesTheTableOfTheChildrenTypedByHand) {
  const struct {
    const char* file;
    const char* region;  // the header of the user column of REGION
    int deleted;
    bool waz;  // the file's own WAZ
  } fixtures[] = {
      {"children.rec", "REGION", 0, true},
      {"calc_children.dbf", "REGION", 0, true},
      {"calc_children_utf8.dbf", "REGION", 0, true},
      {"shapelib_children.dbf", "REGION", 1, true},
      {"phone_comma_bom.csv", "region", 0, true},
      {"phone_groups.csv", "interview/region", 0, false},
      {"desktop_semicolon_1252.csv", "REGION", 0, true},
  };
  // Compared as text: what the codes became, the z-scores and the flag; as
  // days: the dates; as numbers: what a tool may write with more decimals.
  const QStringList asText = {"Cluster", "Team", "ID",  "Household", "Sex", "Oedema",
                              "Measure", "WHZ",  "HAZ", "WAZ",       "BAZ", "FLAG"};
  // Birth and survey dates may differ in leading zeros between sources, so they go through
  // DateNumbers.
  const QStringList asDate = {"Surveydate", "Birthdate"};
  const QStringList asNumber = {"Months", "Weight (kg)", "Height (cm)", "MUAC (cm)"};

  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    // The expected table is made again for each locale, so its texts, z-scores included, carry the
    // same decimal mark as the import under test.
    const Result typed = Run({"table", kFixtures + "children_typed.qns"}, locale);
    ASSERT_EQ(typed.exit_code, 0) << typed.err.toStdString();
    const Rows expected = TableRows(typed.out);
    ASSERT_EQ(expected.size(), 7);
    const bool comma = QByteArray(locale) != "C";

    for (const auto& f : fixtures) {
      SCOPED_TRACE(std::string(f.file) + " " + locale);
      const QString out = Out(QStringLiteral("%1-%2.qns").arg(f.file, locale));
      const Result imported = Run({"import", kFixtures + f.file, out}, locale);
      ASSERT_EQ(imported.exit_code, 0) << imported.err.toStdString();
      EXPECT_TRUE(imported.err.contains("6 records imported")) << imported.err.toStdString();
      // Checked in both directions: the message must appear for the source with one deleted record
      // and must be absent for the others.
      EXPECT_EQ(imported.err.contains("1 deleted records skipped"), f.deleted == 1);
      EXPECT_TRUE(imported.err.contains("Every value was converted."))
          << imported.err.toStdString();

      // Reads the saved file itself instead of running `table` on it, so the stored z-scores and
      // flags are what is tested.
      const Rows got = StoredRows(out);
      ASSERT_EQ(got.size(), 7);
      // Only the first 33 headers have to agree. The source's own columns come after them and keep
      // the source's names, such as "interview/region" where the typed file has "REGION".
      EXPECT_EQ(got[0].mid(0, 33), expected[0].mid(0, 33));
      for (int r = 1; r <= 6; ++r) {
        SCOPED_TRACE(r);
        for (const QString& h : asText)
          EXPECT_EQ(Cell(got, r, h), Cell(expected, r, h)) << h.toStdString();
        for (const QString& h : asDate)
          EXPECT_EQ(DateNumbers(Cell(got, r, h)), DateNumbers(Cell(expected, r, h)))
              << h.toStdString() << " " << Cell(got, r, h).toStdString();
        for (const QString& h : asNumber) {
          const QString g = Cell(got, r, h);
          // The other locale's decimal mark must not appear: no point under de_DE, no comma under
          // C. Without this check a wrong mark could go unnoticed, as the next comparison is by
          // value.
          EXPECT_FALSE(g.contains(QLatin1Char(comma ? '.' : ','))) << g.toStdString();
          EXPECT_DOUBLE_EQ(ParseReal(g), ParseReal(Cell(expected, r, h))) << h.toStdString();
        }
        EXPECT_EQ(Cell(got, r, QString::fromLatin1(f.region)), Cell(expected, r, "REGION"));
        // The file's own WAZ is kept beside the computed one.
        if (f.waz) {
          // WAZ is already the name of the computed column, so the source's field of that name is
          // stored with an underscore in front. Cell also fails here when the column is missing
          // altogether.
          EXPECT_FALSE(Cell(got, r, "_WAZ").isEmpty());
        }
      }
    }
  }
}

// These values hold quotation marks and commas, where a plain split at commas would break the row
// and push later cells into wrong columns.
TEST_F(SurveyImportTool, TheNotesOfAPhoneExportStayOnTheirRow) {
  const QString out = Out(QStringLiteral("phone.qns"));
  ASSERT_EQ(Run({"import", kFixtures + "phone_comma_bom.csv", out}).exit_code, 0);
  const Rows got = StoredRows(out);
  ASSERT_EQ(got.size(), 7);
  EXPECT_EQ(Cell(got, 2, "note"), QStringLiteral("mother said \"about 8 kg\""));
  EXPECT_EQ(Cell(got, 3, "note"), QStringLiteral("refused height, measured next day"));
  EXPECT_EQ(Cell(got, 3, "region"), QStringLiteral("South, coast"));
}

// In a fixed-width source, start counts from 1 and each field begins where the one before ends:
// SURVDATE at 1 with length 10 puts CLUSTER at 11, and its length 4 puts TEAM at 15.
TEST_F(SurveyImportTool, FieldsAreNameStartAndLength) {
  const Result rec = Run({"fields", kFixtures + "children.rec"});
  ASSERT_EQ(rec.exit_code, 0) << rec.err.toStdString();
  EXPECT_EQ(rec.out,
            "name\tstart\tlength\nSURVDATE\t1\t10\nCLUSTER\t11\t4\nTEAM\t15\t2\nID\t17\t4\n"
            "HH\t21\t4\nSEX\t25\t3\nBIRTHDAT\t28\t10\nAGE\t38\t5\nWEIGHT\t43\t6\nHEIGHT\t49\t6\n"
            "MEASURE\t55\t1\nOEDEMA\t56\t1\nMUAC\t57\t5\nREGION\t62\t20\nWAZ\t82\t6\n");
  // A dBase record begins with its deletion mark.
  const Result dbf = Run({"fields", kFixtures + "shapelib_children.dbf"});
  ASSERT_EQ(dbf.exit_code, 0);
  // The mark takes position 1, so SURVDATE starts at 2, and 2 + 8 = 10 is the start of CLUSTER.
  EXPECT_TRUE(dbf.out.startsWith("name\tstart\tlength\nSURVDATE\t2\t8\nCLUSTER\t10\t4\n"));

  // CSV: fields numbered, the longest value's length; a name's line break
  // does not break the TSV.
  const QString csv = Out(QStringLiteral("names.csv"));
  {
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID;\"Weight\n(kg)\"\n1;12,5\n22;9\n");
  }
  // The longest ID is "22" with 2 characters and the longest weight "12,5" with 4; the header line
  // does not count towards the length. The line break inside the quoted name comes out as a blank.
  const Result names = Run({"fields", csv});
  ASSERT_EQ(names.exit_code, 0);
  EXPECT_EQ(names.out, "name\tstart\tlength\nID\t1\t2\nWeight (kg)\t2\t4\n");

  const Result missing = Run({"fields", Out(QStringLiteral("missing.rec"))});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_TRUE(missing.err.contains("cannot open"));
}

// Covers both spellings of the option, with the value as the next argument and after an equals
// sign. The column name ends at the equals sign that follows it, and an empty field name withdraws
// the proposal for that column.
TEST_F(SurveyImportTool, MapChangesTheProposals) {
  const QString out = Out(QStringLiteral("mapped.qns"));
  const Result r = Run(
      {"import", "--map", "Height (cm)=", "--map=MUAC (cm)=WAZ", kFixtures + "children.rec", out});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  const Rows got = StoredRows(out);
  EXPECT_EQ(Cell(got, 1, "Height (cm)"), QString());
  // A field no longer assigned to a standard column is not lost: it is kept under its own name.
  EXPECT_EQ(Cell(got, 1, "HEIGHT"), QStringLiteral("84.2"));
  EXPECT_EQ(Cell(got, 1, "MUAC (cm)"), QStringLiteral("-1.5"));
  // WAZ now feeds the MUAC column, so it is not stored a second time as a user column.
  EXPECT_FALSE(got[0].contains(QStringLiteral("_WAZ")));
  EXPECT_EQ(Cell(got, 1, "HAZ"), QString());  // no height, no length/height-for-age

  // An unknown column, an unknown field and an unknown option: each must be refused before an
  // output file appears.
  const struct {
    QStringList args;
    const char* message;
  } wrong[] = {
      {{"--map", "Length=HEIGHT"}, "COLUMN one of"},
      {{"--map", "Height (cm)=LENGTH"}, "no field named 'LENGTH'"},
      {{"--frobnicate"}, "unknown option"},
  };
  for (const auto& w : wrong) {
    const Result bad = Run(QStringList{"import"} + w.args +
                           QStringList{kFixtures + "children.rec", Out("bad.qns")});
    EXPECT_EQ(bad.exit_code, 2) << w.message;
    EXPECT_TRUE(bad.err.contains(w.message)) << bad.err.toStdString();
    EXPECT_FALSE(QFile::exists(Out("bad.qns")));
  }
  // Here --map is the last argument, so there is nothing left to take as its value.
  const Result noValue = Run({"import", kFixtures + "children.rec", Out("bad.qns"), "--map"});
  EXPECT_EQ(noValue.exit_code, 2);
  EXPECT_TRUE(noValue.err.contains("needs COLUMN=FIELD"));
}

// The old content is no survey at all, so the refusal rests on the file's existence alone. With
// --force the old bytes move to the same name with the ending .bak.
TEST_F(SurveyImportTool, AnExistingFileIsReplacedOnlyWithForce) {
  const QString out = Out(QStringLiteral("survey.qns"));
  {
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
  }
  const Result refused = Run({"import", kFixtures + "children.rec", out});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_TRUE(refused.err.contains("--force"));
  QFile kept(out);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "precious");
  kept.close();

  const Result forced = Run({"import", "--force", kFixtures + "children.rec", out});
  ASSERT_EQ(forced.exit_code, 0) << forced.err.toStdString();
  EXPECT_EQ(StoredRows(out).size(), 7);
  QFile backup(Out(QStringLiteral("survey.bak")));
  ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
  EXPECT_EQ(backup.readAll(), "precious");
}

TEST_F(SurveyImportTool, TheSourceStaysAsItWasBesideTheNewSurvey) {
  // Imported beside itself under the name Save as proposes: the source is
  // neither replaced nor kept as a backup of the new survey.
  const QString source = Out(QStringLiteral("children.rec"));
  ASSERT_TRUE(QFile::copy(kFixtures + "children.rec", source));
  QFile original(source);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray before = original.readAll();
  original.close();
  ASSERT_EQ(Run({"import", source, Out(QStringLiteral("children.qns"))}).exit_code, 0);
  // Opened again by name after the import, so a file put in the source's place would be read and
  // noticed.
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(original.readAll(), before);
  EXPECT_FALSE(QFile::exists(Out(QStringLiteral("children.bak"))));
  EXPECT_EQ(StoredRows(Out(QStringLiteral("children.qns"))).size(), 7);
}

// The variable labels come from the language file, as in the window; a
// program folder without it writes no survey with empty labels.
TEST_F(SurveyImportTool, TheVariableLabelsAreTheLanguageFiles) {
  const QString out = Out(QStringLiteral("labelled.qns"));
  ASSERT_EQ(Run({"import", kFixtures + "children.rec", out}).exit_code, 0);
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  // The newline in front ties the match to the start of a line, where name, type and label follow
  // one another, parted by TABs.
  EXPECT_TRUE(bytes.contains("\nSurveydate\tdate\tSurvey date\t")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("\nCluster\tnumeric\tCluster number\t")) << bytes.toStdString();

  ASSERT_TRUE(QFile::remove(home_.filePath(QStringLiteral("language.dat"))));
  // A name of its own, since the first import has already left a file under the other one.
  const QString none = Out(QStringLiteral("unlabelled.qns"));
  const Result refused = Run({"import", kFixtures + "children.rec", none});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_TRUE(refused.err.contains("language.dat")) << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(none));
}

// The error has to name the source file, and the failed import must not leave an empty or partial
// survey.
TEST_F(SurveyImportTool, ASourceThatCannotBeImportedWritesNothing) {
  const QString rec = Out(QStringLiteral("broken.rec"));
  {
    QFile file(rec);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2\r\n SEX                                   -1\r\n");
  }
  const QString out = Out(QStringLiteral("broken.qns"));
  const Result r = Run({"import", rec, out});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(r.err.contains("broken.rec")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(out));
}

// Two kinds of damage with different outcomes: a cut last record costs that record alone and gives
// exit code 1, while a header that contradicts itself stops the import with 2.
TEST_F(SurveyImportTool, ADamagedSourceIsReadWithWhatWasSkippedAndExitOne) {
  QFile good(kFixtures + "calc_children.dbf");
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray bytes = good.readAll();
  const QString cut = Out(QStringLiteral("cut.dbf"));
  {
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.left(bytes.size() - 30));  // the last record cut short
  }
  const Result r = Run({"import", cut, Out(QStringLiteral("cut.qns"))});
  EXPECT_EQ(r.exit_code, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("5 records imported")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("the header counts 6 records, the file ends after 5"));
  // The header row and the five whole records.
  EXPECT_EQ(StoredRows(Out(QStringLiteral("cut.qns"))).size(), 6);

  // A header length off by a few bytes: nothing written.
  QByteArray shifted = bytes;
  // Byte 8 is the low byte of the header length in a dBase file. The field list still ends where
  // it did: 32 bytes of file header, 15 descriptors of 32 bytes and one end mark make 32 + 480 + 1
  // = 513, the number the message must name.
  shifted[8] = static_cast<char>(shifted[8] + 3);
  const QString bad = Out(QStringLiteral("shifted.dbf"));
  {
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(shifted);
  }
  const Result refused = Run({"import", bad, Out(QStringLiteral("shifted.qns"))});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_TRUE(refused.err.contains("ends at byte 513")) << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(Out(QStringLiteral("shifted.qns"))));
}

TEST_F(SurveyImportTool, TheSummaryNamesTheValuesNotConverted) {
  const Result r = Run({"import", kFixtures + "handwritten.rec", Out(QStringLiteral("hand.qns"))},
                       "en_US.UTF-8");
  // A value that could not be converted is reported in the summary but leaves the exit code at 0,
  // unlike a skipped record.
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("4 records imported")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("Oedema: 1 (the first: \"maybe\")")) << r.err.toStdString();
  const Rows got = StoredRows(Out(QStringLiteral("hand.qns")));
  // A birth date that is not year-month-day stays as written.
  EXPECT_EQ(Cell(got, 3, "Birthdate"), QStringLiteral("10/05/22"));
  // Joined into one text so that a blank or unconverted code in any of the four rows shows up as a
  // different string.
  EXPECT_EQ(Cell(got, 1, "Sex") + Cell(got, 2, "Sex") + Cell(got, 3, "Sex") + Cell(got, 4, "Sex"),
            QStringLiteral("mffm"));
}

}  // namespace
