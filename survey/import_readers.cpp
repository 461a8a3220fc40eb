// The readers of the import: Epi Info ".rec" text, CSV text and dBase files
// (through shapelib, which knows the header's variants).
#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "common/cp1252.h"
#include "common/survey_texts.h"
#include "common/text.h"
#include "survey/survey_import.h"

namespace {

ImportReadResult Failure(const QString& error) {
  ImportReadResult result;
  result.error = error;
  return result;
}

// The lines of a text file without their line ends (CR LF or LF); a line
// end after the last line starts no further line.
std::vector<QByteArrayView> ByteLines(const QByteArray& bytes) {
  std::vector<QByteArrayView> lines;
  const QByteArrayView all(bytes);
  qsizetype start = 0;
  while (start < all.size()) {
    qsizetype end = all.indexOf('\n', start);
    if (end < 0) end = all.size();
    QByteArrayView line = all.sliced(start, end - start);
    if (line.endsWith('\r')) line.chop(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

QString Decode(QByteArrayView bytes) {
  return FromCp1252(std::span<const char>(bytes.data(), static_cast<size_t>(bytes.size())));
}

bool IsDigits(QStringView v) {
  return !v.isEmpty() &&
         std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A line that declares a field: one word beginning with a letter in
// characters 2 to 13 and a length of digits in 39 and 40.
bool IsFieldLine(QStringView line) {
  if (line.size() < 40) return false;
  const QStringView name = line.mid(1, 12).trimmed();
  if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_') || name.contains(u' '))
    return false;
  return IsDigits(line.mid(38, 2).trimmed());
}

}  // namespace

ImportFileKind ImportKindOf(const QString& path) {
  for (const char* extension : {".csv", ".tsv", ".txt"})
    if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) return ImportFileKind::Csv;
  if (path.contains(QLatin1String(".rec"), Qt::CaseInsensitive)) return ImportFileKind::EpiInfo;
  return ImportFileKind::DBase;
}

int EpiInfoLinesPerRecord(int recordLength) {
  return std::max(1, (recordLength + kEpiInfoLineWidth - 1) / kEpiInfoLineWidth);
}

// ---------------------------------------------------------------------------
// Epi Info 6 data file: a line with the number of fields, one line per field
// (name in characters 2 to 13, length in 39 and 40), then the records, each
// on as many lines as its characters need at 78 a line.

ImportReadResult ParseEpiInfoFile(const QByteArray& bytes) {
  const std::vector<QByteArrayView> lines = ByteLines(bytes);
  if (lines.empty()) return Failure(LangOr(SurveyText::ImportFileEmpty));

  const QString first = Decode(lines[0]);
  const qsizetype blank = first.indexOf(QLatin1Char(' '));
  const int count = StrToIntOrZero(blank >= 0 ? QStringView(first).left(blank) : first);
  if (count <= 0) return Failure(LangOr(SurveyText::ImportNoFieldCount));
  // Cutting the list would read the remaining field lines as records.
  if (count > kMaxEpiInfoFields)
    return Failure(LangOr(SurveyText::ImportTooManyFields).arg(count).arg(kMaxEpiInfoFields));
  if (static_cast<qsizetype>(lines.size()) < 1 + count)
    return Failure(LangOr(SurveyText::ImportEndsInFieldList).arg(count));

  ImportReadResult result;
  ImportSource& source = result.source;
  source.kind = ImportFileKind::EpiInfo;
  int start = 1;
  for (int i = 1; i <= count; ++i) {
    const QString line = Decode(lines[static_cast<size_t>(i)]);
    ImportField field;
    field.name = TrimTrailingBlanks(QStringView(line).mid(1, 12));
    field.length = StrToIntOrZero(TrimLeadingBlanks(QStringView(line).mid(38, 2)));
    if (field.length < 0)
      return Failure(LangOr(SurveyText::ImportNegativeLength)
                         .arg(QString::number(i + 1), field.name, QString::number(field.length)));
    // A count larger than the list would take records for fields.
    if (!IsFieldLine(line))
      return Failure(LangOr(SurveyText::ImportNotAField).arg(i + 1).arg(count));
    field.start = start;
    start += field.length;
    source.fields.push_back(field);
  }
  // A count smaller than the list would take field lines for records: the
  // line after the list must not look like the lines of the list.
  if (lines.size() > static_cast<size_t>(count) + 1) {
    const QString next = Decode(lines[static_cast<size_t>(count) + 1]);
    if (IsFieldLine(next)) {
      bool sameLayout = true;
      for (qsizetype p = 0; p < next.size() && sameLayout; ++p) {
        bool blankInAll = true;
        for (int i = 1; i <= count && blankInAll; ++i) {
          const QByteArrayView field = lines[static_cast<size_t>(i)];
          blankInAll = p < field.size() && field[p] == ' ';
        }
        if (blankInAll && next[p] != u' ') sameLayout = false;
      }
      if (sameLayout)
        return Failure(LangOr(SurveyText::ImportFieldBeyondCount).arg(count + 2).arg(count));
    }
  }

  const int recordLength = start - 1;
  const int linesPerRecord = EpiInfoLinesPerRecord(recordLength);
  for (size_t at = static_cast<size_t>(count) + 1; at < lines.size();
       at += static_cast<size_t>(linesPerRecord)) {
    QString text;
    text.reserve(linesPerRecord * kEpiInfoLineWidth);
    for (size_t k = at; k < std::min(lines.size(), at + static_cast<size_t>(linesPerRecord)); ++k) {
      // A line an editor shortened lost only blanks: the next line's
      // characters keep their places.
      QString part =
          Decode(lines[k].first(std::min<qsizetype>(lines[k].size(), kEpiInfoLineWidth)));
      if (k + 1 < at + static_cast<size_t>(linesPerRecord))
        part = part.leftJustified(kEpiInfoLineWidth, QLatin1Char(' '));
      text += part;
    }
    if (text.trimmed().isEmpty()) continue;  // nothing to import
    QStringList record;
    record.reserve(count);
    for (const ImportField& field : source.fields)
      record.push_back(text.mid(field.start - 1, field.length));
    source.records.push_back(std::move(record));
  }
  result.ok = true;
  return result;
}

// ---------------------------------------------------------------------------
// CSV as data-collection phones and spreadsheets export it: a header line of
// field names, then one record per line; fields separated by commas,
// semicolons or TABs; a field in double quotes may hold the separator, line
// breaks and doubled quotes.

namespace {

QString DecodeCsv(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.sliced(3));
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  return FromCp1252(bytes);
}

// The separator the header line uses most, outside quotes (TAB before
// semicolon before comma on a tie); a comma when it has none.
QChar DetectSeparator(QStringView text) {
  int tabs = 0, semicolons = 0, commas = 0;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) break;
      if (c == QLatin1Char('\t')) ++tabs;
      if (c == QLatin1Char(';')) ++semicolons;
      if (c == QLatin1Char(',')) ++commas;
    }
  }
  if (tabs > 0 && tabs >= semicolons && tabs >= commas) return QLatin1Char('\t');
  if (semicolons > 0 && semicolons >= commas) return QLatin1Char(';');
  return QLatin1Char(',');
}

