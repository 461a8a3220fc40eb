// mensor-survey end to end: the built program on survey files written by
// hand, under the C locale and a German one, with both references: the
// table, the check, the reports, the tidy figures and the milestone report.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "reference_fixture.h"

namespace {

constexpr double kDaysPerMonth = 30.4375000001;

struct Result {
  int exit_code = -1;
  QByteArray out;
  QByteArray err;
};

// The 33 standard headers and "Village", each followed by a TAB, and the
// empty last field.
const QByteArray kHeader =
    "Surveydate\tCluster\tTeam\tID\tHousehold\tSex\tBirthdate\tMonths\tWeight (kg)\tOedema\t"
    "Measure\tHeight (cm)\tWHZ\tHAZ\tWAZ\tBAZ\tFLAG\tMUAC (cm)\tHC (cm)\tTSF (mm)\tSSF (mm)\t"
    "MUACZ\tHCZ\tTSFZ\tSSFZ\tWt "
    "factor\tWalkA\tSit\tStandW\tCrawl\tWalkW\tStandA\tEDOB\tVillage\t\t";

// A data line: the first twelve fields, the village as field 34, the rest
// empty.
QByteArray Line(const QList<QByteArray>& first, const QByteArray& village = {}) {
  QByteArray line;
  for (int i = 0; i < 35; ++i) {
    if (i < first.size()) line += first[i];
    if (i == 33) line += village;
    line += '\t';
  }
  return line + "\r\n";
}

const QByteArray kSurvey =
    "dmy\r\n" + kHeader + "\r\n" +
    Line({"15.03.2005", "1", "1", "1", "1", "m", "01.01.2003", "", "12.5", "n", "h", "88.0"},
         "M\xFCller") +
    Line({"15.03.2005", "1", "2", "2", "1", "2", "", "30", "11,2", "n", "l", "85"}) +
    Line({"", "3", "1", "3", "2", "m", "", "100", "25", "n", "h", "128"}) + Line({"16.03.2005"}) +
    "\xA5Options\r\nyes\r\nyes\r\nyes\r\nyes\r\nyes\r\n0\r\n6\r\n12\r\n24\r\n36\r\n48\r\n60\r\n"
    "\xA5Variables\r\nSurveydate\tdate\t\t\t\t\t\t\t\t\t\t\r\n";

struct Child {
  char sex;
  double age_days;
  int32_t weight_g, height_x1000;
  char position;
};

// A z-score cell as the table holds it: two decimals, five characters.
QByteArray ZCell(double z, char decimal) {
  if (std::fabs(z) >= 98) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%5.2f", z);
  QByteArray text(buffer);
  text.replace('.', decimal);
  return text;
}

QList<QByteArray> ZCells(const Child& c, char selector, char decimal) {
  CalcRecordData rec;
  rec.sex = c.sex;
  rec.age_days = c.age_days;
  rec.weight_g = c.weight_g;
  rec.height_x1000 = c.height_x1000;
  rec.position = c.position;
  rec.oedema = 'n';
  ReferenceCurvesData curves;
  CalculateIndicators(rec, curves, selector, RealTable());
  return {ZCell(rec.z[Indicator::Whz], decimal), ZCell(rec.z[Indicator::Haz], decimal),
          ZCell(rec.z[Indicator::Waz], decimal), ZCell(rec.z[Indicator::Baz], decimal)};
}

QByteArray Joined(const QList<QByteArray>& cells) {
  QByteArray line;
  for (int i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
  return line;
}

class SurveyTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(MENSOR_BIN_DIR "/mensor_qor2005.dat"),
                            home_.filePath(QString::fromLatin1(kReferenceFileName))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MENSOR_SOURCE_DIR "/data/language.dat"),
                            home_.filePath(QStringLiteral("language.dat"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MENSOR_BIN_DIR "/mensor_qor2005_more.dat"),
                            home_.filePath(QString::fromLatin1(kAdditionalReferenceFileName))));
  }

  QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("survey.qns")) {
    const QString path = home_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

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

  QTemporaryDir home_;
};

TEST_F(SurveyTool, TableIsTheRecomputedSurveyInTheEnvironmentsFormats) {
  const QString file = Write(kSurvey);
  const Child a{'m', 804, 12500, 88000, 'h'};
  const Child b{'f', 30 * kDaysPerMonth, 11200, 85000, 'l'};
  const Child c{'m', 100 * kDaysPerMonth, 25000, 128000, 'h'};
  const QByteArray empties(16, '\t');  // columns 18..33 of a row without them

  struct Case {
    const char* locale;
    const char* reference;
    char selector;
    char decimal;
    QByteArray surveyDate, birthDate;
    const char* cFlag;  // the 100-month-old: beyond the growth standard
  };
  const Case cases[] = {
      {"C", "standard", kReferenceGrowthStandard, '.', "2005-3-15", "2003-1-1", "7"},
      {"de_DE.UTF-8", "standard", kReferenceGrowthStandard, ',', "15.03.2005", "01.01.2003", "7"},
      {"C", "nchs", kReferenceNchs, '.', "2005-3-15", "2003-1-1", "0"},
      {"de_DE.UTF-8", "nchs", kReferenceNchs, ',', "15.03.2005", "01.01.2003", "0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.locale) + " " + k.reference);
    const Result r = Run({"--reference", k.reference, "table", file}, k.locale);
    EXPECT_EQ(r.exit_code, 0) << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
    const QByteArray d(1, k.decimal);
    QByteArray expected = kHeader.left(kHeader.size() - 2) + "\n";
    expected += Joined({k.surveyDate, "1", "1", "1", "1", "m", k.birthDate, " 26" + d + "41",
                        "12" + d + "5", "n", "h", "88" + d + "0"}) +
                "\t" + Joined(ZCells(a, k.selector, k.decimal)) + "\t0" + empties +
                "\tM\xC3\xBCller\n";
    expected +=
        Joined({k.surveyDate, "1", "2", "2", "1", "f", "", "30", "11" + d + "2", "n", "l", "85"}) +
        "\t" + Joined(ZCells(b, k.selector, k.decimal)) + "\t0" + empties + "\t\n";
    expected += Joined({"", "3", "1", "3", "2", "m", "", "100", "25", "n", "h", "128"}) + "\t" +
                Joined(ZCells(c, k.selector, k.decimal)) + "\t" + k.cFlag + empties + "\t\n";
    EXPECT_EQ(r.out, expected);
  }
  // The growth standard has no z-scores at 100 months; the NCHS reference has.
  EXPECT_EQ(Joined(ZCells(c, kReferenceGrowthStandard, '.')), "\t\t\t");
  EXPECT_FALSE(ZCells(c, kReferenceNchs, '.')[2].isEmpty());
}

TEST_F(SurveyTool, CheckListsTheLinesThatCouldNotBeRead) {
  const Result clean = Run({"check", Write(kSurvey)});
  EXPECT_EQ(clean.exit_code, 0) << clean.err.constData();
  EXPECT_TRUE(clean.out.isEmpty()) << clean.out.constData();

  const QByteArray broken =
      "ymd\r\nID\tSex\tWeight (kg)\t\r\n1\tm\t12\t\r\n2\tf\t11\t9\t\r\n"
      "\r\n3\tm\t10\t\r\n\xA5Options\r\nyes\r\n";
  const QString file = Write(broken, QStringLiteral("broken.qns"));
  const Result r = Run({"check", file});
  EXPECT_EQ(r.exit_code, 1);
  const QList<QByteArray> lines = r.out.split('\n');
  ASSERT_EQ(lines.size(), 4) << r.out.constData();
  EXPECT_TRUE(lines[0].startsWith("line 4: ")) << lines[0].constData();
  EXPECT_TRUE(lines[1].startsWith("line 6: ")) << lines[1].constData();
  EXPECT_TRUE(lines[2].startsWith("line 7: ")) << lines[2].constData();
  EXPECT_TRUE(lines[3].isEmpty());

  // The table of such a file says it is not complete.
  const Result table = Run({"table", file});
  EXPECT_EQ(table.exit_code, 1);
  const QList<QByteArray> rows = table.out.split('\n');
  ASSERT_EQ(rows.size(), 4) << table.out.constData();
  EXPECT_TRUE(rows[0].startsWith("Surveydate\tCluster\tTeam\tID\t"));
  EXPECT_TRUE(rows[2].startsWith("\t\t\t2\t\tf\t\t\t11\t")) << rows[2].constData();
  EXPECT_TRUE(table.err.contains("line 6: ")) << table.err.constData();

  // So do the reports and figures of it.
  for (const char* command : {"report", "stats", "milestones"}) {
    const Result part = Run({command, file});
    EXPECT_EQ(part.exit_code, 1) << command;
    EXPECT_FALSE(part.out.isEmpty()) << command;
    EXPECT_TRUE(part.err.contains("line 6: ")) << command << " " << part.err.constData();
  }
}

// The survey file as a text editor re-saves it in UTF-8: iconv's conversion.
QByteArray Utf8ByIconv(const QByteArray& cp1252) {
  QProcess iconv;
  iconv.start(QStringLiteral("iconv"), {"-f", "WINDOWS-1252", "-t", "UTF-8"});
  EXPECT_TRUE(iconv.waitForStarted(20000));
  iconv.write(cp1252);
  iconv.closeWriteChannel();
  EXPECT_TRUE(iconv.waitForFinished(20000));
  EXPECT_EQ(iconv.exitCode(), 0);
  return iconv.readAllStandardOutput();
}

TEST_F(SurveyTool, AFileReSavedAsUtf8IsReadAsTheOriginalAndSaidSo) {
  const QByteArray utf8 = Utf8ByIconv(kSurvey);
  ASSERT_TRUE(utf8.contains("\r\n\xC2\xA5Options\r\n"));
  ASSERT_TRUE(utf8.contains("M\xC3\xBCller"));
  QByteArray crOnly = "\xEF\xBB\xBF" + utf8;
  crOnly.replace("\r\n", "\r");
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    const Result own = Run({"table", Write(kSurvey)}, locale);
    ASSERT_EQ(own.exit_code, 0) << own.err.constData();
    for (const QByteArray& bytes : {utf8, crOnly}) {
      const QString file = Write(bytes, QStringLiteral("resaved.qns"));
      const Result table = Run({"table", file}, locale);
      EXPECT_EQ(table.exit_code, 0) << table.err.constData();
      EXPECT_EQ(table.out, own.out);
      EXPECT_TRUE(table.err.contains("UTF-8")) << table.err.constData();
      const Result check = Run({"check", file}, locale);
      EXPECT_EQ(check.exit_code, 0);
      EXPECT_TRUE(check.out.contains("UTF-8")) << check.out.constData();
    }
  }
}

