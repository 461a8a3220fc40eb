// The text format of mensor_data_qor.dat and mensor_archive.dat: finding the
// records in a file's bytes, reading and writing one record, checking a file,
// and building the rewritten file of each operation. No file access here:
// ChildDatabase reads and writes the files.
//
// Choices of this format's implementation (the earlier program's own files
// must read back unchanged, and whatever cannot be read must survive):
// - Code page: Windows-1252 bytes on disk, QString in memory. The separator
//   byte 0xA5 is one byte.
// - Line ends: written CR LF; read CR LF and LF (a line is the bytes up to
//   LF, one CR before it is dropped). Records that are copied keep their
//   bytes, line ends included.
// - A file another program re-saved (UTF-8, a byte-order mark, lines ended
//   by CR alone when it holds no LF) is turned into this form as it is read
//   (OwnForm), before anything else looks at its lines; everything after
//   that keeps to the rule above, and a rewrite writes the program's form.
// - Dates and the archive: the archive may begin with a date-order line of
//   its own ("dmy", "mdy", "ymd"; readers skip everything before the first
//   separator line, so the earlier program still reads it). A new archive
//   gets the data file's order. An archive without that line is taken to be
//   in the data file's order, as the earlier program did. When the data
//   file is converted to a new regional order the archive is converted with
//   it and gets the line, and a record moved between files whose orders are
//   both known and differ has its dates converted; otherwise records move
//   verbatim.
// - Dates are converted only when they look like dates (digits, blanks and
//   ",.-/"); any other text in a date field is left as it is.
// - The empty lines at the end of a file are its closing, not visits of the
//   last record; every rewrite ends the file with exactly one.
// - Stray lines before the first record, damaged records and everything a
//   record holds beyond what is read from it are copied byte for byte by
//   every rewrite, the date-order conversion included.
// - Notes: every line break of the notes is a line end in the file. A notes
//   line after the first that would read as a separator line (the byte 0xA5
//   alone) or end the notes (it holds "PB:") is written escaped: the byte
//   0x10 (DLE) first, then the line with a 0x10 put before every 0x10 and
//   before the ":" of every "PB:". A reader drops the first 0x10 of a notes
//   line and takes the byte after each further 0x10 as it is. A notes line
//   that starts with 0x10 itself is escaped the same way, so every text
//   comes back; plain lines are read as before, and the earlier program
//   reads an escaped line as notes with the 0x10 bytes in it.
// - Lines of a record that a child cannot hold are kept: a line among the
//   visits with text but no date, weight or length/height (a save would
//   drop the row), a record line ("AI:", "PB:", "PA:", "AD:") repeated, out
//   of order or among the visits (the first one counts), and a "PB:", "PA:"
//   or "AD:" line with text that cannot be read (what can be read is
//   loaded). A save that replaces the record writes them after its visits
//   as they were, where the next reader again leaves them as they are.
//   Fields beyond a visit line's 32nd are ignored.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "individual/child_record.h"

