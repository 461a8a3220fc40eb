// The hand-held program's survey export.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "survey/survey_columns.h"
#include "survey/survey_file.h"
#include "survey_file_support.h"

namespace {

using namespace SurveyColumn;
using namespace survey_test;

// Writes the bytes to a file called `name` in a temporary folder, replaces `survey` by a new empty
// one and reads the file into it. The folder goes when the function returns, so the tests judge by
// the survey and the result. The name is a parameter because the tests also read exports ending in
// .XML and .xml.
SurveyReadResult ReadExport(const QByteArray& bytes, Survey& survey,
                            const char* name = "test.tmp") {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  // Closing flushes the buffered bytes. Without it ReadSurvey, which opens the path anew, could
  // find a short or empty file.
  f.close();
  survey = NewEmptySurvey();
  return ReadSurvey(path, survey, Standard());
}

// The first record ends its lines in CR LF and the second in LF alone, so both forms are covered.
// The record of child 99 stands after the closing SurveyData and must not turn into a row. Adding
// a line before Village moves the line number that the test expects.
const QByteArray kExport =
    "<?xml version=\"1.0\"?>\r\n"
    "<SurveyData>\r\n"
    "<SurveyTable>\r\n"
    "  <ChildID>17</ChildID>\r\n"
    "  <Sex>TRUE</Sex>\r\n"
    "  <VisitDate>2005-03-15T10:20:00</VisitDate>\r\n"
    "  <BirthDate>2003-01-01</BirthDate>\r\n"
    "  <Weight>12.5</Weight>\r\n"
    "  <Recumbent>false</Recumbent>\r\n"
    "  <Height>88</Height>\r\n"
    "  <MUAC>13.5</MUAC>\r\n"
    "  <Cluster>4</Cluster>\r\n"
    "  <Village>Kibera</Village>\r\n"
    "</SurveyTable>\r\n"
    "<SurveyTable>\n"
    "  <ChildID>18</ChildID>\n"
    "  <Sex>false</Sex>\n"
    "  <Recumbent>True</Recumbent>\n"
    "  <Weight>7.1</Weight>\n"
    "  <HC>44</HC>\n"
    "</SurveyTable>\n"
    "</SurveyData>\n"
    "<SurveyTable>\n"
    "  <ChildID>99</ChildID>\n"
    "</SurveyTable>\n";

TEST(HandheldExport, ElementsGoToTheirColumnsInTheRegionalForm) {
  for (const Regional& regional : {kGerman, kUs}) {
    SCOPED_TRACE(regional.name);
    Use(regional);
    Survey s;
    const SurveyReadResult r = ReadExport(kExport, s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const TextTable& t = s.table;
    const bool german = regional.decimal == ',';
    // Row 0 holds the column names, so the first record lands in row 1.
    EXPECT_EQ(t.text(Id, 1), "17");
    EXPECT_EQ(t.text(Sex, 1), "m");
    // Dates are turned into the regional order without leading zeros, while the weight below keeps
    // the point of the export even in the German form.
    EXPECT_EQ(t.text(SurveyDate, 1), german ? "15.3.2005" : "3/15/2005");
    EXPECT_EQ(t.text(BirthDate, 1), german ? "1.1.2003" : "1/1/2003");
    EXPECT_EQ(t.text(Weight, 1), "12.5");
    EXPECT_EQ(t.text(Measure, 1), "h");
    EXPECT_EQ(t.text(Height, 1), "88");
    EXPECT_EQ(t.text(Muac, 1), "13.5");
    EXPECT_EQ(t.text(Cluster, 1), "4");
    // The age is computed on reading: 2003-01-01 to 2005-03-15 is 804 days, and 804 / 30.4375
    // gives 26.41. The leading blank is part of the text.
    EXPECT_EQ(t.text(Months, 1), german ? " 26,41" : " 26.41");
    EXPECT_FALSE(t.text(Waz, 1).isEmpty());
    EXPECT_EQ(t.text(Id, 2), "18");
    EXPECT_EQ(t.text(Sex, 2), "f");
    EXPECT_EQ(t.text(Measure, 2), "l");
    EXPECT_EQ(t.text(Hc, 2), "44");
    // Only the export's children: no defaults of a new survey's first row.
    EXPECT_TRUE(t.text(Team, 1).isEmpty());
    EXPECT_TRUE(t.text(Household, 1).isEmpty());
    EXPECT_TRUE(t.text(SurveyDate, 2).isEmpty());
    EXPECT_TRUE(t.text(Cluster, 2).isEmpty());
    // Reading ends at </SurveyData>.
    EXPECT_TRUE(t.text(Id, 3).isEmpty());
    EXPECT_FALSE(IsSurveyRow(t, 3));
    // An element without a column is said, not silently dropped.
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].line, 13);
    EXPECT_TRUE(r.problems[0].text.contains(QLatin1String("Village")));
  }
}

TEST(HandheldExport, AUserColumnOfTheSameNameTakesTheElement) {
  Use(kIso);
  QTemporaryDir dir;
  const QByteArray bytes =
      "<SurveyTable>\n<ChildID>1</ChildID>\n<Village>Kibera\tEast</Village>\n</SurveyTable>\n";
  Survey s = NewEmptySurvey();
  // A user column gets its name from row 0. It is set before parsing, and the parser is called
  // directly because ReadExport would replace the survey.
  s.table.setText(kFirstUserColumn, 0, QStringLiteral("Village"));
  const SurveyReadResult r = ParseHandheldExport(bytes, s);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.problems.empty());
  // A TAB would split the value in the survey file.
  EXPECT_EQ(s.table.text(kFirstUserColumn, 1), "Kibera East");
  EXPECT_EQ(FileDateOrder, "ymd");
}

TEST(HandheldExport, BrokenExportsAreReported) {
  Use(kIso);
  Survey s;
  // No records at all: not an export.
  EXPECT_FALSE(ReadExport("<SurveyData>\n</SurveyData>\n", s, "a.XML").ok);
  // A cut-off export keeps what it holds and says so.
  const SurveyReadResult r =
      ReadExport("<SurveyTable>\n<ChildID>1</ChildID>\n<Weight>12\n<Sex>TRUE</Sex>\n", s, "b.xml");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(s.table.text(Id, 1), "1");
  EXPECT_EQ(s.table.text(Sex, 1), "m");
  // The Weight element has no closing tag on its line, so its value is dropped rather than taken
  // as 12, and reading goes on with Sex.
  EXPECT_TRUE(s.table.text(Weight, 1).isEmpty());
  std::vector<int> lines;
  for (const SurveyProblem& p : r.problems) lines.push_back(p.line);
  EXPECT_EQ(lines, (std::vector<int>{1, 3}));
}

TEST(HandheldExport, ASurveyFileUnderTmpIsNotAnExport) {
  Use(kIso);
  QTemporaryDir dir;
  // The name contains both TMP and XML but ends in .qns, so a match anywhere in the name would
  // send the file to the wrong reader.
  const QString path = dir.filePath(QStringLiteral("TMP_XML_survey.qns"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The survey file begins with its date order, then come the column names and the rows, with a
  // TAB after the last field too.
  f.write("ymd\r\nID\tSex\tWeight (kg)\t\r\n5\tf\t9\t\r\n");
  f.close();
  Survey s = NewEmptySurvey();
  ASSERT_TRUE(ReadSurvey(path, s, Standard()).ok);
  EXPECT_EQ(s.table.text(Id, 1), "5");
}

}  // namespace
