// The survey file: reading, writing, round trips in every date order and
// under two regional formats, and what is reported instead of dropped.
#include "survey/survey_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <climits>
#include <clocale>

#include "common/cp1252.h"
#include "survey/survey_columns.h"
#include "survey_file_support.h"

namespace {

using namespace SurveyColumn;
using namespace survey_test;

constexpr int kFields = 34;  // 33 standard columns and the empty last field

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// A survey as read and recomputed from bytes.
Survey Read(const QByteArray& bytes, SurveyReadResult* out = nullptr,
            const QString& name = QStringLiteral("survey.qns")) {
  QTemporaryDir dir;
  Survey survey = NewEmptySurvey();
  const SurveyReadResult result = ReadSurvey(Write(dir, name, bytes), survey, Standard());
  EXPECT_TRUE(result.ok) << result.error.toStdString();
  if (out != nullptr) *out = result;
  return survey;
}

// Three children, dates written in `order`, a user variable holding a date
// and one holding text with letters beyond ASCII.
QByteArray ThreeChildren(const char* order) {
  const QString o = QString::fromLatin1(order);
  auto date = [&](int y, int m, int d) {
    const QString dd = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    const QString yy = QString::number(y);
    if (o == QLatin1String("dmy")) return dd + '.' + mm + '.' + yy;
    if (o == QLatin1String("mdy")) return mm + '/' + dd + '/' + yy;
    return yy + '-' + mm + '-' + dd;
  };
  const int fields = kFields + 2;
  QStringList lines = {o, StandardHeader({QStringLiteral("Visit2"), QStringLiteral("Village")})};
  QStringList a = {date(2005, 3, 15), "1", "1",    "1", "1", "m",
                   date(2003, 1, 1),  "",  "12.5", "n", "h", "88.0"};
  QStringList b = {date(2005, 3, 15), "1", "2", "2", "1", "f", "", "30", "11,2", "y", "l", "85"};
  QStringList c = {date(2005, 3, 16), "7", "1",   "3", "2", "m",
                   date(2004, 2, 29), "",  "9.1", "n", "l", "74.5"};
  for (int i = a.size(); i < 33; ++i) a << QString(), b << QString(), c << QString();
  a << date(2005, 4, 1) << QString::fromUtf8("Müller");
  b << "" << QString::fromUtf8("Łódź");
  c << date(2005, 4, 2) << "Kibera";
  lines << DataLine(a, fields) << DataLine(b, fields) << DataLine(c, fields);
  lines << DataLine({date(2005, 3, 17)}, fields);  // a date only: not a survey row
  lines << QStringLiteral("\xA5Options") << "yes"
        << "no"
        << "yes"
        << "no"
        << "yes"
        << "0"
        << "6"
        << "12"
        << "24"
        << "36"
        << "48"
        << "60";
  lines << QStringLiteral("\xA5Variables");
  for (int col = 1; col <= 33; ++col)
    lines << DataLine({QString::fromLatin1(Header(col)), "numeric", "label", "", "", ""}, 11);
  lines << DataLine({"Visit2", "date", "second visit", "x", "", ""}, 11);
  lines << DataLine({"Village", "character", "", "", "", ""}, 11);
  QByteArray bytes;
  for (const QString& l : lines) bytes += ToCp1252(l) + "\r\n";
  return bytes;
}

TEST(SurveyFile, ReadWriteReadGivesTheSameBytesInEveryDateOrderAndRegion) {
  for (const Regional& regional : {kIso, kGerman}) {
    for (const char* order : {"dmy", "mdy", "ymd"}) {
      SCOPED_TRACE(std::string(regional.name) + " " + order);
      Use(regional);
      Survey first = Read(ThreeChildren(order));
      MarkRepeatedHeaders(first);
      const QByteArray written = EncodeSurveyFile(first);
      Survey second = Read(written);
      MarkRepeatedHeaders(second);
      EXPECT_EQ(EncodeSurveyFile(second), written);

      // What the file held arrives in the regional form.
      const bool german = regional.decimal == ',';
      EXPECT_EQ(ParseRegionalDate(second.table.text(SurveyDate, 1)), QDate(2005, 3, 15));
      EXPECT_EQ(second.table.text(Weight, 1), german ? "12,5" : "12.5");
      EXPECT_EQ(second.table.text(Weight, 2), german ? "11,2" : "11.2");
      EXPECT_EQ(second.table.text(Months, 1), german ? " 26,41" : " 26.41");
      EXPECT_EQ(second.table.text(kFirstUserColumn, 0), "Visit2");
      // A date in a user column is not a number: its dots stay.
      const QString visit2 = second.table.text(kFirstUserColumn, 1);
      EXPECT_TRUE(visit2.contains(QLatin1Char('.')) || visit2.contains(QLatin1Char('/')) ||
                  visit2.contains(QLatin1Char('-')))
          << visit2.toStdString();
      EXPECT_EQ(second.table.text(kFirstUserColumn + 1, 1), QString::fromUtf8("Müller"));
      EXPECT_EQ(second.table.text(kFirstUserColumn + 1, 2), QString::fromUtf8("?ódz"));
      EXPECT_EQ(second.table.text(kFirstUserColumn + 1, 3), "Kibera");
      EXPECT_FALSE(IsSurveyRow(second.table, 4));
      EXPECT_FALSE(written.contains("2005-03-17") || written.contains("17.03.2005") ||
                   written.contains("03/17/2005"));
      EXPECT_EQ(second.variables[kFirstUserColumn].label, "second visit");
      EXPECT_EQ(second.variables[kFirstUserColumn].note, "x");
      EXPECT_FALSE(second.options.auto_household);
      EXPECT_FALSE(second.options.auto_team);
      EXPECT_TRUE(second.options.auto_id);
    }
  }
}

TEST(SurveyFile, AFileInTheRegionalFormReadsAndWritesBackUnchanged) {
  Use(kGerman);
  const Survey survey = Read(ThreeChildren("dmy"));
  const QByteArray once = EncodeSurveyFile(survey);
  Survey again = Read(once);
  EXPECT_EQ(EncodeSurveyFile(again), once);
  EXPECT_TRUE(once.startsWith("dmy\r\nSurveydate\tCluster\t"));
  EXPECT_TRUE(once.contains("\tVisit2\tVillage\t\t\r\n"));
  // A header that reads as a number is a name all the same.
  Survey named = survey;
  named.table.setText(kFirstUserColumn, 0, QStringLiteral("2.5"));
  EXPECT_TRUE(EncodeSurveyFile(named).contains("\tEDOB\t2.5\tVillage\t\t\r\n"));
  EXPECT_TRUE(
      once.contains("\r\n15.03.2005\t1\t1\t1\t1\tm\t01.01.2003\t 26,41\t12,5\tn\th\t88,0\t"));
  EXPECT_TRUE(
      once.contains("\r\n\xA5Options\r\nyes\r\nno\r\nyes\r\nno\r\nyes\r\n0\r\n6\r\n12\r\n24\r\n"
                    "36\r\n48\r\n60\r\n\xA5Variables\r\nSurveydate\tdate\t"));
  EXPECT_TRUE(once.endsWith("Village\tcharacter\t\t\t\t\t\t\t\t\t\t\r\n"));
  EXPECT_TRUE(once.contains("M\xFCller"));
}

TEST(SurveyFile, StandardNamesFindTheirColumnWhereverTheyStand) {
  Use(kIso);
  // A foreign file: MUAC first, the entry columns in another order and case.
  const QByteArray bytes = FileOf({
      "MUAC (cm)\tWEIGHT (KG)\tsex\tid\tHeight (cm)\tmeasure\tmonths\tdistrict",
      "13.5\t12\tM\t7\t88\th\t30\tNorth",
      "12.9\t10.5\t0\t8\t80\tl\t20\tSouth",
  });
  SurveyReadResult result;
  const Survey s = Read(bytes, &result);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(s.table.text(Muac, 1), "13.5");
  EXPECT_EQ(s.table.text(Weight, 1), "12");
  EXPECT_EQ(s.table.text(Sex, 1), "m");
  EXPECT_EQ(s.table.text(Sex, 2), "f");
  EXPECT_EQ(s.table.text(Id, 2), "8");
  EXPECT_EQ(s.table.text(kFirstUserColumn, 0), "district");
  EXPECT_EQ(s.table.text(kFirstUserColumn, 2), "South");
  EXPECT_EQ(s.table.text(Muac, 0), "MUAC (cm)");
  // The z-scores are the program's own, not the MUAC.
  EXPECT_FALSE(s.table.text(Whz, 1).isEmpty());
  EXPECT_NE(s.table.text(Whz, 1), "13.5");
}

TEST(SurveyFile, SexCodesAndShortLinesAndTheFirstLineAsHeader) {
  Use(kIso);
  // No date-order line: the first line is the first candidate header.
  const QByteArray bytes = FileOf({"ID\tSex\tWeight (kg)\tMonths", "1\t1\t12\t30", "2\t2\t11\t30",
                                   "3\t0", "4\tM", "5\tF\t9", "6\t 1 \t12\t30", "7\tx\t12\t30"});
  const Survey s = Read(bytes);
  EXPECT_EQ(FileDateOrder, "dmy");
  const char* expected[] = {"m", "f", "f", "m", "f", "m", "x"};
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(s.table.text(Sex, r), expected[r - 1]) << r;
  // A code with blanks around it computes as the code it is stored as.
  EXPECT_EQ(s.table.text(Waz, 6), s.table.text(Waz, 1));
  EXPECT_FALSE(s.table.text(Waz, 1).isEmpty());
  EXPECT_TRUE(s.table.text(Weight, 3).isEmpty());
  EXPECT_TRUE(s.table.text(Months, 4).isEmpty());
}

TEST(SurveyFile, WhatCannotBeTakenIntoTheSurveyIsReported) {
  Use(kIso);
  const QByteArray bytes = FileOf({
      "ymd",                             // 1
      "Regional nutrition survey 2005",  // 2
      "ID\tSex\tWeight (kg)\t",          // 3
      "1\tm\t12\t",                      // 4
      "2\tf\t11\textra\t",               // 5
      "",                                // 6
      "3\tm\t10\t",                      // 7
      "\xA5Options",                     // 8
      "yes",
      "ja",
      "yes",
      "yes",
      "yes",  // 9..13
      "0",
      "6",
      "zw\xF6lf",
      "24",
      "36",
      "48",
      "60",  // 14..20
  });
  SurveyReadResult result;
  const Survey s = Read(bytes, &result);
  std::vector<int> lines;
  for (const SurveyProblem& p : result.problems) lines.push_back(p.line);
  EXPECT_EQ(lines, (std::vector<int>{2, 5, 7, 10, 16})) << [&] {
    std::string all;
    for (const SurveyProblem& p : result.problems) all += p.text.toStdString() + "\n";
    return all;
  }();
  EXPECT_EQ(s.table.text(Id, 2), "2");
  EXPECT_TRUE(s.table.text(Id, 3).isEmpty());
  EXPECT_FALSE(s.options.auto_household);
  EXPECT_EQ(s.options.age_group_bounds[4], 0);
  EXPECT_EQ(s.options.age_group_bounds[3], -1);
  EXPECT_EQ(s.options.age_group_bounds[5], 23);
}

// The bounds a file can hold, to the ends of their range: each group ends
// below the next one's start, the lowest start included, and the file
// writes back what it read.
TEST(SurveyFile, AgeGroupBoundsToTheEndsOfTheirRange) {
  Use(kIso);
  const QByteArray bytes =
      FileOf({"ymd", "ID\tSex\t", "1\tm\t", "\xA5Options", "yes", "yes", "yes", "yes", "yes", "0",
              "-2147483648", "2147483647", "24", "-2147483647", "48", "60"});
  const std::array<int, 12> expected = {0,  INT_MIN, INT_MIN,     2147483646, 2147483647, 23,
                                        24, INT_MIN, -2147483647, 47,         48,         60};
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    std::setlocale(LC_ALL, locale);
    SurveyReadResult result;
    Survey s = Read(bytes, &result);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(s.options.age_group_bounds, expected);
    const QByteArray written = EncodeSurveyFile(s);
    EXPECT_TRUE(
        written.contains("\r\n0\r\n-2147483648\r\n2147483647\r\n24\r\n-2147483647\r\n48\r\n60\r\n"))
        << written.toStdString();
  }
  std::setlocale(LC_ALL, previous.c_str());
}

