#include "common/reports.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/language.h"
#include "common/settings.h"
#include "fixtures/standin.h"

namespace {

using Dialogs::ScriptedDialogs;
using standin::ScopedEnv;

// SetUp puts these three texts into LanguageTable entries 1093 to 1095, so the expected messages
// do not depend on a loaded language file.
const QString kSpreadsheetBusy = "Close the file in the spreadsheet";
const QString kWordProcessorBusy = "Close the file in the word processor";
const QString kNoWordProcessor = "The word processor could not be started";
// TAB-separated, '"' around texts, Windows-1252, from line 1, no formulas.
const QString kFilter = "--infilter=Text - txt - csv (StarCalc):9,34,1,1,,,,,,,,,false";

// A file that cannot be opened gives "(missing)" rather than an empty array, so a failed
// comparison tells an absent report from an empty one.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A window's way with the outcome: the request to close the file and the
// failure or notice shown as messages.
bool Shown(const ReportOutcome& outcome) {
  // Error and notice are tested independently of the result: a report that was written but whose
  // program did not start shows a notice and still returns true.
  if (!outcome.error.isEmpty()) Dialogs::Inform(outcome.error, Dialogs::Icon::Critical);
  if (!outcome.notice.isEmpty()) Dialogs::Inform(outcome.notice, Dialogs::Icon::Information);
  return outcome.written;
}

// The hand-over calls this once for each failed attempt to create the file, so the number of busy
// messages equals the number of attempts.
void AskToClose(const QString& text) { Dialogs::Inform(text, Dialogs::Icon::Information); }

bool HandOverToWordProcessor(const QString& fileName) {
  return Shown(OpenInWordProcessor(fileName, AskToClose));
}

bool HandOverToSpreadsheet(const QString& fileName) {
  return Shown(OpenInExcel(fileName, AskToClose));
}

// Adds the owner's execute bit to the permissions already there, so a copied script stays
// readable.
void MakeExecutable(const QString& path) {
  QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

// A fresh program folder, a current folder elsewhere, the stand-in as word
// processor; everything global is put back afterwards.
class ReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(elsewhere_.isValid());
    saved_directory_ = ProgramDirectory;
    saved_settings_ = Settings;
    saved_cwd_ = QDir::currentPath();
    // The texts are saved in ascending order of entry, which TearDown relies on when it puts
    // saved_texts_[i] back into entry 1093 + i.
    for (int entry : {1093, 1094, 1095}) saved_texts_.push_back(LanguageTable[entry]);
    LanguageTable[1093] = kSpreadsheetBusy;
    LanguageTable[1094] = kWordProcessorBusy;
    LanguageTable[1095] = kNoWordProcessor;
    // ProgramDirectory ends in a slash, whereas home_.path() does not; expected paths in the tests
    // therefore add their own.
    ProgramDirectory = home_.path() + '/';
    // With the current folder different from the program folder, a report written under its bare
    // name would land here and the checks in home_ would fail.
    QDir::setCurrent(elsewhere_.path());
    Settings.word_processor_path = standin::ScriptPath();
    Settings.report_viewer_mode = "ww";
  }
  void TearDown() override {
    if (const auto r = standin::ReadRecord(record())) standin::Kill(r->pid);
    // The current folder has to leave elsewhere_ before the QTemporaryDir members are destroyed
    // and delete their folders, which happens after TearDown.
    QDir::setCurrent(saved_cwd_);
    ProgramDirectory = saved_directory_;
    Settings = saved_settings_;
    for (int i = 0; i < 3; ++i) LanguageTable[1093 + i] = saved_texts_[i];
    ReportBuffer.clear();
  }
  QString record() const { return elsewhere_.path() + "/record"; }
  // Call this after the hand-over: announced messages that have not appeared by then are counted
  // as remaining and fail the test.
  void expectNoDialogProblems(const ScriptedDialogs& dialogs) {
    EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join('\n').toStdString();
    EXPECT_TRUE(dialogs.remaining().isEmpty()) << dialogs.remaining().join('\n').toStdString();
  }

