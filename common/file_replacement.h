// Rewriting a data file so that a failure at any point (disk full,
// permission, a crash, a kill) never leaves a half-written or an unsaved
// version under its name:
//
//   1. the new version is written beside the file as name.tmp and synced;
//   2. it is renamed to name.new: from here on the change counts as made,
//      and a start after a crash finishes it;
//   3. the backups are shifted (the file itself stays in place);
//   4. name.new is renamed over the file.
//
// A name.tmp found at start-up never reached step 2: it is set aside under a
// name that says so, never put in place.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "common/files.h"

class FileReplacement {
 public:
  enum class Backup {
    Rotate,     // .bak, .ba1 ... .ba4: one generation older each time
    CopyToBak,  // only .bak, which becomes the present file
  };

  // ProgramDirectory + baseName + ".dat", backups ProgramDirectory +
  // baseName + ".bak" and so on (beside the target when the file is a link).
  FileReplacement(const QString& baseName, Backup backup);
  // Any file; its backups lie beside it, named after it without its
  // extension (survey.qns: survey.bak).
  static FileReplacement ForFile(const QString& path, Backup backup);
  ~FileReplacement();  // removes what was never put in place
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The file that is replaced: a symbolic link is followed, so that its
  // target gets the new version and the link stays.
  QString path() const { return path_; }
  QString temporaryPath() const { return path_ + QLatin1String(".tmp"); }
  QString committedPath() const { return path_ + QLatin1String(".new"); }
  QString backupPath() const { return stem_ + QLatin1String(".bak"); }

  // Refuses a file another running instance holds the lock of, finishes
  // what an earlier, interrupted replacement of the file left, refuses a
  // file that may not be written ("Access denied"), then writes
  // the new version completely beside the file with the file's permission
  // bits and syncs it.
  void write(const QByteArray& content);
  // Marks the new version as made, makes the backup, then renames it into
  // place. On failure the file keeps its previous version and nothing is
  // left for a start-up to finish.
  void commit();
  // After commit: puts the previous version back (or removes the file when
  // there was none).
  void undo();

 private:
  FileReplacement(const QString& path, Backup backup, int);

  Backup backup_;
  QString path_;
  QString stem_;
  bool written_ = false;
  bool marked_ = false;
  bool committed_ = false;
  bool existed_ = false;
};

// What an interrupted replacement left beside a file, as found on disk.
struct InterruptedReplacement {
  QString path;       // the file (a link's target)
  QString committed;  // path.new: complete and made; empty when there is none
  // With `committed`: how far the backups were shifted (BackupShiftProgress).
  int backupProgress = 0;
  QString unfinished;  // path.tmp: never made; empty when there is none
  bool unfinishedEmpty = false;
  bool any() const { return !committed.isEmpty() || !unfinished.isEmpty(); }
};
// Reads only.
InterruptedReplacement FindInterruptedReplacement(const QString& path);

// What FinishInterruptedReplacement did.
struct ReplacementRecovery {
  bool finished = false;  // a made version was put in place
  QString setAside;       // where an unfinished version now lies; empty: none
  // Not empty: another running instance holds the file's lock (this says
  // who), and nothing was touched.
  QString heldBy;
};
// Finishes a made replacement (completing its backups first) and sets an
// unfinished one aside as path.unfinished-<date>-<time> (an empty one is
// removed); does nothing while another running instance holds the file's
// lock (file_lock.h). Throws IoError when a step fails.
ReplacementRecovery FinishInterruptedReplacement(const QString& baseName);
ReplacementRecovery FinishInterruptedReplacementOf(
    const QString& path, FileReplacement::Backup backup = FileReplacement::Backup::Rotate);

// Test support: runs before each step of a replacement ("write", "mark",
// "backup", "rotate" for each backup generation changed, "rename") with the
// path concerned; an IoError thrown from it stands for a failure of that
// step. An empty function turns it off.
void SetReplacementFaultForTesting(
    std::function<void(const QString& step, const QString& path)> hook);
