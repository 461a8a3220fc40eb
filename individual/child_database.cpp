/*
 * Keeps the children in two files, one for daily use and one archive, by reading a whole file,
 * working on its records as byte spans and writing a whole new file. Each public operation loads
 * what it needs afresh into a LoadedFile, finds records by key, and hands back results or failures
 * as text. A change first holds the lock, then assembles the new bytes with Builder and puts them
 * in place through FileReplacement's write and commit. Changes that touch both files go through
 * CommitBoth, which takes the first back if the second fails. FileDateOrder is shared global
 * state, set on opening and on loading a child.
 */
#include "individual/child_database.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "common/cp1252.h"
#include "common/dialogs.h"
#include "common/file_replacement.h"
#include "common/files.h"
#include "common/sorting.h"
#include "common/text.h"
#include "individual/shown_error.h"

using ChildFile::Builder;
using ChildFile::Kind;
using ChildFile::Layout;

namespace {

constexpr char kCrLf[] = "\r\n";

QString ErrorText(const IoError& e) { return QString::fromStdString(e.what()); }

// `what` names the file the user knows (the database or the archive); the
// error says which file and step failed.
void ReportFailure(QString* error, const QString& what, const IoError& e,
                   const QString& consequence = {}) {
  // A null `error` only drops the text; the caller still returns its own failure value.
  if (!error) return;
  *error = what + QLatin1String("\n\n") + ErrorText(e);
  if (!consequence.isEmpty()) *error += QLatin1String("\n\n") + consequence;
}

const QString& UnchangedData() {
  static const QString text = QStringLiteral("The child database keeps its previous contents.");
  return text;
}

const QString& UnchangedBoth() {
  static const QString text =
      QStringLiteral("The child database and the archive keep their previous contents.");
  return text;
}

// A file in the program's own form, whatever form it was read in: a
// rewrite writes that form.
struct LoadedFile {
  // `layout` is scanned from exactly these bytes and its spans are used only together with them,
  // so neither may be replaced without the other.
  QByteArray bytes;
  Layout layout;
  bool present = true;
  QString path;
  QString notice;      // how another program had saved it; empty for our own
  QString unstorable;  // what Windows-1252 cannot hold of a UTF-8 file
};

// Fills everything but `layout`: the scan depends on whether the file is data or archive, so the
// two loaders do it afterwards. An IoError passes through to the public operation that asked for
// the file.
void Read(LoadedFile& file, const QString& path) {
  file.path = path;
  ChildFile::ReadFile read = ChildFile::OwnForm(ReadWholeFile(path));
  // Must stay ahead of the move below, since the notice is worked out from `read` while it is
  // still whole.
  file.notice = ChildFile::OwnFormNotice(read, path);
  file.unstorable = read.unstorable;
  file.bytes = std::move(read.bytes);
}

LoadedFile LoadData() {
  LoadedFile file;
  Read(file, ChildDatabase::DataPath());
  file.layout = ChildFile::Scan(file.bytes, Kind::Data);
  return file;
}

// A missing archive is one without records.
LoadedFile LoadArchive() {
  LoadedFile file;
  // When the archive is missing, `path` and `bytes` stay empty and the scan runs on no bytes, so
  // callers can loop over its records without a special case. Those that care ask `present`.
  file.present = PathExists(ChildDatabase::ArchivePath());
  if (file.present) Read(file, ChildDatabase::ArchivePath());
  file.layout = ChildFile::Scan(file.bytes, Kind::Archive);
  return file;
}

// A file is rewritten only when the rewrite keeps every character it holds.
void Rewritable(const LoadedFile& file) {
  // Throws before a replacement has been started, so the caller's catch can truthfully report that
  // the file is unchanged. Operations that only read do not call this and still work on such a
  // file.
  if (!file.unstorable.isEmpty()) {
    throw IoError(QStringLiteral("Cannot rewrite"), file.path,
                  QStringLiteral("it is UTF-8 text holding characters that Windows-1252 cannot "
                                 "hold (%1)")
                      .arg(file.unstorable));
  }
}

QString DataOrder(const LoadedFile& data) { return ChildFile::OrderOf(data.layout, Kind::Data); }

// `dataOrder` stands in when the archive has no order line of its own, which is why the data file
// has to be loaded before the archive's order can be asked for.
QString ArchiveOrder(const LoadedFile& archive, const QString& dataOrder) {
  return ChildFile::OrderOf(archive.layout, Kind::Archive, dataOrder);
}

// The key as ListChildren shows it, in the file's bytes.
QByteArray KeyBytes(const ChildFile::KeyFields& k) {
  // The three fields are joined by single blanks: Muster, Anna and 12 give "Muster Anna 12".
  // Deleting, loading, archiving and restoring compare this form, while SaveChild compares through
  // SameChild.
  return k.family_name + ' ' + k.first_name + ' ' + k.id;
}

// Gives the index of the first match in file order, or -1. The wanted key is turned into
// Windows-1252 once, so the comparison is byte by byte with no decoding of each record.
int FindRecord(const LoadedFile& file, const ChildKey& key) {
  const QByteArray wanted = ToCp1252(key);
  for (size_t i = 0; i < file.layout.records.size(); ++i) {
    if (KeyBytes(ChildFile::ReadKey(file.bytes, file.layout.records[i])) == wanted) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Which records a list of keys picks: each time a key is named, the next
// record with it in file order. Two records with one key are then moved or
// removed one by one, and none is lost or written twice.
std::vector<bool> PickRecords(const LoadedFile& file, const QStringList& keys) {
  // Counts how often each key is still to be picked. With keys A, A, B and records A, B, A, A the
  // counts start as A 2, B 1; records 0, 1 and 2 are picked, the counts run out and record 3
  // stays.
  QHash<QByteArray, int> wanted;
  for (const QString& key : keys) ++wanted[ToCp1252(key)];
  std::vector<bool> picked(file.layout.records.size(), false);
  for (size_t i = 0; i < picked.size() && !wanted.isEmpty(); ++i) {
    const QByteArray key = KeyBytes(ChildFile::ReadKey(file.bytes, file.layout.records[i]));
    const auto it = wanted.find(key);
    if (it == wanted.end()) continue;
    picked[i] = true;
    // A key whose count is used up has to leave the table: otherwise its next record would be
    // picked as well, and the loop could not stop early on an empty table.
    if (--it.value() == 0) wanted.erase(it);
  }
  return picked;
}

bool Any(const std::vector<bool>& flags) {
  return std::find(flags.begin(), flags.end(), true) != flags.end();
}

// The data file without the picked records.
QByteArray DataWithout(const LoadedFile& data, const std::vector<bool>& removed) {
  // `removed` needs one flag for each record of `data`, because its size drives the loop. The
  // records kept stay in their order and are copied with no date orders given, so their dates stay
  // as stored.
  Builder b(data.bytes, data.layout);
  b.keepHeader(RegionalDateOrder);
  for (size_t i = 0; i < removed.size(); ++i) {
    if (!removed[i]) b.record(static_cast<int>(i));
  }
  return b.finish();
}

// Works in place on the birth date and on the date of each visit. It is given no source order, so
// FileDateOrder has to match the file the child came from before this is called.
void ConvertDates(ChildRecord& child) {
  child.birth_date = ChildFile::ConvertStoredDate(child.birth_date);
  for (VisitRecord& visit : child.visits) {
    visit[VisitField::visit_date] = ChildFile::ConvertStoredDate(visit[VisitField::visit_date]);
  }
}

// Rewrites one file with all its records' dates converted to the regional
// order.
QByteArray ConvertedFile(const LoadedFile& file, const QString& fromOrder) {
  // The header and the records must change together: the order line tells later readers how to
  // take every date below it.
  Builder b(file.bytes, file.layout);
  b.newHeader(RegionalDateOrder);
  for (size_t i = 0; i < file.layout.records.size(); ++i) {
    b.record(static_cast<int>(i), fromOrder, RegionalDateOrder);
  }
  return b.finish();
}

// The second file of a two-file change failed: the first goes back, so that
// no child is in both files or in neither.
QString UndoFirst(FileReplacement& first) {
  // Runs while another failure is being handled, so an IoError of the undo is turned into text
  // instead of being thrown. That text then names the backup, from which the user can still get
  // the previous version.
  try {
    first.undo();
    return UnchangedBoth();
  } catch (const IoError& e) {
    return QStringLiteral("%1 could not be put back (%2); its previous version is %3.")
        .arg(first.path(), ErrorText(e), first.backupPath());
  }
}

// Commits `first`, then `second`; when the second fails, the first is put
// back so that a child is never in neither file. A failure of the first
// reaches the caller (nothing has changed then).
bool CommitBoth(FileReplacement& first, FileReplacement& second, const QString& failure,
                QString* error) {
  first.commit();
  try {
    second.commit();
  } catch (const IoError& e) {
    // UndoFirst is an argument here, so it runs before ReportFailure is entered and the first file
    // is put back even when `error` is null. Moving the call inside a test of `error` would lose
    // the undo.
    ReportFailure(error, failure, e, UndoFirst(first));
    return false;
  }
  return true;
}

// Shared by the two places that can report a failed move: the catch in ArchiveChildren and the
// second commit in CommitBoth.
QString MoveToArchiveFailed() {
  return QStringLiteral("The children could not be moved from %1 to the archive %2.")
      .arg(ChildDatabase::DataPath(), ChildDatabase::ArchivePath());
}

QString RestoreFailed() {
  return QStringLiteral("The children could not be restored from the archive %1 to %2.")
      .arg(ChildDatabase::ArchivePath(), ChildDatabase::DataPath());
}

}  // namespace

// The parts are joined without a separator, so ProgramDirectory has to end with one.
QString ChildDatabase::DataPath() {
  return ProgramDirectory + QLatin1String(kDataBaseName) + QLatin1String(".dat");
}

QString ChildDatabase::ArchivePath() {
  return ProgramDirectory + QLatin1String(kArchiveBaseName) + QLatin1String(".dat");
}

std::optional<LockHolder> ChildDatabase::OtherHolder() { return OtherLockHolder(DataPath()); }

bool ChildDatabase::holdLock(QString* error, const QString& unchanged) {
  // A lock once taken is kept in `lock_`, so later changes pass straight through. A window opened
  // read-only has none and tries again at each change, becoming writable as soon as the attempt
  // succeeds.
  if (lock_) return true;
  LockHolder holder;
  lock_ = AcquireSharedLock(DataPath(), &holder);
  if (lock_) return true;
  if (error) *error = LockedSaveMessage(DataPath(), holder) + QLatin1String("\n\n") + unchanged;
  return false;
}

bool ChildDatabase::OpenChildDatabase(QString* error, QStringList* notices) {
  if (error) error->clear();
  if (notices) notices->clear();
  LockHolder holder;
  lock_ = AcquireSharedLock(DataPath(), &holder);
  // Without the lock the files belong to another instance that may be in the middle of a change,
  // so this branch reads the data file and writes nothing. It still succeeds, with the holder
  // named in a notice.
  if (!lock_) {
    if (notices) notices->append(ReadOnlyMessage(DataPath(), holder));
    try {
      const LoadedFile data = LoadData();
      // Left empty when the file has no order line, rather than assuming the regional order.
      FileDateOrder = data.layout.hasOrderLine ? data.layout.orderLine : QString();
      if (notices && !data.notice.isEmpty()) notices->append(data.notice);
      return true;
    } catch (const IoError& e) {
      ReportFailure(error,
                    QStringLiteral("The child database %1 could not be opened.")
                        .arg(ChildDatabase::DataPath()),
                    e);
      return false;
    }
  }
  try {
    // Recovery comes before the existence test and before the first read, so that both see the
    // files in the state recovery leaves them in.
    for (const char* baseName : {kDataBaseName, kArchiveBaseName}) {
      const ReplacementRecovery recovered = FinishInterruptedReplacement(QLatin1String(baseName));
      if (recovered.setAside.isEmpty()) continue;
      const QString path = ProgramDirectory + QLatin1String(baseName) + QLatin1String(".dat");
      if (notices) {
        notices->append(QStringLiteral("A change of %1 was cut off before it was complete. The "
                                       "file keeps the version before that change; what had "
                                       "been written was set aside as %2.")
                            .arg(path, recovered.setAside));
      }
    }
    if (!PathExists(DataPath())) {
      FileReplacement created(QLatin1String(kDataBaseName), FileReplacement::Backup::CopyToBak);
      // A new file is the order line followed by one empty line, with no records.
      created.write(ToCp1252(RegionalDateOrder) + kCrLf + kCrLf);
      created.commit();
      // Set only after the commit: had it thrown, the global would claim an order that no file on
      // disk has.
      FileDateOrder = RegionalDateOrder;
      return true;
    }
    const LoadedFile data = LoadData();
    FileDateOrder = data.layout.hasOrderLine ? data.layout.orderLine : QString();
    const LoadedFile archive = LoadArchive();
    if (notices) {
      for (const LoadedFile* file : {&data, &archive})
        if (!file->notice.isEmpty()) notices->append(file->notice);
    }
    const QString stored = DataOrder(data);
    // An unknown order on either side leaves the dates as they are: a guess
    // would turn days into months for good.
    if (!ChildFile::NeedsConversion(stored, RegionalDateOrder)) return true;

    // The archive first: while the data file still shows the old order, an
    // archive without an order line of its own is known to be in it.
    // A file that cannot be rewritten keeps its order: the dates are then
    // converted as they are read.
    if (!data.unstorable.isEmpty() || !archive.unstorable.isEmpty()) return true;
    // The data file's stored order is passed, not the regional one, because at this point the data
    // file has not been converted yet.
    const QString archiveOrder = ArchiveOrder(archive, stored);
    if (archive.present && ChildFile::NeedsConversion(archiveOrder, RegionalDateOrder)) {
      FileReplacement a(QLatin1String(kArchiveBaseName), FileReplacement::Backup::Rotate);
      a.write(ConvertedFile(archive, archiveOrder));
      a.commit();
    }
    // If the start is cut off between the two commits, the archive already states the regional
    // order in its new header. The next start then skips it and converts only the data file, so no
    // date is converted twice.
    FileReplacement d(QLatin1String(kDataBaseName), FileReplacement::Backup::Rotate);
    d.write(ConvertedFile(data, stored));
    d.commit();
    FileDateOrder = RegionalDateOrder;
    return true;
  } catch (const IoError& e) {
    ReportFailure(
        error,
        QStringLiteral("The child database %1 could not be opened.").arg(ChildDatabase::DataPath()),
        e);
    return false;
  }
}

QStringList ChildDatabase::ListChildren(QString* error) {
  if (error) error->clear();
  LoadedFile data;
  try {
    data = LoadData();
  } catch (const IoError& e) {
    ReportFailure(error,
                  QStringLiteral("The list of children could not be read from %1.")
                      .arg(ChildDatabase::DataPath()),
                  e);
    return {};
  }
  QStringList keys;
  keys.reserve(static_cast<qsizetype>(data.layout.records.size()));
  for (const ChildFile::RecordSpan& record : data.layout.records) {
    keys.append(ChildFile::ReadKey(data.bytes, record).key());
  }
  // The sort table grows past its first 20,000 entries.
  const int n = static_cast<int>(keys.size());
  // The table is shared and counts from 1, while `keys` counts from 0. Each entry holds the start
  // of a key as its tag and the key's index as its payload.
  SortTable.ensure(n);
  for (int i = 0; i < n; ++i) {
    SortTable.setTag(i + 1, keys[i].left(SortTableData::kTagCapacity));
    SortTable.setKey(i + 1, i);
  }
  TextSort(n);
  QStringList sorted;
  sorted.reserve(n);
  // Follows the payload back to the full key. With keys Z, A the entries are (Z, 0) and (A, 1);
  // after sorting, entry 1 carries index 1, so A comes first. Keys alike in their tag are not
  // compared any further.
  for (int i = 0; i < n; ++i) sorted.append(keys[static_cast<int>(SortTable.key(i + 1))]);
  return sorted;
}

std::optional<ChildRecord> ChildDatabase::LoadChild(const ChildKey& key,
                                                    std::vector<ChildFile::Problem>* problems,
                                                    QString* error) {
  if (error) error->clear();
  LoadedFile data;
  try {
    data = LoadData();
  } catch (const IoError& e) {
    ReportFailure(
        error,
        QStringLiteral("The child could not be read from %1.").arg(ChildDatabase::DataPath()), e);
    return std::nullopt;
  }
  // Refreshed on each load, because the file may have changed since it was opened; ConvertDates
  // below relies on it.
  FileDateOrder = data.layout.hasOrderLine ? data.layout.orderLine : QString();
  const int index = FindRecord(data, key);
  // `error` is still empty here, which is how a caller tells an unknown key from a failed read.
  // `problems` is left untouched in both cases.
  if (index < 0) return std::nullopt;
  ChildFile::ParsedRecord parsed =
      ChildFile::ParseRecord(data.bytes, data.layout.records[static_cast<size_t>(index)]);
  if (problems) *problems = parsed.problems;
  ChildRecord child = std::move(parsed.child);
  ConvertDates(child);
  return child;
}

// False means either no such child or a failed read; only `error` tells them apart, so a caller
// deciding about an overwrite has to look at it.
bool ChildDatabase::ContainsSameChild(const ChildRecord& child, QString* error) {
  if (error) error->clear();
  LoadedFile data;
  try {
    data = LoadData();
  } catch (const IoError& e) {
    ReportFailure(
        error,
        QStringLiteral("The children could not be read from %1.").arg(ChildDatabase::DataPath()),
        e);
    return false;
  }
  for (const ChildFile::RecordSpan& record : data.layout.records)
    if (ChildFile::SameChild(ChildFile::ReadKey(data.bytes, record), child)) return true;
  return false;
}

bool ChildDatabase::SaveChild(const ChildRecord& child, QString* error) {
  if (error) error->clear();
  if (!holdLock(error, UnchangedData())) return false;
  try {
    const LoadedFile data = LoadData();
    Rewritable(data);
    // Stays -1 for a new child. The loop ends at the first match, so a later record of the same
    // child is left alone.
    int target = -1;
    for (size_t i = 0; i < data.layout.records.size() && target < 0; ++i) {
      if (ChildFile::SameChild(ChildFile::ReadKey(data.bytes, data.layout.records[i]), child)) {
        target = static_cast<int>(i);
      }
    }
    // The lines of the replaced record that no child can hold go after the
    // visits as they are: what the reader could not take is never lost.
    std::vector<QByteArray> kept;
    if (target >= 0) {
      kept = ChildFile::ParseRecord(data.bytes, data.layout.records[static_cast<size_t>(target)])
                 .unreadLines;
    }
    QByteArray record = ChildFile::FormatRecord(child);
    // Added before the check below, so that VerifyRecord sees the exact bytes that will be
    // written.
    for (const QByteArray& line : kept) record += line + kCrLf;
    // Never report a save that would not read back as the child it was given.
    if (const QString wrong = ChildFile::VerifyRecord(record, child, kept); !wrong.isEmpty()) {
      throw IoError(QStringLiteral("Cannot write the record of %1 to").arg(KeyOf(child)),
                    DataPath(), wrong);
    }
    Builder b(data.bytes, data.layout);
    b.keepHeader(RegionalDateOrder);
    // With three records and target 1 the file becomes record 0, the new one, record 2. With
    // target -1 no index matches, all three are copied and the new record follows them.
    for (size_t i = 0; i < data.layout.records.size(); ++i) {
      if (static_cast<int>(i) == target) {
        b.lines(record);
      } else {
        b.record(static_cast<int>(i));
      }
    }
    if (target < 0) b.lines(record);
    FileReplacement d(QLatin1String(kDataBaseName), FileReplacement::Backup::Rotate);
    d.write(b.finish());
    d.commit();
    return true;
  } catch (const IoError& e) {
    ReportFailure(
        error, QStringLiteral("The child could not be saved in %1.").arg(ChildDatabase::DataPath()),
        e, UnchangedData());
    return false;
  }
}

bool ChildDatabase::DeleteChild(const ChildKey& key, QString* error) {
  if (error) error->clear();
  if (!holdLock(error, UnchangedData())) return false;
  try {
    const LoadedFile data = LoadData();
    Rewritable(data);
    const int index = FindRecord(data, key);
    // Nothing to delete counts as success, and returning here avoids a rewrite that would replace
    // the file and its backup for no change.
    if (index < 0) return true;
    std::vector<bool> removed(data.layout.records.size(), false);
    removed[static_cast<size_t>(index)] = true;
    FileReplacement d(QLatin1String(kDataBaseName), FileReplacement::Backup::Rotate);
    d.write(DataWithout(data, removed));
    d.commit();
    return true;
  } catch (const IoError& e) {
    ReportFailure(
        error,
        QStringLiteral("The child could not be deleted from %1.").arg(ChildDatabase::DataPath()), e,
        UnchangedData());
    return false;
  }
}

qint64 ChildDatabase::NextChildId(QString* error) {
  if (error) error->clear();
  LoadedFile data;
  try {
    data = LoadData();
  } catch (const IoError& e) {
    ReportFailure(
        error,
        QStringLiteral("The child database %1 could not be read.").arg(ChildDatabase::DataPath()),
        e);
    return 0;
  }
  // Starting from 0 keeps the result at 1 or more, which leaves 0 free to signal a failed read.
  // IDs 7, abc and 12 count as 7, 0 and 12 and give 13.
  qint64 largest = 0;
  for (const ChildFile::RecordSpan& record : data.layout.records) {
    const QString id = FromCp1252(ChildFile::ReadKey(data.bytes, record).id);
    largest = std::max<qint64>(largest, StrToIntOrZero(id));
  }
  return largest + 1;
}

bool ChildDatabase::ChildIdExists(const QString& id, QString* error) {
  if (error) error->clear();
  LoadedFile data;
  try {
    data = LoadData();
  } catch (const IoError& e) {
    ReportFailure(
        error,
        QStringLiteral("The child database %1 could not be read.").arg(ChildDatabase::DataPath()),
        e);
    return false;
  }
  // Compares the stored bytes, not numbers: "07" does not match "7", although NextChildId counts
  // both as 7.
  const QByteArray wanted = ToCp1252(id);
  return std::any_of(data.layout.records.begin(), data.layout.records.end(),
                     [&](const ChildFile::RecordSpan& r) {
                       return ChildFile::ReadKey(data.bytes, r).id == wanted;
                     });
}

bool ChildDatabase::ArchiveChildren(const QStringList& keys, QString* error) {
  if (error) error->clear();
  if (keys.isEmpty()) return true;
  if (!holdLock(error, UnchangedBoth())) return false;
  try {
    const LoadedFile data = LoadData();
    // A set, not counts as in PickRecords: naming a key once moves all records that have it, and
    // naming it twice changes nothing.
    QSet<QByteArray> wanted;
    for (const QString& key : keys) wanted.insert(ToCp1252(key));
    std::vector<bool> moved(data.layout.records.size(), false);
    for (size_t i = 0; i < moved.size(); ++i) {
      moved[i] = wanted.contains(KeyBytes(ChildFile::ReadKey(data.bytes, data.layout.records[i])));
    }
    if (!Any(moved)) return true;
    Rewritable(data);
    const LoadedFile archive = LoadArchive();
    if (archive.present) Rewritable(archive);
    const QString dataOrder = DataOrder(data);
    const QString archiveOrder = ArchiveOrder(archive, dataOrder);
    Builder a(archive.bytes, archive.layout);
    // An archive in another order than the data file (copied from another
    // machine) is brought into the data file's order first.
    const bool convertArchive = ChildFile::NeedsConversion(archiveOrder, dataOrder);
    // The order the finished archive will have. Old and moved records are both brought to it, so
    // the file never mixes two orders under one header.
    const QString newArchiveOrder = convertArchive ? dataOrder : archiveOrder;
    if (convertArchive) {
      a.newHeader(dataOrder);
    } else {
      // Without conversion the archive keeps its header. The data file's order is passed along
      // only if it is a known one; otherwise an empty order is given.
      a.keepHeader(ChildFile::IsKnownOrder(dataOrder) ? dataOrder : QString());
    }
    for (size_t i = 0; i < archive.layout.records.size(); ++i) {
      a.record(static_cast<int>(i), archiveOrder, newArchiveOrder);
    }
    for (size_t i = 0; i < moved.size(); ++i) {
      if (moved[i]) {
        a.lines(
            ChildFile::RecordBytes(data.bytes, data.layout.records[i], dataOrder, newArchiveOrder));
      }
    }

    // The archive is committed first: cut off in between, the children are
    // in both files rather than in neither.
    FileReplacement archiveFile(QLatin1String(kArchiveBaseName),
                                FileReplacement::Backup::CopyToBak);
    FileReplacement dataFile(QLatin1String(kDataBaseName), FileReplacement::Backup::Rotate);
    archiveFile.write(a.finish());
    dataFile.write(DataWithout(data, moved));
    // Both new versions are completely written before either is committed, so a failed write, such
    // as on a full disk, leaves both files as they were.
    return CommitBoth(archiveFile, dataFile, MoveToArchiveFailed(), error);
  } catch (const IoError& e) {
    // A failure of the second commit never gets here, as CommitBoth reports it itself. What
    // arrives happened before anything was changed, so the text about unchanged contents holds.
    ReportFailure(error, MoveToArchiveFailed(), e, UnchangedBoth());
    return false;
  }
}

QStringList ChildDatabase::ListArchivedChildren(QString* error) {
  if (error) error->clear();
  LoadedFile archive;
  try {
    archive = LoadArchive();
  } catch (const IoError& e) {
    ReportFailure(
        error,
        QStringLiteral("The archive %1 could not be read.").arg(ChildDatabase::ArchivePath()), e);
    return {};
  }
  // Left unsorted and with repeated keys, so a key listed twice can be named twice and PickRecords
  // then takes both records.
  QStringList keys;
  keys.reserve(static_cast<qsizetype>(archive.layout.records.size()));
  for (const ChildFile::RecordSpan& record : archive.layout.records) {
    keys.append(ChildFile::ReadKey(archive.bytes, record).key());
  }
  return keys;
}

bool ChildDatabase::RestoreArchivedChildren(const QStringList& keys, QString* error) {
  if (error) error->clear();
  if (!holdLock(error, UnchangedBoth())) return false;
  try {
    const LoadedFile archive = LoadArchive();
    const std::vector<bool> restored = PickRecords(archive, keys);
    // An empty list of keys, or keys the archive does not hold, ends here as success before the
    // data file is even read.
    if (!Any(restored)) return true;
    Rewritable(archive);
    const LoadedFile data = LoadData();
    Rewritable(data);
    const QString dataOrder = DataOrder(data);
    const QString archiveOrder = ArchiveOrder(archive, dataOrder);

    Builder d(data.bytes, data.layout);
    d.keepHeader(RegionalDateOrder);
    for (size_t i = 0; i < data.layout.records.size(); ++i) d.record(static_cast<int>(i));
    Builder a(archive.bytes, archive.layout);
    a.keepHeader({});
    for (size_t i = 0; i < restored.size(); ++i) {
      if (restored[i]) {
        // The records go from the archive's order to the data file's own order, since they will
        // stand under that file's header.
        d.lines(ChildFile::RecordBytes(archive.bytes, archive.layout.records[i], archiveOrder,
                                       dataOrder));
      } else {
        a.record(static_cast<int>(i));
      }
    }

    // The data file first, for the same reason as when archiving.
    FileReplacement dataFile(QLatin1String(kDataBaseName), FileReplacement::Backup::Rotate);
    FileReplacement archiveFile(QLatin1String(kArchiveBaseName), FileReplacement::Backup::Rotate);
    dataFile.write(d.finish());
    archiveFile.write(a.finish());
    return CommitBoth(dataFile, archiveFile, RestoreFailed(), error);
  } catch (const IoError& e) {
    ReportFailure(error, RestoreFailed(), e, UnchangedBoth());
    return false;
  }
}

bool ChildDatabase::DeleteArchivedChildren(const QStringList& keys, QString* error) {
  if (error) error->clear();
  if (!holdLock(error, QStringLiteral("The archive keeps its previous contents."))) return false;
  try {
    const LoadedFile archive = LoadArchive();
    const std::vector<bool> removed = PickRecords(archive, keys);
    // As when deleting from the data file, no match is a success without a rewrite.
    if (!Any(removed)) return true;
    Rewritable(archive);
    Builder a(archive.bytes, archive.layout);
    a.keepHeader({});
    for (size_t i = 0; i < removed.size(); ++i) {
      if (!removed[i]) a.record(static_cast<int>(i));
    }
    FileReplacement archiveFile(QLatin1String(kArchiveBaseName), FileReplacement::Backup::Rotate);
    archiveFile.write(a.finish());
    // Only one file changes, so a plain commit is enough and there is nothing to take back.
    archiveFile.commit();
    return true;
  } catch (const IoError& e) {
    ReportFailure(error,
                  QStringLiteral("The children could not be deleted from the archive %1.")
                      .arg(ChildDatabase::ArchivePath()),
                  e, QStringLiteral("The archive keeps its previous contents."));
    return false;
  }
}

bool ChildDatabase::OpenChildDatabase() {
  QString error;
  QStringList notices;
  const bool opened = OpenChildDatabase(&error, &notices);
  // Shown whether or not opening succeeded: a change may have been set aside before a later step
  // failed, and the user has to hear of both.
  for (const QString& notice : notices) Dialogs::Inform(notice, Dialogs::Icon::Warning);
  ShowDatabaseError(error);
  return opened;
}

bool ChildDatabase::Report::sound() const {
  const auto fileSound = [](const FileReport& f, bool required) {
    // Tested first, so a change left half done counts against a file even if the file itself is
    // missing. After that, a missing archive is fine but a missing data file is not.
    if (f.interrupted.any()) return false;
    if (!f.present) return !required;
    return f.error.isEmpty() && f.check.problems.empty();
  };
  return fileSound(data, true) && fileSound(archive, false);
}

ChildDatabase::Report ChildDatabase::Check() const {
  const auto checkFile = [](const QString& path, Kind kind) {
    FileReport report;
    report.path = path;
    report.interrupted = FindInterruptedReplacement(path);
    report.present = PathExists(path);
    if (!report.present) return report;
    try {
      // Takes the bytes as they are on disk, without OwnForm, so the check judges the stored file
      // and not a converted copy. An IoError is kept in this file's report, so the other file is
      // still checked.
      report.check = ChildFile::Check(ReadWholeFile(path), kind);
    } catch (const IoError& e) {
      report.error = ErrorText(e);
    }
    return report;
  };
  Report report;
  report.data = checkFile(DataPath(), Kind::Data);
  report.archive = checkFile(ArchivePath(), Kind::Archive);
  return report;
}
