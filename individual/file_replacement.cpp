/*
 * Replaces a .dat file of the program folder so that its name holds either the old or the new
 * version. write() puts the new bytes into a synced .tmp beside it, commit() secures the old
 * version as .bak and renames the .tmp into place, and undo() takes a finished commit back. The
 * flags written_, committed_ and existed_ carry the state between these calls: they tell the
 * destructor whether a .tmp is left to remove, and undo() whether there is an old version to
 * restore or a new file to delete. Failures of these steps are thrown as IoError with the system's
 * reason.
 */
#include "file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files.h"

namespace {

// The static inside the function is built on first use, so it does not depend on the
// initialization order of other files. The reference lets the setter replace the same object that
// Step calls.
std::function<void(const QString&, const QString&)>& FaultHook() {
  static std::function<void(const QString&, const QString&)> hook;
  return hook;
}

// An exception from the hook passes through to the caller. In commit() the "rename" step lies
// inside the try block, so a simulated failure there also runs putPreviousBack.
void Step(const char* step, const QString& path) {
  if (FaultHook()) FaultHook()(QString::fromLatin1(step), path);
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor number twice, and by then the number may belong to
  // another open file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Writes, syncs and closes; on any failure the partial file is removed.
void WriteSynced(const QString& path, const QByteArray& content) {
  const QByteArray name = Native(path);
  Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw IoError(QStringLiteral("Cannot create"), path, SystemReason(errno));
  // The error comes in as a value because close and unlink may overwrite errno before the message
  // is built.
  auto fail = [&](int error) {
    ::close(fd.release());
    ::unlink(name.constData());
    throw IoError(QStringLiteral("Cannot write"), path, SystemReason(error));
  };
  const char* data = content.constData();
  qsizetype left = content.size();
  // write may accept fewer bytes than asked: with 100 left and 60 taken, the next pass sends the
  // remaining 40.
  while (left > 0) {
    const ssize_t n = ::write(fd.get(), data, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    data += n;
    left -= n;
  }
  // Without this sync the later rename could reach the disk before the bytes do, and a power
  // failure would leave a short file under the final name.
  if (::fsync(fd.get()) != 0) fail(errno);
  // A delayed write error may surface only here, so the result counts. The descriptor is released
  // first to keep the destructor from closing it again.
  if (::close(fd.release()) != 0) {
    const int error = errno;
    ::unlink(name.constData());
    throw IoError(QStringLiteral("Cannot write"), path, SystemReason(error));
  }
}

// So that a rename survives a power failure, not just the file's bytes.
void SyncFolderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QByteArray folder = Native(slash > 0 ? path.left(slash) : QStringLiteral("."));
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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
  // When `to` is the .dat, this is the same name as temporaryPath(), so a copy back to the .dat
  // replaces a new version still waiting there.
  const QString temporary = to + QLatin1String(".tmp");
  WriteSynced(temporary, content);
  try {
    RenameOrThrow(temporary, to);
  } catch (const IoError&) {
    ::unlink(Native(temporary).constData());
    throw;
  }
}

}  // namespace

QByteArray ReadWholeFile(const QString& path) {
  Descriptor fd(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw IoError(QStringLiteral("Cannot open"), path, SystemReason(errno));
  QByteArray content;
  struct stat st {};
  // The size only saves reallocations; the loop below reads until read returns 0, whatever fstat
  // said.
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) content.reserve(st.st_size + 1);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError(QStringLiteral("Cannot read"), path, SystemReason(errno));
    }
    if (n == 0) break;
    content.append(buffer, n);
  }
  return content;
}

bool PathExists(const QString& path) {
  struct stat st {};
  return ::lstat(Native(path).constData(), &st) == 0;
}

FileReplacement::FileReplacement(const QString& baseName, Backup backup)
    : baseName_(baseName),
      backup_(backup),
      path_(ProgramDirectory + baseName + QLatin1String(".dat")) {}

FileReplacement::~FileReplacement() {
  if (written_ && !committed_) ::unlink(Native(temporaryPath()).constData());
}

QString FileReplacement::backupPath() const {
  return ProgramDirectory + baseName_ + QLatin1String(".bak");
}

void FileReplacement::write(const QByteArray& content) {
  Step("write", temporaryPath());
  written_ = true;  // from here on the destructor cleans up
  WriteSynced(temporaryPath(), content);
}

void FileReplacement::commit() {
  // Must be asked before the rotation takes the file away: undo() would otherwise delete the file
  // instead of restoring the old version.
  existed_ = PathExists(path_);
  Step("backup", path_);
  if (backup_ == Backup::Rotate) {
    // Throws before anything moved when the oldest backup cannot go.
    RotateBackups(baseName_);
    // If the name is still occupied after the rotation, the rename below would overwrite a version
    // that has no backup.
    if (PathExists(path_)) {
      throw IoError(QStringLiteral("Cannot keep the previous version of"), path_,
                    QStringLiteral("it could not be renamed to ") + backupPath());
    }
  } else if (existed_) {
    CopyFileSafely(path_, backupPath());
  }
  try {
    Step("rename", path_);
    RenameOrThrow(temporaryPath(), path_);
  } catch (const IoError& e) {
    QString note;
    putPreviousBack(&note);
    throw IoError(QStringLiteral("Cannot put the new version in place:"), path_, e.reason() + note);
  }
  committed_ = true;
}

// Tries a copy first, which keeps the .bak as well, and then a plain rename, which needs no space
// for a second copy. Only if both fail does `note` receive text for the caller's error.
void FileReplacement::putPreviousBack(QString* note) noexcept {
  // A rename over the file leaves the old one in place by itself.
  if (backup_ != Backup::Rotate || !existed_ || PathExists(path_)) return;
  try {
    CopyFileSafely(backupPath(), path_);
    return;
  } catch (const IoError&) {
  }
  if (std::rename(Native(backupPath()).constData(), Native(path_).constData()) == 0) return;
  *note = QStringLiteral("; the previous version is kept as ") + backupPath();
}

// A failure throws before committed_ is cleared, so undo() can be called again; after a success a
// second call does nothing.
void FileReplacement::undo() {
  if (!committed_) return;
  if (existed_) {
    CopyFileSafely(backupPath(), path_);
  } else if (::unlink(Native(path_).constData()) != 0 && errno != ENOENT) {
    throw IoError(QStringLiteral("Cannot remove"), path_, SystemReason(errno));
  }
  committed_ = false;
}

bool FinishInterruptedReplacement(const QString& baseName) {
  const QString path = ProgramDirectory + baseName + QLatin1String(".dat");
  const QString temporary = path + QLatin1String(".tmp");
  // With a .dat present the .tmp is left alone, since the current version is still under its name.
  if (PathExists(path) || !PathExists(temporary)) return false;
  struct stat st {};
  if (::stat(Native(temporary).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  RenameOrThrow(temporary, path);
  return true;
}

void SetReplacementFaultForTesting(std::function<void(const QString&, const QString&)> hook) {
  FaultHook() = std::move(hook);
}
