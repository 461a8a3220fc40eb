// The window's reports and exports: each written into the program folder,
// handed to the stand-in word processor or spreadsheet, and converted by
// LibreOffice to check that it is a document a user can open.
#include <QCheckBox>
#include <QPushButton>

#include "common/cp1252.h"
#include "common/text.h"
#include "soffice.h"
#include "survey_window_support.h"

namespace survey_ui_test {
namespace {

class SurveyWindowReports : public SurveyWindowTest {
 protected:
  void SetUp() override {
    SurveyWindowTest::SetUp();
    record = folder.file("record");
  }
  // Three children, one of them with a milestone not achieved and a name
  // the file format must carry.
  void fillSurvey() {
    open();
    TextTable& t = window->table();
    const char* rows[][8] = {{"m", "20", "11", "n", "l", "82", "0", "Müller {a}"},
                             {"f", "30", "12", "n", "h", "89", "", "Ołga"},
                             {"f", "14", "9", "n", "l", "75", "1", "=SUM(A1)"}};
    dialogs.expectText(QStringLiteral("name"), Lang(877));
    for (int r = 0; r < 3; ++r) {
      t.setText(Cluster, r + 1, "1");
      t.setText(Id, r + 1, QString::number(r + 1));
      for (int c : {Sex, Months, Weight, Oedema, Measure, Height})
        t.setText(c, r + 1, QString::fromUtf8(rows[r][c == Sex ? 0 : c - Months + 1]));
      t.setText(Sit, r + 1, QString::fromUtf8(rows[r][6]));
    }
    window->surveyReplaced();
    // The names typed into a new column, which the window names.
    for (int r = 0; r < 3; ++r) {
      go(kFirstUserColumn, r + 1);
      type(r == 0 ? "x" : "y");
      press(Qt::Key_Return);
    }
    for (int r = 0; r < 3; ++r)
      window->table().setText(kFirstUserColumn, r + 1, QString::fromUtf8(rows[r][7]));
    window->markUnsaved();
  }
  std::optional<standin::Record> started() { return standin::WaitForRecord(record); }

  QString record;
};

TEST_F(SurveyWindowReports, StandardAndDatabaseReportsGoToTheSpreadsheet) {
  fillSurvey();
  {
    const standin::ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
    window->writeReport(false);
    const auto start = started();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->arguments.back(), folder.file("Mensor_db.txt"));
  }
  const QString standard = FromCp1252(ReadBytes(folder.file("Mensor_db.txt")));
  EXPECT_TRUE(standard.startsWith("Detailed tables with 95% confidence intervals"));
  EXPECT_TRUE(standard.contains("Set 2: Males"));
  EXPECT_TRUE(standard.contains("For each indicator all children are included"));
  EXPECT_EQ(window->windowTitle(), "Nutritional Survey  (3 records)");

  QFile::remove(record);
  get<QCheckBox>("FlagOnly")->setChecked(true);
  {
    const standin::ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
    window->writeReport(false);
    ASSERT_TRUE(started());
  }
  EXPECT_TRUE(FromCp1252(ReadBytes(folder.file("Mensor_db.txt")))
                  .contains("only children with flag = 0 are included"));

  // The database report leaves flag mode.
  QFile::remove(record);
  {
    const standin::ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
    window->writeReport(true);
    ASSERT_TRUE(started());
  }
  EXPECT_FALSE(get<QCheckBox>("FlagOnly")->isChecked());
  const QString database = FromCp1252(ReadBytes(folder.file("Mensor_db.txt")));
  EXPECT_TRUE(database.startsWith("Kelvora"));
  // Building a report changed nothing of the table.
  EXPECT_EQ(window->table().text(Sex, 1), "m");
}

TEST_F(SurveyWindowReports, PlausibilityCheckGoesToTheSpreadsheet) {
  fillSurvey();
  window->table().setText(Weight, 3, "9.5");  // typed, never saved
  {
    const standin::ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
    get<QPushButton>("PlausibilityCheck")->click();
    const auto start = started();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->arguments.back(), folder.file("Mensor_db.txt"));
  }
  const QString report = FromCp1252(ReadBytes(folder.file("Mensor_db.txt")));
  EXPECT_TRUE(report.startsWith("Plausibility check\n\nAll children\n")) << report.toStdString();
  EXPECT_TRUE(report.contains("\nChildren of 6-59 months\t3\n"));
  EXPECT_TRUE(report.contains("\nEvaluated (with a WHZ)\t3\n"));
  // Weights 11, 12 and the typed 9.5: two final digits 0 and one 5,
  // 100 sqrt(X2 / 27) with X2 = 1.7^2 / 0.3 + 0.7^2 / 0.3 + 8 * 0.3.
  EXPECT_TRUE(report.contains(
      QStringLiteral("\nDigit preference score of weight\t%1\t").arg(ToRegionalDecimal(u"71.15"))))
      << report.toStdString();
}