TEST_F(SurveyTool, RowsASaveCannotKeepAreNamed) {
  // Headers that look like the entry columns' but are not theirs.
  const QString file = Write("dmy\r\nsex \tweight\theight\t\r\nm\t12\t88\t\r\nf\t10\t80\t\r\n",
                             QStringLiteral("misspelt.qns"));
  const Result check = Run({"check", file});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_TRUE(check.out.startsWith("2 rows hold no entry column and cannot be saved"))
      << check.out.constData();
  const Result table = Run({"table", file});
  EXPECT_EQ(table.exit_code, 1);
  EXPECT_TRUE(table.err.contains("2 rows hold no entry column and cannot be saved"))
      << table.err.constData();
}

TEST_F(SurveyTool, AFileThatIsNotASurveyIsExitStatusTwo) {
  const QString letter = Write("Dear colleague,\r\nthe data follow.\r\n", "letter.qns");
  for (const char* command : {"table", "check", "report", "stats", "milestones", "chart"}) {
    for (const QString& file : {letter, home_.filePath("absent.qns")}) {
      const Result r = Run({command, file});
      EXPECT_EQ(r.exit_code, 2) << command << " " << file.toStdString();
      EXPECT_TRUE(r.out.isEmpty());
      EXPECT_TRUE(r.err.startsWith("mensor-survey: ")) << r.err.constData();
    }
  }
}

TEST_F(SurveyTool, WithoutTheGrowthStandardsFileOnlyTheNchsReferenceRuns) {
  const QString file = Write(kSurvey);
  ASSERT_TRUE(QFile::remove(home_.filePath(QString::fromLatin1(kReferenceFileName))));
  const Result standard = Run({"table", file});
  EXPECT_EQ(standard.exit_code, 2);
  EXPECT_TRUE(standard.out.isEmpty());
  EXPECT_TRUE(standard.err.contains(kReferenceFileName)) << standard.err.constData();
  const Result nchs = Run({"--reference", "nchs", "table", file});
  EXPECT_EQ(nchs.exit_code, 0) << nchs.err.constData();
  EXPECT_EQ(nchs.out.count('\n'), 4);
}

// The checksum the build compiled in decides, not the file beside it.
TEST_F(SurveyTool, AGrowthStandardFileThatIsNotTheBuiltOneIsRefused) {
  const QString file = Write(kSurvey);
  const QString table = home_.filePath(QString::fromLatin1(kReferenceFileName));
  const std::vector<TamperedReference> cases = TamperedReferences();
  ASSERT_FALSE(cases.empty());
  for (const TamperedReference& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(table);
    QFile::remove(table + ".sha256");
    Write(c.image, QString::fromLatin1(kReferenceFileName));
    if (!c.checksum.isNull())
      Write(c.checksum, QString::fromLatin1(kReferenceFileName) + ".sha256");
    for (const char* command : {"table", "stats", "report"}) {
      const Result r = Run({command, file});
      EXPECT_EQ(r.exit_code, 2) << command;
      EXPECT_TRUE(r.out.isEmpty()) << command << ": " << r.out.left(200).constData();
      EXPECT_TRUE(r.err.contains(kReferenceFileName)) << command << ": " << r.err.constData();
    }
    const Result nchs = Run({"--reference", "nchs", "table", file});
    EXPECT_EQ(nchs.exit_code, 0) << nchs.err.constData();
  }
}

// A second table that is not the built one leaves the further columns as
// they are, and the warning names every one of them.
TEST_F(SurveyTool, ASecondTableThatIsNotTheBuiltOneIsAWarning) {
  const QString file = Write(kSurvey);
  Write("not a table", QString::fromLatin1(kAdditionalReferenceFileName));
  const Result r = Run({"table", file});
  EXPECT_EQ(r.exit_code, 0) << r.err.constData();
  EXPECT_TRUE(r.err.startsWith("mensor-survey: warning: ")) << r.err.constData();
  EXPECT_TRUE(r.err.contains(kAdditionalReferenceFileName)) << r.err.constData();
  EXPECT_TRUE(r.err.contains("; MUACZ, HCZ, TSFZ and SSFZ stay as the survey holds them\n"))
      << r.err.constData();
  EXPECT_FALSE(r.out.isEmpty());
}

TEST_F(SurveyTool, BadUsageIsExitStatusTwo) {
  const QString file = Write(kSurvey);
  const QStringList cases[] = {{},
                               {"tables", file},
                               {"table"},
                               {"table", file, file},
                               {"--reference", "who", "table", file},
                               {"table", "--fast", file},
                               {"table", "--flag0", file},
                               {"report", "--fast", file},
                               {"report", "--database"},
                               {"stats", "--database", file},
                               {"milestones", "--flag0", file},
                               {"chart", "--indicator", "MUACZ", file},
                               {"chart", "--indicator=whz", file},
                               {"chart", "--by", "region", file},
                               {"chart", file, "--by"},
                               {"chart", "--flag0", file}};
  for (const QStringList& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.exit_code, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(r.err.isEmpty());
  }
  const Result help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* command : {"table", "report", "stats", "milestones", "check", "chart"})
    EXPECT_TRUE(help.out.contains(command)) << command;
}

TEST_F(SurveyTool, TheHandheldExportIsReadByItsExtension) {
  const QString file = Write(
      "<SurveyData>\n<SurveyTable>\n<ChildID>4</ChildID>\n<Sex>TRUE</Sex>\n"
      "<VisitDate>2005-03-15</VisitDate>\n<BirthDate>2003-01-01</BirthDate>\n"
      "<Weight>12.5</Weight>\n<Recumbent>FALSE</Recumbent>\n<Height>88.0</Height>\n"
      "</SurveyTable>\n</SurveyData>\n",
      "export.XML");
  const Result r = Run({"table", file});
  EXPECT_EQ(r.exit_code, 0) << r.err.constData();
  const QList<QByteArray> lines = r.out.split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[1].startsWith(
      "2005-03-15\t\t\t4\t\tm\t2003-01-01\t 26.41\t12.5\t\th\t88.0\t" +
      Joined(ZCells({'m', 804, 12500, 88000, 'h'}, kReferenceGrowthStandard, '.')) + "\t0\t"))
      << lines[1].constData();
}

