// The child file as a whole: its own form, the records' layout, the copy
// of a file with some records changed or converted, and the check of every
// line.
#include <QHash>
#include <algorithm>

#include "common/cp1252.h"
#include "common/regional.h"
#include "common/text.h"
#include "common/text_form.h"
#include "individual/child_file.h"
#include "individual/child_file_lines.h"

namespace ChildFile {

// A file that needs no reforming comes back with its bytes untouched, bare LF line ends included.
// Otherwise the text is first brought to Windows-1252 and then its line ends are made CR LF.
ReadFile OwnForm(const QByteArray& fileBytes) {
  ReadFile file;
  const TextForm form = DetectTextForm(fileBytes);
  file.byteOrderMark = form.byteOrderMark;
  file.utf8 = form.utf8;
  file.crOnly = form.lineEnd == '\r' && form.text.contains('\r');
  if (!file.reformed()) {
    file.bytes = fileBytes;
    return file;
  }
  if (file.utf8) {
    const QString text = QString::fromUtf8(form.text);
    // The list is taken from the decoded text, since the Windows-1252 bytes made next can no
    // longer tell which characters had no place in them.
    file.unstorable = DescribeCp1252Unstorable(Cp1252Unstorable(text));
    file.bytes = ToCp1252(text);
  } else {
    file.bytes = form.text.toByteArray();
  }
  // Every line end becomes CR LF; a CR inside a line stays text.
  if (file.crOnly) {
    // Each CR becomes one CR LF, so the number of lines does not change and later messages still
    // give the file's own line numbers.
    file.bytes.replace("\r", kCrLf);
  } else {
    QByteArray out;
    out.reserve(file.bytes.size() + file.bytes.size() / 16);
    for (qsizetype i = 0; i < file.bytes.size(); ++i) {
      // Only an LF without a CR before it gets one: "a\nb\r\n" becomes "a\r\nb\r\n", with no CR
      // doubled.
      if (file.bytes[i] == '\n' && (i == 0 || file.bytes[i - 1] != '\r')) out += '\r';
      out += file.bytes[i];
    }
    file.bytes = std::move(out);
  }
  return file;
}

QString OwnFormNotice(const ReadFile& file, const QString& path) {
  if (!file.reformed()) return {};
  QStringList found;
  if (file.utf8) found << QStringLiteral("UTF-8 text");
  if (file.byteOrderMark && !file.utf8) found << QStringLiteral("a byte-order mark");
  if (file.crOnly) found << QStringLiteral("lines that end in CR alone");
  // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not taken
  // for a place to fill.
  QString notice = QStringLiteral(
                       "%1 holds %2, as another program saved it, and was read as "
                       "such. Saving writes it in this program's own form "
                       "(Windows-1252, lines ending in CR LF).")
                       .arg(path, found.join(QLatin1String(" and ")));
  if (!file.unstorable.isEmpty()) {
    notice += QStringLiteral(
                  " It holds characters that Windows-1252 cannot hold (%1): every "
                  "change of the file is refused, so that they are not lost.")
                  .arg(file.unstorable);
  }
  return notice;
}

QByteArray NextLine(const QByteArray& bytes, qsizetype* pos, qsizetype limit) {
  // An empty result can also be an empty line, so a caller has to compare `*pos` with the limit to
  // know that the end is reached.
  if (*pos >= limit) return {};
  const Line line = LineAt(bytes, *pos, limit);
  *pos = line.next;
  return bytes.mid(line.begin, line.size());
}

bool IsKnownOrder(const QString& order) {
  return order == QLatin1String("dmy") || order == QLatin1String("mdy") ||
         order == QLatin1String("ymd");
}

Layout Scan(const QByteArray& bytes, Kind kind) {
  Layout layout;
  const qsizetype n = bytes.size();
  if (n == 0) return layout;
  int lineNo = 1;
  qsizetype pos = 0;
  const Line first = LineAt(bytes, 0, n);
  const QString firstText = Decode(bytes, first);
  const bool orderLine = kind == Kind::Data ? !IsSeparator(bytes, first) : IsKnownOrder(firstText);
  if (orderLine) {
    layout.hasOrderLine = true;
    layout.orderLine = firstText;
    layout.headerEnd = first.next;
    pos = first.next;
    lineNo = 2;
  }
  // Starting here rather than at 0 keeps preambleEnd from falling below headerEnd when only empty
  // lines follow the order line; newHeader subtracts the two.
  layout.contentEnd = layout.headerEnd;
  bool inRecord = false;
  while (pos < n) {
    const Line line = LineAt(bytes, pos, n);
    if (IsSeparator(bytes, line)) {
      if (inRecord) {
        // A record's end is known only when the next separator turns up, so empty lines between
        // two records stay with the earlier one. The last record gets its end after the loop.
        layout.records.back().end = pos;
      } else {
        layout.preambleEnd = pos;
        inRecord = true;
      }
      layout.records.push_back({pos, 0, lineNo});
    }
    if (line.size() > 0) layout.contentEnd = line.next;
    pos = line.next;
    ++lineNo;
  }
  layout.lineCount = lineNo - 1;
  if (inRecord) {
    layout.records.back().end = layout.contentEnd;
  } else {
    layout.preambleEnd = layout.contentEnd;
  }
  return layout;
}

QString OrderOf(const Layout& layout, Kind kind, const QString& dataOrder) {
  // An order line with unknown text gives an empty order, which NeedsConversion refuses, so such a
  // file's records are copied verbatim.
  if (layout.hasOrderLine) return IsKnownOrder(layout.orderLine) ? layout.orderLine : QString();
  if (kind == Kind::Archive && IsKnownOrder(dataOrder)) return dataOrder;
  return {};
}

bool NeedsConversion(const QString& fromOrder, const QString& toOrder) {
  // ConvertStoredDate can only write the regional order, so no other target is possible: with
  // "dmy" as the regional order, "mdy" to "dmy" converts and "dmy" to "mdy" does not.
  return IsKnownOrder(fromOrder) && IsKnownOrder(toOrder) && fromOrder != toOrder &&
         toOrder == RegionalDateOrder && !RegionalDateSeparator.isEmpty();
}

QByteArray ConvertedRecord(const QByteArray& bytes, const RecordSpan& record,
                           const QString& fromOrder) {
  const QString savedOrder = FileDateOrder;
  // ConvertStoredDate takes the order it reads from this global, not from a parameter. It is set
  // for the length of the call and put back before returning, so nothing else may rely on it
  // meanwhile.
  FileDateOrder = fromOrder;
  const ParsedRecord parsed = ParseRecord(bytes, record);
  // Roles and lines are matched by index, so this must split the same span into the same lines as
  // ParseRecord does.
  const std::vector<Line> lines = LinesOf(bytes, record);
  QByteArray out;
  out.reserve(record.end - record.begin + 64);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const LineRole role = parsed.roles[i];
    if (role == LineRole::Birth || role == LineRole::Visit) {
      const QString text = Decode(bytes, line);
      const qsizetype tab = text.indexOf(QLatin1Char('\t'));
      // A visit line without TAB is not a visit the program wrote; it stays.
      if (tab >= 0 || (role == LineRole::Birth && !text.isEmpty())) {
        const QString date = tab >= 0 ? text.left(tab) : text;
        const QString converted = ConvertStoredDate(date);
        // A date that comes out the same falls through to the verbatim copy below, which keeps the
        // line's original bytes.
        if (converted != date) {
          AppendCp1252(out, converted);
          // Windows-1252 has one byte per character, so the TAB's index in the decoded text is
          // also its byte offset in the line. Everything from the TAB on is copied raw, and so is
          // the line end after it.
          if (tab >= 0)
            out.append(bytes.constData() + line.begin + tab, line.end - line.begin - tab);
          out.append(bytes.constData() + line.end, line.next - line.end);
          continue;
        }
      }
    }
    out.append(bytes.constData() + line.begin, line.next - line.begin);
  }
  FileDateOrder = savedOrder;
  return out;
}

