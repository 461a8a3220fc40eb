// Survey files other programs wrote, opened in the survey window: a file
// re-saved as UTF-8 with lines ended by CR alone, and a file whose rows hold
// no entry column, which Open names and Save asks about.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/cp1252.h"
#include "survey_window_support.h"

namespace survey_ui_test {
namespace {

using SurveyFileWindow = SurveyWindowTest;

TEST_F(SurveyFileWindow, AFileReSavedAsUtf8IsSaidSoAndSavedInTheProgramsOwnForm) {
  // Month-day-year dates after a byte-order mark, "¥" in cells, lines ended
  // by CR alone.
  const QByteArray header =
      "Surveydate\tCluster\tTeam\tID\tHousehold\tSex\tBirthdate\tMonths\tWeight (kg)\tOedema\t"
      "Measure\tHeight (cm)\tWHZ\tHAZ\tWAZ\tBAZ\tFLAG\tMUAC (cm)\tHC (cm)\tTSF (mm)\tSSF "
      "(mm)\tMUACZ\tHCZ\tTSFZ\tSSFZ\tWt factor\tWalkA\tSit\tStandW\tCrawl\tWalkW\tStandA\tEDOB\t"
      "Village\t\t";
  const QByteArray tail(21, '\t');
  const QByteArray bytes =
      "\xEF\xBB\xBFmdy\r" + header + "\r" +
      "03/15/2005\t1\t1\t1\t1\tm\t01/01/2003\t\t12,5\tn\th\t88\t" + tail + "M\xC3\xBCller\t\t\r" +
      "03/15/2005\t1\t1\t2\t1\tf\t\t30\t11\tn\tl\t85\t" + tail + "\xC2\xA5Options\t\t\r" +
      "\xC2\xA5Options\rno\ryes\ryes\ryes\ryes\r0\r6\r12\r24\r36\r48\r60\r\xC2\xA5Variables\r";
  const QString path = folder.file("resaved.qns");
  WriteBytes(path, bytes);

  open();
  dialogs.expectOpenFile(path);
  dialogs.expectInform(QStringLiteral("UTF-8"));
  window->files().openSurvey();
  EXPECT_EQ(cell(SurveyDate, 1), "15.3.2005");
  EXPECT_EQ(cell(BirthDate, 1), "1.1.2003");
  EXPECT_EQ(cell(Months, 1), " 26,41");
  EXPECT_EQ(cell(kFirstUserColumn, 1), "Müller");
  EXPECT_EQ(cell(SurveyDate, 2), "15.3.2005");
  EXPECT_EQ(cell(kFirstUserColumn, 2), "¥Options");
  EXPECT_FALSE(IsSurveyRow(window->table(), 3));
  EXPECT_FALSE(window->document().survey.options.auto_id);
  EXPECT_TRUE(window->windowTitle().contains("(2 records)")) << window->windowTitle().toStdString();
  SaveScreenshot(window, "survey_file_utf8_opened");

  // The spreadsheet gets both rows, the one holding "¥Options" too.
  {
    const QString record = folder.file("record");
    const standin::ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
    trigger("actionCopyToExcel");
    ASSERT_TRUE(standin::WaitForRecord(record));
  }
  const QStringList exported = FromCp1252(ReadBytes(folder.file("Mensor_NS.txt")))
                                   .split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(exported.size(), 4) << exported.join('\n').toStdString();
  EXPECT_TRUE(exported[2].endsWith("\t¥Options\t\t"));
  const std::optional<QString> csv =
      Convert(folder.file("Mensor_NS.txt"), "csv:Text - txt - csv (StarCalc):44,34,76",
              {"--infilter=Text - txt - csv (StarCalc):9,34,1,1,,,,,,,,,false"});
  if (csv) {
    const QStringList rows = csv->split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4) << csv->toStdString();
    EXPECT_TRUE(rows[2].endsWith(",¥Options")) << rows[2].toStdString();
  }

  window->markUnsaved();
  EXPECT_TRUE(window->files().save());
  const QByteArray saved = ReadBytes(path);
  EXPECT_TRUE(saved.startsWith("dmy\r\nSurveydate\t")) << saved.left(40).constData();
  EXPECT_TRUE(saved.contains("\tM\xFCller\t"));
  EXPECT_TRUE(saved.contains("\t\xA5Options\t\t\r\n"));
  EXPECT_TRUE(saved.contains("\r\n\xA5Options\r\nno\r\nyes\r\n"));
  EXPECT_FALSE(saved.contains("\xC2"));
}

TEST_F(SurveyFileWindow, RowsWithoutAnEntryColumnAreNamedOnOpenAndAskedAboutOnSave) {
  const QByteArray bytes = "dmy\r\nsex \tweight\theight\t\r\nm\t12\t88\t\r\nf\t10.7\t80\t\r\n";
  const QString path = folder.file("misspelt.qns");
  WriteBytes(path, bytes);

  open();
  dialogs.expectOpenFile(path);
  dialogs.expectInform(QStringLiteral("2 rows hold no entry column and cannot be saved"));
  window->files().openSurvey();
  EXPECT_EQ(cell(kFirstUserColumn, 0), "sex ");
  EXPECT_EQ(cell(kFirstUserColumn + 1, 2), "10,7");
  go(kFirstUserColumn + 2, 1);
  SaveScreenshot(window, "survey_file_rows_without_entry_column");

  // No: nothing is written, and the survey stays unsaved.
  window->markUnsaved();
  dialogs.expectAsk(QStringLiteral("2 rows hold no entry column and cannot be saved"),
                    Dialogs::Answer::No);
  EXPECT_FALSE(window->files().save());
  EXPECT_TRUE(window->unsaved());
  EXPECT_EQ(ReadBytes(path), bytes);

  // A row given its sex is kept; the other is still asked about.
  enter(Sex, 1, "m");
  dialogs.expectAsk(QStringLiteral("1 row holds no entry column and cannot be saved"),
                    Dialogs::Answer::Yes);
  EXPECT_TRUE(window->files().save());
  const QByteArray saved = ReadBytes(path);
  EXPECT_TRUE(saved.contains("\tm\t")) << saved.constData();
  EXPECT_FALSE(saved.contains("10,7"));
  EXPECT_EQ(cell(kFirstUserColumn + 1, 2), "10,7");
}

TEST_F(SurveyFileWindow, OpenRefusesWhatIsNoRegularFile) {
  // A pipe named like a survey would wait for a writer for ever.
  const QString fifo = folder.file("x.qns");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString subfolder = folder.file("folder.qns");
  ASSERT_TRUE(QDir().mkdir(subfolder));
  struct Case {
    QString path;
    const char* kind;
  };
  const Case cases[] = {{fifo, "a pipe"}, {subfolder, "a folder"}, {"/dev/null", "a device"}};
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    dialogs.expectOpenFile(c.path);
    dialogs.expectInform(QStringLiteral("%1 is not a file (%2); only a regular file can be read")
                             .arg(c.path, QLatin1String(c.kind)));
    window->files().openSurvey();
    // Not kept as the survey's name: a Save asks for one.
    EXPECT_TRUE(window->document().fileName.isEmpty());
  }
  EXPECT_FALSE(QFileInfo(fifo).isFile());
  SaveScreenshot(window, "survey_file_fifo_refused");
}

}  // namespace
}  // namespace survey_ui_test