struct CsvRecord {
  QStringList fields;
  int line = 0;  // where it begins
};

bool AllEmpty(const QStringList& fields) {
  return std::all_of(fields.begin(), fields.end(),
                     [](const QString& f) { return f.trimmed().isEmpty(); });
}

// Every record of the text (records of only empty fields left out); false
// with the message of an unbalanced quote: one never closed, or one whose
// field goes on after it (a stray quote that took the lines up to the next
// quote into one field).
bool SplitCsv(QStringView text, QChar separator, std::vector<CsvRecord>& records, QString* error) {
  CsvRecord record;
  record.line = 1;
  QString field;
  bool inQuotes = false;
  bool fieldWasQuoted = false;
  bool closed = false;  // after the closing quote of the field
  int line = 1;
  int quoteLine = 0;
  auto endField = [&] {
    record.fields.push_back(field);
    field.clear();
    fieldWasQuoted = false;
    closed = false;
  };
  auto endRecord = [&] {
    endField();
    if (!AllEmpty(record.fields)) records.push_back(std::move(record));
    record = CsvRecord{};
    record.line = line;
  };
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == QLatin1Char('"')) {
        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
          field += c;
          ++i;
        } else {
          inQuotes = false;
          closed = true;
        }
      } else {
        if (c == QLatin1Char('\n')) ++line;
        field += c;
      }
    } else if (c == QLatin1Char('"') && field.isEmpty() && !fieldWasQuoted) {
      inQuotes = true;
      fieldWasQuoted = true;
      quoteLine = line;
    } else if (c == separator) {
      endField();
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
      ++line;
      endRecord();
    } else if (closed) {
      if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) continue;  // blanks before the separator
      *error = LangOr(SurveyText::ImportUnbalancedQuote).arg(quoteLine);
      return false;
    } else {
      field += c;
    }
  }
  if (inQuotes) {
    *error = LangOr(SurveyText::ImportUnclosedQuote).arg(quoteLine);
    return false;
  }
  if (!field.isEmpty() || !record.fields.isEmpty()) endRecord();
  return true;
}

}  // namespace