TEST_F(SurveyWindowReports, MilestoneReportOpensInTheWordProcessorAndConverts) {
  fillSurvey();
  {
    const standin::ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
    push("BitBtn2");
    const auto start = started();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->arguments.back(), folder.file("Mensor_MM.rtf"));
  }
  const QByteArray rtf = ReadBytes(folder.file("Mensor_MM.rtf"));
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  const std::optional<QString> text =
      Convert(folder.file("Mensor_MM.rtf"), "txt:Text (encoded):UTF8");
  if (!text) GTEST_SKIP() << "LibreOffice could not convert the report";
  EXPECT_TRUE(text->contains("Results Motor Milestones"));
  EXPECT_TRUE(text->contains("Listing of non achievers"));
  // The 20-month-old who does not sit, of the two old enough.
  EXPECT_TRUE(text->contains("(1/2)")) << text->toStdString();
}

TEST_F(SurveyWindowReports, CopyToSpreadsheetExportsTheTableInMemory) {
  fillSurvey();
  window->table().setText(Weight, 2, "12,4");  // typed, never saved
  {
    const standin::ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
    trigger("actionCopyToExcel");
    ASSERT_TRUE(started());
  }
  // Nothing was saved, no dialog asked for a name.
  EXPECT_TRUE(window->unsaved());
  EXPECT_TRUE(window->document().fileName.isEmpty());
  const QByteArray bytes = ReadBytes(folder.file("Mensor_NS.txt"));
  const QString text = FromCp1252(bytes);
  const QStringList lines = text.split("\n");
  ASSERT_GE(lines.size(), 5);
  EXPECT_TRUE(lines[0].startsWith("Surveydate\tCluster\t"));
  EXPECT_TRUE(lines[2].contains("\t12,4\t"));
  EXPECT_TRUE(lines[1].contains("\tMüller {a}\t"));
  EXPECT_TRUE(text.contains("\n" + Lang(895) + " " + Lang(1076) + "\n"));

  // In the spreadsheet: TAB columns, the accents, a formula kept as text.
  const std::optional<QString> csv =
      Convert(folder.file("Mensor_NS.txt"), "csv:Text - txt - csv (StarCalc):44,34,76",
              {"--infilter=Text - txt - csv (StarCalc):9,34,1,1,,,,,,,,,false"});
  if (!csv) GTEST_SKIP() << "LibreOffice could not convert the export";
  EXPECT_TRUE(csv->contains("Müller {a}"));
  EXPECT_TRUE(csv->contains("=SUM(A1)"));
  EXPECT_TRUE(csv->startsWith("Surveydate,Cluster,Team,ID,"));
}

// Without a spreadsheet program or word processor the user is told that it
// could not be started and where the file is.
TEST_F(SurveyWindowReports, AViewerThatCannotStartIsToldWithTheFile) {
  fillSurvey();
  ASSERT_TRUE(QFile::remove(Settings.word_processor_path));
  dialogs.expectInform(folder.file("Mensor_NS.txt"));
  trigger("actionCopyToExcel");
  EXPECT_TRUE(ReadBytes(folder.file("Mensor_NS.txt")).startsWith("Surveydate\tCluster\t"));
  dialogs.expectInform(folder.file("Mensor_db.txt"));
  window->writeReport(false);
  dialogs.expectInform(folder.file("Mensor_MM.rtf"));
  push("BitBtn2");
  for (const Dialogs::ScriptedDialogs::Call& call : dialogs.calls()) {
    if (call.kind != Dialogs::ScriptedDialogs::Kind::Inform) continue;
    EXPECT_TRUE(call.text.contains("could not be started")) << call.text.toStdString();
  }
}

