// The survey window's side of the hand-held program, through a stand-in
// EpiHandyCmd in the program folder: the buttons only with the program, a
// fetched survey as a new, unnamed one, a failure and a time-out that read
// nothing, and the program's other commands.
#include <QTimer>

#include "handheld_support.h"
#include "survey_window_support.h"

namespace survey_ui_test {
namespace {

using standin::ScopedEnv;

constexpr const char* kPassword = "pw -F:x y";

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
    "  <Cluster>4</Cluster>\r\n"
    "</SurveyTable>\r\n"
    "<SurveyTable>\r\n"
    "  <ChildID>18</ChildID>\r\n"
    "  <Weight>7.1</Weight>\r\n"
    "</SurveyTable>\r\n"
    "</SurveyData>\r\n";

class HandheldSurvey : public SurveyWindowTest {
 protected:
  void SetUp() override {
    SurveyWindowTest::SetUp();
    HandheldCommand.clear();
    HandheldUser.clear();
    HandheldPassword.clear();
    ASSERT_TRUE(handheld_test::InstallStandIn(ProgramDirectory));
    fixture = folder.file("export.xml");
    WriteBytes(fixture, kExport);
    record = folder.file("record.txt");
  }
  void TearDown() override {
    SurveyWindowTest::TearDown();
    HandheldCommand.clear();
    HandheldUser.clear();
    HandheldPassword.clear();
  }
  // The window with a typed, unsaved row.
  void openWithTyping() {
    open();
    enter(Sex, 1, "f");
    ASSERT_TRUE(window->unsaved());
  }
  void trigger(int button) {
    action(QStringLiteral("Handheld%1").arg(button).toLatin1().constData())->trigger();
    Settle();
  }
  void expectNoPasswordShown() {
    for (const Dialogs::ScriptedDialogs::Call& call : dialogs.calls())
      EXPECT_FALSE(call.text.contains("pw -F")) << call.text.toStdString();
  }

  QString fixture;
  QString record;
  const ScopedEnv recording_{"STANDIN_RECORD", std::nullopt};
};

TEST_F(HandheldSurvey, OpenPdaDatabaseGivesANewUnnamedSurvey) {
  const ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
  const ScopedEnv writes("STANDIN_FIXTURE", fixture.toLocal8Bit());
  openWithTyping();
  for (int k = 1; k <= 6; ++k)
    EXPECT_TRUE(action(QStringLiteral("Handheld%1").arg(k).toLatin1().constData())->isVisible());
  SaveScreenshot(window, "survey_handheld_buttons");

  const handheld_test::UserDataUser user("Ann Lee", kPassword, true);
  dialogs.expectAsk("The data have been changed", Dialogs::Answer::No);
  QStringList captions;
  QObject::connect(window, &QWidget::windowTitleChanged, window,
                   [&captions](const QString& title) { captions << title; });
  trigger(1);
  // The records were read with the progress in the caption, then the
  // normal caption (the second record has no sex, so it is not counted).
  EXPECT_TRUE(captions.contains("Reading line: 1"));
  EXPECT_EQ(window->windowTitle(), "Nutritional Survey  (1 records)");
  const std::optional<standin::Record> run = standin::ReadRecord(record);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->arguments,
            QStringList({"-U:Ann Lee", "-P:pw -F:x y", "-F:test.tmp", "-A:SURVEY"}));
  EXPECT_EQ(user.seen().shown, 1);

  EXPECT_EQ(cell(Id, 1), "17");
  EXPECT_EQ(cell(Sex, 1), "m");
  EXPECT_EQ(cell(Weight, 1), "12.5");  // as the export holds it
  EXPECT_EQ(cell(Cluster, 1), "4");
  EXPECT_EQ(cell(Id, 2), "18");
  EXPECT_FALSE(cell(Waz, 1).isEmpty());
  EXPECT_TRUE(window->document().fileName.isEmpty());
  EXPECT_TRUE(window->unsaved());
  EXPECT_FALSE(QFile::exists(ProgramDirectory + "test.tmp"));
  SaveScreenshot(window, "survey_handheld_fetched");