ImportReadResult ParseCsvFile(const QByteArray& bytes) {
  const QString text = DecodeCsv(bytes);
  const QChar separator = DetectSeparator(text);
  std::vector<CsvRecord> records;
  QString error;
  if (!SplitCsv(text, separator, records, &error)) return Failure(error);
  if (records.empty()) return Failure(LangOr(SurveyText::ImportNoHeaderLine));

  ImportReadResult result;
  ImportSource& source = result.source;
  source.kind = ImportFileKind::Csv;
  const QStringList& header = records.front().fields;
  if (header.size() > kMaxImportFields)
    return Failure(
        LangOr(SurveyText::ImportTooManyHeaderFields).arg(header.size()).arg(kMaxImportFields));
  const int count = static_cast<int>(header.size());
  for (int i = 0; i < count; ++i) source.fields.push_back({header[i].trimmed(), i + 1, 0});

  source.records.reserve(records.size() - 1);
  for (size_t r = 1; r < records.size(); ++r) {
    QStringList& values = records[r].fields;
    if (values.size() > count) {
      // A separator after the last field is common; a value there has no
      // field to go to.
      if (!AllEmpty(values.mid(count)))
        return Failure(LangOr(SurveyText::ImportLineTooLong)
                           .arg(records[r].line)
                           .arg(values.size())
                           .arg(count));
      values.resize(count);
    }
    while (values.size() < count) values.push_back(QString());
    for (int i = 0; i < count; ++i)
      source.fields[static_cast<size_t>(i)].length = std::max(
          source.fields[static_cast<size_t>(i)].length, static_cast<int>(values[i].size()));
    source.records.push_back(std::move(values));
  }
  result.ok = true;
  return result;
}

// ---------------------------------------------------------------------------
// dBase files through shapelib. shapelib opens a file by its stem with the
// extension ".dbf" or ".DBF" of its own choosing; it is given the bytes read
// here instead, through its I/O hooks, so that the file the user named is
// the one read. The header is checked against the file before shapelib sees
// it, so that a damaged header is refused rather than read as shifted
// records.