// Ten children in clusters 1 and 3 with typed ages, so that nothing but the
// measurements decides, and age groups of the file's own (0-11, 12-23,
// 24-35, 36-47, 48-53, 54-59). Their z-scores, worked out from the LMS rows
// of data/reference (beyond -3 SD as the growth standard extends them),
// WHZ/HAZ/WAZ/BAZ:
//   1  c1 m 30 12.5 kg  90 cm h   -0.38 -0.57 -0.53 -0.30
//   2  c1 m 30  9.5 kg  90 cm h   -3.91 -0.57 -2.88 -3.95   wasted
//   3  c1 f 30 12.0 kg  89 cm h   -0.37 -0.47 -0.46 -0.29
//   4  c1 f 18  9.8 kg  79 cm l   -0.10 -0.59 -0.35 -0.02
//   5  c1 m 40 12.3 kg  88 cm h   -0.11 -2.74 -1.63  0.31   stunted
//   6  c3 f 50 16.0 kg 105 cm h   -0.52  0.25 -0.19 -0.54
//   7  c3 m 10  8.8 kg  73 cm l   -0.39 -0.12 -0.37 -0.40
//   8  c3 m 18 10.5 kg  80 cm l    0.06 -0.84 -0.37  0.21
//   9  c3 f 30  9.8 kg  89 cm h   -2.76 -0.47 -2.15 -2.87   wasted
//  10  c3 m 30 11   kg  88 cm h, oedema: only HAZ -1.15; FLAG 5
// Milestones (WalkA, Sit, StandW, Crawl, WalkW): child 1 (30 months, past
// the report's 24) Sit 0; child 4 WalkA 1 (which fills the other five);
// child 7 Sit 0; child 8 WalkA 0, Sit 1, StandW 1, Crawl 2, WalkW 1.
const char* const kReportZScores[] = {
    "-0.38\t-0.57\t-0.53\t-0.30\t0", "-3.91\t-0.57\t-2.88\t-3.95\t0",
    "-0.37\t-0.47\t-0.46\t-0.29\t0", "-0.10\t-0.59\t-0.35\t-0.02\t0",
    "-0.11\t-2.74\t-1.63\t 0.31\t0", "-0.52\t 0.25\t-0.19\t-0.54\t0",
    "-0.39\t-0.12\t-0.37\t-0.40\t0", " 0.06\t-0.84\t-0.37\t 0.21\t0",
    "-2.76\t-0.47\t-2.15\t-2.87\t0", "\t-1.15\t\t\t5",
};

// A data line with the given columns (1-based) filled, the other fields of
// the 34 columns and the empty last field empty.
QByteArray Fields(std::initializer_list<std::pair<int, QByteArray>> cells) {
  QList<QByteArray> fields(35);
  for (const auto& [column, text] : cells) fields[column - 1] = text;
  return fields.join('\t') + "\t\r\n";
}

QByteArray ReportSurvey() {
  struct C {
    QByteArray cluster, sex, months, weight, oedema, measure, height;
    QList<std::pair<int, QByteArray>> milestones;  // column 27 WalkA .. 31 WalkW
  };
  const C children[] = {
      {"1", "m", "30", "12.5", "n", "h", "90", {{28, "0"}}},
      {"1", "m", "30", "9.5", "n", "h", "90", {}},
      {"1", "f", "30", "12.0", "n", "h", "89", {}},
      {"1", "f", "18", "9.8", "n", "l", "79", {{27, "1"}}},
      {"1", "m", "40", "12.3", "n", "h", "88", {}},
      {"3", "f", "50", "16.0", "n", "h", "105", {}},
      {"3", "m", "10", "8.8", "n", "l", "73", {{28, "0"}}},
      {"3",
       "m",
       "18",
       "10.5",
       "n",
       "l",
       "80",
       {{27, "0"}, {28, "1"}, {29, "1"}, {30, "2"}, {31, "1"}}},
      {"3", "f", "30", "9.8", "n", "h", "89", {}},
      {"3", "m", "30", "11", "y", "h", "88", {}},
  };
  QByteArray file = "ymd\r\n" + kHeader + "\r\n";
  int id = 0;
  for (const C& c : children) {
    ++id;
    QByteArray line = Fields({{2, c.cluster},
                              {3, "1"},
                              {4, QByteArray::number(id)},
                              {6, c.sex},
                              {8, c.months},
                              {9, c.weight},
                              {10, c.oedema},
                              {11, c.measure},
                              {12, c.height}});
    QList<QByteArray> fields = line.chopped(3).split('\t');
    for (const auto& [column, code] : c.milestones) fields[column - 1] = code;
    file += fields.join('\t') + "\t\r\n";
  }
  return file +
         "\xA5Options\r\nyes\r\nyes\r\nyes\r\nyes\r\nyes\r\n0\r\n12\r\n24\r\n36\r\n48\r\n54\r\n59\r"
         "\n"
         "\xA5Variables\r\nSurveydate\tdate\t\t\t\t\t\t\t\t\t\t\r\n";
}

// The regional decimal separator in place of every '.'.
QByteArray Decimal(QByteArray text, char decimal) { return text.replace('.', decimal); }

class SurveyReports : public SurveyTool {
 protected:
  void SetUp() override {
    SurveyTool::SetUp();
    file_ = Write(ReportSurvey());
    // The premise of every figure below: the z-scores worked out by hand.
    const Result table = Run({"table", file_});
    ASSERT_EQ(table.exit_code, 0) << table.err.constData();
    const QList<QByteArray> rows = table.out.split('\n');
    ASSERT_EQ(rows.size(), 12);
    for (int r = 0; r < 10; ++r) {
      const QList<QByteArray> cells = rows[r + 1].split('\t');
      ASSERT_EQ(Joined(cells.mid(12, 5)), kReportZScores[r]) << "child " << r + 1;
    }
  }

  QString file_;
};

// The text between `first` and the next empty line, `first` included.
QByteArray Block(const QByteArray& text, const QByteArray& first, qsizetype from = 0) {
  const qsizetype begin = text.indexOf(first, from);
  if (begin < 0) return "(no " + first + ")";
  const qsizetype end = text.indexOf("\n\n", begin);
  return text.mid(begin, end < 0 ? -1 : end - begin + 1);
}

