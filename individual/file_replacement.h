// Rewriting a data file of the program folder so that a failure at any
// point (disk full, permission, a crash) never leaves a half-written file
// under its name: the new version is written and synced beside it first,
// the backups are made, and only then is it renamed into place.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The whole file; throws IoError when it cannot be opened or read.
QByteArray ReadWholeFile(const QString& path);
// True for anything that occupies the name, a dangling link included.
bool PathExists(const QString& path);

class FileReplacement {
 public:
  enum class Backup {
    Rotate,     // RotateBackups(base): .dat becomes .bak, older ones move on
    CopyToBak,  // the current .dat is copied over .bak
  };

  // ProgramDirectory + baseName + ".dat".
  FileReplacement(const QString& baseName, Backup backup);
  ~FileReplacement();  // removes the new file if it was never put in place
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  QString path() const { return path_; }
  QString temporaryPath() const { return path_ + QLatin1String(".tmp"); }
  QString backupPath() const;

  // Writes the new version completely beside the file and syncs it to disk.
  void write(const QByteArray& content);
  // Makes the backup, then renames the new version into place. On failure
  // the previous version is back under the file's name (the IoError says
  // where it is kept if even that failed).
  void commit();
  // After commit: puts the previous version back (or removes the file when
  // there was none).
  void undo();

 private:
  void putPreviousBack(QString* note) noexcept;

  QString baseName_;
  Backup backup_;
  QString path_;
  bool written_ = false;
  bool committed_ = false;
  bool existed_ = false;
};

// A replacement cut off between moving the old file to its backup and
// renaming the new one into place leaves base.dat missing and a complete
// base.dat.tmp (it was synced before the old file was moved). Finishes that
// rename; true when it did.
bool FinishInterruptedReplacement(const QString& baseName);

// Test support: runs before each step of a replacement ("write", "backup",
// "rename") with the path concerned; an IoError thrown from it stands for a
// failure of that step. An empty function turns it off.
void SetReplacementFaultForTesting(
    std::function<void(const QString& step, const QString& path)> hook);