namespace {

struct DbfCloser {
  void operator()(DBFInfo* handle) const { DBFClose(handle); }
};

unsigned LittleEndian16(const QByteArray& bytes, qsizetype at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

quint32 LittleEndian32(const QByteArray& bytes, qsizetype at) {
  return LittleEndian16(bytes, at) | (static_cast<quint32>(LittleEndian16(bytes, at + 2)) << 16);
}

// The bytes shapelib reads: the dBase file and its code page file.
struct MemoryFile {
  const QByteArray* bytes = nullptr;
  qsizetype at = 0;
};

struct MemorySources {
  const QByteArray* dbf = nullptr;
  const QByteArray* cpg = nullptr;  // nullptr: there is none
  QString error;                    // the last one shapelib reported
};

// The hooks take no user data: the sources of the reading under way on
// this thread.
thread_local MemorySources* tCurrentSources = nullptr;

MemoryFile* AsMemory(SAFile file) { return reinterpret_cast<MemoryFile*>(file); }

SAFile MemoryOpen(const char* name, const char* access) {
  if (tCurrentSources == nullptr || access == nullptr || std::strchr(access, 'r') == nullptr ||
      std::strchr(access, '+') != nullptr || std::strchr(access, 'w') != nullptr)
    return nullptr;
  const QByteArray requested = QByteArray(name).toLower();
  const QByteArray* bytes = requested.endsWith(".dbf")   ? tCurrentSources->dbf
                            : requested.endsWith(".cpg") ? tCurrentSources->cpg
                                                         : nullptr;
  if (bytes == nullptr) return nullptr;
  return reinterpret_cast<SAFile>(new MemoryFile{bytes, 0});
}

SAOffset MemoryRead(void* p, SAOffset size, SAOffset count, SAFile file) {
  MemoryFile* m = AsMemory(file);
  if (size == 0) return 0;
  const SAOffset left = static_cast<SAOffset>(m->bytes->size() - m->at);
  const SAOffset whole = std::min(count, left / size);
  std::memcpy(p, m->bytes->constData() + m->at, whole * size);
  m->at += static_cast<qsizetype>(whole * size);
  return whole;
}

SAOffset MemoryWrite(void*, SAOffset, SAOffset, SAFile) { return 0; }

SAOffset MemorySeek(SAFile file, SAOffset offset, int whence) {
  MemoryFile* m = AsMemory(file);
  const qsizetype size = m->bytes->size();
  qsizetype base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? size : 0;
  // An offset from the end is negative, which SAOffset holds as unsigned.
  const qsizetype target = base + static_cast<qsizetype>(static_cast<qint64>(offset));
  if (target < 0 || target > size) return static_cast<SAOffset>(-1);
  m->at = target;
  return 0;
}

SAOffset MemoryTell(SAFile file) { return static_cast<SAOffset>(AsMemory(file)->at); }
int MemoryFlush(SAFile) { return 0; }
int MemoryClose(SAFile file) {
  delete AsMemory(file);
  return 0;
}
int MemoryRemove(const char*) { return -1; }
void MemoryError(const char* message) {
  if (tCurrentSources != nullptr) tCurrentSources->error = QString::fromLocal8Bit(message);
}

class MemoryScope {
 public:
  explicit MemoryScope(MemorySources& sources) : previous_(tCurrentSources) {
    tCurrentSources = &sources;
  }
  ~MemoryScope() { tCurrentSources = previous_; }
  MemoryScope(const MemoryScope&) = delete;
  MemoryScope& operator=(const MemoryScope&) = delete;

 private:
  MemorySources* previous_;
};

// How the file's texts are written: the code page it names, else each text
// as UTF-8 where it reads as such (LibreOffice names none for either).
enum class DbfText { Windows1252, Utf8, Unnamed };

DbfText TextOf(const char* codePage) {
  if (codePage == nullptr || *codePage == 0) return DbfText::Unnamed;
  const QString name = QString::fromLatin1(codePage).toUpper().remove(QLatin1Char('-'));
  if (name.contains(QLatin1String("UTF8")) || name == QLatin1String("65001")) return DbfText::Utf8;
  return DbfText::Windows1252;
}

QString DecodeDbf(const char* text, DbfText kind) {
  if (text == nullptr) return {};
  const size_t size = std::strlen(text);
  const bool ascii = std::all_of(text, text + size, [](char c) { return (c & 0x80) == 0; });
  if (ascii) return QString::fromLatin1(text, static_cast<qsizetype>(size));
  if (kind == DbfText::Unnamed) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(QByteArrayView(text, static_cast<qsizetype>(size)));
    if (!utf8.hasError()) return decoded;
  } else if (kind == DbfText::Utf8) {
    return QString::fromUtf8(text, static_cast<qsizetype>(size));
  }
  return FromCp1252(std::span<const char>(text, size));
}

constexpr char kFieldListEnd = 0x0D;
constexpr char kEndOfFile = 0x1A;
// Visual FoxPro keeps 263 bytes after the field list.
constexpr int kFoxProBacklink = 263;

bool IsFoxPro(char version) {
  const auto v = static_cast<unsigned char>(version);
  return v == 0x30 || v == 0x31 || v == 0x32;
}

// What the header's record count and lengths say against the file's size
// and the fields; a refusal when the records cannot be found.
struct DbfLayout {
  QString error;
  int fields = 0;
  int headerLength = 0;
  int recordLength = 0;
  qint64 counted = 0;  // records the header counts
  qint64 present = 0;  // whole records the file holds of them
};

DbfLayout CheckDbfLayout(const QByteArray& bytes) {
  DbfLayout layout;
  const qsizetype size = bytes.size();
  if (size < 32) {
    layout.error = LangOr(SurveyText::ImportDbfTooShort);
    return layout;
  }
  layout.counted = LittleEndian32(bytes, 4);
  layout.headerLength = static_cast<int>(LittleEndian16(bytes, 8));
  layout.recordLength = static_cast<int>(LittleEndian16(bytes, 10));

  qsizetype end = 32;
  while (end < size && bytes[end] != kFieldListEnd) end += 32;
  if (end >= size) {
    layout.error = LangOr(SurveyText::ImportDbfEndsInFieldList);
    return layout;
  }
  layout.fields = static_cast<int>((end - 32) / 32);
  if (layout.fields > kMaxImportFields) {
    layout.error = LangOr(SurveyText::ImportTooManyFields).arg(layout.fields).arg(kMaxImportFields);
    return layout;
  }
  const qsizetype expected = end + 1 + (IsFoxPro(bytes[0]) ? kFoxProBacklink : 0);
  if (layout.headerLength != expected) {
    layout.error = LangOr(SurveyText::ImportDbfHeaderLength)
                       .arg(layout.headerLength)
                       .arg(layout.fields)
                       .arg(expected);
    return layout;
  }
  if (layout.recordLength > kMaxDBaseRecordBytes) {
    layout.error = LangOr(SurveyText::ImportDbfRecordTooLong)
                       .arg(layout.recordLength)
                       .arg(kMaxDBaseRecordBytes);
    return layout;
  }
  int needed = 1;  // the deletion mark
  for (int i = 0; i < layout.fields; ++i)
    needed += static_cast<unsigned char>(bytes[32 + 32 * i + 16]);
  if (needed != layout.recordLength) {
    layout.error = LangOr(SurveyText::ImportDbfRecordLength).arg(needed).arg(layout.recordLength);
    return layout;
  }
  const qint64 body = size - layout.headerLength;
  layout.present = std::min<qint64>(layout.counted, body / layout.recordLength);
  if (layout.counted > 0 && layout.present == 0) {
    layout.error = LangOr(SurveyText::ImportDbfNoRecord).arg(layout.counted);
    return layout;
  }
  return layout;
}

}  // namespace