TEST_F(SurveyReports, TheStandardReportIsTheSpreadsheetsTextInUtf8) {
  const QByteArray sup = "\xC2\xB9";  // the superscript one in UTF-8
  const QByteArray heading =
      "\t\t% < -3SD\t(95% CI)\t% < -2SD\t(95% CI)\t% > +1SD\t(95% CI)\t% > +2SD\t(95% CI)\t"
      "% > +3SD\t(95% CI)\tMean\tSD\n";
  for (const auto& [locale, decimal] : {std::pair{"C", '.'}, std::pair{"de_DE.UTF-8", ','}}) {
    SCOPED_TRACE(locale);
    const Result r = Run({"report", file_}, locale);
    EXPECT_EQ(r.exit_code, 0) << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();

    // Weight-for-length/height of all children: 10 of them, 2 below -3 SD
    // (child 2 and the child with oedema) and 3 below -2 SD; clusters 1 and
    // 3 of five children each. Below -3 SD one in each cluster: p = 0.2, the
    // cluster totals Z_c = (1 - 0.2 * 5) / 10 = 0, so SE 0, the interval
    // (20.0%, 20.0%) and design effect 0. Below -2 SD 1 and 2: p = 0.3, Z_c
    // = -/+0.05, V = 2 * 0.005, SE 0.1; logit(0.3) -/+ 12.706 * 0.1 / 0.21
    // gives (0.1%, 99.5%); s^2 = 10/9 * 0.21, deff 0.01 / 0.0233 = 0.43. No
    // interval for 0 %, nor for one child. The mean and SD of the nine WHZ
    // without oedema: -8.48 / 9 = -0.94, 1.40. The groups are the file's.
    const QByteArray none = "\xE2\x80\x93";  // the en dash
    const QByteArray zero = " 0.0\t" + none + "\t";
    const QByteArray zeros = zero.repeated(3);  // above +1, +2, +3 SD
    const QByteArray five = zero.repeated(5);
    const QByteArray whz =
        "Age groups (months)\tN\tWeight-for-length/height (%)\n" + heading +
        Decimal("Total:\t10\t20.0\t(20.0%, 20.0%) \t30.0\t(0.1%, 99.5%) \t" + zeros +
                    "-0.94\t1.40\n"
                    "Design effect:\t\t0.00\t\t0.43\n"
                    "(0-11)\t1\t" +
                    five + "-0.39\t0.00\n" + "(12-23)\t2\t" + five +
                    "-0.02\t0.11\n"
                    "(24-35)\t5\t40.0\t(1.0%, 97.9%) \t60.0\t(0.0%, 100.0%) \t" +
                    zeros + "-1.85\t1.77\n" + "(36-47)\t1\t" + five + "-0.11\t0.00\n" +
                    "(48-53)\t1\t" + five + "-0.52\t0.00\n" + "(54-59)\t0\n",
                decimal);
    EXPECT_TRUE(r.out.startsWith("Detailed tables with 95% confidence intervals" + sup +
                                 "\n\nSet 1: Sexes combined\n" + whz + "\n"))
        << r.out.left(2000).constData();

    // Length/height-for-age: only child 5 below -2 SD; the child with
    // oedema counts with its HAZ. Mean and SD of the ten: -0.73, 0.80.
    EXPECT_TRUE(r.out.contains(
        "Length/height-for-age (%)\n\t\t% < -3SD\t(95% CI)\t% < -2SD\t(95% CI)\tMean\tSD\n" +
        Decimal("Total:\t10\t 0.0\t" + none + "\t10.0\t(0.0%, 100.0%) \t-0.73\t0.80\n", decimal)));
    // Weight-for-age: the child with oedema below -3 SD, children 2 and 9
    // below -2 SD; the mean of the other nine -0.99, SD 0.98.
    EXPECT_TRUE(r.out.contains(
        "Weight-for-age (%)\n\t\t% < -3SD\t(95% CI)\t% < -2SD\t(95% CI)\tMean\tSD\n" +
        Decimal("Total:\t10\t10.0\t(0.0%, 100.0%) \t30.0\t(0.1%, 99.5%) \t-0.99\t0.98\n",
                decimal)));
    // Boys: children 1, 2, 5 of cluster 1 and 7, 8, 10 of cluster 3; 2 of 6
    // below -3 SD, one in each cluster: SE 0.
    EXPECT_TRUE(r.out.contains(
        "Set 2: Males\nAge groups (months)\tN\tWeight-for-length/height (%)\n" + heading +
        Decimal("Total:\t6\t33.3\t(33.3%, 33.3%) \t33.3\t(33.3%, 33.3%) \t", decimal)));

    // Clusters 1 and 3 and nothing between; cluster 3 holds child 9 and the
    // child with oedema: WHZ -0.52, -0.39, 0.06, -2.76 give -0.90, 1.26.
    // One cluster: a simple random sample of five. 1 of 5: SE 0.2,
    // logit(0.2) -/+ t(0.975, 4) * 0.2 / 0.16 gives (0.8%, 88.9%); 2 of 5: SE
    // sqrt(0.06), (3.8%, 91.9%).
    const qsizetype set4 = r.out.indexOf("Set 4: Overall, sexes combined by cluster\n");
    ASSERT_GT(set4, 0);
    EXPECT_EQ(Block(r.out, "Cluster\tN\tWeight-for-length/height (%)\n", set4),
              "Cluster\tN\tWeight-for-length/height (%)\n"
              "\t\t< -3SD\t(95% CI)\t< -2SD\t(95% CI)\t> +1SD\t(95% CI)\t> +2SD\t(95% CI)\t> +3SD\t"
              "(95% CI)\tMean\tSD\n" +
                  Decimal("1\t5\t20.0\t(0.8%, 88.9%) \t20.0\t(0.8%, 88.9%) \t" + zeros +
                              "-0.97\t1.65\n"
                              "3\t5\t20.0\t(0.8%, 88.9%) \t40.0\t(3.8%, 91.9%) \t" +
                              zeros + "-0.90\t1.26\n",
                          decimal));

    // The footnotes, and the line end the spreadsheet export adds.
    EXPECT_TRUE(r.out.endsWith(
        "\n\n" + sup +
        ") Values are based on QOR standards\n"
        "For each indicator all children are included in the evaluation with a plausible "
        "z-score (defined under variable view)\n"
        "Percentage of weight dependent indicators (<-3SD and <-2SD) includes children with "
        "oedema (not used for the calculation of the mean z-score)\n"
        "%<-2SD includes %<-3SD; %>+2 includes %>+3; %>+1 SD includes %>+2 SD and %>+3 SD\n"
        "MUAC and combined wasting: children of 6-59 months; MUAC cut-offs 125 mm and 115 mm "
        "under either reference; a MUAC reading counts whatever the flag; children with oedema "
        "count below both cut-offs (not in the mean MUAC)\n"
        "Combined wasting: global = WHZ < -2 or MUAC < 125 mm or oedema; severe = WHZ < -3 or "
        "MUAC < 115 mm or oedema\n"
        "Number of children with oedema: 1\n"
        "Confidence intervals and design effects for a cluster sample of 2 clusters (logit "
        "intervals, t with clusters - 1 degrees of freedom; a row with fewer than two clusters, as "
        "in the tables by cluster, as a simple random sample)\n"
        "N is the number of children; \"Wt factor\" is a sampling weight: it changes percentages "
        "and means, not N\n\r\n"))
        << r.out.right(600).constData();
  }
}

TEST_F(SurveyReports, TheReportTakesTheDesign) {
  // As a simple random sample of ten: below -3 SD p = 0.2, V = 10/9 *
  // (2 * 0.8^2 + 8 * 0.2^2) / 100, SE 0.133; logit(0.2) -/+ t(0.975, 9) *
  // 0.133 / 0.16 gives (3.7%, 62.2%). Below -2 SD p = 0.3, SE 0.153: (7.6%,
  // 69.0%). Without weights every design effect is 1.
  const Result srs = Run({"report", "--design", "srs", file_});
  EXPECT_EQ(srs.exit_code, 0) << srs.err.constData();
  EXPECT_TRUE(srs.out.contains("Weight-for-length/height (%)\n") &&
              srs.out.contains("\nTotal:\t10\t20.0\t(3.7%, 62.2%) \t30.0\t(7.6%, 69.0%) \t"
                               " 0.0\t\xE2\x80\x93\t"))
      << srs.out.left(1200).constData();
  const qsizetype deff = srs.out.indexOf("\nDesign effect:");
  EXPECT_EQ(srs.out.mid(deff, srs.out.indexOf('\n', deff + 1) - deff),
            "\nDesign effect:\t\t1.00\t\t1.00");
  EXPECT_TRUE(srs.out.contains(
      "\nConfidence intervals and design effects for a simple random sample (the 2 clusters not "
      "taken into account)\n"));
  EXPECT_EQ(Run({"report", "--design=cluster", file_}).out, Run({"report", file_}).out);
  const Result bad = Run({"report", "--design", "strata", file_});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_TRUE(bad.err.contains("unknown design 'strata' (cluster or srs)")) << bad.err.constData();
}

TEST_F(SurveyReports, FlagZeroAndTheDatabaseReport) {
  // Only FLAG 0, and the FLAG 5 of the child with oedema, which comes from
  // the oedema rule alone (no weight-based z-score is computed for her): she
  // stays in N and below -3 SD as in the full report, and in the count.
  const Result flag0 = Run({"report", "--flag0", file_});
  EXPECT_EQ(flag0.exit_code, 0) << flag0.err.constData();
  EXPECT_TRUE(flag0.out.contains("Weight-for-length/height (%)\n") &&
              flag0.out.contains("\nTotal:\t10\t20.0\t(20.0%, 20.0%) \t30.0\t(0.1%, 99.5%) \t"))
      << flag0.out.left(1200).constData();
  EXPECT_TRUE(flag0.out.contains("\nonly children with flag = 0 are included in the evaluation\n"));
  EXPECT_TRUE(flag0.out.contains("\nNumber of children with oedema: 1\n"));
  // Every other flag here is 0: the tables are the full report's.
  const QByteArray all = Run({"report", file_}).out;
  EXPECT_EQ(flag0.out.left(flag0.out.indexOf("\xC2\xB9)")), all.left(all.indexOf("\xC2\xB9)")));

  // The database report: weight-for-age, length/height-for-age,
  // weight-for-length/height and BMI side by side; "Total" over 0-59.
  for (const auto& [locale, decimal] : {std::pair{"C", '.'}, std::pair{"de_DE.UTF-8", ','}}) {
    SCOPED_TRACE(locale);
    const Result db = Run({"report", "--database", file_}, locale);
    EXPECT_EQ(db.exit_code, 0) << db.err.constData();
    EXPECT_TRUE(db.out.startsWith(
        "Kelvora\xC2\xB9\n\nCountry:\nReference:\nAdministrative level:\nMonth and year of "
        "survey:\n\nSet 1: Sexes combined\nAge groups (months)\tN\tWeight-for-age %\t\t\t\t"
        "Length/height-for-age %\t\t\t\tWeight-for-length/height %\t\t\t\t\t\t\tBMI-for-age %\n"))
        << db.out.left(600).constData();
    EXPECT_TRUE(db.out.contains(
        Decimal("\nTotal (0-59)\t10\t10.0\t30.0\t-0.99\t0.98\t 0.0\t10.0\t-0.73\t0.80\t20.0\t30.0\t"
                " 0.0\t 0.0\t 0.0\t-0.94\t1.40\t20.0\t30.0\t",
                decimal)))
        << db.out.left(1200).constData();
    // A group without children: its count and 22 empty cells.
    EXPECT_TRUE(db.out.contains("\n(54-59)\t0" + QByteArray(22, '\t') + "\n"));
  }
  // The database report always counts every plausible z-score.
  EXPECT_EQ(Run({"report", "--database", "--flag0", file_}).out,
            Run({"report", "--database", file_}).out);

  // The NCHS reference has no BMI-for-age, and the footnote names it.
  const Result nchs = Run({"--reference", "nchs", "report", file_});
  EXPECT_EQ(nchs.exit_code, 0) << nchs.err.constData();
  EXPECT_FALSE(nchs.out.contains("BMI-for-age"));
  EXPECT_TRUE(nchs.out.contains("\xC2\xB9) Values are based on NCHS reference\n"));
}