QByteArray RecordBytes(const QByteArray& bytes, const RecordSpan& record, const QString& fromOrder,
                       const QString& toOrder) {
  if (NeedsConversion(fromOrder, toOrder)) return ConvertedRecord(bytes, record, fromOrder);
  // A record cut short at the end of its file comes back without a line end; Builder::lines adds
  // one when the bytes are placed in another file.
  return bytes.mid(record.begin, record.end - record.begin);
}

// Both arguments are kept as references and must outlive the builder, and the layout must be the
// Scan of these same bytes. Pieces come out in the order of the calls: a header first, then
// records and lines, then finish.
Builder::Builder(const QByteArray& bytes, const Layout& layout) : source_(bytes), layout_(layout) {
  out_.reserve(bytes.size() + 4096);
}

void Builder::append(const char* data, qsizetype size) {
  if (size <= 0) return;
  out_.append(data, size);
  if (data[size - 1] == '\n') return;
  // A file cut between CR and LF needs only the LF; a full CR LF here would leave a stray CR in
  // the line.
  if (data[size - 1] == '\r') {
    out_ += '\n';
  } else {
    out_ += kCrLf;
  }
}

void Builder::keepHeader(const QString& orderIfEmpty) {
  if (source_.isEmpty()) {
    if (!orderIfEmpty.isEmpty()) {
      AppendCp1252(out_, orderIfEmpty);
      out_ += kCrLf;
    }
    return;
  }
  // The range starts at 0 and so takes in the order line, if there is one. A file that has bytes
  // but no order line does not get one here.
  append(source_.constData(), layout_.preambleEnd);
}

