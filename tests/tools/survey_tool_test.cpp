// mensor-survey end to end: the built program on survey files written by
// hand, under the C locale and a German one, with both references.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "indicators.h"
#include "reference_table.h"

namespace {

constexpr double kDaysPerMonth = 30.4375000001;

const ReferenceTableData& Table() {
  static const std::unique_ptr<ReferenceTableData> table = [] {
    auto t = std::make_unique<ReferenceTableData>();
    LoadReferenceTableFrom(MENSOR_BIN_DIR "/mensor_qor2005.dat", *t);
    return t;
  }();
  return *table;
}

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
  CalculateIndicators(rec, curves, selector, Table());
  return {ZCell(rec.z_wh, decimal), ZCell(rec.z_ha, decimal), ZCell(rec.z_wa, decimal),
          ZCell(rec.z_bmi, decimal)};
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
}

TEST_F(SurveyTool, AFileThatIsNotASurveyIsExitStatusTwo) {
  const QString letter = Write("Dear colleague,\r\nthe data follow.\r\n", "letter.qns");
  for (const char* command : {"table", "check"}) {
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

TEST_F(SurveyTool, BadUsageIsExitStatusTwo) {
  const QString file = Write(kSurvey);
  const QStringList cases[] = {{},
                               {"tables", file},
                               {"table"},
                               {"table", file, file},
                               {"--reference", "who", "table", file},
                               {"table", "--fast", file}};
  for (const QStringList& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.exit_code, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(r.err.isEmpty());
  }
  const Result help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.contains("table") && help.out.contains("check"));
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

}  // namespace