// The report's survey and a heavy boy (WHZ 3.39, within the fixed limits):
// with him the WHZ mean is -0.509, and his WHZ and that of child 2 (-3.91)
// are SMART flags.
QByteArray SmartFlagSurvey() {
  QByteArray file = ReportSurvey();
  file.insert(file.indexOf("\xA5Options"), Fields({{2, "3"},
                                                   {3, "1"},
                                                   {4, "11"},
                                                   {6, "m"},
                                                   {8, "30"},
                                                   {9, "16.5"},
                                                   {10, "n"},
                                                   {11, "h"},
                                                   {12, "88"}}));
  return file;
}

TEST_F(SurveyTool, ExcludeChoosesTheFlagsTheFlagZeroEvaluationLeavesOut) {
  const QString file = Write(SmartFlagSurvey());
  const struct {
    QStringList args;
    QByteArray whzTotal;  // N, T, E, L3, L2, H1, H2, H3
  } cases[] = {
      {{"stats", file}, "11\t10\t1\t2\t3\t1\t1\t1\t"},
      {{"stats", "--flag0", file}, "11\t10\t1\t2\t3\t1\t1\t1\t"},
      {{"stats", "--exclude", "fixed", file}, "11\t10\t1\t2\t3\t1\t1\t1\t"},
      {{"stats", "--exclude=smart", file}, "9\t8\t1\t1\t2\t0\t0\t0\t"},
      {{"stats", "--flag0", "--exclude", "smart", file}, "9\t8\t1\t1\t2\t0\t0\t0\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    for (const char* locale : {"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
      const Result r = Run(c.args, locale);
      EXPECT_EQ(r.exit_code, 0) << r.err.constData();
      EXPECT_EQ(r.out.split('\n').value(1).left(14 + c.whzTotal.size()),
                "WHZ\tall\ttotal\t" + c.whzTotal)
          << locale;
    }
  }
  const Result report = Run({"report", "--exclude", "smart", file});
  EXPECT_EQ(report.exit_code, 0) << report.err.constData();
  EXPECT_TRUE(report.out.contains("\nTotal:\t9\t11.1\t"));
  EXPECT_TRUE(report.out.contains("only z-scores without a SMART flag"));
  EXPECT_EQ(Run({"report", "--exclude", "fixed", file}).out, Run({"report", "--flag0", file}).out);
  for (const QStringList& bad :
       {QStringList{"stats", "--exclude", "all", file}, QStringList{"report", file, "--exclude"},
        QStringList{"plausibility", "--by", "sex", file},
        QStringList{"plausibility", "--flag0", file}}) {
    const Result r = Run(bad);
    EXPECT_EQ(r.exit_code, 2) << bad.join(' ').toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
}

TEST_F(SurveyTool, PlausibilityIsOneTsvLinePerGroupWithPointsAlways) {
  const QString file = Write(SmartFlagSurvey());
  const Result all = Run({"plausibility", file});
  ASSERT_EQ(all.exit_code, 0) << all.err.constData();
  const QList<QByteArray> lines = all.out.split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("group\tn\tevaluated\tflagged\tflagged_p\tflagged_p_class\t"));
  EXPECT_TRUE(
      lines[0].endsWith("\tscore\tscore_class\tmissing_whz_p\tdispersion_index\t"
                        "dispersion_p"));
  const QList<QByteArray> cells = lines[1].split('\t');
  ASSERT_EQ(cells.size(), 33);
  // Eleven children of 6-59 months, one with oedema and no WHZ, two flags.
  EXPECT_EQ(cells.mid(0, 7), QList<QByteArray>({"all", "11", "10", "2", "0.20000000000000001",
                                                "Problematic", "20"}));
  EXPECT_EQ(cells[30], "0.090909090909090912");  // 1 / 11
  for (const char* locale : {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"})
    EXPECT_EQ(Run({"plausibility", file}, locale).out, all.out) << locale;

  const Result byCluster = Run({"plausibility", "--by", "cluster", file});
  ASSERT_EQ(byCluster.exit_code, 0) << byCluster.err.constData();
  QList<QByteArray> groups;
  for (const QByteArray& line : byCluster.out.split('\n').mid(1))
    if (!line.isEmpty()) groups << line.split('\t')[0];
  EXPECT_EQ(groups, QList<QByteArray>({"cluster:1", "cluster:3"}));
  const Result byTeam = Run({"plausibility", "--by=team", file});
  EXPECT_TRUE(byTeam.out.contains("\nteam:1\t11\t10\t2\t")) << byTeam.out.constData();
}

TEST_F(SurveyReports, StatsAreTheReportsFiguresUnroundedWithPointsAlways) {
  const QByteArray header =
      "indicator\tset\tage_group\tN\tT\tE\tL3\tL2\tH1\tH2\tH3\tmean\tsd\tp_L3\tlo_L3\thi_L3\t"
      "p_L2\tlo_L2\thi_L2\tp_H1\tlo_H1\thi_H1\tp_H2\tlo_H2\thi_H2\tp_H3\tlo_H3\thi_H3";
  const Result c = Run({"stats", file_});
  EXPECT_EQ(c.exit_code, 0) << c.err.constData();
  EXPECT_TRUE(c.err.isEmpty()) << c.err.constData();
  EXPECT_EQ(Run({"stats", file_}, "de_DE.UTF-8").out, c.out);

  const QList<QByteArray> lines = c.out.split('\n');
  // Header, 3 sets x (5 indicators x (total + 6 groups) + MUAC and combined
  // wasting x (total + the 6 groups' parts within 6-59 months)), 4
  // indicators x 2 clusters (nobody's arm was measured), MUAC in cluster 3
  // (the child with oedema), combined wasting in clusters 1 and 3, and the
  // empty piece after the last line feed.
  ASSERT_EQ(lines.size(), 1 + 3 * (35 + 2 * 7) + 8 + 1 + 2 + 1) << c.out.constData();
  EXPECT_TRUE(lines[0].startsWith(header + "\tn_children\tclusters\t")) << lines[0].constData();
  EXPECT_TRUE(lines.last().isEmpty());
  // The columns before the design's, as they were.
  const auto old = [](const QByteArray& line) { return line.split('\t').mid(0, 28).join('\t'); };
  // The mean -8.48 / 9; hi_L3 = 0.2 + 1.96 sqrt(0.016) + 0.05.
  EXPECT_EQ(old(lines[1]),
            "WHZ\tall\ttotal\t10\t9\t1\t2\t3\t0\t0\t0\t-0.9422222222\t1.398443579\t0.2\t0\t"
            "0.4979225686\t0.3\t0\t0.6340309842\t0\t0\t0.05\t0\t0\t0.05\t0\t0\t0.05");
  EXPECT_EQ(old(lines[4]),
            "WHZ\tall\t24-35\t5\t4\t1\t2\t3\t0\t0\t0\t-1.855\t1.772277254\t0.4\t0\t"
            "0.9294144851\t0.6\t0.07058551492\t1\t0\t0\t0.1\t0\t0\t0.1\t0\t0\t0.1");
  // No child: the counts, and every other cell empty.
  EXPECT_EQ(old(lines[7]), "WHZ\tall\t54-59\t0\t0\t0\t0\t0\t0\t0\t0" + QByteArray(17, '\t'));
  // A short row leaves the cells above +1 SD empty.
  EXPECT_EQ(old(lines[8]),
            "HAZ\tall\ttotal\t10\t10\t0\t0\t1\t\t\t\t-0.727\t0.8004866575\t0\t0\t0.05\t0.1\t0\t"
            "0.3359419264" +
                QByteArray(9, '\t'));
  EXPECT_TRUE(c.out.contains(
      "\nWHZ\tcluster:3\ttotal\t5\t4\t1\t1\t2\t0\t0\t0\t-0.9025\t1.263022169\t0.2\t0\t"
      "0.6506154589\t0.4\t0\t0.9294144851\t0\t0\t0.1\t0\t0\t0.1\t0\t0\t0.1\t"));
  EXPECT_FALSE(c.out.contains("cluster:2"));

  // Under the design: WHZ of all children, clusters 1 and 3 of five each.
  // Below -3: one in each, p = 0.2 and Z_c = 0: SE 0, deff 0. Below -2: 1
  // and 2, p = 0.3, Z_c = -/+0.05, V = 2 * 0.005, SE 0.1; s^2 = 10/9 * 0.21,
  // deff = 0.01 / (s^2 / 10) = 3/7; logit(0.3) -/+ t(0.975, 1) * 0.1 / 0.21.
  // As a simple random sample without weights every deff is 1.
  const QList<QByteArray> names = lines[0].split('\t');
  const auto figure = [&](const QByteArray& line, const char* name) {
    return line.split('\t').value(static_cast<int>(names.indexOf(name)));
  };
  const double t1 = 12.706204736174694;
  const auto expit = [](double x) { return 1 / (1 + std::exp(-x)); };
  const double logit = std::log(0.3 / 0.7);
  const QByteArray srs = Run({"stats", "--design", "srs", file_}).out.split('\n').value(1);
  EXPECT_EQ(Run({"stats", "--design=cluster", file_}).out, c.out);
  struct Figure {
    const QByteArray& line;
    const char* name;
    double value;
  } figures[] = {
      {lines[1], "n_children", 10},
      {lines[1], "clusters", 2},
      {lines[1], "dp_L3", 0.2},
      {lines[1], "dse_L3", 0},
      {lines[1], "deff_L3", 0},
      {lines[1], "dp_L2", 0.3},
      {lines[1], "dse_L2", 0.1},
      {lines[1], "deff_L2", 3.0 / 7},
      {lines[1], "dlo_L2", expit(logit - t1 * 0.1 / 0.21)},
      {lines[1], "dhi_L2", expit(logit + t1 * 0.1 / 0.21)},
      {lines[1], "dmean", -8.48 / 9},
      {srs, "n_children", 10},
      {srs, "clusters", 10},
      {srs, "deff_L2", 1},
      {srs, "dmean_deff", 1},
  };
  for (const Figure& f : figures) {
    const QByteArray cell = figure(f.line, f.name);
    EXPECT_FALSE(cell.isEmpty()) << f.name;
    EXPECT_NEAR(cell.toDouble(), f.value, 1e-12 * std::max(1.0, std::fabs(f.value))) << f.name;
  }
  EXPECT_EQ(Run({"stats", "--design", "pps", file_}).exit_code, 2);

  // Flag mode: every flag is 0 but the oedema rule's, so the same figures.
  const QList<QByteArray> flag0 = Run({"stats", "--flag0", file_}).out.split('\n');
  EXPECT_EQ(flag0, lines);

  // NCHS: three indicators, no BMI-for-age.
  const Result nchs = Run({"--reference", "nchs", "stats", file_});
  EXPECT_EQ(nchs.exit_code, 0) << nchs.err.constData();
  EXPECT_EQ(nchs.out.count('\n'), 1 + 3 * (21 + 2 * 7) + 6 + 1 + 2);
  EXPECT_FALSE(nchs.out.contains("\nBAZ\t"));
}

// Children measured with the arm band alone (months typed, no weight or
// height), MUAC in centimetres with the regional decimal sign of the file:
// 5 and 60 months are outside 6-59; 11.4 is below 115 mm, 11.5 and 12.4
// below 125 mm only, 12.5 below neither; oedema without a reading; a weight
// of 3.
QByteArray ArmBandSurvey(char decimal) {
  const std::pair<const char*, const char*> children[] = {
      {"5", "11.0"},  {"6", "11.4"},  {"59", "11.5"}, {"60", "11.0"},
      {"30", "12.4"}, {"30", "12.5"}, {"30", ""},     {"30", "13.0"}};
  QByteArray file = "ymd\r\n" + kHeader + "\r\n";
  int id = 0;
  for (const auto& [months, muac] : children) {
    ++id;
    file += Fields({{2, id % 2 ? "1" : "2"},
                    {4, QByteArray::number(id)},
                    {6, id % 2 ? "m" : "f"},
                    {8, months},
                    {10, id == 7 ? "y" : "n"},
                    {18, Decimal(muac, decimal)},
                    {26, id == 8 ? "3" : ""}});
  }
  return file +
         "\xA5Options\r\nyes\r\nyes\r\nyes\r\nyes\r\nyes\r\n0\r\n6\r\n12\r\n24\r\n36\r\n48\r\n60\r"
         "\n"
         "\xA5Variables\r\nSurveydate\tdate\t\t\t\t\t\t\t\t\t\t\r\n";
}

TEST_F(SurveyTool, MuacAndCombinedWastingInStatsAndReport) {
  // Children 2, 3, 5, 6, 8 (weight 3) with a reading, child 7 with oedema:
  // N 8, T 7, 2 below 115 mm (child 2 and oedema), 4 below 125 mm. The mean
  // (11.4 + 11.5 + 12.4 + 12.5 + 3 * 13.0) / 7 = 12.4 cm, SD sqrt(2.9 / 6).
  const QByteArray figures = "\t8\t7\t1\t2\t4\t\t\t\t";
  for (const auto& [locale, decimal] :
       {std::pair{"C", '.'}, std::pair{"en_US.UTF-8", '.'}, std::pair{"en_GB.UTF-8", '.'},
        std::pair{"de_DE.UTF-8", ','}}) {
    SCOPED_TRACE(locale);
    const QString file = Write(ArmBandSurvey(decimal));
    const Result stats = Run({"stats", file}, locale);
    EXPECT_EQ(stats.exit_code, 0) << stats.err.constData();
    const QList<QByteArray> lines = stats.out.split('\n');
    const auto line = [&](const QByteArray& start) {
      for (const QByteArray& l : lines)
        if (l.startsWith(start + '\t')) return l;
      return "(no " + start + ")";
    };
    const auto cells = [](const QByteArray& l, int from, int to) {
      return Joined(l.split('\t').mid(from, to - from));
    };
    const QByteArray muac = line("MUAC\tall\ttotal");
    EXPECT_EQ(cells(muac, 3, 13),
              cells("MUAC\tall\ttotal" + figures + "12.4\t0.6952217872", 3, 13));
    EXPECT_EQ(cells(muac, 13, 14), "0.25");  // p_L3: 2 / 8
    EXPECT_EQ(cells(muac, 16, 17), "0.5");   // p_L2: 4 / 8
    // Combined wasting: the same children (none has a WHZ), no mean.
    const QByteArray gam = line("GAM\tall\ttotal");
    EXPECT_EQ(cells(gam, 3, 13), cells("GAM\tall\ttotal" + figures + "\t", 3, 13));
    EXPECT_EQ(cells(gam, 13, 17), cells(muac, 13, 17));
    // The group 0-5 has no line; 48-60 is cut to 48-59: the child of 59
    // months, not the one of 60.
    EXPECT_EQ(line("MUAC\tall\t0-5"), "(no MUAC\tall\t0-5)");
    EXPECT_EQ(cells(line("MUAC\tall\t48-59"), 3, 13), "1\t1\t0\t0\t1\t\t\t\t11.5\t0");
    // By sex and cluster: the boys are the odd children, 3 (11.5), 5 (12.4)
    // and 7 (oedema) counting; cluster 2 the even ones, 2 (11.4), 6 and 8
    // counting.
    EXPECT_EQ(cells(line("MUAC\tboys\ttotal"), 3, 8), "3\t2\t1\t1\t3");
    EXPECT_EQ(cells(line("GAM\tcluster:2\ttotal"), 3, 8), "5\t5\t0\t1\t1");

    // Under the design (clusters 1 and 2, child 8 weighing 3): cluster
    // 1 holds 3 of weight, 1 severe and 3 global; cluster 2 holds 5, 1 and
    // 1. Z_c = (y_c - p w_c) / 8: L3 +-1/32, so SE = sqrt(2 * 2 / 32^2) =
    // 0.0625; L2 +-3/16, SE 0.375. Design effects V / (s^2 / n) with
    // s^2 = 6/5 * p (1 - p): 5/48 and 2.8125. The mean: totals -+0.9 / 7
    // (children 3 and 5; 2, 6 and 8), SE 1.8 / 7; the weighted spread 2.9,
    // s^2 = 5/4 * 2.9 / 7, design effect (1.8 / 7)^2 / (s^2 / 5).
    const auto number = [&](const QByteArray& l, int at) {
      return l.split('\t').value(at).toDouble();
    };
    for (const QByteArray& l : {muac, gam}) {
      SCOPED_TRACE(l.constData());
      EXPECT_EQ(cells(l, 28, 30), "6\t2");  // the children (unweighted), the clusters
      EXPECT_DOUBLE_EQ(number(l, 30), 0.25);
      EXPECT_DOUBLE_EQ(number(l, 31), 0.0625);
      EXPECT_DOUBLE_EQ(number(l, 34), 5.0 / 48);
      EXPECT_DOUBLE_EQ(number(l, 35), 0.5);
      EXPECT_DOUBLE_EQ(number(l, 36), 0.375);
      EXPECT_DOUBLE_EQ(number(l, 39), 2.8125);
    }
    EXPECT_DOUBLE_EQ(number(muac, 55), 12.4);
    EXPECT_NEAR(number(muac, 56), 1.8 / 7, 1e-12);
    const double s2 = 5.0 / 4 * 2.9 / 7;
    EXPECT_NEAR(number(muac, 59), (1.8 / 7) * (1.8 / 7) / (s2 / 5), 1e-12);
    EXPECT_EQ(cells(gam, 55, 60), "\t\t\t\t");  // combined wasting has no mean
    // As a simple random sample every child is a cluster of its own.
    const QByteArray srs = Run({"stats", "--design", "srs", file}, locale).out;
    const qsizetype at = srs.indexOf("\nMUAC\tall\ttotal\t");
    ASSERT_GE(at, 0) << srs.constData();
    EXPECT_EQ(cells(srs.mid(at + 1, srs.indexOf('\n', at + 1) - at - 1), 28, 30), "6\t6");

    const Result report = Run({"report", file}, locale);
    EXPECT_EQ(report.exit_code, 0) << report.err.constData();
    // The mean MUAC with four digits: 12.78 cm keeps its hundredths. The
    // intervals are the design's: logit(0.25) -/+ t(0.975, 1) * 0.0625 /
    // (0.25 * 0.75) gives 0.5 % to 95.8 %; N counts the children.
    const QByteArray interval = Decimal("25.0\t(0.5%, 95.8%) \t50.0\t(0.0%, 100.0%) ", decimal);
    const QByteArray effects = Decimal("Design effect:\t\t0.10\t\t2.81\n", decimal);
    EXPECT_EQ(Block(report.out, "Age groups (months)\tN\tMUAC (%)\n"),
              "Age groups (months)\tN\tMUAC (%)\n"
              "\t\t% < 115 mm\t(95% CI)\t% < 125 mm\t(95% CI)\tMean (cm)\tSD (cm)\n"
              "Total:\t6\t" +
                  interval + Decimal("\t12.40\t 0.70\n", decimal) + effects +
                  Decimal("(6-11)\t1\t100.0\t\u2013\t100.0\t\u2013\t11.40\t 0.00\n"
                          "(12-23)\t0\n"
                          "(24-35)\t4\t16.7\t(0.0%, 100.0%) \t33.3\t(0.0%, 100.0%) \t12.78\t 0.30\n"
                          "(36-47)\t0\n"
                          "(48-59)\t1\t 0.0\t\u2013\t100.0\t\u2013\t11.50\t 0.00\n",
                          decimal));
    EXPECT_TRUE(
        report.out.contains("\nAge groups (months)\tN\tCombined wasting (%)\n"
                            "\t\t% severe\t(95% CI)\t% global\t(95% CI)\n"
                            "Total:\t6\t" +
                            interval + "\n" + effects))
        << report.out.constData();
  }
}

TEST_F(SurveyReports, MilestonesAreTheBytesOfTheRtfFile) {
  // Sitting: children 4, 7, 8 are past 9.4 months, child 7 failed: 1/3,
  // p = 0.333, h = 1.96 sqrt(0.0741) + 1/6 = 0.700. Standing with
  // assistance (11.7 months): 4 and 8, none failed: 0/2, up to 1/4.
  // Crawling (13.9): 8 failed with "2": 1/2. Walking with assistance
  // (14.1): 0/2. Standing alone (17.4): child 8 not assessed: 0/1.
  // Walking alone (18.0): 8 failed: 1/2. Composite: 7 and 8 of 4, 7, 8.
  // Child 1 is past 24 months and in no count.
  for (const auto& [locale, decimal] : {std::pair{"C", '.'}, std::pair{"de_DE.UTF-8", ','}}) {
    SCOPED_TRACE(locale);
    const Result r = Run({"milestones", file_}, locale);
    EXPECT_EQ(r.exit_code, 0) << r.err.constData();
    const QByteArray expected =
        R"({\rtf1{\fonttbl{\f0\fnil Times New Roman;}{\f40\froman\fcharset162\fprq2 Times New Roman Tur;}})"
        R"(\paperw11906\paperh16838\pard\f0\fs30\b Results Motor Milestones \b0\fs24\par\tql\tx3500 \par )"
        R"(Prevalence of failure to achieve the milestone at 24 months (95% C.I.):\par\par )" +
        Decimal(
            "Sitting without support (1/3):\t33.3% (0.0%, 100.0%) \\par "
            "Standing with Assistance (0/2):\t 0.0% (0.0%, 25.0%) \\par "
            "Hands and Knees crawling (1/2):\t50.0% (0.0%, 100.0%) \\par "
            "Walking with Assistance (0/2):\t 0.0% (0.0%, 25.0%) \\par "
            "Standing Alone (0/1):\t 0.0% (0.0%, 50.0%) \\par "
            "Walking Alone (1/2):\t50.0% (0.0%, 100.0%) \\par "
            "\\par The composite failure = 2 / 3\t66.7% (0.0%, 100.0%) \\par ",
            decimal) +
        R"( \par \par\par\b Listing of non achievers: \b0\par\par\pard\tql\tx1500\tql\tx3000 )"
        "\\par Sitting without support: \\par Row No.\tID\tAge \\par 7\t7\t10 \\par "
        "\\par Hands and Knees crawling: \\par Row No.\tID\tAge \\par 8\t8\t18 \\par "
        "\\par Walking Alone: \\par Row No.\tID\tAge \\par 8\t8\t18 \\par "
        R"(\par\pard\par })"
        "\r\n";
    EXPECT_EQ(r.out, expected);
  }
}

TEST_F(SurveyReports, WithoutTheLanguageFileTheReportsAreRefused) {
  ASSERT_TRUE(QFile::remove(home_.filePath(QStringLiteral("language.dat"))));
  for (const char* command : {"report", "milestones"}) {
    const Result r = Run({command, file_});
    EXPECT_EQ(r.exit_code, 2) << command;
    EXPECT_TRUE(r.out.isEmpty()) << command;
    EXPECT_TRUE(r.err.contains("language.dat")) << command << " " << r.err.constData();
  }
  // The tidy figures name indicators by their column, not by a text.
  EXPECT_EQ(Run({"stats", file_}).exit_code, 0);
}

TEST_F(SurveyReports, ChartBarsOfClustersAndAgeGroupsWithPointsAlways) {
  const QByteArray header = "label\tn\tmean\tsd\tleft\ttop\tright\tbottom\twhisker\n";
  // Every mean is negative: the bars hang from the top of the plot (y 40),
  // scaled by the deepest whisker, cluster 1's -0.974 - 1.6468.
  const Result clusters = Run({"chart", "--by", "cluster", file_});
  EXPECT_EQ(clusters.exit_code, 0) << clusters.err.constData();
  EXPECT_TRUE(clusters.err.isEmpty()) << clusters.err.constData();
  EXPECT_EQ(clusters.out, header +
                              "1\t5\t-0.974\t1.646824216\t35\t40\t217\t140\t310\n"
                              "3\t5\t-0.9025\t1.263022169\t235\t40\t417\t132\t263\n");
  EXPECT_EQ(Run({"chart", "--indicator=WHZ", "--by=cluster", file_}, "de_DE.UTF-8").out,
            clusters.out);
  EXPECT_EQ(Run({"chart", "--by", "cluster", "--", file_}).out, clusters.out);

  // The file's own age groups; the child with oedema counts in 24-35 but not
  // in its mean, and the empty last group draws an empty bar.
  const Result ages = Run({"chart", "--by", "age", file_});
  EXPECT_EQ(ages.exit_code, 0) << ages.err.constData();
  EXPECT_EQ(ages.out, header +
                          "0-11\t1\t-0.39\t0\t35\t40\t87\t69\t69\n"
                          "12-23\t2\t-0.02\t0.113137085\t101\t40\t153\t41\t49\n"
                          "24-35\t5\t-1.855\t1.772277254\t168\t40\t220\t178\t310\n"
                          "36-47\t1\t-0.11\t0\t235\t40\t287\t48\t48\n"
                          "48-53\t1\t-0.52\t0\t301\t40\t353\t78\t78\n"
                          "54-59\t0\t0\t0\t368\t40\t420\t40\t40\n");
}

TEST_F(SurveyReports, ChartDistributionNeedsThirteenChildren) {
  // Nine children have a WHZ: too few, said on standard error.
  const Result few = Run({"chart", file_});
  EXPECT_EQ(few.exit_code, 0) << few.err.constData();
  EXPECT_EQ(few.out,
            "set\tn\tweighted_n\tmean\tsd\th\tstep\nall\t9\t9\t\t\t\t\nset\tz\tdensity\tx\ty\n");
  EXPECT_TRUE(few.err.contains("at least 13")) << few.err.constData();

  // The ten children twice: 18 values, every 10/18 z units from -5 to 5.
  const QList<QByteArray> lines = ReportSurvey().split('\n');
  QByteArray twice;
  for (int i = 0; i < lines.size(); ++i) {
    twice += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    if (i == 11)
      for (int j = 2; j <= 11; ++j) twice += lines[j] + "\n";
  }
  const QString file = Write(twice, QStringLiteral("twice.qns"));
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    const Result r = Run({"chart", "--indicator", "WHZ", "--by", "all", file}, locale);
    EXPECT_EQ(r.exit_code, 0) << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
    const QList<QByteArray> out = r.out.split('\n');
    ASSERT_EQ(out.size(), 2 + 1 + 19 + 1) << r.out.constData();
    EXPECT_EQ(out[1], "all\t18\t18\t-0.9422222222\t1.35668955\t0.6849651698\t0.5555555556");
    EXPECT_EQ(out[2], "set\tz\tdensity\tx\ty");
    EXPECT_EQ(out[3], "all\t-5\t0.02685262416\t29\t294");
    EXPECT_EQ(out[3 + 9], "all\t0\t0.3639388475\t229\t92");
    EXPECT_EQ(out[3 + 12], "all\t1.666666667\t0\t295\t310");
    EXPECT_EQ(out[3 + 18], "all\t5\t0\t429\t310");
  }

  // By sex: nine girls and boys at most, so twice the message.
  const Result sex = Run({"chart", "--indicator", "HAZ", "--by", "sex", file_});
  EXPECT_EQ(sex.exit_code, 0);
  EXPECT_TRUE(
      sex.out.startsWith("set\tn\tweighted_n\tmean\tsd\th\tstep\ngirls\t4\t4\t\t\t\t\n"
                         "boys\t6\t6\t\t\t\t\n"))
      << sex.out.constData();
  EXPECT_EQ(sex.err.count("at least 13"), 2);
}

TEST_F(SurveyTool, ChartOfChildrenAllAlikeHasNoDensity) {
  // Thirteen children with the same measurements: no spread, no curve.
  QByteArray file = "dmy\r\n" + kHeader + "\r\n";
  for (int i = 0; i < 13; ++i)
    file += Line({"15.03.2005", "1", "1", QByteArray::number(i + 1), "1", "m", "01.01.2003", "",
                  "12.5", "n", "h", "88.0"});
  const Result r = Run({"chart", Write(file)});
  EXPECT_EQ(r.exit_code, 0) << r.err.constData();
  const QList<QByteArray> out = r.out.split('\n');
  ASSERT_EQ(out.size(), 4) << r.out.constData();
  EXPECT_TRUE(out[1].startsWith("all\t13\t13\t")) << out[1].constData();
  EXPECT_TRUE(out[1].endsWith("\t0\t0\t0.7692307692")) << out[1].constData();
  EXPECT_EQ(out[2], "set\tz\tdensity\tx\ty");
}

}  // namespace