  QTemporaryDir home_;
  QTemporaryDir elsewhere_;
  QString saved_directory_;
  SettingsData saved_settings_;
  QString saved_cwd_;
  std::vector<QString> saved_texts_;
};

TEST_F(ReportsTest, WordProcessorGetsTheWrittenFile) {
  // The variable has to be set before the hand-over, since the started program inherits the
  // environment of the test process.
  const ScopedEnv rec("STANDIN_RECORD", record().toLocal8Bit());
  ScriptedDialogs dialogs;
  ReportBuffer = QString::fromUtf8("{\\rtf1 Müller\\par\r\n");
  ASSERT_TRUE(HandOverToWordProcessor("print.rtf"));
  // The buffer opens a group without closing it; writing adds the closing brace and a CR LF. The ü
  // becomes the single Windows-1252 byte FC.
  EXPECT_EQ(ReadAll(home_.path() + "/print.rtf"), QByteArray("{\\rtf1 M\xFCller\\par\r\n}\r\n"));
  EXPECT_EQ(QDir::currentPath(), elsewhere_.path());
  // The word processor runs alongside the test, so its record may not exist yet when the hand-over
  // returns.
  const auto r = standin::WaitForRecord(record());
  ASSERT_TRUE(r) << "the word processor was not started";
  EXPECT_EQ(r->arguments, QStringList{home_.path() + "/print.rtf"});
  expectNoDialogProblems(dialogs);
}

TEST_F(ReportsTest, OverwritesAnEarlierReport) {
  // In this mode the file is written but no word processor is started, so the two calls cannot get
  // in each other's way.
  Settings.report_viewer_mode = "";
  ScriptedDialogs dialogs;
  ReportBuffer = "a much longer first report";
  ASSERT_TRUE(HandOverToWordProcessor("print.rtf"));
  // The second report is shorter on purpose: 8 bytes with its ending against 29 for the first.
  // Without truncation the tail of the first would remain in the file.
  ReportBuffer = "short";
  ASSERT_TRUE(HandOverToWordProcessor("print.rtf"));
  EXPECT_EQ(ReadAll(home_.path() + "/print.rtf"), QByteArray("short}\r\n"));
  expectNoDialogProblems(dialogs);
}

// With a word processor that cannot start: only mode "ww" tries, and only
// then is the user told; the report is written either way.
TEST_F(ReportsTest, WordProcessorOnlyInViewerModeWw) {
  struct Case {
    QString mode;
    QString path;
    bool told;
  };
  // An empty program path counts as a failed start just like a wrong one, and "nw" shows that a
  // mode other than "ww" is not enough to try.
  const Case cases[] = {
      {"ww", home_.path() + "/no-such-program", true},
      {"ww", "", true},
      {"", home_.path() + "/no-such-program", false},
      {"nw", home_.path() + "/no-such-program", false},
  };
  for (const Case& c : cases) {
    Settings.report_viewer_mode = c.mode;
    Settings.word_processor_path = c.path;
    // A new object for each case keeps a message missed in one case from being accepted in the
    // next.
    ScriptedDialogs dialogs;
    if (c.told) dialogs.expectInform(kNoWordProcessor);
    ReportBuffer = "x";
    EXPECT_TRUE(HandOverToWordProcessor("print.rtf")) << c.mode.toStdString();
    EXPECT_EQ(ReadAll(home_.path() + "/print.rtf"), QByteArray("x}\r\n"));
    expectNoDialogProblems(dialogs);
  }
}

