// The survey window's Save on files whose state matters: a backup opened
// and saved again, a read-only file, and the leftover of a save that was
// cut off, which Open deals with and tells of.
#include <sys/stat.h>

#include <QDir>

#include "survey/survey_file.h"
#include "survey_window_support.h"

namespace {

using namespace survey_ui_test;

class SurveySaveWindow : public SurveyWindowTest {
 protected:
  // A survey of one child, written as Save writes it.
  void MakeSurvey(const QString& path) {
    SurveyDocument doc;
    NewSurvey(doc, kToday);
    doc.fileName = path;
    doc.survey.table.setText(Sex, 1, "f");
    doc.survey.table.setText(BirthDate, 1, "01.06.2004");
    doc.survey.table.setText(Weight, 1, "8,5");
    doc.survey.table.setText(Measure, 1, "l");
    doc.survey.table.setText(Height, 1, "75");
    QString error;
    ASSERT_TRUE(SaveSurvey(doc, &error)) << error.toStdString();
  }

  void openFile(const QString& path) {
    dialogs.expectOpenFile(path);
    window->files().openSurvey();
    Settle();
  }
};

TEST_F(SurveySaveWindow, ABackupOpenedIsSavedWithABackupOfItsOwnAndAReadOnlyFileIsRefused) {
  const QString path = folder.file("data.qns.bak");
  MakeSurvey(path);
  const QByteArray before = ReadBytes(path);
  open();
  openFile(path);
  ASSERT_EQ(cell(Weight, 1), "8,5");

  enter(Weight, 1, "9,1");
  ASSERT_TRUE(window->unsaved());
  EXPECT_TRUE(window->files().save());
  EXPECT_FALSE(window->unsaved());
  EXPECT_TRUE(ReadBytes(path).contains("\t9,1\t"));
  EXPECT_EQ(ReadBytes(path + ".bak"), before);

  // Made read-only meanwhile: the save is refused and the typing kept.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  enter(Weight, 1, "9,2");
  dialogs.expectInform("Access denied");
  EXPECT_FALSE(window->files().save());
  Settle();
  EXPECT_TRUE(window->unsaved());
  EXPECT_EQ(cell(Weight, 1), "9,2");
  EXPECT_TRUE(ReadBytes(path).contains("\t9,1\t"));
  SaveScreenshot(window, "survey_save_read_only_refused");
}

TEST_F(SurveySaveWindow, OpenSetsAsideWhatACutOffSaveLeftAndSaysWhere) {
  const QString path = folder.file("s.qns");
  MakeSurvey(path);
  WriteBytes(path + ".tmp", ReadBytes(path).left(30));
  open();
  dialogs.expectOpenFile(path);
  dialogs.expectInform("was set aside as " + path + ".unfinished-");
  window->files().openSurvey();
  Settle();
  EXPECT_EQ(cell(Weight, 1), "8,5");
  EXPECT_FALSE(QFile::exists(path + ".tmp"));
  EXPECT_EQ(QDir(folder.path()).entryList({"s.qns.unfinished-*"}, QDir::Files).size(), 1);
  SaveScreenshot(window, "survey_save_after_cut_off_save");
}

}  // namespace