namespace {

// Arm circumference-for-age from "MUAC (cm)": z-scores worked out from the
// published rows outside the program (ages in days from the months,
// rounded), then the report's table and the figures of the three children.
TEST_F(SurveyTool, ArmCircumferenceForAgeIsComputedAndReported) {
  QByteArray file = "ymd\r\n" + kHeader + "\r\n";
  const struct {
    QByteArray cluster, sex, months, muac;
  } children[] = {
      {"1", "m", "10", "12.0"},  // day 304: -2.49
      {"1", "f", "30", "15.5"},  // day 913: 0.14
      {"2", "m", "40", "13.0"},  // day 1218: -2.54
  };
  int id = 0;
  for (const auto& c : children) {
    file += Fields(
        {{2, c.cluster}, {4, QByteArray::number(++id)}, {6, c.sex}, {8, c.months}, {18, c.muac}});
  }
  const QString path = Write(file);

  const Result table = Run({"table", path});
  ASSERT_EQ(table.exit_code, 0) << table.err.constData();
  const QList<QByteArray> rows = table.out.split('\n');
  ASSERT_EQ(rows.size(), 5);
  const QByteArray muacz[] = {"-2.49", " 0.14", "-2.54"};
  for (int r = 0; r < 3; ++r) {
    const QList<QByteArray> cells = rows[r + 1].split('\t');
    EXPECT_EQ(cells[21], muacz[r]) << r;
    EXPECT_EQ(cells[16], "") << "FLAG stays as it was";
  }

  const Result stats = Run({"stats", path});
  ASSERT_EQ(stats.exit_code, 0) << stats.err.constData();
  // -2.49, 0.14, -2.54: none below -3, two below -2.
  EXPECT_TRUE(stats.out.contains(
      "\nMUACZ\tall\ttotal\t3\t3\t0\t0\t2\t\t\t\t-1.63\t1.533068818\t0\t0\t0.1666666667\t"
      "0.6666666667\t0\t1" +
      QByteArray(10, '\t')))
      << stats.out.constData();
  EXPECT_TRUE(stats.out.contains("\nMUACZ\tcluster:2\ttotal\t1\t1\t0\t0\t1\t"));

  const Result report = Run({"report", path});
  ASSERT_EQ(report.exit_code, 0) << report.err.constData();
  // The table after the BMI-for-age one of each set.
  const qsizetype bmi = report.out.indexOf("\tBMI-for-age (%)\n");
  ASSERT_GT(bmi, 0);
  EXPECT_EQ(report.out.indexOf(
                "\nAge groups (months)\tN\tMUAC-for-age (%)\n\t\t% < -3SD\t(95% CI)\t% < -2SD\t"
                "(95% CI)\tMean\tSD\nTotal:\t3\t 0.0\t\xE2\x80\x93\t66.7\t(0.0%, 100.0%) \t"
                "-1.63\t1.53\n"),
            report.out.indexOf("\nAge groups (months)", bmi))
      << report.out.constData();
  EXPECT_EQ(report.out.count("\tMUAC-for-age (%)\n"), 4);  // three sets and the clusters

  // Under NCHS: no arm circumference z-scores and no table.
  const Result nchs = Run({"--reference", "nchs", "table", path});
  ASSERT_EQ(nchs.exit_code, 0);
  EXPECT_EQ(nchs.out.split('\n')[1].split('\t')[21], "");
  EXPECT_FALSE(Run({"--reference", "nchs", "report", path}).out.contains("MUAC-for-age"));

  // Without the table of the four, the column stays as the file holds it.
  ASSERT_TRUE(QFile::remove(home_.filePath(QString::fromLatin1(kAdditionalReferenceFileName))));
  QByteArray held = file;
  held.replace("\t12.0\t\t\t\t\t", "\t12.0\t\t\t\t-9.99\t");
  const Result without = Run({"table", Write(held)});
  ASSERT_EQ(without.exit_code, 0) << without.err.constData();
  EXPECT_TRUE(without.err.isEmpty()) << without.err.constData();
  EXPECT_EQ(without.out.split('\n')[1].split('\t')[21], "-9.99");
}

}  // namespace