ImportReadResult ParseDBaseFile(const QByteArray& bytes, const QByteArray& codePage) {
  const DbfLayout layout = CheckDbfLayout(bytes);
  if (!layout.error.isEmpty()) return Failure(layout.error);

  MemorySources sources{&bytes, codePage.isEmpty() ? nullptr : &codePage, {}};
  const MemoryScope scope(sources);
  SAHooks hooks;
  SASetupDefaultHooks(&hooks);
  hooks.FOpen = MemoryOpen;
  hooks.FRead = MemoryRead;
  hooks.FWrite = MemoryWrite;
  hooks.FSeek = MemorySeek;
  hooks.FTell = MemoryTell;
  hooks.FFlush = MemoryFlush;
  hooks.FClose = MemoryClose;
  hooks.Remove = MemoryRemove;
  hooks.Error = MemoryError;
  const std::unique_ptr<DBFInfo, DbfCloser> dbf(DBFOpenLL("import.dbf", "rb", &hooks));
  if (!dbf) {
    QString error = LangOr(SurveyText::ImportDbfUnreadable);
    if (!sources.error.isEmpty()) error += QStringLiteral(" (%1)").arg(sources.error);
    return Failure(error);
  }

  const int count = DBFGetFieldCount(dbf.get());
  if (count != layout.fields)
    return Failure(LangOr(SurveyText::ImportDbfFieldsUnread).arg(count).arg(layout.fields));
  const DbfText textKind = TextOf(DBFGetCodePage(dbf.get()));
  auto decode = [textKind](const char* text) { return DecodeDbf(text, textKind); };

  ImportReadResult result;
  ImportSource& source = result.source;
  source.kind = ImportFileKind::DBase;
  int start = 2;  // after the deletion mark
  for (int i = 0; i < count; ++i) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0;
    int decimals = 0;
    DBFGetFieldInfo(dbf.get(), i, name, &width, &decimals);
    ImportField field{decode(name), start, width};
    if (width < 0 || start - 1 + width > layout.recordLength)
      return Failure(LangOr(SurveyText::ImportDbfFieldPastRecord)
                         .arg(field.name, QString::number(layout.recordLength)));
    start += width;
    source.fields.push_back(field);
  }

  // Each record begins with its deletion mark; a record that does not lies
  // elsewhere than the header says.
  int unmarked = 0;
  source.records.reserve(static_cast<size_t>(layout.present));
  for (int r = 0; r < static_cast<int>(layout.present); ++r) {
    const char mark = bytes[layout.headerLength + static_cast<qsizetype>(r) * layout.recordLength];
    if (mark != ' ' && mark != '*') {
      ++unmarked;
      continue;
    }
    if (mark == '*') {
      ++source.deletedRecords;
      continue;
    }
    QStringList record;
    record.reserve(count);
    // A value the writer marked as none (a numeric field of "*") is empty.
    for (int i = 0; i < count; ++i)
      record.push_back(DBFIsAttributeNULL(dbf.get(), r, i)
                           ? QString()
                           : decode(DBFReadStringAttribute(dbf.get(), r, i)));
    source.records.push_back(std::move(record));
  }
  if (layout.present > 0 && unmarked == layout.present)
    return Failure(LangOr(SurveyText::ImportDbfNoDeletionMarks));
  // Up to the four billion records a header can count.
  qint64 skipped = unmarked;
  if (unmarked > 0) {
    source.damage << LangOr(SurveyText::ImportDbfUnmarked).arg(unmarked);
  }

  const qint64 body = bytes.size() - layout.headerLength;
  const qint64 counted = layout.counted * layout.recordLength;
  if (layout.present < layout.counted) {
    skipped += layout.counted - layout.present;
    source.damage
        << LangOr(SurveyText::ImportDbfFewerRecords).arg(layout.counted).arg(layout.present);
  } else if (body > counted) {
    // After the records only the end-of-file mark belongs.
    qint64 extra = body - counted;
    if (bytes.endsWith(kEndOfFile)) --extra;
    const qint64 records = extra / layout.recordLength;
    if (records > 0) {
      skipped += records;
      source.damage << LangOr(SurveyText::ImportDbfMoreRecords).arg(records).arg(layout.counted);
    } else if (extra > 0) {
      source.damage << LangOr(SurveyText::ImportDbfTrailingBytes).arg(extra);
    }
  }
  source.skippedRecords = static_cast<int>(std::min<qint64>(skipped, INT_MAX));
  result.ok = true;
  return result;
}

