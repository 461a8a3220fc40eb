#include "common/process.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

namespace {

void Prepare(QProcess& process, const QString& program, const QStringList& arguments) {
  process.setProgram(program);
  process.setArguments(arguments);
  // A bare name is looked up on PATH and keeps our working directory.
  if (program.contains(QLatin1Char('/'))) {
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
  }
  // Nothing is typed into these programs; a program that reads its input
  // must see the end of it instead of waiting for ever.
  process.setStandardInputFile(QProcess::nullDevice());
}

QString ProcFile(const QString& pid, const char* entry) {
  return QStringLiteral("/proc/") + pid + QLatin1Char('/') + QLatin1String(entry);
}

bool ProcessNamed(const QString& pid, const QString& name) {
  QString exe = QFile::symLinkTarget(ProcFile(pid, "exe"));
  exe.remove(QLatin1String(" (deleted)"));
  if (!exe.isEmpty()) {
    if (exe.compare(name, Qt::CaseInsensitive) == 0) return true;
    if (QFileInfo(exe).fileName().compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  // The process name is what a script is known by (its executable is the
  // interpreter); the kernel cuts it to 15 characters.
  QFile commFile(ProcFile(pid, "comm"));
  if (!commFile.open(QIODevice::ReadOnly)) return false;
  const QString comm = QString::fromLocal8Bit(commFile.readAll()).trimmed();
  if (comm.isEmpty()) return false;
  if (comm.compare(name, Qt::CaseInsensitive) == 0) return true;
  return comm.size() == 15 && name.size() > 15 && name.startsWith(comm, Qt::CaseInsensitive);
}

}  // namespace

bool RunAndWait(const QString& program, const QStringList& arguments, int timeoutMs, int& exitCode,
                [[maybe_unused]] bool hidden) {
  exitCode = 0;
  if (program.isEmpty()) return false;

  if (timeoutMs <= 0) {
    // Not waited for: started detached, so the program lives on when this
    // QProcess object is gone (a QProcess kills its own child on
    // destruction). startDetached returns only once the program has been
    // executed or has failed to, which is as near as this platform comes to
    // "ready for input"; a negative time-out therefore never runs out here.
    QProcess process;
    Prepare(process, program, arguments);
    qint64 pid = 0;
    return process.startDetached(&pid);
  }

  QProcess process;
  Prepare(process, program, arguments);
  // The program's output goes where ours goes, as a console program's would.
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  QElapsedTimer clock;
  clock.start();
  process.start();
  if (!process.waitForStarted(-1)) return false;
  const qint64 left = std::max<qint64>(0, timeoutMs - clock.elapsed());
  if (!process.waitForFinished(static_cast<int>(left)) && process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(-1);
    exitCode = 1;
    return false;
  }
  exitCode = process.exitCode();
  return true;
}

std::vector<pid_t> FindProcessesByName(const QString& executableName) {
  std::vector<pid_t> found;
  if (executableName.isEmpty()) return found;
  const pid_t self = ::getpid();
  const QStringList entries =
      QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (!numeric || pid <= 0 || pid == self) continue;
    if (ProcessNamed(entry, executableName)) found.push_back(static_cast<pid_t>(pid));
  }
  std::sort(found.begin(), found.end());
  return found;
}