TEST(SurveyFile, FilesThatAreNotSurveys) {
  Use(kIso);
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  QString tooWide = QStringLiteral("Sex");
  for (int i = 0; i < 222; ++i) tooWide += QStringLiteral("\tV%1").arg(i);
  const Case cases[] = {
      {"empty.qns", QByteArray()},
      {"letter.qns", "Dear colleague,\r\nplease find the data attached.\r\n"},
      {"wide.qns", "dmy\r\n" + tooWide.toLatin1() + "\r\n"},
  };
  for (const Case& c : cases) {
    Survey survey = NewEmptySurvey();
    const Survey before = survey;
    const SurveyReadResult r =
        ReadSurvey(Write(dir, QString::fromLatin1(c.name), c.bytes), survey, Standard());
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_FALSE(r.error.isEmpty()) << c.name;
    EXPECT_EQ(survey.table.text(SurveyDate, 1), before.table.text(SurveyDate, 1)) << c.name;
  }
  Survey survey = NewEmptySurvey();
  const SurveyReadResult missing =
      ReadSurvey(dir.filePath(QStringLiteral("absent.qns")), survey, Standard());
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.contains(QLatin1String("absent.qns")));
}

TEST(SurveyFile, TheWidestSurveyReadsBackWhole) {
  Use(kIso);
  // Columns 34 to 254 named: every entry of the variable list in use.
  QByteArray header = StandardHeader().toLatin1();
  header.chop(1);
  for (int c = kFirstUserColumn; c <= kMaxSurveyColumns; ++c)
    header += "V" + QByteArray::number(c) + '\t';
  header += '\t';
  QList<QByteArray> fields(kMaxSurveyColumns + 1);
  fields[Sex - 1] = "m";
  fields[Weight - 1] = "12";
  fields[kMaxSurveyColumns - 1] = "last";
  const QByteArray line = fields.join('\t') + '\t';
  SurveyReadResult result;
  Survey s = Read("ymd\r\n" + header + "\r\n" + line + "\r\n", &result);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(s.table.text(kMaxSurveyColumns, 0), "V254");
  EXPECT_EQ(s.table.text(kMaxSurveyColumns, 1), "last");
  const QByteArray written = EncodeSurveyFile(s);
  Survey again = Read(written, &result);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(again.table.text(kMaxSurveyColumns, 1), "last");
}