TEST_F(ReportsTest, FileThatCannotBeCreatedIsRetriedThenReported) {
  Settings.report_viewer_mode = "ww";
  // A folder under the report's name: the file can never be created.
  ASSERT_TRUE(QDir(home_.path()).mkpath("print.rtf/x"));
  // Both hand-overs must go through the same retries and differ just in the text that asks for the
  // file to be closed.
  for (const bool wordProcessor : {true, false}) {
    const QString busy = wordProcessor ? kWordProcessorBusy : kSpreadsheetBusy;
    ScriptedDialogs dialogs;
    // Three failed attempts give three requests, then one final error. An expected text need only
    // occur within the message: the fourth is announced by its path although it begins with the
    // busy text.
    dialogs.expectInform(busy).expectInform(busy).expectInform(busy);
    dialogs.expectInform(home_.path() + "/print.rtf");
    ReportBuffer = "x";
    EXPECT_FALSE(wordProcessor ? HandOverToWordProcessor("print.rtf")
                               : HandOverToSpreadsheet("print.rtf"));
    expectNoDialogProblems(dialogs);
    // This has to be an ASSERT, because back() on an empty list of calls would be undefined.
    ASSERT_EQ(dialogs.calls().size(), 4u);
    const ScriptedDialogs::Call& last = dialogs.calls().back();
    EXPECT_TRUE(last.text.startsWith(busy + '\n')) << last.text.toStdString();
    EXPECT_EQ(last.icon, Dialogs::Icon::Critical);
    EXPECT_EQ(QDir::currentPath(), elsewhere_.path());
  }
  // The word processor was never started.
  EXPECT_FALSE(QFile::exists(record()));
}

// The hand-over itself shows nothing: it asks through the caller and
// returns what went wrong in the texts the user is shown.
TEST_F(ReportsTest, OutcomeCarriesTheTextsAndNothingIsShown) {
  ASSERT_TRUE(QDir(home_.path()).mkpath("print.rtf/x"));
  Settings.word_processor_path = home_.path() + "/no-such-program";
  ScriptedDialogs dialogs;
  QStringList asked;
  const auto collect = [&asked](const QString& text) { asked << text; };
  ReportBuffer = "x";
  const ReportOutcome failed = OpenInWordProcessor("print.rtf", collect);
  EXPECT_FALSE(failed.written);
  // Three attempts, three requests, the same count as when the messages are shown in a window.
  EXPECT_EQ(asked, QStringList(3, kWordProcessorBusy));
  // The path is followed by a reason that depends on the system, so the comparison stops at the
  // colon and space.
  EXPECT_TRUE(failed.error.startsWith(kWordProcessorBusy + '\n' + home_.path() + "/print.rtf: "))
      << failed.error.toStdString();
  EXPECT_TRUE(failed.notice.isEmpty());

  ASSERT_TRUE(QDir(home_.path() + "/print.rtf").removeRecursively());
  asked.clear();
  // ReportBuffer is not filled again: the failed attempt must have kept its "x", which is what
  // reaches the file now.
  const ReportOutcome written = OpenInWordProcessor("print.rtf", collect);
  EXPECT_TRUE(written.written);
  EXPECT_TRUE(written.error.isEmpty()) << written.error.toStdString();
  // The notice says where the report is.
  EXPECT_EQ(written.notice,
            kNoWordProcessor + "\n\nThe file has been written to:\n" + home_.path() + "/print.rtf");
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(ReadAll(home_.path() + "/print.rtf"), QByteArray("x}\r\n"));
  // The scripted dialogs had no expectations, but they would have recorded a message shown by the
  // hand-over itself.
  EXPECT_TRUE(dialogs.calls().empty());
}

