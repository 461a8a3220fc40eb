// Data-file helpers shared by every window: the program folder, backup
// generations and the recursive file search.
#pragma once

#include <QString>
#include <stdexcept>

// An input/output failure the caller has to deal with; the message names the
// file and the reason the system gave.
class IoError : public std::runtime_error {
 public:
  IoError(const QString& action, const QString& fileName, const QString& reason);

  const QString& fileName() const { return file_name_; }
  const QString& reason() const { return reason_; }

 private:
  QString file_name_;
  QString reason_;
};

// Folder of the program's data files, always ending in '/'.
extern QString ProgramDirectory;

// Moves base.dat and its backups one generation older inside ProgramDirectory:
// .ba4 is deleted, .ba3 -> .ba4, .ba2 -> .ba3, .ba1 -> .ba2, .bak -> .ba1,
// .dat -> .bak. A rename that fails is skipped; failing to delete an existing
// .ba4 throws IoError.
void RotateBackups(const QString& baseName);

// Result of FindFileRecursive. Callers empty FoundFilePath and zero
// FoundFileCount before a search.
extern QString FoundFilePath;
extern int FoundFileCount;

// Searches the folder part of pathPattern, then every folder below it, for
// files whose name matches the name part (wildcards '*' and '?', letters
// compared ignoring case). The first match goes into FoundFilePath if that is
// still empty; FoundFileCount counts every match of the whole tree.
void FindFileRecursive(const QString& pathPattern);

// Wildcard match of a file name as the search uses it (ignoring case; a
// pattern ending in ".*" also matches a name without an extension).
bool FileNameMatches(const QString& name, const QString& pattern);
