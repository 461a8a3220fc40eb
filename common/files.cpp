#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

QString ProgramDirectory;
QString FoundFilePath;
int FoundFileCount = 0;

IoError::IoError(const QString& action, const QString& fileName, const QString& reason)
    : std::runtime_error(
          (action + QLatin1Char(' ') + fileName + QLatin1String(": ") + reason).toStdString()),
      file_name_(fileName),
      reason_(reason) {}

namespace {

bool EntryExists(const QString& path) {
  // Also true for a dangling link, which still occupies the name.
  return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Renames only when the target name is free, so a failed step never lets a
// later one overwrite a generation that is still there.
void RenameIfPresent(const QString& from, const QString& to) {
  if (EntryExists(from) && !EntryExists(to)) {
    std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
  }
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

void RotateBackups(const QString& baseName) {
  const QString base = ProgramDirectory + baseName;
  const QString oldest = base + QLatin1String(".ba4");
  if (EntryExists(oldest) && std::remove(QFile::encodeName(oldest).constData()) != 0) {
    throw IoError(QStringLiteral("Cannot delete"), oldest,
                  QString::fromLocal8Bit(std::strerror(errno)));
  }
  RenameIfPresent(base + QLatin1String(".ba3"), oldest);
  RenameIfPresent(base + QLatin1String(".ba2"), base + QLatin1String(".ba3"));
  RenameIfPresent(base + QLatin1String(".ba1"), base + QLatin1String(".ba2"));
  RenameIfPresent(base + QLatin1String(".bak"), base + QLatin1String(".ba1"));
  RenameIfPresent(base + QLatin1String(".dat"), base + QLatin1String(".bak"));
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
