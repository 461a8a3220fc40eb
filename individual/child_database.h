// The child database: mensor_data_qor.dat with every child the individual
// assessment knows, and mensor_archive.dat with the children moved out of
// daily use, both in the program folder. No index and no cache: every
// operation reads the file it needs, and every change rewrites it whole,
// keeping the previous version as a backup.
//
// Every operation returns its failure through `QString* error` as a text
// naming the file and the step, empty on success; nothing is shown when it
// is given, and the pointer may be null. Left out, the failure is shown
// through the dialog seam as a critical message (ShownError). Either way
// the operation then gives false or an empty result, and the files keep
// their previous contents.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "common/file_lock.h"
#include "common/file_replacement.h"
#include "individual/child_file.h"
#include "individual/child_record.h"
#include "individual/shown_error.h"

class ChildDatabase {
 public:
  static constexpr const char* kDataBaseName = "mensor_data_qor";
  static constexpr const char* kArchiveBaseName = "mensor_archive";
  // ProgramDirectory plus the fixed names.
  static QString DataPath();
  static QString ArchivePath();

  // Once when the assessment window is created: takes the database's lock
  // (shared by the windows of this process, kept while this object lives).
  // When another instance holds it, the database is opened read-only: a
  // notice names the holder, nothing is finished or converted, and every
  // change is refused until that instance has closed it. Otherwise
  // finishes a change of either
  // file that was cut off after it was made, sets aside (and tells) one that
  // was cut off before; sets FileDateOrder from the data file and converts
  // both files when their date order differs from the regional one. A
  // missing data file is created with the regional date order and the
  // closing empty line.
  bool OpenChildDatabase();
  // `notices` receives the changes that were set aside.
  bool OpenChildDatabase(QString* error, QStringList* notices);

  // The keys of all records, in ascending order of their first seven
  // characters (byte by byte); any number of children.
  QStringList ListChildren(QString* error = ShownError());
  // The first record with the key; dates converted from the file's order to
  // the regional one. nullopt when no record has the key or the file cannot
  // be read.
  // `problems`, when given, receives what of the record does not have the
  // written form, with the file's line numbers.
  std::optional<ChildRecord> LoadChild(const ChildKey& key,
                                       std::vector<ChildFile::Problem>* problems = nullptr,
                                       QString* error = ShownError());
  // Replaces the first record with the same family name, first name and ID
  // (trailing blanks removed) at its place, or appends the child.
  bool SaveChild(const ChildRecord& child, QString* error = ShownError());
  // A stored record that SaveChild would replace with `child` (the same
  // comparison as the save). False also when the file cannot be read; this
  // one never shows anything.
  bool ContainsSameChild(const ChildRecord& child, QString* error);
  // Removes the first record with the key. True also when none has it.
  bool DeleteChild(const ChildKey& key, QString* error = ShownError());
  // One more than the largest ID read as a whole number (others count as
  // 0); 1 for a file without records, 0 when the file cannot be read.
  qint64 NextChildId(QString* error = ShownError());
  // Some record's ID equals the text exactly.
  bool ChildIdExists(const QString& id, QString* error = ShownError());

  // Moves every record whose key is among `keys` to the end of the archive.
  bool ArchiveChildren(const QStringList& keys, QString* error = ShownError());
  // The keys of the archive's records in file order.
  QStringList ListArchivedChildren(QString* error = ShownError());
  // Moves archived records to the end of the data file: for every time a
  // key is named, its next record in archive order.
  bool RestoreArchivedChildren(const QStringList& keys, QString* error = ShownError());
  // Removes archived records, counted the same way.
  bool DeleteArchivedChildren(const QStringList& keys, QString* error = ShownError());

  // Reads both files completely and reports what is damaged and what an
  // interrupted change left for the next start to do; writes nothing and
  // shows nothing.
  struct FileReport {
    QString path;
    bool present = false;
    QString error;  // the file exists but cannot be read
    ChildFile::FileCheck check;
    InterruptedReplacement interrupted;
  };
  struct Report {
    FileReport data;
    FileReport archive;
    bool sound() const;
  };
  Report Check() const;
  // The other running instance that holds the database's lock; nullopt when
  // none does. Reads only.
  static std::optional<LockHolder> OtherHolder();

  // True while this object holds the lock (it is not read-only).
  bool writable() const { return lock_ != nullptr; }

 private:
  // Every change first holds the lock: taken now when the instance that
  // held it has closed the database meanwhile; otherwise the change is
  // refused with `error` set.
  bool holdLock(QString* error, const QString& unchanged);

  std::shared_ptr<FileLock> lock_;
};
