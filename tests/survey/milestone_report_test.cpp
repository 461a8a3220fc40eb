// The survey's motor-milestone report: denominators by age window, the
// composite, "(NA*)" lines, the listing of non-achievers, RTF escaping.
#include "survey/milestone_report.h"

#include <gtest/gtest.h>

#include "report_test_support.h"
#include "typed_rows_fixture.h"

namespace {

using report_test::MakeSurvey;
using namespace SurveyColumn;

// The group opened by the first brace stays open in the report text. MilestoneReportFileBytes adds
// the closing one, which is why kEnd has none.
const QString kHeader = QStringLiteral(
    "{\\rtf1{\\fonttbl{\\f0\\fnil Times New Roman;}{\\f40\\froman\\fcharset162\\fprq2 Times New "
    "Roman Tur;}}\\paperw11906\\paperh16838\\pard\\f0\\fs30\\b Results Motor Milestones "
    "\\b0\\fs24\\par\\tql\\tx3500 \\par Prevalence of failure to achieve the milestone at 24 "
    "months "
    "(95% C.I.):\\par\\par ");
// Stands in the report when at least one milestone is shown as "(NA*)", and is left out when all
// six are assessed.
const QString kFootnote =
    QStringLiteral("* NA:  Children are younger than the milestones critical age boundary \\par ");
// The heading appears even when nobody failed a milestone. The tab stops at 1500 and 3000 twips
// align the columns Row No., ID and Age.
const QString kListing = QStringLiteral(
    "\\par\\par\\b Listing of non achievers: \\b0\\par\\par\\pard\\tql\\tx1500\\tql\\tx3000 ");
const QString kEnd = QStringLiteral("\\par\\pard\\par ");

// One child: the age as the cell's text, pairs of milestone column and code, the statistical
// weight and the ID. A milestone that is not listed leaves its cell as MakeSurvey made it.
struct Row {
  const char* months;
  std::vector<std::pair<int, const char*>> milestones;
  const char* weight = "";
  const char* id = "";
};

TextTable MilestoneSurvey(const std::vector<Row>& rows) {
  std::vector<report_test::Child> children;
  for (const Row& row : rows) {
    children.push_back({.months = row.months, .weight = row.weight, .id = row.id});
  }
  TextTable table = MakeSurvey(children);
  for (size_t i = 0; i < rows.size(); ++i) {
    for (const auto& [column, code] : rows[i].milestones) {
      // Child i goes to table row i + 1, since row 0 holds the column names. MakeSurvey has to run
      // first, because the codes are written into its table.
      table.setText(column, static_cast<int>(i) + 1, QString::fromUtf8(code));
    }
  }
  return table;
}

class MilestoneReportTest : public ::testing::Test {
 protected:
  // As a fixture member it is built before each test body and lives until the body has ended, so
  // the report is both built and compared under it.
  report_test::ReportLanguage language_;
};

TEST_F(MilestoneReportTest, SurveyWithoutMilestoneDataGivesSixNotAssessedLines) {
  const QString report = BuildMilestoneReport(MilestoneSurvey({{"20.00", {}}, {"12.00", {}}}));
  // With no milestone assessed there is no composite line either, but the blank paragraph before
  // the footnote stays.
  EXPECT_EQ(report, kHeader +
                        "Sitting (NA*)\\par Standing with help (NA*)\\par Crawling (NA*)\\par "
                        "Walking with help (NA*)\\par Standing alone (NA*)\\par Walking alone "
                        "(NA*)\\par " +
                        " \\par " + kFootnote + kListing + kEnd);
  const QByteArray bytes = MilestoneReportFileBytes(report);
  EXPECT_TRUE(bytes.startsWith("{\\rtf1{\\fonttbl"));
  // The closing brace and the line end come from the conversion to bytes and are not part of the
  // report text.
  EXPECT_TRUE(bytes.endsWith("\\par\\pard\\par }\r\n"));
}

TEST_F(MilestoneReportTest, DenominatorsFollowTheWindowsAndTheCompositeTakesAnyFailure) {
  // An empty weight counts as 1. Codes 0 and 2 are failures, also with blanks around them; 1 and 3
  // count as achieved; 5 and "x" leave the child out of that milestone. The age of 24.00 is still
  // inside, and at 15.00 the failure in standing alone does not count yet, so that milestone stays
  // NA.
  const TextTable table = MilestoneSurvey({
      {"20.00", {{Sit, "0"}}, "", "11"},
      {"25.00", {{Sit, "0"}}, "", "12"},  // older than 24 months: nowhere
      {" 9.30", {{Sit, "0"}}, "", "13"},  // before the end of any window
      {" 9.40", {{Sit, " 2 "}}, "", "14"},
      {"24.00", {{WalkAlone, "3"}, {Sit, "1"}, {Crawl, "5"}, {StandWithAssistance, "x"}}, "", "15"},
      {"15.00",
       {{Sit, "1"}, {StandWithAssistance, "0"}, {WalkWithAssistance, "2"}, {StandAlone, "0"}},
       "",
       "16"},
      {"12.00", {{Sit, "0"}}, "2.5", "17"},
      {"", {{Sit, "0"}}, "", "18"},  // no age
  });
  // Sitting: 4.5 of 6.5 by weight, shown rounded halves to even as 4 and 6;
  // the composite 5.5 of 6.5 as 6 and 6.
  const QString expected =
      kHeader + "Sitting (4/6):\t69.2% (26.1%, 100.0%) \\par " +
      "Standing with help (1/1):\t100.0% (50.0%, 100.0%) \\par " + "Crawling (NA*)\\par " +
      "Walking with help (1/1):\t100.0% (50.0%, 100.0%) \\par " + "Standing alone (NA*)\\par " +
      "Walking alone (0/1):\t 0.0% (0.0%, 50.0%) \\par " +
      "\\par The composite failure = 6 / 6\t84.6% (49.2%, 100.0%) \\par " + " \\par " + kFootnote +
      kListing +
      "\\par Sitting: \\par Row No.\tID\tAge \\par 1\t11\t20.00 \\par 4\t14\t 9.40 \\par "
      "7\t17\t12.00 \\par " +
      "\\par Standing with help: \\par Row No.\tID\tAge \\par 6\t16\t15.00 \\par " +
      "\\par Walking with help: \\par Row No.\tID\tAge \\par 6\t16\t15.00 \\par " + kEnd;
  // Sitting sums 1 + 1 + 2.5 = 4.5 failures over 1 + 1 + 1 + 1 + 2.5 = 6.5, and child 16 adds one
  // failure to the composite through standing and walking with help. The listing gives one line
  // per child whatever the weight, numbers them by survey row and leaves out milestones without
  // failures.
  EXPECT_EQ(BuildMilestoneReport(table), expected);
}

TEST_F(MilestoneReportTest, EightFailuresAmongForty) {
  std::vector<Row> rows;
  // Here p = 0.2 and n = 40. The half width is 1.96 * sqrt(0.2 * 0.8 / 40) + 1 / 80 = 0.1365,
  // which gives 6.4% to 33.6%.
  for (int i = 0; i < 40; ++i) rows.push_back({"20.00", {{Sit, i < 8 ? "0" : "1"}}});
  const QString report = BuildMilestoneReport(MilestoneSurvey(rows));
  EXPECT_TRUE(report.contains("\\par Sitting (8/40):\t20.0% (6.4%, 33.6%) \\par Standing"));
  EXPECT_TRUE(report.contains("\\par The composite failure = 8 / 40\t20.0% (6.4%, 33.6%) \\par "));
}

TEST_F(MilestoneReportTest, FullReportHasNoNotAssessedFootnote) {
  const QString report = BuildMilestoneReport(MilestoneSurvey({{"20.00",
                                                                {{Sit, "1"},
                                                                 {StandWithAssistance, "1"},
                                                                 {Crawl, "1"},
                                                                 {WalkWithAssistance, "1"},
                                                                 {StandAlone, "1"},
                                                                 {WalkAlone, "1"}}}}));
  // Searches for the bare letters, so neither a "(NA*)" line nor the footnote can slip through. A
  // text of the report that contained "NA" in capitals would break this check.
  EXPECT_FALSE(report.contains("NA"));
  // With p = 0 and n = 1 the interval is just the correction 1 / (2n) = 50%, cut off at 0% below.
  EXPECT_TRUE(report.endsWith(
      "\\par The composite failure = 0 / 1\t 0.0% (0.0%, 50.0%) \\par  \\par " + kListing + kEnd));
}

TEST_F(MilestoneReportTest, OpeningTheReportWritesTheseBytes) {
  report_test::ReportFolder folder;
  ASSERT_TRUE(folder.valid());
  Settings.report_viewer_mode = QString();  // written, not opened
  const QString report = BuildMilestoneReport(MilestoneSurvey({{"20.00", {{Sit, "0"}}}}));
  ASSERT_TRUE(OpenMilestoneReport(report));
  // The file must hold exactly the converted bytes. A write in text mode that changed line ends
  // would show here.
  EXPECT_EQ(folder.read("Mensor_MM.rtf"), MilestoneReportFileBytes(report));
  EXPECT_TRUE(folder.read("Mensor_MM.rtf").endsWith("\\par\\pard\\par }\r\n"));
}

TEST_F(MilestoneReportTest, TextsInsertedIntoTheRtfAreEscaped) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"plain", "plain"},
      {"a\\b{c}", "a\\\\b\\{c\\}"},
      {"Kinder \xC3\xA4 \xE2\x82\xAC", "Kinder \xC3\xA4 \xE2\x82\xAC"},  // in Windows-1252
      {"\xC5\x82", "\\u322?"},                                           // beyond it
      {"\xE2\x80\x8B", "\\u8203?"},
      {"\xEF\xBC\x81", "\\u-255?"},                 // above 32767: signed
      {"\xF0\x9D\x84\x9E", "\\u-10188?\\u-8930?"},  // a surrogate pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(RtfEscape(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped));
  }

  // The label from the language table and the ID from the survey both reach the RTF. A brace left
  // unescaped in either would open or close a group and spoil the rest of the document.
  LanguageTable[1087] = QString::fromUtf8("Siedzenie {\xC5\x82}");
  const QString report =
      BuildMilestoneReport(MilestoneSurvey({{"20.00", {{Sit, "0"}}, "", "A\\1{x}"}}));
  EXPECT_TRUE(report.contains("\\par Siedzenie \\{\\u322?\\} (1/1):\t"));
  EXPECT_TRUE(report.contains("\\par 1\tA\\\\1\\{x\\}\t20.00 \\par "));
  // The character must be present as its escape alone, since Windows-1252 has no byte for it.
  EXPECT_FALSE(report.contains(QChar(0x142)));
}

// From a survey the report reads ages and weights from the rows' current
// state, and says what the texts say.
TEST_F(MilestoneReportTest, FromTheTypedValuesAsFromTheTexts) {
  for (const survey_test::Regional& locale : survey_test::kTypedLocales) {
    SCOPED_TRACE(locale.name);
    survey_test::Use(locale);
    const Survey survey = survey_test::TypedRowsSurvey();
    // Guards the comparison: without a current row state the report would have nothing but the
    // texts to read, and the equalities below would prove nothing.
    ASSERT_NE(CurrentRowState(survey, 1), nullptr);
    const QString report = BuildMilestoneReport(survey);
    EXPECT_EQ(report, BuildMilestoneReport(survey.table));
    // The same survey without its row states has to fall back to the texts and give the same
    // report.
    EXPECT_EQ(report, BuildMilestoneReport(survey_test::WithoutRowStates(survey)));
    // The composite line appears when some milestone is assessed, so the reports compared above
    // are not merely lists of "(NA*)".
    EXPECT_TRUE(report.contains(QStringLiteral("The composite failure")));
  }
}

}  // namespace
