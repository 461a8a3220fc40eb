/*
 * Decides who may write a file by means of a QLockFile beside it. Paths are first led through
 * symbolic links to one lock file name, which serves as the identity of the file in comparisons
 * and in the process-wide table. FileLock holds one file at a time; AcquireSharedLock hands the
 * same FileLock to later callers while someone still keeps it.
 */
#include "common/file_lock.h"

#include <sys/types.h>
#include <unistd.h>

#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSysInfo>
#include <cerrno>
#include <csignal>

namespace {

// The limit of 40 steps ends a circle of links; the path reached by then is returned.
QString Followed(const QString& path) {
  QString current = path;
  for (int depth = 0; depth < 40; ++depth) {
    const QFileInfo info(current);
    if (!info.isSymLink()) break;
    current = info.symLinkTarget();
  }
  return current;
}

bool Running(qint64 pid) {
  // kill() takes zero and negative numbers as process groups, so they must not reach it.
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only tests for the process. EPERM means it exists but may not be
  // signalled by this user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// What the lock file says, whoever holds it.
std::optional<LockHolder> ReadHolder(const QString& lockPath) {
  QLockFile file(lockPath);
  LockHolder holder;
  if (!file.getLockInfo(&holder.pid, &holder.host, &holder.program)) return std::nullopt;
  holder.since = QFileInfo(lockPath).lastModified();
  return holder;
}

// Weak pointers keep the table from holding a lock open after its last user has gone.
QHash<QString, std::weak_ptr<FileLock>>& SharedLocks() {
  static QHash<QString, std::weak_ptr<FileLock>> locks;
  return locks;
}

}  // namespace

QString LockHolder::describe() const {
  QString text = program.isEmpty() ? QStringLiteral("another program") : program;
  text += QStringLiteral(" (process %1").arg(pid);
  if (!host.isEmpty()) text += QStringLiteral(" on ") + host;
  text += QLatin1Char(')');
  if (since.isValid())
    text += QStringLiteral(" since ") + since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return text;
}

QString LockFilePath(const QString& path) { return Followed(path) + QLatin1String(".lock"); }

std::optional<LockHolder> OtherLockHolder(const QString& path) {
  const std::optional<LockHolder> holder = ReadHolder(LockFilePath(path));
  if (!holder) return std::nullopt;
  // A process number from another host means nothing here, so that holder is reported without a
  // check. An empty host is treated as this one.
  if (!holder->host.isEmpty() && holder->host != QSysInfo::machineHostName()) return holder;
  if (holder->pid == static_cast<qint64>(::getpid()) || !Running(holder->pid)) return std::nullopt;
  return holder;
}

FileLock::FileLock() = default;

FileLock::~FileLock() { release(); }

bool FileLock::holds(const QString& path) const {
  return !path_.isEmpty() && LockFilePath(path) == LockFilePath(path_);
}

bool FileLock::acquire(const QString& path, LockHolder* holder) {
  if (path.isEmpty()) return false;  // no file, nothing to hold
  if (holds(path)) return true;
  auto lock = std::make_unique<QLockFile>(LockFilePath(path));
  // Stale only when its process is gone, however long a window stays open.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    // Only this error means that somebody holds the lock; others go on below without a lock
    // object.
    if (lock->error() == QLockFile::LockFailedError) {
      // The lock file may vanish before it is read; the empty holder then describes itself as
      // "another program (process 0)".
      if (holder) *holder = ReadHolder(LockFilePath(path)).value_or(LockHolder{});
      return false;
    }
    lock.reset();  // nothing can be written where no lock file can be made
  }
  // Comes only after the new lock has succeeded, so a refused attempt leaves the old hold in
  // place.
  release();
  lock_ = std::move(lock);
  path_ = path;
  return true;
}

void FileLock::release() {
  // May be null while path_ is set, when no lock file could be made; path_ is what marks a file as
  // held.
  if (lock_) lock_->unlock();
  lock_.reset();
  path_.clear();
}

std::shared_ptr<FileLock> AcquireSharedLock(const QString& path, LockHolder* holder) {
  const QString key = LockFilePath(path);
  // An entry whose users have all gone yields null here, and the insert below replaces it.
  if (std::shared_ptr<FileLock> held = SharedLocks().value(key).lock()) return held;
  auto lock = std::make_shared<FileLock>();
  if (!lock->acquire(path, holder)) return nullptr;
  SharedLocks().insert(key, lock);
  return lock;
}

QString ReadOnlyMessage(const QString& path, const LockHolder& holder) {
  // Both values go into one arg() call, so a "%2" inside a file name is not replaced in turn.
  return QStringLiteral(
             "%1 is open in %2. It is opened read-only here: changes cannot be saved to it "
             "until that program closes it.")
      .arg(path, holder.describe());
}

QString LockedSaveMessage(const QString& path, const LockHolder& holder) {
  return QStringLiteral("%1 is open in %2, which may change it at any moment; nothing was saved.")
      .arg(path, holder.describe());
}
