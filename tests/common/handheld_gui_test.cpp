// The hand-held program's runner and its user-data window, with the
// stand-in installed as EpiHandyCmd in a fresh program folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "common/files.h"
#include "common/handheld.h"
#include "common/handover.h"
#include "common/qstring_print.h"
#include "handheld_support.h"

namespace {

using standin::ScopedEnv;

// Passed on unquoted, this would fall into two arguments, the second looking like a file switch.
// The tests expect it back whole, as "-P:x -F:y", and absent from messages and logs.
const QString kPassword = "x -F:y";

// A file that cannot be opened gives a text of its own, so a comparison can tell it from an empty
// one.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Gives each test its own program folder. The hand-held functions take folder, user, password and
// pending command from globals, so SetUp puts all four in a known state before the test body runs.
class HandheldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ProgramDirectory = folder();
    HandheldCommand.clear();
    HandheldUser = "Ann Lee";
    HandheldPassword = kPassword;
  }
  void TearDown() override {
    if (const auto r = standin::ReadRecord(record())) standin::Kill(r->pid);
  }
  // Ends in a slash because file names are appended to it directly, as in folder() + "child.tmp".
  QString folder() const { return dir_.path() + "/"; }
  QString record() const { return dir_.path() + "/record"; }
  QString fixture() const { return dir_.path() + "/fixture.xml"; }
  void install() { ASSERT_TRUE(handheld_test::InstallStandIn(folder())); }

  // The command travels through the global, not as an argument, and tests expect it to be empty
  // again afterwards. The side is the individual one, so "open_database" exchanges child.tmp.
  HandheldRun run(const QString& command, int timeoutMs = 20000) {
    HandheldCommand = command;
    return CarryOutHandheldCommand(IndividualHandheldSide(), timeoutMs);
  }

  QTemporaryDir dir_;
  // Must stand after dir_: members are initialised in order of declaration, and record() needs the
  // folder's path.
  const ScopedEnv recording_{"STANDIN_RECORD", record().toLocal8Bit()};
};

