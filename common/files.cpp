#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

QString InstalledFile(const QString& name) {
  const QString own = ProgramDirectory + name;
  if (InstalledDirectory.isEmpty() || QFileInfo::exists(own)) return own;
  return InstalledDirectory + name;
}

IoError::IoError(const QString& action, const QString& fileName, const QString& reason)
    : std::runtime_error(
          (action + QLatin1Char(' ') + fileName + QLatin1String(": ") + reason).toStdString()),
      file_name_(fileName),
      reason_(reason) {}

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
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

bool SameEntry(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  return ::lstat(Native(a).constData(), &sa) == 0 && ::lstat(Native(b).constData(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The same file, or two regular files with the same bytes (a copy made where
// the file system has no hard links).
bool SameContent(const QString& a, const QString& b) {
  if (SameEntry(a, b)) return true;
  struct stat sa {};
  struct stat sb {};
  if (::lstat(Native(a).constData(), &sa) != 0 || ::lstat(Native(b).constData(), &sb) != 0) {
    return false;
  }
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
  try {
    return ReadWholeFile(a) == ReadWholeFile(b);
  } catch (const IoError&) {
    return false;
  }
}

// Where a step prepares the new content of `target` before renaming it over.
QString ScratchOf(const QString& target) { return target + QLatin1String(".step"); }

bool& HardLinksOff() {
  static bool off = false;
  return off;
}

bool LinkUnsupported(int error) {
  return error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP ||
         error == EOPNOTSUPP || error == ENOSYS;
}

// target takes the content of source in one rename; source stays. Nothing
// to do when source is absent (a gap) or target already is source.
void StepInto(const QString& target, const QString& source, const BackupStepHook& hook) {
  if (!PathExists(source) || SameEntry(source, target)) return;
  if (hook) hook(target);
  const QString scratch = ScratchOf(target);
  const QByteArray scratchName = Native(scratch);
  ::unlink(scratchName.constData());  // left by a step that was cut off
  if (HardLinksOff() || ::link(Native(source).constData(), scratchName.constData()) != 0) {
    const int error = HardLinksOff() ? EPERM : errno;
    if (!LinkUnsupported(error)) {
      throw IoError(QStringLiteral("Cannot link"), source,
                    SystemReason(error) + QLatin1String(" (to ") + scratch + QLatin1Char(')'));
    }
    struct stat st {};
    const int mode = ::stat(Native(source).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    WriteNewFileSynced(scratch, ReadWholeFile(source), mode);
  }
  if (std::rename(scratchName.constData(), Native(target).constData()) != 0) {
    const int error = errno;
    ::unlink(scratchName.constData());
    throw IoError(QStringLiteral("Cannot rename"), scratch,
                  SystemReason(error) + QLatin1String(" (to ") + target + QLatin1Char(')'));
  }
  SyncFolderOf(target);
}

// current, stem.bak ... stem.ba4: generation 0 is the file itself.
QStringList Generations(const QString& stem, const QString& current) {
  return QStringList{current} + BackupNames(stem);
}

void DeleteOldest(const QString& oldest, const BackupStepHook& hook) {
  if (!PathExists(oldest)) return;
  if (hook) hook(oldest);
  if (std::remove(Native(oldest).constData()) != 0) {
    throw IoError(QStringLiteral("Cannot delete"), oldest, SystemReason(errno));
  }
  SyncFolderOf(oldest);
}

bool WildcardMatch(QStringView name, QStringView pattern) {
  // Iterative match with one back-track point for the last '*'.
  qsizetype n = 0, p = 0, star = -1, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
      star = p++;
      mark = n;
    } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') ||
                                      pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
      ++p;
      ++n;
    } else if (star >= 0) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
  return p == pattern.size();
}

// Name order independent of the locale: letters ignoring case first, exact
// code order only to separate names that differ in case alone.
bool NameLess(const QString& a, const QString& b) {
  const int c = QString::compare(a, b, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}

QStringList SortedNames(const QDir& dir, QDir::Filters filters) {
  QStringList names = dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Unsorted);
  std::sort(names.begin(), names.end(), NameLess);
  return names;
}

void SearchFolder(const QString& folder, const QString& pattern) {
  const QDir dir(folder);
  for (const QString& name : SortedNames(dir, QDir::Files | QDir::Hidden | QDir::System)) {
    if (!FileNameMatches(name, pattern)) continue;
    if (!QFileInfo(folder + name).isFile()) continue;  // sockets, fifos, dangling links
    if (FoundFilePath.isEmpty()) FoundFilePath = folder + name;
    ++FoundFileCount;
  }
  for (const QString& name : SortedNames(dir, QDir::Dirs | QDir::Hidden)) {
    if (name.startsWith(QLatin1Char('.'))) continue;
    // Links to folders are not followed: they could lead back up the tree.
    if (QFileInfo(folder + name).isSymLink()) continue;
    SearchFolder(folder + name + QLatin1Char('/'), pattern);
  }
}

}  // namespace

bool FileNameMatches(const QString& name, const QString& pattern) {
  if (WildcardMatch(name, pattern)) return true;
  // "*.*" and "name.*" also find names without an extension, as users of the
  // original platform expect.
  if (pattern.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.'))) {
    return WildcardMatch(name, QStringView(pattern).chopped(2));
  }
  return false;
}

void SetHardLinksUnavailableForTesting(bool unavailable) { HardLinksOff() = unavailable; }

QStringList BackupNames(const QString& stem) {
  QStringList names;
  for (const char* extension : {".bak", ".ba1", ".ba2", ".ba3", ".ba4"}) {
    names.append(stem + QLatin1String(extension));
  }
  return names;
}

void ShiftBackups(const QString& stem, const QString& current, const BackupStepHook& hook) {
  const QStringList g = Generations(stem, current);
  bool present[6];
  for (int i = 0; i < 6; ++i) present[i] = PathExists(g[i]);
  // With a .ba3 the first step replaces .ba4 at once; without one it has to
  // be deleted.
  if (!present[4]) DeleteOldest(g[5], hook);
  for (int t = 5; t >= 1; --t) StepInto(g[t], g[t - 1], hook);
  // A name whose newer neighbour was missing stays behind as a second copy of
  // its shifted content; the gap moves on instead.
  for (int t = 1; t <= 4; ++t) {
    if (!present[t - 1] && present[t] && SameContent(g[t], g[t + 1])) {
      if (hook) hook(g[t]);
      ::unlink(Native(g[t]).constData());
    }
  }
}

void RefreshNewestBackup(const QString& stem, const QString& current, const BackupStepHook& hook) {
  StepInto(stem + QLatin1String(".bak"), current, hook);
}

int BackupShiftProgress(const QString& stem, const QString& current) {
  // Each step leaves its target equal to its source until the next step
  // replaces the source, so the newest pair of equal neighbours is the last
  // step done. (Two generations that are equal anyway read as done: skipping
  // to there loses nothing, as the skipped one is still there twice.)
  const QStringList g = Generations(stem, current);
  for (int t = 1; t <= 5; ++t) {
    if (PathExists(g[t]) && PathExists(g[t - 1]) && SameContent(g[t], g[t - 1])) return t;
  }
  return 0;
}

void ResumeBackupShift(const QString& stem, const QString& current, const BackupStepHook& hook) {
  const QStringList g = Generations(stem, current);
  for (const QString& name : g) ::unlink(Native(ScratchOf(name)).constData());
  const int reached = BackupShiftProgress(stem, current);
  if (reached == 0) {
    ShiftBackups(stem, current, hook);
    return;
  }
  for (int t = reached - 1; t >= 1; --t) StepInto(g[t], g[t - 1], hook);
}

void RotateBackups(const QString& baseName) {
  const QString stem = ProgramDirectory + baseName;
  const QString current = stem + QLatin1String(".dat");
  ShiftBackups(stem, current);
  // Its content is in .bak now.
  if (PathExists(current)) ::unlink(Native(current).constData());
  SyncFolderOf(current);
}

QString InputFileProblem(const QString& path, bool lines) {
  // Without blocking: opening a pipe would wait for a writer.
  const Descriptor input(::open(Native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (input.get() < 0) return {};
  struct stat st {};
  if (::fstat(input.get(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) {
    return QStringLiteral("%1 is not a file (%2); only a regular file can be read")
        .arg(path, S_ISDIR(st.st_mode)                          ? QStringLiteral("a folder")
                   : S_ISFIFO(st.st_mode)                       ? QStringLiteral("a pipe")
                   : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? QStringLiteral("a device")
                                                                : QStringLiteral("a socket"));
  }
  if (!lines) return {};
  std::vector<char> buffer(1 << 16);
  qsizetype line = 1;
  qsizetype length = 0;
  bool afterCr = false;
  for (;;) {
    const ssize_t n = ::read(input.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};  // a read error is the reader's to name
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[static_cast<size_t>(i)];
      if (c == '\n' || c == '\r') {
        if (!(c == '\n' && afterCr)) ++line;
        afterCr = c == '\r';
        length = 0;
        continue;
      }
      afterCr = false;
      if (++length > kMaxInputLineBytes) {
        return QStringLiteral("%1: line %2 is longer than %3 bytes; nothing was read")
            .arg(path)
            .arg(line)
            .arg(kMaxInputLineBytes);
      }
    }
  }
}

QByteArray ReadWholeFile(const QString& path) {
  Descriptor fd(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw IoError(QStringLiteral("Cannot open"), path, SystemReason(errno));
  QByteArray content;
  struct stat st {};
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

void WriteNewFileSynced(const QString& path, const QByteArray& content, int mode) {
  const QByteArray name = Native(path);
  const mode_t createMode = mode >= 0 ? mode_t(mode & 0777) : mode_t(0666);
  Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode));
  if (fd.get() < 0) throw IoError(QStringLiteral("Cannot create"), path, SystemReason(errno));
  auto fail = [&](int error) {
    ::close(fd.release());
    ::unlink(name.constData());
    throw IoError(QStringLiteral("Cannot write"), path, SystemReason(error));
  };
  if (mode >= 0 && ::fchmod(fd.get(), mode_t(mode & 0777)) != 0) fail(errno);
  const char* data = content.constData();
  qsizetype left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd.get(), data, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    data += n;
    left -= n;
  }
  if (::fsync(fd.get()) != 0) fail(errno);
  if (::close(fd.release()) != 0) {
    const int error = errno;
    ::unlink(name.constData());
    throw IoError(QStringLiteral("Cannot write"), path, SystemReason(error));
  }
}

void SyncFolderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QByteArray folder = Native(slash > 0 ? path.left(slash) : QStringLiteral("."));
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void FindFileRecursive(const QString& pathPattern) {
  const qsizetype slash = pathPattern.lastIndexOf(QLatin1Char('/'));
  QString folder = slash >= 0 ? pathPattern.left(slash + 1) : QString();
  const QString pattern = pathPattern.mid(slash + 1);
  if (folder.isEmpty()) {
    folder = QDir::currentPath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  }
  SearchFolder(folder, pattern);
}