TEST_F(SurveyWindowReports, Questionnaire) {
  open();
  dialogs.expectInform(Lang(890));
  trigger("actionQuestionnaire");

  WriteBytes(folder.file("data_form_anthropometric_survey_qor.rtf"),
             "{\\rtf1\\ansi\\paperw11906\\paperh16838\r\n"
             "{\\b Anthropometric survey} \\par\r\nName: M\xfcller \\par\r\n}\r\n");
  {
    const standin::ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
    trigger("actionQuestionnaire");
    const auto start = started();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->arguments.back(), folder.file("questionnaire.rtf"));
  }
  // The template as it is, its lines with their ends; only the closing
  // brace is the hand-over's.
  const QByteArray rtf = ReadBytes(folder.file("questionnaire.rtf"));
  EXPECT_EQ(rtf,
            "{\\rtf1\\ansi\\paperw11906\\paperh16838\r\n{\\b Anthropometric survey} \\par\r\nName: "
            "M\xfcller \\par\r\n}\r\n");
  const soffice::Conversion text =
      soffice::Convert(folder.file("questionnaire.rtf"), soffice::kWriterToText, "txt");
  ASSERT_TRUE(text.ok) << text.log.toStdString();
  QStringList lines;
  for (const QString& line : QString::fromUtf8(text.output).remove(QChar(0xFEFF)).split('\n'))
    lines << line.trimmed();
  // Two paragraphs, the word "Name" in the second.
  EXPECT_TRUE(lines.contains("Anthropometric survey")) << text.output.toStdString();
  EXPECT_TRUE(lines.contains(QString::fromUtf8("Name: Müller"))) << text.output.toStdString();
}

// The template the program folder comes with: one A4 page in the word
// processor with a field for every column typed in from a paper form.
TEST_F(SurveyWindowReports, QuestionnaireOfTheProgramFolder) {
  const QString installed =
      QStringLiteral(MENSOR_BIN_DIR "/data_form_anthropometric_survey_qor.rtf");
  ASSERT_TRUE(QFile::exists(installed)) << "not in the build's program folder";
  ASSERT_TRUE(QFile::copy(installed, folder.file("data_form_anthropometric_survey_qor.rtf")));
  open();
  {
    const standin::ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
    trigger("actionQuestionnaire");
    ASSERT_TRUE(started());
  }
  const QString written = folder.file("questionnaire.rtf");
  const soffice::Conversion pdf = soffice::Convert(written, soffice::kPdf, "pdf");
  ASSERT_TRUE(pdf.ok) << pdf.log.toStdString();
  EXPECT_EQ(soffice::PdfPageCount(pdf.output), 1);
  for (const auto& [width, height] : soffice::PdfPageSizes(pdf.output)) {
    EXPECT_NEAR(width, 595.3, 1);  // A4 portrait
    EXPECT_NEAR(height, 841.9, 1);
  }
  const soffice::Conversion text = soffice::Convert(written, soffice::kWriterToText, "txt");
  ASSERT_TRUE(text.ok) << text.log.toStdString();
  const QString form = QString::fromUtf8(text.output);
  for (int c : {SurveyDate, Cluster,
                Team,       Id,
                Household,  Sex,
                BirthDate,  EstimatedBirthDate,
                Months,     Weight,
                Oedema,     Measure,
                Height,     Muac,
                Hc,         Tsf,
                Ssf,        WeightFactor,
                Sit,        StandWithAssistance,
                Crawl,      WalkWithAssistance,
                StandAlone, WalkAlone})
    EXPECT_TRUE(form.contains(QStringLiteral("[%1]").arg(SurveyColumn::Header(c))))
        << SurveyColumn::Header(c);
  // Room for the survey's own variables.
  EXPECT_TRUE(form.contains("Further variables of this survey"));
  EXPECT_EQ(form.count("Variable"), 8);
}

}  // namespace
}  // namespace survey_ui_test
