// Who may write a data file. A window that opens the child database or a
// survey file holds the file's lock (NAME.lock beside it, a QLockFile) until
// it closes the file; another program instance, or another window on the
// same survey file, then opens it read-only and is told who holds it. A
// lock left by a process that no longer runs is stale and taken over.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class QLockFile;

// The holder of a lock, as its lock file names it.
struct LockHolder {
  qint64 pid = 0;
  QString host;
  QString program;
  QDateTime since;  // when the lock was taken (the lock file's time)
  // "mensor2005 (process 1234 on vm) since 2026-12-21 18:04:05"
  QString describe() const;
};

// The lock file of `path`: beside the file a symbolic link leads to.
QString LockFilePath(const QString& path);

// The holder of the lock of `path` when it is a running process other than
// this one (or one on another host, which cannot be asked); nullopt when
// the file is free or this process holds it. Reads only: neither takes nor
// removes a lock, so the batch tools can ask it.
std::optional<LockHolder> OtherLockHolder(const QString& path);

// One window's hold on one file.
class FileLock {
 public:
  FileLock();
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Holds the lock of `path`, giving up the one held before, and returns
  // true; also true when it already holds it. False when another process
  // or window holds it: `holder` says who, and the lock held before stays.
  // A folder where no lock file can be made (a read-only medium) cannot be
  // written by anyone: that counts as held, without a lock file. An empty
  // path is no file: false, and `holder` is left alone.
  bool acquire(const QString& path, LockHolder* holder = nullptr);
  void release();
  // The file it holds; empty when none.
  QString path() const { return path_; }
  bool holds(const QString& path) const;

 private:
  std::unique_ptr<QLockFile> lock_;
  QString path_;
};

// The lock of `path` shared by every user of this process (the windows of
// one instance all edit the one child database): the first acquire takes
// it, it is released with the last holder. nullptr when another process
// holds it (`holder` says who).
std::shared_ptr<FileLock> AcquireSharedLock(const QString& path, LockHolder* holder = nullptr);

// The message a window shows when it opens `path` read-only.
QString ReadOnlyMessage(const QString& path, const LockHolder& holder);
// The error of a save refused because `holder` has the file open.
QString LockedSaveMessage(const QString& path, const LockHolder& holder);