// A spreadsheet program that cannot be started: the export is written and
// the user is told so, and where the file is, whatever the viewer mode.
TEST_F(ReportsTest, SpreadsheetThatCannotStartIsToldWithTheFile) {
  for (const QString mode : {"ww", ""}) {
    Settings.report_viewer_mode = mode;
    Settings.word_processor_path = home_.path() + "/soffice";  // no such program
    ScriptedDialogs dialogs;
    dialogs.expectInform(home_.path() + "/soffice");
    ReportBuffer = "a\tb";
    EXPECT_TRUE(HandOverToSpreadsheet("Mensor_Ind.txt"));
    // An export gets just the closing CR LF; the brace that ends a word processor report must not
    // appear here.
    EXPECT_EQ(ReadAll(home_.path() + "/Mensor_Ind.txt"), QByteArray("a\tb\r\n"));
    expectNoDialogProblems(dialogs);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls().front().text,
              "The spreadsheet program (" + home_.path() +
                  "/soffice) could not be started.\n\nThe file has been written to:\n" +
                  home_.path() + "/Mensor_Ind.txt");
  }
  // Without a text of its own in the language file, the word processor's
  // notice still says what happened.
  LanguageTable[1095].clear();
  Settings.report_viewer_mode = "ww";
  Settings.word_processor_path = home_.path() + "/no-such-program";
  ReportBuffer = "x";
  // The file can be created at the first attempt, so no request is made and an empty callback is
  // enough.
  EXPECT_EQ(OpenInWordProcessor("print.rtf", {}).notice,
            "The word processor could not be started.\n\nThe file has been written to:\n" +
                home_.path() + "/print.rtf");
}

TEST_F(ReportsTest, SucceedsOnceTheUserHasClosedTheFile) {
  Settings.report_viewer_mode = "";
  ASSERT_TRUE(QDir(home_.path()).mkpath("Mensor_db.txt/x"));
  ScriptedDialogs dialogs;
  // The action runs while the message is up and removes the folder that blocks the name, as if the
  // user had closed the file. The second attempt then succeeds, so one announced request must
  // suffice.
  dialogs.expectInform(kSpreadsheetBusy,
                       [this] { QDir(home_.path() + "/Mensor_db.txt").removeRecursively(); });
  ReportBuffer = "a\tb";
  Settings.word_processor_path = home_.path() + "/no-such-program";
  EXPECT_TRUE(HandOverToSpreadsheet("Mensor_db.txt"));
  EXPECT_EQ(ReadAll(home_.path() + "/Mensor_db.txt"), QByteArray("a\tb\r\n"));
  expectNoDialogProblems(dialogs);
}

// The program that holds the file is the user's: it may have unsaved work
// and must never be terminated to free the file.
TEST_F(ReportsTest, RunningWordProcessorIsNotTerminated) {
  const QString wordProcessor = home_.path() + "/winword.exe";
  ASSERT_TRUE(QFile::copy(standin::ScriptPath(), wordProcessor));
  MakeExecutable(wordProcessor);
  Settings.word_processor_path = wordProcessor;

  // This process plays the user's own word processor. It is started by the test, not by the
  // hand-over, and its variables are set on it alone.
  QProcess running;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("STANDIN_RECORD", record());
  env.insert("STANDIN_HOLD", "600");
  running.setProcessEnvironment(env);
  running.start(wordProcessor, {});
  ASSERT_TRUE(running.waitForStarted());
  // waitForStarted tells that the process exists; the record shows that the script itself has
  // begun to run.
  ASSERT_TRUE(standin::WaitForRecord(record()));

  ASSERT_TRUE(QDir(home_.path()).mkpath("print.rtf/x"));
  ScriptedDialogs dialogs;
  for (int i = 0; i < 3; ++i) dialogs.expectInform(kWordProcessorBusy);
  dialogs.expectInform(home_.path() + "/print.rtf");
  ReportBuffer = "x";
  EXPECT_FALSE(HandOverToWordProcessor("print.rtf"));
  expectNoDialogProblems(dialogs);
  // QProcess notices an exit while events are processed or in a waitFor call, so state() could be
  // out of date here. The next check goes by the process id instead.
  EXPECT_EQ(running.state(), QProcess::Running);
  EXPECT_TRUE(standin::Alive(static_cast<pid_t>(running.processId())));
  running.terminate();
  running.waitForFinished();
}

