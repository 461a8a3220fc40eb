// One survey file in two windows or two program instances: the first to
// open it saves it, the other shows it read-only and says who has it.
#include <QProcess>

#include "survey_window_support.h"

namespace survey_ui_test {
namespace {

// Fixture with one saved survey of a single child at `path`, written afresh for each test. A test
// opens it in one or more windows and tells from the messages, the result of save() and the bytes
// on disk which of them holds the file.
class SurveyFileLock : public SurveyWindowTest {
 protected:
  void SetUp() override {
    SurveyWindowTest::SetUp();
    SurveyDocument doc;
    NewSurvey(doc, kToday);
    TextTable& t = doc.survey.table;
    t.setText(SurveyDate, 1, "17.02.2006");
    t.setText(Sex, 1, "f");
    t.setText(Months, 1, "24");
    t.setText(Weight, 1, "11,5");
    t.setText(Height, 1, "86");
    path = folder.file("shared.qns");
    WriteBytes(path, EncodeSurveyFile(doc.survey));
  }
  // Opens the file through the open dialog; `then`: the message that follows.
  void openShared(const QString& then = {}) {
    // The answers are queued before openSurvey() runs, because the dialogs come up inside that
    // call. It acts on whatever `window` points to, so a test with two windows has to set that
    // pointer first.
    dialogs.expectOpenFile(path);
    if (!then.isEmpty()) dialogs.expectInform(then);
    window->files().openSurvey();
  }

