/*
 * Runs the external hand-held program for one command and turns what happened into a HandheldRun.
 * RunHandheldCommand stores the command in the shared HandheldCommand and asks for user data where
 * needed; CarryOutHandheldCommand then takes the command out again, builds the arguments, starts
 * the process and waits for it in a nested event loop with a time limit. For open_database it also
 * moves an older export file aside beforehand and reads the new one afterwards. Failures come back
 * as an outcome with a message for the user.
 */
#include "common/handheld.h"

#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "common/files.h"
#include "common/handover.h"

namespace {

const char* const kProgramNames[] = {"EpiHandyCmd", "EpiHandyCmd.exe"};

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Seconds are rounded up and minutes down: 1500 ms gives "2 seconds", 150000 ms gives "2 minutes".
QString Duration(int ms) {
  if (ms < 120000) return QStringLiteral("%1 seconds").arg((ms + 999) / 1000);
  return QStringLiteral("%1 minutes").arg(ms / 60000);
}

// A name beside `path` that nothing occupies yet: path.old, path.old2, ...
QString FreeAsideName(const QString& path) {
  // PathExists also counts a dangling link as occupied, so the name returned is free of those too.
  // With x.old and x.old2 present the result is x.old3.
  QString candidate = path + QLatin1String(".old");
  for (int n = 2; PathExists(candidate); ++n)
    candidate = path + QLatin1String(".old") + QString::number(n);
  return candidate;
}

}  // namespace