TEST(SurveyFile, TooManyVariablesAreReportedNotDropped) {
  Use(kIso);
  QList<QByteArray> lines = {"dmy", "Sex\tWeight (kg)\t", "m\t12\t", "\xA5Variables"};
  for (int i = 1; i <= 256; ++i) lines << "V" + QByteArray::number(i) + "\tnumeric\t\t\t\t\t";
  SurveyReadResult result;
  const Survey s = Read(FileOf(lines), &result);
  ASSERT_EQ(result.problems.size(), 2u);
  EXPECT_EQ(result.problems[0].line, 4 + 255);
  EXPECT_EQ(result.problems[1].line, 4 + 256);
}

TEST(SurveyFile, RepeatedHeadersGetAnUnderscoreUntilTheyDiffer) {
  Use(kIso);
  Survey s = NewEmptySurvey();
  const QString headers[] = {"Code", "code", "CODE", "Other"};
  for (int i = 0; i < 4; ++i) {
    s.table.setText(kFirstUserColumn + i, 0, headers[i]);
    s.variables[kFirstUserColumn + i].name = headers[i];
  }
  MarkRepeatedHeaders(s);
  EXPECT_EQ(s.table.text(kFirstUserColumn, 0), "Code");
  EXPECT_EQ(s.table.text(kFirstUserColumn + 1, 0), "_code");
  EXPECT_EQ(s.table.text(kFirstUserColumn + 2, 0), "__CODE");
  EXPECT_EQ(s.table.text(kFirstUserColumn + 3, 0), "Other");
  EXPECT_EQ(s.variables[kFirstUserColumn + 2].name, "__CODE");
  // Empty headers are not repeated names: the table does not grow columns.
  EXPECT_TRUE(s.table.text(kFirstUserColumn + 4, 0).isEmpty());
  EXPECT_TRUE(s.table.text(kFirstUserColumn + 5, 0).isEmpty());
}

