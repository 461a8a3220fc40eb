// The survey's standard report (Mensor_db.txt) and motor-milestone report
// (Mensor_MM.rtf) as handed over, opened by LibreOffice headless: every
// line keeps its cells, labels come back as written and stay texts, and the
// IDs in the RTF listing come back as typed.
#include <gtest/gtest.h>

#include "fixtures/standin.h"
#include "report_test_support.h"
#include "soffice.h"
#include "survey/milestone_report.h"
#include "survey/survey_report.h"

namespace {

using namespace SurveyColumn;

class ReportDocumentsOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.valid());
    // The spreadsheet the report is handed to records nothing; the tests
    // open the file themselves.
    ASSERT_TRUE(standin::InstallAs(folder_.path("soffice")));
    Settings.word_processor_path = folder_.path("soffice");
    Settings.report_viewer_mode.clear();
  }

  report_test::ReportLanguage language_;
  report_test::ReportFolder folder_;
};

QStringList Cells(const QString& line) {
  QStringList cells = line.split('\t');
  for (QString& cell : cells) {
    if (cell.startsWith('"') && cell.endsWith('"') && cell.size() >= 2)
      cell = cell.mid(1, cell.size() - 2).replace("\"\"", "\"");
  }
  return cells;
}

TEST_F(ReportDocumentsOfficeTest, StandardReportOpensInCalcWithItsCellsAsWritten) {
  LanguageTable[839] = QString::fromUtf8("Müller");
  LanguageTable[886] = "=1+1";
  const TextTable table = report_test::MakeSurvey({
      {.sex = "m",
       .months = "10.00",
       .whz = "-2.50",
       .haz = "-1.00",
       .waz = "-3.50",
       .baz = " 1.50",
       .cluster = "1",
       .muac = "11.4"},
      {.sex = "f",
       .months = "30.00",
       .whz = " 0.50",
       .haz = " 1.50",
       .waz = " 2.50",
       .baz = "-0.50",
       .cluster = "2",
       .muac = "12.5"},
  });
  const QString report = BuildStandardReport(table, {});
  ASSERT_TRUE(OpenSurveyReport(report));

  const soffice::Conversion converted =
      soffice::Convert(folder_.path(kSurveyReportFileName), soffice::kCalcToText, "csv",
                       {"--infilter=Text - txt - csv (StarCalc):9,34,1,1,,,,,,,,,false"});
  ASSERT_TRUE(converted.ok) << converted.log.toStdString();
  const QStringList lines = QString::fromUtf8(converted.output).split('\n');
  QStringList written = report.split('\n');
  ASSERT_GE(lines.size(), written.size() - 1);
  // Every line of the report is a row, cut into its TAB-separated cells.
  EXPECT_EQ(Cells(lines[0]).value(0),
            QString::fromUtf8("Detailed tables with 95% confidence intervals¹"));
  // Cells that would be formulas, accents, headings with blanks: as written.
  const QStringList watched = {QString::fromUtf8("Müller (%)"),
                               "=1+1 (%)",
                               "% < -3SD",
                               "Age groups (months)",
                               "MUAC (%)",
                               "Combined wasting (%)",
                               "% < 115 mm",
                               "< 125 mm",
                               "% severe",
                               "Mean (cm)"};
  int seen = 0;
  for (qsizetype k = 0; k < written.size() && k < lines.size(); ++k) {
    const QStringList cells = Cells(lines[k]);
    const QStringList expected = written[k].split('\t');
    ASSERT_GE(cells.size(), expected.size()) << written[k].toStdString();
    for (qsizetype c = 0; c < expected.size(); ++c) {
      if (!watched.contains(expected[c])) continue;
      ++seen;
      EXPECT_EQ(cells[c], expected[c]);
    }
  }
  EXPECT_GE(seen, 8);
  // The MUAC and combined wasting tables come through as well: both
  // children (11.4 and 12.5 cm), one below 115 mm, the mean 11.95 cm.
  const qsizetype muac = written.indexOf("Age groups (months)\tN\tMUAC (%)");
  ASSERT_GT(muac, 0);
  ASSERT_LT(muac + 2, lines.size());
  EXPECT_EQ(Cells(lines[muac + 2]).mid(0, 3), (QStringList{"Total:", "2", "50"}));
  EXPECT_EQ(Cells(lines[muac + 2]).value(6), "11.95");
}

TEST_F(ReportDocumentsOfficeTest, MilestoneReportOpensInWriterWithTheIdsAsTyped) {
  const char* const ids[] = {"Ayşe", "O}Brien", "C:\\temp", "Müller"};
  std::vector<report_test::Child> children;
  for (const char* id : ids) children.push_back({.months = "20.00", .id = QString::fromUtf8(id)});
  TextTable table = report_test::MakeSurvey(children);
  for (int r = 1; r <= 4; ++r) table.setText(Sit, r, "0");  // none sits
  ASSERT_TRUE(OpenMilestoneReport(BuildMilestoneReport(table)));

  const soffice::Conversion converted =
      soffice::Convert(folder_.path(kMilestoneReportFileName), soffice::kWriterToText, "txt");
  ASSERT_TRUE(converted.ok) << converted.log.toStdString();
  const QString shown = QString::fromUtf8(converted.output);
  EXPECT_TRUE(shown.contains("Results Motor Milestones")) << shown.toStdString();
  for (int r = 1; r <= 4; ++r)
    EXPECT_TRUE(
        shown.contains(QStringLiteral("%1\t%2\t20.00").arg(r).arg(QString::fromUtf8(ids[r - 1]))))
        << ids[r - 1] << "\n"
        << shown.toStdString();
}

}  // namespace