// "open_database" is tried with both sides, and file and code follow the side: child.tmp with
// INDIVI, test.tmp with SURVEY. The next three commands name scrap.tmp and a code of their own,
// and "save" yields an empty list.
TEST(HandheldArguments, OneArgumentPerSwitch) {
  const struct Case {
    const char* command;
    HandheldSide side;
    QStringList expected;
  } cases[] = {
      {"open_database", IndividualHandheldSide(), {"-U:u", "-P:p", "-F:child.tmp", "-A:INDIVI"}},
      {"open_database", SurveyHandheldSide(), {"-U:u", "-P:p", "-F:test.tmp", "-A:SURVEY"}},
      {"questionaire", IndividualHandheldSide(), {"-U:u", "-P:p", "-F:scrap.tmp", "-A:QMAKER"}},
      {"connectivity", SurveyHandheldSide(), {"-U:u", "-P:p", "-F:scrap.tmp", "-A:CONSET"}},
      {"userm", IndividualHandheldSide(), {"-U:u", "-P:p", "-F:scrap.tmp", "-A:USRMGM"}},
      {"save", IndividualHandheldSide(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(HandheldArguments(c.command, c.side, "u", "p"), c.expected);
  }
}

TEST_F(HandheldTest, TypedTextsArriveWholeAndTheProgramRunsInItsFolder) {
  install();
  const HandheldRun result = run("open_database");
  EXPECT_TRUE(result.succeeded()) << result.message.toStdString();
  EXPECT_TRUE(HandheldCommand.isEmpty());
  const auto r = standin::ReadRecord(record());
  ASSERT_TRUE(r);
  // Four elements show that the blanks in user and password split nothing. The brackets around the
  // list keep the macro from taking its commas as separators.
  EXPECT_EQ(r->arguments, (QStringList{"-U:Ann Lee", "-P:x -F:y", "-F:child.tmp", "-A:INDIVI"}));
  EXPECT_EQ(r->cwd, QFileInfo(folder()).canonicalFilePath());
  // Nothing written, nothing read, nothing to say.
  EXPECT_FALSE(result.exportBytes);
  EXPECT_TRUE(result.message.isEmpty());
}

TEST_F(HandheldTest, TheProgramIsFoundUnderEitherName) {
  EXPECT_EQ(FindHandheldProgram(), "");
  install();
  ASSERT_TRUE(handheld_test::InstallStandIn(folder(), "EpiHandyCmd.exe"));
  EXPECT_EQ(FindHandheldProgram(), folder() + "EpiHandyCmd");
  QFile::remove(folder() + "EpiHandyCmd");
  EXPECT_EQ(FindHandheldProgram(), folder() + "EpiHandyCmd.exe");
  EXPECT_TRUE(run("userm").succeeded());
}

TEST_F(HandheldTest, OnlyAnExportWrittenInThisRunIsRead) {
  install();
  Write(fixture(), "<NewDataSet>new</NewDataSet>\n");
  const QString exportFile = folder() + "child.tmp";

  // An earlier file is moved aside, never read and never lost.
  Write(exportFile, "earlier");
  Write(exportFile + ".old", "still earlier");
  // No fixture is set, so this run writes no export. The name child.tmp.old is taken already, so
  // the earlier child.tmp has to end up as child.tmp.old2.
  HandheldRun result = run("open_database");
  EXPECT_TRUE(result.succeeded());
  EXPECT_FALSE(result.exportBytes);
  EXPECT_FALSE(QFile::exists(exportFile));
  EXPECT_EQ(result.movedAside, exportFile + ".old2");
  EXPECT_EQ(ReadAll(exportFile + ".old2"), "earlier");
  EXPECT_EQ(ReadAll(exportFile + ".old"), "still earlier");

  {
    const ScopedEnv writes("STANDIN_FIXTURE", fixture().toLocal8Bit());
    result = run("open_database");
  }
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(result.exportPath, exportFile);
  ASSERT_TRUE(result.exportBytes);
  EXPECT_EQ(*result.exportBytes, "<NewDataSet>new</NewDataSet>\n");
  // Left in place for the caller, who removes it once the child is shown.
  EXPECT_TRUE(QFile::exists(exportFile));

  // The other commands read nothing and leave child.tmp alone.
  {
    const ScopedEnv writes("STANDIN_FIXTURE", fixture().toLocal8Bit());
    result = run("questionaire");
  }
  EXPECT_TRUE(result.succeeded());
  EXPECT_FALSE(result.exportBytes);
  EXPECT_TRUE(QFile::exists(exportFile));
  EXPECT_TRUE(QFile::exists(folder() + "scrap.tmp"));
}

TEST_F(HandheldTest, AFailedRunReadsNothingAndSaysWhichProgram) {
  Write(fixture(), "<NewDataSet></NewDataSet>\n");
  QStringList logged;
  // Qt takes the message handler as a plain function pointer, so the lambda cannot capture
  // anything. A static pointer can be used without capture and leads it to the list of this test.
  static QStringList* log = nullptr;
  log = &logged;
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { *log << text; });

  const struct Case {
    const char* name;
    const char* exit;
    const char* sleep;
    bool installed;
    bool executable;
    HandheldRun::Outcome outcome;
  } cases[] = {
      {"exit code 3", "3", nullptr, true, true, HandheldRun::Outcome::Failed},
      {"not executable", "0", nullptr, true, false, HandheldRun::Outcome::NotStarted},
      {"not installed", "0", nullptr, false, true, HandheldRun::Outcome::NotInstalled},
      {"time-out", "0", "600", true, true, HandheldRun::Outcome::TimedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without traces of the one before: a program left over would spoil "not
    // installed", an old child.tmp would be moved aside, and an old record would name the wrong
    // process.
    QFile::remove(folder() + "EpiHandyCmd");
    QFile::remove(folder() + "child.tmp");
    QFile::remove(record());
    if (c.installed) install();
    // The file stays in place but loses its execute permission, so the outcome is NotStarted and
    // not NotInstalled.
    if (!c.executable) QFile::setPermissions(folder() + "EpiHandyCmd", QFileDevice::ReadOwner);
    const ScopedEnv exit("STANDIN_EXIT", QByteArray(c.exit));
    const ScopedEnv sleep("STANDIN_SLEEP",
                          c.sleep ? std::optional<QByteArray>(c.sleep) : std::nullopt);
    const ScopedEnv writes("STANDIN_FIXTURE", fixture().toLocal8Bit());

    // The time-out comes after 1.5 s, long enough for the stand-in to have
    // recorded itself on a slow machine; the other runs may take their time.
    const bool timesOut = c.outcome == HandheldRun::Outcome::TimedOut;
    const HandheldRun result = run("open_database", timesOut ? 1500 : 20000);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_FALSE(result.exportBytes);
    EXPECT_TRUE(HandheldCommand.isEmpty());
    EXPECT_TRUE(result.message.contains("EpiHandyCmd")) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains("Nothing was")) << result.message.toStdString();
    EXPECT_FALSE(result.message.contains(kPassword)) << result.message.toStdString();
    if (c.outcome == HandheldRun::Outcome::TimedOut) {
      const auto r = standin::ReadRecord(record());
      ASSERT_TRUE(r);
      EXPECT_TRUE(standin::WaitUntilGone(r->pid));
    }
  }
  qInstallMessageHandler(previous);
  for (const QString& text : logged) EXPECT_FALSE(text.contains(kPassword)) << text.toStdString();
}

// While the program runs, the windows are painted and timers run.
TEST_F(HandheldTest, WindowsKeepPaintingWhileTheProgramRuns) {
  install();
  struct PaintCounter : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
  } window;
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Settle();
  const int before = window.paints;
  int ticks = 0;
  QTimer ticker;
  // Ticks and repaints both need the event loop, since update() only schedules a paint. A wait
  // that blocked the loop would leave both counts at 0. One second at 50 ms allows about 20 ticks;
  // asking for 5 ticks and 3 paints leaves room for a slow machine.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ++ticks;
    window.update();
  });
  ticker.start(50);
  const ScopedEnv sleep("STANDIN_SLEEP", QByteArray("1"));
  const HandheldRun result = run("connectivity");
  const int during = window.paints - before;
  ticker.stop();
  EXPECT_TRUE(result.succeeded()) << result.message.toStdString();
  EXPECT_GE(ticks, 5);
  EXPECT_GE(during, 3);
}