void Builder::newHeader(const QString& order) {
  AppendCp1252(out_, order);
  out_ += kCrLf;
  append(source_.constData() + layout_.headerEnd, layout_.preambleEnd - layout_.headerEnd);
}

void Builder::record(int index) {
  // The index counts from 0 in file order and is not checked.
  const RecordSpan& r = layout_.records[static_cast<size_t>(index)];
  append(source_.constData() + r.begin, r.end - r.begin);
}

void Builder::record(int index, const QString& fromOrder, const QString& toOrder) {
  if (!NeedsConversion(fromOrder, toOrder)) {
    record(index);
    return;
  }
  const QByteArray converted =
      ConvertedRecord(source_, layout_.records[static_cast<size_t>(index)], fromOrder);
  append(converted.constData(), converted.size());
}

void Builder::lines(const QByteArray& lines) { append(lines.constData(), lines.size()); }

QByteArray Builder::finish() {
  out_ += kCrLf;
  // The buffer is moved out, so finish is the last call on a builder.
  return std::move(out_);
}

FileCheck Check(const QByteArray& fileBytes, Kind kind) {
  FileCheck check;
  const ReadFile file = OwnForm(fileBytes);
  const QByteArray& bytes = file.bytes;
  if (file.reformed()) {
    const Problem found{1, OwnFormNotice(file, QStringLiteral("The file"))};
    (file.unstorable.isEmpty() ? check.notes : check.problems).push_back(found);
  }
  const Layout layout = Scan(bytes, kind);
  check.records = static_cast<int>(layout.records.size());
  auto problem = [&](int line, const QString& text) { check.problems.push_back({line, text}); };

  if (kind == Kind::Data) {
    if (bytes.isEmpty()) {
      problem(1, QStringLiteral("the file is empty; its first line should be the date order"));
    } else if (!layout.hasOrderLine) {
      problem(1, QStringLiteral("the date-order line is missing: the file starts with a record"));
    } else if (!IsKnownOrder(layout.orderLine)) {
      problem(1, QStringLiteral("the first line is %1, not a date order (dmy, mdy or ymd)")
                     .arg(Quoted(layout.orderLine)));
    }
  }

  int lineNo = layout.hasOrderLine ? 2 : 1;
  for (qsizetype pos = layout.headerEnd; pos < layout.preambleEnd; ++lineNo) {
    const Line line = LineAt(bytes, pos, layout.preambleEnd);
    // Empty lines before the first record are not reported, but the loop still counts them so that
    // later line numbers stay right.
    if (line.size() > 0) {
      problem(
          lineNo,
          QStringLiteral("a line outside any child record: %1").arg(Quoted(Decode(bytes, line))));
    }
    pos = line.next;
  }

  QHash<ChildKey, int> firstLineOfKey;
  for (const RecordSpan& record : layout.records) {
    const KeyFields key = ReadKey(bytes, record);
    const QString name = QStringLiteral("record \"%1\": ").arg(key.key());
    const ParsedRecord parsed = ParseRecord(bytes, record);
    for (const Problem& p : parsed.problems) problem(p.line, name + p.text);
    const auto seen = firstLineOfKey.constFind(key.key());
    if (seen != firstLineOfKey.constEnd()) {
      check.notes.push_back(
          {record.line, name + QStringLiteral("has the same key as the record at line %1; only "
                                              "that one can be loaded")
                                   .arg(seen.value())});
    } else {
      firstLineOfKey.insert(key.key(), record.line);
    }
  }

  if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
    // Without a final LF the last line counted is the incomplete one, so lineCount is its number.
    problem(layout.lineCount, QStringLiteral("the file ends in the middle of a line (cut short?)"));
  }
  // Problems were gathered by kind of check, not by line; the stable sort keeps those of one line
  // in the order they were found.
  std::stable_sort(check.problems.begin(), check.problems.end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  return check;
}

}  // namespace ChildFile
