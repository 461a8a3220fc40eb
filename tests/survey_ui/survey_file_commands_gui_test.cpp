// The survey file commands on a window of their own making: what they ask
// of the window and when. Editors hand their text over before any question,
// a table is replaced only inside one change of the whole table, and every
// write ends with the window showing the survey saved.
#include <QAction>

#include "survey/survey_filter.h"
#include "survey/ui/survey_file_commands.h"
#include "survey_window_support.h"

namespace {

using namespace survey_ui_test;

// Records what the commands call; the document changes only inside
// changeTable().
class RecordingWindow : public SurveyFileCommands::Window {
 public:
  explicit RecordingWindow(const SurveyDocument& document) : document_(document) {}

  void commitEditing() override { calls << "commit"; }
  bool unsaved() const override { return unsavedMark; }
  void showDataEntry() override { calls << "data entry"; }
  void changeTable(const std::function<void()>& change) override {
    const QString nameBefore = document_.fileName;
    const QString weightBefore = document_.survey.table.text(Weight, 1);
    calls << "change";
    change();
    if (document_.fileName != nameBefore || document_.survey.table.text(Weight, 1) != weightBefore)
      calls << "changed";
  }
  void showFreshTable() override {
    calls << "fresh";
    unsavedMark = false;
  }
  void showSaved() override {
    calls << "saved";
    unsavedMark = false;
  }
  void showCaption() override { calls << "caption"; }
  std::function<void(int row)> captionProgress(const QString& text) override {
    progressText = text;
    return [this](int) { ++progressRows; };
  }

  QStringList calls;
  bool unsavedMark = false;
  QString progressText;
  int progressRows = 0;

 private:
  const SurveyDocument& document_;
};

class SurveyFileCommandsTest : public SurveyWindowTest {
 protected:
  void SetUp() override {
    SurveyWindowTest::SetUp();
    NewSurvey(doc, kToday);
    for (QAction*& action : recent) action = new QAction(&owner);
    files.setRecentActions(recent);
  }

  // A survey file of one child weighing `weight`.
  QString writeSurvey(const QString& name, const QString& weight) {
    SurveyDocument other;
    NewSurvey(other, kToday);
    other.fileName = folder.file(name);
    other.survey.table.setText(Sex, 1, "f");
    other.survey.table.setText(BirthDate, 1, "01.06.2004");
    other.survey.table.setText(Weight, 1, weight);
    other.survey.table.setText(Measure, 1, "l");
    other.survey.table.setText(Height, 1, "75");
    QString error;
    EXPECT_TRUE(SaveSurvey(other, &error)) << error.toStdString();
    return other.fileName;
  }

  SurveyDocument doc;
  SurveyFilter filter;
  RecordingWindow host{doc};
  SurveyFileCommands files{host, doc, filter};
  QObject owner;
  std::array<QAction*, 4> recent{};
};

// The question about unsaved changes, with and without Cancel: asked after
// the editors handed their text over, and only when something is unsaved.
TEST_F(SurveyFileCommandsTest, SettleAsksOnlyAboutUnsavedChangesAndSavesOnYes) {
  const struct {
    const char* what;
    bool unsaved;
    bool withCancel;
    std::optional<Dialogs::Answer> answer;  // none: no question
    bool result;
    QStringList calls;
  } cases[] = {
      {"nothing unsaved", false, true, std::nullopt, true, {"commit"}},
      {"No gives the changes up", true, true, Dialogs::Answer::No, true, {"commit"}},
      {"Cancel stops the caller", true, true, Dialogs::Answer::Cancel, false, {"commit"}},
      {"Yes saves",
       true,
       false,
       Dialogs::Answer::Yes,
       true,
       {"commit", "commit", "change", "saved"}},
  };
  doc.fileName = folder.file("kept.qns");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.calls.clear();
    host.unsavedMark = c.unsaved;
    if (c.answer) dialogs.expectAsk(Lang(848), *c.answer);
    EXPECT_EQ(files.settle(c.withCancel), c.result);
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_TRUE(dialogs.remaining().isEmpty());
  }
  EXPECT_TRUE(ReadBytes(doc.fileName).contains("Surveydate"));
  EXPECT_FALSE(host.unsavedMark);
}

// New and Open bring the data page to the front, ask about the unsaved
// changes, replace the table inside one change and show it fresh; Cancel
// leaves the survey alone.
TEST_F(SurveyFileCommandsTest, NewAndOpenReplaceTheTableInsideOneChange) {
  const QString path = writeSurvey("one.qns", "8,5");
  doc.survey.table.setText(Weight, 1, "7,0");
  host.unsavedMark = true;

  dialogs.expectAsk(Lang(848), Dialogs::Answer::Cancel);
  files.newSurvey();
  EXPECT_EQ(host.calls, QStringList({"data entry", "commit"}));
  EXPECT_EQ(doc.survey.table.text(Weight, 1), "7,0");

  host.calls.clear();
  dialogs.expectAsk(Lang(848), Dialogs::Answer::No).expectOpenFile(path);
  files.openSurvey();
  EXPECT_EQ(host.calls, QStringList({"data entry", "commit", "change", "changed", "fresh"}));
  EXPECT_EQ(doc.fileName, path);
  EXPECT_EQ(doc.survey.table.text(Weight, 1), "8,5");
  EXPECT_EQ(host.progressText, "Reading line: ");
  EXPECT_GT(host.progressRows, 0);
  EXPECT_EQ(Settings.recent_survey_1, path);
  EXPECT_EQ(recent[0]->text(), "&1 " + path);

  host.calls.clear();
  files.newSurvey();
  EXPECT_EQ(host.calls, QStringList({"data entry", "commit", "change", "changed", "fresh"}));
  EXPECT_TRUE(doc.fileName.isEmpty());
  EXPECT_TRUE(doc.survey.table.text(Weight, 1).isEmpty());
}

// Save writes the survey and has the window show it saved; a cancelled
// Save as keeps the name and only renews the caption.
TEST_F(SurveyFileCommandsTest, SaveShowsTheSurveySavedAndACancelledSaveAsTheCaption) {
  const QString path = writeSurvey("one.qns", "8,5");
  dialogs.expectOpenFile(path);
  files.openSurvey();
  doc.survey.table.setText(Weight, 1, "9,1");
  host.unsavedMark = true;

  host.calls.clear();
  EXPECT_TRUE(files.save());
  EXPECT_EQ(host.calls, QStringList({"commit", "change", "saved"}));
  EXPECT_TRUE(ReadBytes(path).contains("\t9,1\t"));
  EXPECT_FALSE(host.unsavedMark);

  host.calls.clear();
  host.unsavedMark = true;
  dialogs.expectSaveFile(std::nullopt);
  EXPECT_FALSE(files.saveAs());
  EXPECT_EQ(host.calls, QStringList({"commit", "caption"}));
  EXPECT_EQ(doc.fileName, path);
  EXPECT_TRUE(host.unsavedMark);
}

}  // namespace
