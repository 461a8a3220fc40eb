#include "common/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

#include "fixtures/standin.h"

namespace {

using standin::ScopedEnv;

class RunAndWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void TearDown() override {
    // Anything a test left running.
    if (const auto r = standin::ReadRecord(record())) standin::Kill(r->pid);
  }
  QString record() const { return dir_.path() + "/record"; }

  QTemporaryDir dir_;
};

TEST_F(RunAndWaitTest, ReturnsTheExitCode) {
  const ScopedEnv exit("STANDIN_EXIT", QByteArray("7"));
  // Starts at a value the test does not expect, so the 7 must have been written by the call.
  int exitCode = -1;
  EXPECT_TRUE(RunAndWait(standin::ScriptPath(), {}, 20000, exitCode, false));
  EXPECT_EQ(exitCode, 7);
}

TEST_F(RunAndWaitTest, EveryArgumentArrivesAsOneUnchangedArgument) {
  const ScopedEnv rec("STANDIN_RECORD", record().toLocal8Bit());
  // A shell would split, expand or drop several of these: the quotes, the double blank, "*",
  // "$HOME" and the empty text. The lists are compared whole, so a lost or divided argument shows.
  const QStringList arguments{
      R"(a "b" c; rm -rf x)", "",      "-U:", "two  blanks ", "*", "$HOME", "'single'",
      R"(back\slash)",        "Müller"};
  int exitCode = -1;
  ASSERT_TRUE(RunAndWait(standin::ScriptPath(), arguments, 20000, exitCode, true));
  EXPECT_EQ(exitCode, 0);
  const auto r = standin::ReadRecord(record());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->arguments, arguments);
  // The program runs in its own folder.
  EXPECT_EQ(r->cwd, QFileInfo(MENSOR_FIXTURES_DIR).canonicalFilePath());
}

TEST_F(RunAndWaitTest, TimeOutKillsTheProgram) {
  const ScopedEnv rec("STANDIN_RECORD", record().toLocal8Bit());
  const ScopedEnv sleep("STANDIN_SLEEP", QByteArray("600"));
  int exitCode = -1;
  // Long enough for the stand-in to have recorded itself on a slow machine.
  EXPECT_FALSE(RunAndWait(standin::ScriptPath(), {}, 1500, exitCode, false));
  EXPECT_EQ(exitCode, 1);
  const auto r = standin::ReadRecord(record());
  ASSERT_TRUE(r) << "the program never started";
  // Checked once, without waiting: the process has to be gone by the time the call returns.
  EXPECT_FALSE(standin::Alive(r->pid));
}

// Not waited for: the program is still running when RunAndWait has returned,
// and survives the end of the call.
TEST_F(RunAndWaitTest, ZeroAndNegativeTimeOutsLeaveTheProgramRunning) {
  for (const int timeout : {0, -5000}) {
    // Without this the second pass could read the first pass's record and check a pid that was
    // already killed.
    QFile::remove(record());
    const ScopedEnv rec("STANDIN_RECORD", record().toLocal8Bit());
    const ScopedEnv sleep("STANDIN_SLEEP", QByteArray("600"));
    int exitCode = -1;
    EXPECT_TRUE(RunAndWait(standin::ScriptPath(), {"x"}, timeout, exitCode, false)) << timeout;
    EXPECT_EQ(exitCode, 0);
    // The call returns without waiting, perhaps before the script has written anything, so the
    // record is waited for instead of read at once.
    const auto r = standin::WaitForRecord(record());
    ASSERT_TRUE(r) << timeout;
    EXPECT_TRUE(standin::Alive(r->pid)) << timeout;
    EXPECT_EQ(r->arguments, QStringList{"x"});
    standin::Kill(r->pid);
  }
}

TEST_F(RunAndWaitTest, ProgramThatCannotStartGivesFalse) {
  QFile plain(dir_.path() + "/not-executable");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // A missing file, a file without execute permission and an empty name. A time-out of zero or
  // less must give false here too, although it gives true for a program that did start.
  const QString programs[] = {dir_.path() + "/missing", plain.fileName(), ""};
  for (const QString& program : programs) {
    for (const int timeout : {0, 5000, -5000}) {
      int exitCode = -1;
      EXPECT_FALSE(RunAndWait(program, {}, timeout, exitCode, false))
          << program.toStdString() << " " << timeout;
    }
  }
}

class ProcessesByNameTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void TearDown() override {
    // Asks politely first and kills after 5 seconds. The last wait lets QProcess see the end, so
    // that its destructor does not meet a running process.
    for (QProcess* p : {&script_, &binary_}) {
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(5000)) p->kill();
        p->waitForFinished();
      }
    }
  }

  // A copy of the stand-in script under a name no other process has.
  QString startScript(const QString& name) {
    const QString path = dir_.path() + '/' + name;
    EXPECT_TRUE(QFile::copy(standin::ScriptPath(), path));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    const QString record = dir_.path() + "/record";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("STANDIN_RECORD", record);
    env.insert("STANDIN_HOLD", "600");
    // Set on this QProcess alone; the environment of the test itself stays as it was.
    script_.setProcessEnvironment(env);
    script_.start(path, {});
    EXPECT_TRUE(script_.waitForStarted());
    // Only once it has recorded itself does it run under its own name.
    EXPECT_TRUE(standin::WaitForRecord(record));
    return path;
  }

  // A copy of a real program (sleep): its executable is the copy itself.
  QString startBinary(const QString& name) {
    const QString path = dir_.path() + '/' + name;
    EXPECT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), path));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    binary_.start(path, {"600"});
    EXPECT_TRUE(binary_.waitForStarted());
    return path;
  }

  // The test's own pid makes the name differ between test runs going on at the same time.
  static QString uniqueName(const char* stem) { return QString("%1%2").arg(stem).arg(::getpid()); }

  QTemporaryDir dir_;
  QProcess script_;
  QProcess binary_;
};

TEST_F(ProcessesByNameTest, FoundByNameOrPathIgnoringCase) {
  const QString scriptName = uniqueName("wpstd");
  const QString binaryName = uniqueName("Sleepy");
  startScript(scriptName);
  const QString binaryPath = startBinary(binaryName);
  const auto scriptPid = static_cast<pid_t>(script_.processId());
  const auto binaryPid = static_cast<pid_t>(binary_.processId());

  struct Case {
    QString name;
    std::vector<pid_t> expected;
  };
  // Names and full paths match in any case, but only whole: the first four letters of the binary's
  // name find nothing, nor does an empty name.
  const Case cases[] = {
      {scriptName, {scriptPid}},
      {scriptName.toUpper(), {scriptPid}},
      {binaryName.toLower(), {binaryPid}},
      {binaryPath, {binaryPid}},
      {binaryPath.toUpper(), {binaryPid}},
      {binaryName.left(4), {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindProcessesByName(c.name), c.expected) << c.name.toStdString();
  }
}

TEST_F(ProcessesByNameTest, NeverTheCallingProcess) {
  // The link leads to the test's own executable. Other instances of it may be running, so only the
  // own pid must be absent; the list need not be empty.
  const QString self = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName();
  const std::vector<pid_t> found = FindProcessesByName(self);
  EXPECT_EQ(std::find(found.begin(), found.end(), ::getpid()), found.end());
}

}  // namespace
