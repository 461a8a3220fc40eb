#include "common/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/file_lock.h"

namespace {

std::function<void(const QString&, const QString&)>& FaultHook() {
  static std::function<void(const QString&, const QString&)> hook;
  return hook;
}

void Step(const char* step, const QString& path) {
  if (FaultHook()) FaultHook()(QString::fromLatin1(step), path);
}

BackupStepHook RotationHook() {
  return [](const QString& target) { Step("rotate", target); };
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString FolderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash >= 0 ? path.left(slash + 1) : QString();
}

// Follows symbolic links of the last name (a chain of them, relative ones
// from the link's folder) to the file they lead to, which need not exist.
QString FollowLinks(const QString& path) {
  QString current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(Native(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char target[4096];
    const ssize_t n = ::readlink(Native(current).constData(), target, sizeof target - 1);
    if (n <= 0) return current;
    const QString next = QFile::decodeName(QByteArray(target, n));
    current = QDir::cleanPath(next.startsWith(QLatin1Char('/')) ? next : FolderOf(current) + next);
  }
  return current;
}

// The path without the extension of its last name; the file itself when
// that would make a backup name the file's own.
QString StemOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > slash + 1 ? path.left(dot) : path;
  return BackupNames(stem).contains(path) ? path : stem;
}

bool IsRegularFile(const QString& path, off_t* size = nullptr) {
  struct stat st {};
  if (::lstat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = st.st_size;
  return true;
}

void RenameOrThrow(const QString& from, const QString& to) {
  if (std::rename(Native(from).constData(), Native(to).constData()) != 0) {
    throw IoError(QStringLiteral("Cannot rename"), from,
                  SystemReason(errno) + QLatin1String(" (to ") + to + QLatin1Char(')'));
  }
  SyncFolderOf(to);
}

// The copy is complete under its name or not there at all.
void CopyFileSafely(const QString& from, const QString& to) {
  const QByteArray content = ReadWholeFile(from);
  struct stat st {};
  const int mode = ::stat(Native(from).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
  const QString temporary = to + QLatin1String(".restoring");
  ::unlink(Native(temporary).constData());
  WriteNewFileSynced(temporary, content, mode);
  try {
    RenameOrThrow(temporary, to);
  } catch (const IoError&) {
    ::unlink(Native(temporary).constData());
    throw;
  }
}

// A rename only replaces the folder entry, so the file's own write
// permission has to be asked for here: a file made read-only is one the
// user does not want changed. Root may write anything, so the mode bits
// count as well.
void RefuseReadOnly(const QString& path, struct stat* st) {
  if (!(st->st_mode & 0222)) {
    throw IoError(QStringLiteral("Cannot write"), path,
                  QStringLiteral("Access denied (the file is read-only)"));
  }
  if (::access(Native(path).constData(), W_OK) != 0) {
    const int error = errno;
    throw IoError(
        QStringLiteral("Cannot write"), path,
        error == EACCES || error == EPERM ? QStringLiteral("Access denied") : SystemReason(error));
  }
}

QString AsideName(const QString& path) {
  const QString base = path + QLatin1String(".unfinished-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString name = base;
  for (int n = 2; PathExists(name); ++n) name = base + QLatin1Char('-') + QString::number(n);
  return name;
}

}  // namespace

FileReplacement::FileReplacement(const QString& baseName, Backup backup)
    : FileReplacement(ProgramDirectory + baseName + QLatin1String(".dat"), backup, 0) {}

FileReplacement::FileReplacement(const QString& path, Backup backup, int)
    : backup_(backup), path_(FollowLinks(path)), stem_(StemOf(path_)) {}

FileReplacement FileReplacement::ForFile(const QString& path, Backup backup) {
  return FileReplacement(path, backup, 0);
}

FileReplacement::~FileReplacement() {
  if (committed_) return;
  if (marked_) ::unlink(Native(committedPath()).constData());
  if (written_) ::unlink(Native(temporaryPath()).constData());
}

void FileReplacement::write(const QByteArray& content) {
  Step("write", temporaryPath());
  // Another instance that has the file open may be saving it right now: its
  // temporary file is not a leftover, and its next save would drop this one.
  if (const std::optional<LockHolder> holder = OtherLockHolder(path_)) {
    throw IoError(QStringLiteral("Cannot write"), path_,
                  QStringLiteral("it is open in ") + holder->describe());
  }
  // An earlier run cut off: its made version goes in first (this one
  // replaces it), an unfinished one is set aside rather than overwritten.
  FinishInterruptedReplacementOf(path_, backup_);
  int mode = -1;
  struct stat st {};
  if (::stat(Native(path_).constData(), &st) == 0) {
    RefuseReadOnly(path_, &st);
    mode = int(st.st_mode & 0777);
  }
  written_ = true;  // from here on the destructor cleans up
  WriteNewFileSynced(temporaryPath(), content, mode);
}

void FileReplacement::commit() {
  existed_ = PathExists(path_);
  Step("mark", committedPath());
  RenameOrThrow(temporaryPath(), committedPath());
  marked_ = true;
  try {
    Step("backup", path_);
    if (!existed_) {
      // No present version: nothing to keep.
    } else if (backup_ == Backup::Rotate) {
      ShiftBackups(stem_, path_, RotationHook());
    } else {
      RefreshNewestBackup(stem_, path_, RotationHook());
    }
  } catch (const IoError&) {
    ::unlink(Native(committedPath()).constData());
    marked_ = false;
    throw;
  }
  try {
    Step("rename", path_);
    RenameOrThrow(committedPath(), path_);
  } catch (const IoError& e) {
    // The file never left its place: it is still the previous version.
    ::unlink(Native(committedPath()).constData());
    marked_ = false;
    throw IoError(QStringLiteral("Cannot put the new version in place:"), path_, e.reason());
  }
  committed_ = true;
}

void FileReplacement::undo() {
  if (!committed_) return;
  if (existed_) {
    CopyFileSafely(backupPath(), path_);
  } else if (::unlink(Native(path_).constData()) != 0 && errno != ENOENT) {
    throw IoError(QStringLiteral("Cannot remove"), path_, SystemReason(errno));
  }
  committed_ = false;
  marked_ = false;
  written_ = false;
}

InterruptedReplacement FindInterruptedReplacement(const QString& path) {
  InterruptedReplacement found;
  found.path = FollowLinks(path);
  const QString committed = found.path + QLatin1String(".new");
  const QString unfinished = found.path + QLatin1String(".tmp");
  if (IsRegularFile(committed)) {
    found.committed = committed;
    if (PathExists(found.path))
      found.backupProgress = BackupShiftProgress(StemOf(found.path), found.path);
  }
  off_t size = 0;
  if (IsRegularFile(unfinished, &size)) {
    found.unfinished = unfinished;
    found.unfinishedEmpty = size == 0;
  }
  return found;
}

ReplacementRecovery FinishInterruptedReplacement(const QString& baseName) {
  return FinishInterruptedReplacementOf(ProgramDirectory + baseName + QLatin1String(".dat"));
}

ReplacementRecovery FinishInterruptedReplacementOf(const QString& path,
                                                   FileReplacement::Backup backup) {
  const InterruptedReplacement found = FindInterruptedReplacement(path);
  ReplacementRecovery done;
  // What a running instance is writing is its own business.
  if (const std::optional<LockHolder> holder = OtherLockHolder(found.path)) {
    done.heldBy = holder->describe();
    return done;
  }
  // A copy of the backup that undo was putting back; the backup is still
  // there.
  ::unlink(Native(found.path + QLatin1String(".restoring")).constData());
  if (!found.committed.isEmpty()) {
    const QString stem = StemOf(found.path);
    Step("backup", found.path);
    if (!PathExists(found.path)) {
      // Made while there was no file: nothing to keep.
    } else if (backup == FileReplacement::Backup::Rotate) {
      ResumeBackupShift(stem, found.path, RotationHook());
    } else {
      RefreshNewestBackup(stem, found.path, RotationHook());
    }
    Step("rename", found.path);
    RenameOrThrow(found.committed, found.path);
    done.finished = true;
  }
  if (!found.unfinished.isEmpty()) {
    if (found.unfinishedEmpty) {
      ::unlink(Native(found.unfinished).constData());
    } else {
      done.setAside = AsideName(found.path);
      RenameOrThrow(found.unfinished, done.setAside);
    }
  }
  return done;
}

void SetReplacementFaultForTesting(std::function<void(const QString&, const QString&)> hook) {
  FaultHook() = std::move(hook);
}