QString FindHandheldProgram() {
  // The first name that is a regular file wins; a folder of that name is passed over.
  for (const char* name : kProgramNames) {
    const QString path = ProgramDirectory + QLatin1String(name);
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

HandheldSide IndividualHandheldSide() {
  return {QStringLiteral("child.tmp"), QStringLiteral("INDIVI")};
}

HandheldSide SurveyHandheldSide() { return {QStringLiteral("test.tmp"), QStringLiteral("SURVEY")}; }

// Unknown commands count as needing user data as well; they are turned down only later, by the
// empty list from HandheldArguments.
bool HandheldCommandNeedsUserData(const QString& command) {
  return command != QLatin1String("connectivity");
}

QStringList HandheldArguments(const QString& command, const HandheldSide& side, const QString& user,
                              const QString& password) {
  QString file = QStringLiteral("scrap.tmp");
  QString application;
  if (command == QLatin1String("open_database")) {
    file = side.exportFile;
    application = side.application;
  } else if (command == QLatin1String("questionaire")) {
    application = QStringLiteral("QMAKER");
  } else if (command == QLatin1String("connectivity")) {
    application = QStringLiteral("CONSET");
  } else if (command == QLatin1String("userm")) {
    application = QStringLiteral("USRMGM");
  } else {
    // A known command yields four arguments, so an empty list can only mean an unknown command;
    // CarryOutHandheldCommand relies on that.
    return {};
  }
  return {QStringLiteral("-U:") + user, QStringLiteral("-P:") + password,
          QStringLiteral("-F:") + file, QStringLiteral("-A:") + application};
}

QString HandheldWaitingCaption(const QString& caption) {
  return caption.trimmed() +
         QStringLiteral(" - waiting for the hand-held program EpiHandyCmd to end...");
}

HandheldRun CarryOutHandheldCommand(const HandheldSide& side, int timeoutMs) {
  HandheldRun run;
  run.command = HandheldCommand;
  // Cleared before the first return, so that whatever the outcome the command is not left behind
  // to be carried out again.
  HandheldCommand.clear();
  const QStringList arguments =
      HandheldArguments(run.command, side, HandheldUser, HandheldPassword);

  run.program = FindHandheldProgram();
  if (run.program.isEmpty()) {
    run.outcome = HandheldRun::Outcome::NotInstalled;
    run.message = QStringLiteral(
                      "The hand-held program EpiHandyCmd is not installed in the program "
                      "folder %1. Nothing was started.")
                      .arg(QDir::toNativeSeparators(ProgramDirectory));
    return run;
  }
  const QString name = QFileInfo(run.program).fileName();
  if (arguments.isEmpty()) {
    run.outcome = HandheldRun::Outcome::NotStarted;
    run.message = QStringLiteral("The hand-held program %1 has no command %2. Nothing was started.")
                      .arg(name, Quoted(run.command));
    return run;
  }
  // Absolute, because it serves both as the working directory and as the place where the export is
  // looked for, while the -F: argument carries the bare file name.
  const QString folder = QFileInfo(run.program).absolutePath();

  const bool fetches = run.command == QLatin1String("open_database");
  if (fetches) {
    run.exportPath = QDir(folder).filePath(side.exportFile);
    // Only a file this run writes may be read: an earlier one is kept under
    // another name, since it may hold a child nobody has stored yet.
    if (PathExists(run.exportPath)) {
      const QString aside = FreeAsideName(run.exportPath);
      if (!QFile::rename(run.exportPath, aside)) {
        run.outcome = HandheldRun::Outcome::StaleFileKept;
        run.message = QStringLiteral(
                          "%1 from an earlier run could not be renamed, so the hand-held "
                          "program %2 was not started.")
                          .arg(QDir::toNativeSeparators(run.exportPath), name);
        return run;
      }
      // The older file stays under this name even when the run fails later; the caller learns from
      // here where it went.
      run.movedAside = aside;
    }
  }

  QProcess process;
  process.setProgram(run.program);
  process.setArguments(arguments);
  process.setWorkingDirectory(folder);
  // With the null device a program that reads its input gets end of file at once instead of
  // waiting for it, and its output needs no reader.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());

  QEventLoop loop;
  bool timedOut = false;
  bool startFailed = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    loop.quit();
  });
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
    // Other errors, such as a crash, are followed by finished, which ends the loop. A failed start
    // never emits finished, so without this the wait would last until the timeout.
    if (error != QProcess::FailedToStart) return;
    startFailed = true;
    loop.quit();
  });
  process.start();
  // A quit before exec has no effect. When start() fails at once, the loop must therefore not be
  // entered.
  if (process.state() != QProcess::NotRunning && !startFailed) {
    timer.start(std::clamp(timeoutMs, 0, INT_MAX));
    // Override cursors exist only with a QGuiApplication; under a plain QCoreApplication they are
    // left alone.
    const bool windows = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (windows) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Paints, timers and the other windows' work go on; clicks and keys wait
    // until the program has ended.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (windows) QGuiApplication::restoreOverrideCursor();
  }
  timer.stop();

  if (startFailed || process.error() == QProcess::FailedToStart) {
    run.outcome = HandheldRun::Outcome::NotStarted;
    run.message = QStringLiteral(
                      "The hand-held program %1 could not be started (%2). Nothing was "
                      "read.")
                      .arg(QDir::toNativeSeparators(run.program), process.errorString());
    return run;
  }
  // If the process is already known to have ended when the timer fires, its exit code decides
  // instead.
  if (timedOut && process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(10000);
    run.outcome = HandheldRun::Outcome::TimedOut;
    run.exitCode = 1;
    run.message = QStringLiteral(
                      "The hand-held program %1 did not end within %2 and was stopped. Nothing "
                      "was read.")
                      .arg(name, Duration(timeoutMs));
    return run;
  }
  run.exitCode = process.exitCode();
  // The exit code means something only after a normal exit, so an abnormal end is told apart
  // first.
  if (process.exitStatus() != QProcess::NormalExit || run.exitCode != 0) {
    run.outcome = HandheldRun::Outcome::Failed;
    run.message =
        process.exitStatus() != QProcess::NormalExit
            ? QStringLiteral("The hand-held program %1 ended abnormally. Nothing was read.")
                  .arg(name)
            : QStringLiteral(
                  "The hand-held program %1 reported an error (exit code %2). Nothing "
                  "was read.")
                  .arg(name)
                  .arg(run.exitCode);
    return run;
  }
  run.outcome = HandheldRun::Outcome::Succeeded;
  // Success does not promise bytes: without an export file exportBytes stays unset and there is no
  // message, an unreadable file leaves it unset with a message, and an empty file gives a set but
  // empty value.
  if (fetches && PathExists(run.exportPath)) {
    QFile file(run.exportPath);
    if (file.open(QIODevice::ReadOnly)) {
      run.exportBytes = file.readAll();
      // After a read error readAll may have returned just the beginning, which must not pass for
      // the whole export.
      if (file.error() != QFileDevice::NoError) run.exportBytes.reset();
    }
    if (!run.exportBytes)
      run.message = QStringLiteral("%1, written by the hand-held program %2, cannot be read: %3")
                        .arg(QDir::toNativeSeparators(run.exportPath), name, file.errorString());
  }
  return run;
}

// Returns nullopt only when the user data is missing and cannot be obtained; a run that fails
// still returns a HandheldRun.
std::optional<HandheldRun> RunHandheldCommand(const QString& command, const HandheldSide& side,
                                              const UserDataRequest& askUserData, int timeoutMs) {
  HandheldCommand = command;
  if (HandheldCommandNeedsUserData(command) &&
      (HandheldUser.isEmpty() || HandheldPassword.isEmpty())) {
    if (!askUserData || !askUserData()) {
      HandheldCommand.clear();
      return std::nullopt;
    }
  }
  return CarryOutHandheldCommand(side, timeoutMs);
}