TEST(SurveyFile, CharactersTheFileCannotHoldAreListed) {
  Survey s = NewEmptySurvey();
  s.table.setText(kFirstUserColumn, 0, QStringLiteral("Village"));
  s.table.setText(kFirstUserColumn, 1, QString::fromUtf8("Łódź"));
  s.table.setText(kFirstUserColumn, 2, QString::fromUtf8("Müller Łukasz"));
  s.variables[kFirstUserColumn].label = QString::fromUtf8("Wieś");
  const std::vector<UnstorableCharacter> chars = SurveyUnstorableCharacters(s);
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].character, QString::fromUtf8("Ł"));
  EXPECT_EQ(chars[0].storedAs, "?");
  EXPECT_EQ(chars[1].character, QString::fromUtf8("ź"));
  EXPECT_EQ(chars[1].storedAs, "z");
  EXPECT_EQ(chars[2].character, QString::fromUtf8("ś"));
  EXPECT_EQ(chars[2].storedAs, "s");
  s.table.setText(kFirstUserColumn, 1, QStringLiteral("Lodz"));
  s.table.setText(kFirstUserColumn, 2, QString::fromUtf8("Müller"));
  s.variables[kFirstUserColumn].label.clear();
  EXPECT_TRUE(SurveyUnstorableCharacters(s).empty());
}

TEST(SurveyFile, AnEmptyTableWritesHeaderOptionsAndVariables) {
  Use(kIso);
  Survey s = NewEmptySurvey();
  s.table.setText(SurveyDate, 1, {});
  for (int c : {Cluster, Team, Id, Household}) s.table.setText(c, 1, {});
  const QByteArray bytes = EncodeSurveyFile(s);
  EXPECT_TRUE(bytes.startsWith("ymd\r\nSurveydate\t"));
  EXPECT_TRUE(bytes.contains("\tEDOB\t\t\r\n\xA5Options\r\n"));
  SurveyReadResult result;
  const Survey back = Read(bytes, &result);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_FALSE(IsSurveyRow(back.table, 1));
  EXPECT_EQ(back.options, SurveyOptions{});
}

}  // namespace