  // Save asks for a name and never writes the export file.
  dialogs.expectSaveFile(std::nullopt);
  EXPECT_FALSE(window->files().save());
  EXPECT_FALSE(QFile::exists(ProgramDirectory + "test.tmp"));
  const QString named = folder.file("fetched.qns");
  dialogs.expectSaveFile(named);
  EXPECT_TRUE(window->files().save());
  EXPECT_EQ(window->document().fileName, named);
  expectNoPasswordShown();
}

TEST_F(HandheldSurvey, FailureAndTimeOutReadNothing) {
  HandheldUser = "Ann Lee";
  HandheldPassword = kPassword;
  const struct {
    const char* what;
    const char* exit;
    const char* sleep;
    const char* message;
  } cases[] = {
      {"exit code 3", "3", nullptr, "reported an error (exit code 3)"},
      {"time-out", "0", "30", "did not end within"},
  };
  openWithTyping();
  window->setHandheldTimeout(400);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An export left from earlier is never read as this run's.
    WriteBytes(ProgramDirectory + "test.tmp", kExport);
    const ScopedEnv exit("STANDIN_EXIT", QByteArray(c.exit));
    const ScopedEnv sleep("STANDIN_SLEEP",
                          c.sleep ? std::optional<QByteArray>(c.sleep) : std::nullopt);
    dialogs.expectInform(c.message);
    trigger(1);
    EXPECT_TRUE(dialogs.remaining().isEmpty());
    EXPECT_TRUE(dialogs.calls().back().text.contains("EpiHandyCmd"));
    EXPECT_EQ(cell(Sex, 1), "f");
    EXPECT_TRUE(cell(Id, 2).isEmpty());
    EXPECT_TRUE(window->unsaved());
    QFile::remove(ProgramDirectory + "test.tmp");
  }
  expectNoPasswordShown();
}

// The wait runs inside the window's handler: closing the window meanwhile
// (by the window manager; keys and clicks wait) is refused.
TEST_F(HandheldSurvey, TheWindowStaysWhileTheProgramRuns) {
  HandheldUser = "Ann Lee";
  HandheldPassword = kPassword;
  openWithTyping();
  bool closed = true;
  QTimer::singleShot(300, window, [this, &closed] { closed = window->close(); });
  const ScopedEnv sleep("STANDIN_SLEEP", QByteArray("1"));
  trigger(4);
  EXPECT_FALSE(closed);
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(cell(Sex, 1), "f");
}

// While the program runs: the hourglass and a caption saying what the
// window waits for; the survey's own caption comes back.
TEST_F(HandheldSurvey, WhileTheProgramRunsTheWindowShowsThatItWaits) {
  HandheldUser = "Ann Lee";
  HandheldPassword = kPassword;
  openWithTyping();
  const QString caption = window->windowTitle();
  std::optional<Qt::CursorShape> cursor;
  QString shownCaption;
  QTimer::singleShot(300, window, [&] {
    if (QApplication::overrideCursor()) cursor = QApplication::overrideCursor()->shape();
    shownCaption = window->windowTitle();
    SaveScreenshotWithCaption(window, "survey_waiting_for_handheld");
  });
  const ScopedEnv sleep("STANDIN_SLEEP", QByteArray("1"));
  trigger(4);
  EXPECT_EQ(cursor, std::optional<Qt::CursorShape>(Qt::WaitCursor));
  EXPECT_TRUE(shownCaption.contains("waiting for the hand-held program"))
      << shownCaption.toStdString();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(window->windowTitle(), caption);
}

TEST_F(HandheldSurvey, TheOtherCommandsLeaveTheSurveyAlone) {
  HandheldUser = "Ann Lee";
  HandheldPassword = kPassword;
  const ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());
  openWithTyping();
  const struct {
    int button;
    const char* application;
  } cases[] = {{4, "-A:QMAKER"}, {5, "-A:USRMGM"}, {6, "-A:CONSET"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.application);
    QFile::remove(record);
    trigger(c.button);
    const std::optional<standin::Record> run = standin::ReadRecord(record);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->arguments,
              QStringList({"-U:Ann Lee", "-P:pw -F:x y", "-F:scrap.tmp", c.application}));
    EXPECT_EQ(cell(Sex, 1), "f");
    EXPECT_TRUE(window->unsaved());
  }
  // The two buttons without a command.
  EXPECT_FALSE(action("Handheld2")->isEnabled());
  EXPECT_FALSE(action("Handheld3")->isEnabled());
}

}  // namespace
}  // namespace survey_ui_test