namespace ChildFile {

inline constexpr char kSeparatorByte = '\xA5';

enum class Kind { Data, Archive };

// One child record: the separator line up to the next separator line, or up
// to the last non-empty line of the file.
struct RecordSpan {
  qsizetype begin = 0;  // first byte of the separator line
  qsizetype end = 0;    // after the record's last line and its line end
  int line = 0;         // 1-based line number of the separator line
};

struct Layout {
  // Data file: the first line unless the file starts with a record.
  // Archive: the first line when it is "dmy", "mdy" or "ymd".
  bool hasOrderLine = false;
  QString orderLine;
  qsizetype headerEnd = 0;    // after the order line
  qsizetype preambleEnd = 0;  // lines in [headerEnd, preambleEnd) belong to no record
  std::vector<RecordSpan> records;
  qsizetype contentEnd = 0;  // after the last non-empty line
  int lineCount = 0;
};

Layout Scan(const QByteArray& bytes, Kind kind);

// A file as read: in the program's own form (Windows-1252, lines ended in
// LF or CR LF), whatever form another program re-saved it in. A UTF-8 file
// (a byte-order mark skipped) is turned into Windows-1252, a file whose
// lines end in CR alone (it holds no LF) gets CR LF. The program's own files
// come back byte for byte; the line numbers stay those of the file.
struct ReadFile {
  QByteArray bytes;
  bool utf8 = false;
  bool byteOrderMark = false;
  bool crOnly = false;
  // The characters of a UTF-8 file that Windows-1252 cannot hold
  // (DescribeCp1252Unstorable); empty when there are none.
  QString unstorable;
  bool reformed() const { return utf8 || byteOrderMark || crOnly; }
};
ReadFile OwnForm(const QByteArray& fileBytes);
// What a reader tells about a file read so: empty for the program's own.
QString OwnFormNotice(const ReadFile& file, const QString& path);

// The line at `*pos` (before `limit`) without its line end; `*pos` moves on
// to the next line. Empty at the limit.
QByteArray NextLine(const QByteArray& bytes, qsizetype* pos, qsizetype limit);

// "dmy", "mdy" or "ymd".
bool IsKnownOrder(const QString& order);
// The order a file's dates are in, or empty when unknown. An archive without
// an order line takes `dataOrder`.
QString OrderOf(const Layout& layout, Kind kind, const QString& dataOrder = {});

// The first three fields of the key line, as stored.
struct KeyFields {
  QByteArray family_name;
  QByteArray first_name;
  QByteArray id;
  ChildKey key() const;
};
KeyFields ReadKey(const QByteArray& bytes, const RecordSpan& record);

// What a reader makes of one record. Dates are as stored (not converted).
enum class LineRole { Separator, Key, Sex, Birth, Notes, Measurements, Parents, Address, Visit };
struct Problem {
  int line = 0;
  QString text;
};
struct ParsedRecord {
  ChildRecord child;
  std::vector<LineRole> roles;    // one per line of the record
  std::vector<Problem> problems;  // what does not have the written form
  // The lines whose text the child does not hold, in file order, without
  // their line ends: a save that replaces the record keeps them.
  std::vector<QByteArray> unreadLines;
};
ParsedRecord ParseRecord(const QByteArray& bytes, const RecordSpan& record);

// A date text from a file in FileDateOrder, in the regional order; texts
// that are not dates are returned unchanged.
QString ConvertStoredDate(const QString& text);

// The record's lines, each ending in CR LF. Visits that are not visits are
// left out; TAB and line breaks inside one-line fields become blanks; notes
// lines that would end the notes or the record are escaped.
QByteArray FormatRecord(const ChildRecord& child);

// What the file keeps of `child`: the stored key fields, one-line fields,
// line breaks of the notes as LF, Windows-1252's stored form of every text,
// the sex "f" or "m", only real visits, numbers that are not finite as 0.
ChildRecord StoredForm(const ChildRecord& child);
// Empty when `read` holds what the file keeps of `given`; else the first
// field that differs ("the notes", "visit 2, weight_kg"). The parents'
// values and dates compare to the precision they are written with.
QString StoredDifference(const ChildRecord& read, const ChildRecord& given);
// Empty when `record` (FormatRecord's lines, then `keptLines`) reads back as
// one record holding what the file keeps of `child` and exactly the kept
// lines as unread; else what went wrong, for a message.
QString VerifyRecord(const QByteArray& record, const ChildRecord& child,
                     const std::vector<QByteArray>& keptLines);

// Field forms of the record lines.
QString FormatParentValue(double value);    // FormatPadded(4, 1, value)
QByteArray FormatSerialDate(double value);  // 23 characters, '.' always

// True when the stored record is the one `child` replaces on saving: family
// name, first name and ID, each with trailing blanks removed, as stored.
bool SameChild(const KeyFields& stored, const ChildRecord& child);

// A rewritten file, piece by piece. Every piece ends in a line end (one is
// added to a copied piece that lacks it, so a truncated last line keeps its
// bytes).
class Builder {
 public:
  Builder(const QByteArray& bytes, const Layout& layout);
  // The order line and the lines before the first record, as they are; a
  // file without any bytes gets `orderIfEmpty` as its order line (none when
  // that is empty).
  void keepHeader(const QString& orderIfEmpty);
  // `order` as the order line, then the lines before the first record other
  // than an old order line.
  void newHeader(const QString& order);
  void record(int index);  // verbatim
  // Dates converted when NeedsConversion(fromOrder, toOrder), else verbatim.
  void record(int index, const QString& fromOrder, const QString& toOrder);
  void lines(const QByteArray& lines);
  // Ends the file with one empty line.
  QByteArray finish();

 private:
  void append(const char* data, qsizetype size);
  const QByteArray& source_;
  const Layout& layout_;
  QByteArray out_;
};

// The record's bytes with the dates of birth and visits converted from
// `fromOrder` to the regional order (nothing else changes).
QByteArray ConvertedRecord(const QByteArray& bytes, const RecordSpan& record,
                           const QString& fromOrder);
// The record's bytes as they are, or converted when NeedsConversion(fromOrder,
// toOrder): for records that move into another file.
QByteArray RecordBytes(const QByteArray& bytes, const RecordSpan& record, const QString& fromOrder,
                       const QString& toOrder);
// True when dates moving from `fromOrder` into a file of `toOrder` need a
// conversion that can be made: both known, different, and `toOrder` the
// regional order.
bool NeedsConversion(const QString& fromOrder, const QString& toOrder);

// Everything a check reports about one file.
struct FileCheck {
  int records = 0;
  std::vector<Problem> problems;  // damage: the file is not sound
  std::vector<Problem> notes;     // worth knowing, not damage
};
FileCheck Check(const QByteArray& bytes, Kind kind);

}  // namespace ChildFile