  QString path;
};

TEST_F(SurveyFileLock, ASecondWindowOnTheFileIsReadOnlyUntilTheFirstCloses) {
  SurveyWindow* first = open();
  openShared();
  SurveyWindow* second = open();
  // Both windows belong to this test process, so the holder named in the message is the test's own
  // process id.
  const QString process = QStringLiteral("process %1").arg(QCoreApplication::applicationPid());
  openShared(QStringLiteral("opened read-only"));
  ASSERT_FALSE(dialogs.calls().empty());
  EXPECT_TRUE(dialogs.calls().back().text.contains(process))
      << dialogs.calls().back().text.toStdString();
  EXPECT_EQ(cell(Weight, 1), "11,5");

  const QByteArray before = ReadBytes(path);
  // The refused save leaves this 12 in the second window as an unsaved edit. The first window
  // later writes 13, so the weight in the file tells whose save came last.
  enter(Weight, 1, "12");
  dialogs.expectInform(QStringLiteral("nothing was saved"));
  EXPECT_FALSE(second->files().save());
  EXPECT_TRUE(second->unsaved());
  EXPECT_EQ(ReadBytes(path), before);

  // The first window saves; once it is closed, the second may.
  window = first;
  // The second window was opened last, so the first has to be active again before enter() works on
  // it.
  first->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(first));
  enter(Weight, 1, "13");
  EXPECT_TRUE(first->files().save());
  EXPECT_TRUE(ReadBytes(path).contains("\t13\t"));
  delete first;
  Settle();
  window = second;
  // The second window saves without opening the file again: its pending 12 replaces the 13 that
  // the first window wrote.
  EXPECT_TRUE(second->files().save());
  EXPECT_TRUE(ReadBytes(path).contains("\t12\t"));
}

TEST_F(SurveyFileLock, AnotherInstanceWithTheFileOpenIsNamed) {
  QProcess other;
  other.start(QStringLiteral(MENSOR_INSTANCE_SAVER), {QStringLiteral("hold"), path});
  ASSERT_TRUE(other.waitForStarted(10000));
  ASSERT_TRUE(other.waitForReadyRead(10000));
  // Waiting for this line makes sure the other process has the file before the window tries to
  // open it.
  ASSERT_EQ(other.readAllStandardOutput(), "held\n");
  const QString process = QStringLiteral("process %1").arg(other.processId());

  open();
  openShared(process);
  ASSERT_FALSE(dialogs.calls().empty());
  EXPECT_TRUE(dialogs.calls().back().text.contains(QStringLiteral("instance_saver")))
      << dialogs.calls().back().text.toStdString();
  SaveScreenshot(window, "survey_file_read_only");
  const QByteArray before = ReadBytes(path);
  enter(Weight, 1, "12");
  dialogs.expectInform(process);
  EXPECT_FALSE(window->files().save());
  EXPECT_EQ(ReadBytes(path), before);

  // Closing its input lets the helper end. The window's refused edit can then be saved without
  // reopening the file.
  other.closeWriteChannel();
  ASSERT_TRUE(other.waitForFinished(10000));
  EXPECT_TRUE(window->files().save());
  EXPECT_TRUE(ReadBytes(path).contains("\t12\t"));
}

// New, Save as another file and an import let go of the file: another
// window then opens it without a word and saves it.
TEST_F(SurveyFileLock, AWindowLetsGoOfAFileItNoLongerShows) {
  enum class Then { New, SaveAs, Adopt };
  for (const Then then : {Then::New, Then::SaveAs, Then::Adopt}) {
    SCOPED_TRACE(static_cast<int>(then));
    SurveyWindow* first = open();
    openShared();
    switch (then) {
      case Then::New:
        first->files().newSurvey();
        break;
      case Then::SaveAs:
        dialogs.expectSaveFile(folder.file("other"));
        ASSERT_TRUE(first->files().saveAs());
        break;
      case Then::Adopt: {
        SurveyDocument scratch;
        NewSurvey(scratch, kToday);
        first->adoptNewSurvey(scratch.survey, QString());
        break;
      }
    }
    SurveyWindow* second = open();
    // The first window is still open here, so only the step above, not its closing, can have
    // released the file.
    openShared();  // no message
    enter(Weight, 1, "12");
    EXPECT_TRUE(second->files().save());
    EXPECT_TRUE(ReadBytes(path).contains("\t12\t"));
    // Both windows go before the next round, which again expects to open the file without a
    // message.
    delete first;
    delete second;
    Settle();
  }
}

// The batch tool reads a file a window has open and says so; its import
// does not replace it.
TEST_F(SurveyFileLock, TheToolSaysAWindowHasTheFileOpenAndDoesNotReplaceIt) {
  const auto run = [](const QStringList& args) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MENSOR_HOME"), QString(MENSOR_BIN_DIR));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(MENSOR_BIN_DIR "/mensor-survey"), args);
    EXPECT_TRUE(tool.waitForFinished(60000));
    return std::make_pair(tool.exitCode(), QString::fromUtf8(tool.readAllStandardError()));
  };
  const QString process = QStringLiteral("process %1").arg(QCoreApplication::applicationPid());
  // A run before any window has the file: the process id is absent from the error output, so its
  // appearance later comes from the open window.
  const auto [freeCode, freeErr] = run({QStringLiteral("table"), path});
  EXPECT_EQ(freeCode, 0) << freeErr.toStdString();
  EXPECT_FALSE(freeErr.contains(process)) << freeErr.toStdString();

  open();
  openShared();
  const QByteArray before = ReadBytes(path);
  // Reading a held file still succeeds with exit code 0; the holder is only reported on the error
  // output.
  const auto [tableCode, tableErr] = run({QStringLiteral("table"), path});
  EXPECT_EQ(tableCode, 0) << tableErr.toStdString();
  EXPECT_TRUE(tableErr.contains(process)) << tableErr.toStdString();
  const auto [importCode, importErr] =
      run({QStringLiteral("import"), QStringLiteral("--force"),
           QStringLiteral(MENSOR_FIXTURES_DIR "/import/children.rec"), path});
  // Even with --force the import ends with code 2, names the holder and leaves the file's bytes as
  // they were.
  EXPECT_EQ(importCode, 2) << importErr.toStdString();
  EXPECT_TRUE(importErr.contains(process)) << importErr.toStdString();
  EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
}  // namespace survey_ui_test