TEST_F(HandheldTest, UserDataAreAskedForOnlyWhileMissing) {
  install();
  HandheldUser.clear();
  HandheldPassword.clear();

  // The connection needs none: it starts with empty texts.
  int asked = 0;
  auto ask = [&asked] {
    ++asked;
    return false;
  };
  std::optional<HandheldRun> result = RunHandheldCommand("connectivity", SurveyHandheldSide(), ask);
  ASSERT_TRUE(result);
  EXPECT_EQ(asked, 0);
  auto r = standin::ReadRecord(record());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->arguments, (QStringList{"-U:", "-P:", "-F:scrap.tmp", "-A:CONSET"}));

  // Cancel starts nothing and leaves no command pending.
  QFile::remove(record());
  // The record of the first run was removed above, so its absence afterwards proves that nothing
  // was started. The empty optional stands for the cancelled question.
  result = RunHandheldCommand("open_database", SurveyHandheldSide(), ask);
  EXPECT_FALSE(result);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(HandheldCommand.isEmpty());
  EXPECT_FALSE(QFile::exists(record()));

  // Given once, they are not asked for again.
  auto give = [&asked] {
    ++asked;
    HandheldUser = "nurse";
    HandheldPassword = "secret";
    return true;
  };
  // The count stands at 1 from the cancelled question. The first pass raises it to 2 and fills
  // both globals; the second finds them filled and leaves it at 2.
  for (int k = 0; k < 2; ++k) {
    QFile::remove(record());
    result = RunHandheldCommand("open_database", SurveyHandheldSide(), give);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->succeeded());
    r = standin::ReadRecord(record());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->arguments, (QStringList{"-U:nurse", "-P:secret", "-F:test.tmp", "-A:SURVEY"}));
  }
  EXPECT_EQ(asked, 2);
}

TEST(HandheldUserWindow, OkKeepsTheTextsCancelDropsTheCommand) {
  HandheldUser.clear();
  HandheldPassword.clear();
  HandheldCommand = "open_database";
  {
    // Set up before the call, because AskHandheldUserData returns its answer only when the window
    // has been dealt with. The third argument chooses between OK (true) and Cancel (false).
    const handheld_test::UserDataUser user("nurse 1", "a b*", true, "handheld_user_data");
    EXPECT_TRUE(AskHandheldUserData());
    const handheld_test::UserDataAnswer& seen = user.seen();
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.title, "User data entry");
    EXPECT_EQ(seen.headline, "Please enter the  user name and password");
    EXPECT_EQ(seen.passwordShown, "****");
    // Centred on the screen.
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The sum of the horizontal and vertical distance; a few pixels are allowed for rounding.
    EXPECT_LE((seen.geometry.center() - centre).manhattanLength(), 4);
  }
  EXPECT_EQ(HandheldUser, "nurse 1");
  EXPECT_EQ(HandheldPassword, "a b*");
  EXPECT_EQ(HandheldCommand, "open_database");

  {
    // Empty texts are kept as well.
    const handheld_test::UserDataUser user("", "", true);
    EXPECT_TRUE(AskHandheldUserData());
  }
  EXPECT_EQ(HandheldUser, "");
  EXPECT_EQ(HandheldPassword, "");

  {
    const handheld_test::UserDataUser user("someone", "else", false);
    EXPECT_FALSE(AskHandheldUserData());
  }
  // "someone" was typed but not kept, so the empty text of the previous block remains. The command
  // set at the top of the test is dropped.
  EXPECT_EQ(HandheldUser, "");
  EXPECT_TRUE(HandheldCommand.isEmpty());
}

}  // namespace
