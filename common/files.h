// Data-file helpers shared by every window: the program folder, backup
// generations and the recursive file search.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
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
extern QString& ProgramDirectory;

// Folder of the files installed with the program (help, questionnaire),
// ending in '/'; differs from ProgramDirectory when the program folder is
// not writable. Empty: ProgramDirectory.
extern QString& InstalledDirectory;

// The installed file `name`: the user's own copy in ProgramDirectory when
// there is one, else the one installed with the program.
QString InstalledFile(const QString& name);

// Moves base.dat and its backups one generation older inside ProgramDirectory:
// .ba4 is deleted, .ba3 -> .ba4, .ba2 -> .ba3, .ba1 -> .ba2, .bak -> .ba1,
// .dat -> .bak; missing generations are skipped. Works as ShiftBackups, so a
// kill at any moment leaves no generation missing; afterwards base.dat is
// gone. Failing to delete an existing .ba4, or any later step, throws
// IoError (what was done before stays done).
void RotateBackups(const QString& baseName);

// The backups of a file whose path without extension is `stem`, newest
// first: stem.bak, stem.ba1, stem.ba2, stem.ba3, stem.ba4.
QStringList BackupNames(const QString& stem);

// Called before each step of a shift with the name the step gives a new
// content (or deletes).
using BackupStepHook = std::function<void(const QString& target)>;

// Shifts the backups of `current` one generation older (stem.ba4 is deleted)
// and makes stem.bak the present `current`, which stays in place. Each step
// gives one name the content of the next newer one in a single rename (a hard
// link to it, or a synced copy where the file system has no links), from the
// oldest end on: whenever it is cut off, every generation is in place or
// shifted and at most one is there twice. Names that stood in a gap of the
// chain are removed at the end, so gaps move on with their neighbours. Throws
// IoError when a step fails; the steps before it stay done.
void ShiftBackups(const QString& stem, const QString& current, const BackupStepHook& hook = {});
// Only stem.bak becomes `current` (the one-generation backup).
void RefreshNewestBackup(const QString& stem, const QString& current,
                         const BackupStepHook& hook = {});

// How far a cut-off ShiftBackups got: 0 when no step is seen done (or it
// never started), 1 when it is complete, otherwise the generation
// (1 = stem.bak ... 5 = stem.ba4) that the last step done filled.
// Reads only.
int BackupShiftProgress(const QString& stem, const QString& current);
// Completes a cut-off ShiftBackups from the step it reached (a shift that
// never started is done whole).
void ResumeBackupShift(const QString& stem, const QString& current,
                       const BackupStepHook& hook = {});

// Test support: makes every shift step copy, as on a file system without
// hard links.
void SetHardLinksUnavailableForTesting(bool unavailable);

// The readers of surveys and imports hold a file in memory whole, so what
// they are given has to end and keep to lines of a sane length: a device or
// a pipe may never end, and a line without end grows without bound.
inline constexpr qsizetype kMaxInputLineBytes = 1024 * 1024;
// Why `path` cannot be read as input, or empty: it is not a regular file
// (a folder, a pipe, a device, a socket) or, with `lines`, holds a line
// longer than kMaxInputLineBytes (a line ends at LF, CR LF or CR). Never
// blocks on a pipe. A file that cannot be opened is left to the reader to
// name (empty).
QString InputFileProblem(const QString& path, bool lines);

// The whole file; throws IoError when it cannot be opened or read.
QByteArray ReadWholeFile(const QString& path);
// True for anything that occupies the name, a dangling link included.
bool PathExists(const QString& path);
// Creates `path` (which must not exist), writes it, syncs it and closes it;
// on failure the partial file is removed and IoError thrown. `mode` gives
// the permission bits (the umask does not apply); negative: the default
// 0666 less the umask.
void WriteNewFileSynced(const QString& path, const QByteArray& content, int mode = -1);
// So that a rename in the folder of `path` survives a power failure.
void SyncFolderOf(const QString& path);

// Result of FindFileRecursive. Callers empty FoundFilePath and zero
// FoundFileCount before a search.
extern QString& FoundFilePath;
extern int& FoundFileCount;

// Searches the folder part of pathPattern, then every folder below it, for
// files whose name matches the name part (wildcards '*' and '?', letters
// compared ignoring case). The first match goes into FoundFilePath if that is
// still empty; FoundFileCount counts every match of the whole tree.
void FindFileRecursive(const QString& pathPattern);

// Wildcard match of a file name as the search uses it (ignoring case; a
// pattern ending in ".*" also matches a name without an extension).
bool FileNameMatches(const QString& name, const QString& pattern);