namespace {

// The whole source file, or why it cannot be had.
std::optional<QByteArray> ReadSourceBytes(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = LangOr(SurveyText::ImportCannotOpen).arg(path, file.errorString());
    return std::nullopt;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    *error = LangOr(SurveyText::ImportCannotRead).arg(path, file.errorString());
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

ImportReadResult ReadDBaseFile(const QString& path) {
  QString error;
  const std::optional<QByteArray> bytes = ReadSourceBytes(path, &error);
  if (!bytes) return Failure(error);
  // The code page file beside it, of the same name.
  QByteArray codePage;
  const QFileInfo info(path);
  const qsizetype dot = info.fileName().lastIndexOf(QLatin1Char('.'));
  const QString stem = info.dir().filePath(dot > 0 ? info.fileName().left(dot) : info.fileName());
  for (const char* extension : {".cpg", ".CPG"}) {
    QFile cpg(stem + QLatin1String(extension));
    if (cpg.open(QIODevice::ReadOnly)) {
      codePage = cpg.read(64);
      break;
    }
  }
  return ParseDBaseFile(*bytes, codePage);
}

ImportReadResult ReadImportSource(const QString& path) {
  const ImportFileKind kind = ImportKindOf(path);
  if (kind == ImportFileKind::DBase) return ReadDBaseFile(path);
  QString error;
  const std::optional<QByteArray> bytes = ReadSourceBytes(path, &error);
  if (!bytes) return Failure(error);
  return kind == ImportFileKind::EpiInfo ? ParseEpiInfoFile(*bytes) : ParseCsvFile(*bytes);
}
