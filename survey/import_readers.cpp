// The readers of the import: Epi Info ".rec" text, CSV text and dBase files
// (through shapelib, which knows the header's variants).
#include <shapefil.h>

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <memory>

#include "common/cp1252.h"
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
  if (lines.empty()) return Failure(QStringLiteral("the file is empty"));

  const QString first = Decode(lines[0]);
  const qsizetype blank = first.indexOf(QLatin1Char(' '));
  const int count = StrToIntOrZero(blank >= 0 ? QStringView(first).left(blank) : first);
  if (count <= 0)
    return Failure(QStringLiteral("line 1 does not give the number of fields of an Epi Info file"));
  // Cutting the list would read the remaining field lines as records.
  if (count > kMaxEpiInfoFields)
    return Failure(QStringLiteral("the file has %1 fields; at most %2 can be imported")
                       .arg(count)
                       .arg(kMaxEpiInfoFields));
  if (static_cast<qsizetype>(lines.size()) < 1 + count)
    return Failure(QStringLiteral("the file ends within its list of %1 fields").arg(count));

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
      return Failure(QStringLiteral("line %1: the field %2 has the negative length %3")
                         .arg(i + 1)
                         .arg(field.name)
                         .arg(field.length));
    field.start = start;
    start += field.length;
    source.fields.push_back(field);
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
// with the line of an unclosed quote.
bool SplitCsv(QStringView text, QChar separator, std::vector<CsvRecord>& records,
              int* unclosedLine) {
  CsvRecord record;
  record.line = 1;
  QString field;
  bool inQuotes = false;
  bool fieldWasQuoted = false;
  int line = 1;
  int quoteLine = 0;
  auto endField = [&] {
    record.fields.push_back(field);
    field.clear();
    fieldWasQuoted = false;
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
    } else {
      field += c;
    }
  }
  if (inQuotes) {
    *unclosedLine = quoteLine;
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
  int unclosed = 0;
  if (!SplitCsv(text, separator, records, &unclosed))
    return Failure(
        QStringLiteral("line %1: a quoted field has no closing quote before the end of the file")
            .arg(unclosed));
  if (records.empty()) return Failure(QStringLiteral("the file holds no header line"));

  ImportReadResult result;
  ImportSource& source = result.source;
  source.kind = ImportFileKind::Csv;
  const QStringList& header = records.front().fields;
  if (header.size() > kMaxImportFields)
    return Failure(QStringLiteral("the header line has %1 fields; at most %2 can be imported")
                       .arg(header.size())
                       .arg(kMaxImportFields));
  const int count = static_cast<int>(header.size());
  for (int i = 0; i < count; ++i) source.fields.push_back({header[i].trimmed(), i + 1, 0});

  source.records.reserve(records.size() - 1);
  for (size_t r = 1; r < records.size(); ++r) {
    QStringList& values = records[r].fields;
    if (values.size() > count) {
      // A separator after the last field is common; a value there has no
      // field to go to.
      if (!AllEmpty(values.mid(count)))
        return Failure(QStringLiteral("line %1 has %2 fields, more than the %3 of the header line")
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
// dBase files through shapelib. The header's record length is checked
// against the fields before any record is read, so that a damaged header
// never has a field read past its record.

namespace {

struct DbfCloser {
  void operator()(DBFInfo* handle) const { DBFClose(handle); }
};

unsigned LittleEndian16(const QByteArray& bytes, int at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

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

}  // namespace

ImportReadResult ReadDBaseFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Failure(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
  const QByteArray header = file.read(32);
  const qint64 fileSize = file.size();
  file.close();
  if (header.size() < 32)
    return Failure(QStringLiteral("the file is too short for the header of a dBase file"));
  const int headerLength = static_cast<int>(LittleEndian16(header, 8));
  const int recordLength = static_cast<int>(LittleEndian16(header, 10));

  const std::unique_ptr<DBFInfo, DbfCloser> dbf(DBFOpen(QFile::encodeName(path).constData(), "rb"));
  if (!dbf) return Failure(QStringLiteral("the header cannot be read as that of a dBase file"));

  const int count = DBFGetFieldCount(dbf.get());
  if (count > kMaxImportFields)
    return Failure(QStringLiteral("the file has %1 fields; at most %2 can be imported")
                       .arg(count)
                       .arg(kMaxImportFields));
  if (recordLength > kMaxDBaseRecordBytes)
    return Failure(QStringLiteral("a record has %1 bytes; at most %2 can be imported")
                       .arg(recordLength)
                       .arg(kMaxDBaseRecordBytes));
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
    if (width < 0)
      return Failure(
          QStringLiteral("the field %1 has the negative length %2").arg(field.name).arg(width));
    if (start - 1 + width > recordLength)
      return Failure(QStringLiteral("the field %1 runs past the end of the %2-byte record")
                         .arg(field.name)
                         .arg(recordLength));
    start += width;
    source.fields.push_back(field);
  }

  int records = DBFGetRecordCount(dbf.get());
  // A file cut short holds fewer records than its header says.
  if (recordLength > 0 && headerLength >= 32) {
    const qint64 present = std::max<qint64>(0, fileSize - headerLength) / recordLength;
    records = static_cast<int>(std::min<qint64>(records, present));
  }
  source.records.reserve(static_cast<size_t>(std::max(0, records)));
  for (int r = 0; r < records; ++r) {
    if (DBFIsRecordDeleted(dbf.get(), r)) {
      ++source.deletedRecords;
      continue;
    }
    QStringList record;
    record.reserve(count);
    for (int i = 0; i < count; ++i)
      record.push_back(decode(DBFReadStringAttribute(dbf.get(), r, i)));
    source.records.push_back(std::move(record));
  }
  result.ok = true;
  return result;
}

ImportReadResult ReadImportSource(const QString& path) {
  const ImportFileKind kind = ImportKindOf(path);
  if (kind == ImportFileKind::DBase) return ReadDBaseFile(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Failure(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return Failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  return kind == ImportFileKind::EpiInfo ? ParseEpiInfoFile(bytes) : ParseCsvFile(bytes);
}