TEST_F(ReportsTest, SpreadsheetOpensTheExportFromTheWordProcessorsFolder) {
  // The file name matters: a program called soffice is used for spreadsheets too, with --calc in
  // front of the import filter.
  const QString soffice = home_.path() + "/soffice";
  ASSERT_TRUE(QFile::copy(standin::ScriptPath(), soffice));
  MakeExecutable(soffice);
  Settings.word_processor_path = soffice;
  Settings.report_viewer_mode = "";  // does not matter for exports
  const ScopedEnv rec("STANDIN_RECORD", record().toLocal8Bit());
  ScriptedDialogs dialogs;
  ReportBuffer = QString::fromUtf8("Name\tWeight\r\nMüller\t9,5");
  ASSERT_TRUE(HandOverToSpreadsheet("Mensor_Ind.txt"));
  EXPECT_EQ(ReadAll(home_.path() + "/Mensor_Ind.txt"),
            QByteArray("Name\tWeight\r\nM\xFCller\t9,5\r\n"));
  const auto r = standin::WaitForRecord(record());
  ASSERT_TRUE(r) << "the spreadsheet program was not started";
  // The export's full path comes last, after the arguments that SpreadsheetCommand supplies.
  EXPECT_EQ(r->arguments, (QStringList{"--calc", kFilter, home_.path() + "/Mensor_Ind.txt"}));
  EXPECT_EQ(QDir::currentPath(), elsewhere_.path());
  expectNoDialogProblems(dialogs);
}

// Follows the choice from the word processor's file name. soffice and libreoffice are kept and
// given --calc; lowriter becomes localc in the same folder, or libreoffice there if localc is
// missing; other names, and an empty path, lead to xdg-open without arguments.
TEST(SpreadsheetCommand, FollowsTheWordProcessor) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString with = dir.path() + "/with/";
  const QString without = dir.path() + "/without/";
  const QString path = dir.path() + "/path/";
  for (const QString& folder : {with, without, path}) ASSERT_TRUE(QDir().mkpath(folder));
  for (const QString& file : {with + "localc", path + "xdg-open"}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    MakeExecutable(file);
  }
  // PATH holds this one folder, so an xdg-open installed on the system cannot be found instead.
  const ScopedEnv env("PATH", path.toLocal8Bit());

  struct Case {
    QString wordProcessor;
    ProgramCommand expected;
  };
  // The suite programs need not exist: no libreoffice is created in the "without" folder, yet it
  // is the expected answer. "sofficeX" shows that the whole file name must match, not just its
  // beginning.
  const Case cases[] = {
      {"/usr/bin/soffice", {"/usr/bin/soffice", {"--calc", kFilter}}},
      {"/opt/lo/program/libreoffice", {"/opt/lo/program/libreoffice", {"--calc", kFilter}}},
      {with + "lowriter", {with + "localc", {kFilter}}},
      {without + "lowriter", {without + "libreoffice", {"--calc", kFilter}}},
      {"/usr/bin/abiword", {path + "xdg-open", {}}},
      {"/usr/bin/xdg-open", {path + "xdg-open", {}}},
      {"/usr/bin/sofficeX", {path + "xdg-open", {}}},
      {"", {path + "xdg-open", {}}},
  };
  for (const Case& c : cases) {
    const ProgramCommand command = SpreadsheetCommand(c.wordProcessor);
    EXPECT_EQ(command.program, c.expected.program) << c.wordProcessor.toStdString();
    EXPECT_EQ(command.arguments, c.expected.arguments) << c.wordProcessor.toStdString();
  }
}

TEST(SpreadsheetCommand, XdgOpenByNameWhenNotOnThePath) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  const ScopedEnv env("PATH", empty.path().toLocal8Bit());
  // Without a match on PATH the bare name is returned, which leaves finding the program to the
  // attempt to start it.
  EXPECT_EQ(SpreadsheetCommand("/usr/bin/abiword").program, "xdg-open");
}

}  // namespace
