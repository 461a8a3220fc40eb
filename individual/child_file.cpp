#include "child_file.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "cp1252.h"
#include "text.h"

namespace ChildFile {

namespace {

constexpr char kCrLf[] = "\r\n";

// One physical line: its text is [begin, end) without CR LF or LF; the next
// line starts at `next`.
struct Line {
  qsizetype begin = 0;
  qsizetype end = 0;
  qsizetype next = 0;
  qsizetype size() const { return end - begin; }
};

Line LineAt(const QByteArray& bytes, qsizetype pos, qsizetype limit) {
  const char* data = bytes.constData();
  const void* lf = std::memchr(data + pos, '\n', static_cast<size_t>(limit - pos));
  Line line;
  line.begin = pos;
  line.end = lf != nullptr ? static_cast<const char*>(lf) - data : limit;
  line.next = lf != nullptr ? line.end + 1 : limit;
  if (line.end > pos && data[line.end - 1] == '\r') --line.end;
  return line;
}

bool IsSeparator(const QByteArray& bytes, const Line& line) {
  return line.size() == 1 && bytes[line.begin] == kSeparatorByte;
}

QString Decode(const QByteArray& bytes, const Line& line) {
  return FromCp1252(
      std::span<const char>(bytes.constData() + line.begin, static_cast<size_t>(line.size())));
}

std::vector<Line> LinesOf(const QByteArray& bytes, const RecordSpan& record) {
  std::vector<Line> lines;
  for (qsizetype pos = record.begin; pos < record.end;) {
    lines.push_back(LineAt(bytes, pos, record.end));
    pos = lines.back().next;
  }
  return lines;
}

int CountTabs(QStringView text) { return static_cast<int>(text.count(QLatin1Char('\t'))); }

// Fields of a TAB-separated line (the last one may be empty).
int FieldCount(QStringView text) { return CountTabs(text) + 1; }

// Fields of a visit line, each followed by a TAB; text after the last TAB
// counts as one more.
int VisitFieldCount(QStringView text) {
  if (text.isEmpty()) return 0;
  return CountTabs(text) + (text.endsWith(QLatin1Char('\t')) ? 0 : 1);
}

// The marker that comes first in the line: 1 "AI:", 2 "PB:", 3 "PA:",
// 4 "AD:", 0 none. Written lines start with theirs; a name or note that
// happens to hold another marker further on does not change what the line
// is.
int MarkerOf(const QString& text, qsizetype* at) {
  static const std::array<QLatin1String, 4> kMarkers = {QLatin1String("AI:"), QLatin1String("PB:"),
                                                        QLatin1String("PA:"), QLatin1String("AD:")};
  int found = 0;
  qsizetype best = -1;
  for (int m = 0; m < 4; ++m) {
    const qsizetype i = text.indexOf(kMarkers[static_cast<size_t>(m)]);
    if (i >= 0 && (best < 0 || i < best)) {
      best = i;
      found = m + 1;
    }
  }
  *at = best;
  return found;
}

const char* MarkerName(int marker) {
  static constexpr std::array<const char*, 5> kNames = {
      "", "notes (AI:)", "parents' measurements (PB:)", "parents (PA:)", "address (AD:)"};
  return kNames[static_cast<size_t>(marker)];
}

// The text after the marker and the blank that follows it.
QString AfterMarker(const QString& text, qsizetype at) {
  QString rest = text.mid(at + 3);
  if (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
  return rest;
}

bool LooksLikeDate(QStringView text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool ok =
        (u >= '0' && u <= '9') || u == ' ' || u == ',' || u == '.' || u == '-' || u == '/';
    if (!ok) return false;
  }
  return true;
}

QString Quoted(const QString& text) {
  constexpr qsizetype kShown = 40;
  if (text.size() <= kShown) return QLatin1Char('"') + text + QLatin1Char('"');
  return QLatin1Char('"') + text.left(kShown) +
         QStringLiteral("...\" (%1 characters)").arg(text.size());
}

void AppendCp1252(QByteArray& out, const QString& text) { out += ToCp1252(text); }

}  // namespace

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
  layout.contentEnd = layout.headerEnd;
  bool inRecord = false;
  while (pos < n) {
    const Line line = LineAt(bytes, pos, n);
    if (IsSeparator(bytes, line)) {
      if (inRecord) {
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
  if (layout.hasOrderLine) return IsKnownOrder(layout.orderLine) ? layout.orderLine : QString();
  if (kind == Kind::Archive && IsKnownOrder(dataOrder)) return dataOrder;
  return {};
}

ChildKey KeyFields::key() const {
  return MakeChildKey(FromCp1252(family_name), FromCp1252(first_name), FromCp1252(id));
}

KeyFields ReadKey(const QByteArray& bytes, const RecordSpan& record) {
  KeyFields key;
  const Line separator = LineAt(bytes, record.begin, record.end);
  if (separator.next >= record.end) return key;
  const Line line = LineAt(bytes, separator.next, record.end);
  std::array<QByteArray*, 3> fields = {&key.family_name, &key.first_name, &key.id};
  qsizetype pos = line.begin;
  for (QByteArray* field : fields) {
    if (pos > line.end) break;
    const void* tab =
        std::memchr(bytes.constData() + pos, '\t', static_cast<size_t>(line.end - pos));
    const qsizetype stop =
        tab != nullptr ? static_cast<const char*>(tab) - bytes.constData() : line.end;
    *field = bytes.mid(pos, stop - pos);
    pos = stop + 1;
  }
  return key;
}

ParsedRecord ParseRecord(const QByteArray& bytes, const RecordSpan& record) {
  ParsedRecord parsed;
  ChildRecord& child = parsed.child;
  const std::vector<Line> lines = LinesOf(bytes, record);
  parsed.roles.assign(lines.size(), LineRole::Visit);
  parsed.roles[0] = LineRole::Separator;
  auto problem = [&](size_t i, const QString& text) {
    parsed.problems.push_back({record.line + static_cast<int>(i), text});
  };
  auto text = [&](size_t i) { return Decode(bytes, lines[i]); };

  if (lines.size() < 2) {
    problem(0, QStringLiteral("the record ends after its separator line"));
    return parsed;
  }
  parsed.roles[1] = LineRole::Key;
  LineBuffer = text(1);
  if (const int fields = FieldCount(LineBuffer); fields != 3) {
    problem(1, QStringLiteral("the key line has %1 fields, 3 expected").arg(fields));
  }
  child.family_name = NextTabField();
  child.first_name = NextTabField();
  child.id = NextTabField();

  if (lines.size() < 3) {
    problem(1, QStringLiteral("the record ends after its key line"));
    return parsed;
  }
  parsed.roles[2] = LineRole::Sex;
  const QString sex = text(2);
  child.sex = sex == QLatin1String("m") ? QStringLiteral("m") : QStringLiteral("f");
  if (sex != QLatin1String("m") && sex != QLatin1String("f")) {
    problem(2, QStringLiteral("the sex line is %1, \"f\" or \"m\" expected").arg(Quoted(sex)));
  }

  if (lines.size() < 4) {
    problem(2, QStringLiteral("the record ends after its sex line"));
    return parsed;
  }
  parsed.roles[3] = LineRole::Birth;
  LineBuffer = text(3);
  const int birthFields = FieldCount(LineBuffer);
  child.birth_date = NextTabField();
  const QString estimated = NextTabField();
  const QString unknown = NextTabField();
  child.birth_date_estimated = estimated == QLatin1String("y");
  child.birth_date_unknown = unknown == QLatin1String("y");
  auto flag = [](const QString& f) { return f == QLatin1String("y") || f == QLatin1String("n"); };
  if (birthFields != 3 || !flag(estimated) || !flag(unknown)) {
    problem(3,
            QStringLiteral("the birth line %1 is not date TAB y/n TAB y/n").arg(Quoted(text(3))));
  }

  int lastMarker = 0;
  bool notesOpen = false;
  bool inVisits = false;
  auto missingBefore = [&](size_t i, int marker) {
    for (int m = lastMarker + 1; m < marker; ++m) {
      problem(i, QStringLiteral("the %1 line is missing").arg(QLatin1String(MarkerName(m))));
    }
  };
  auto readVisit = [&](size_t i, const QString& line) {
    VisitRecord visit;
    LineBuffer = line;
    for (QString& field : visit.fields) field = NextTabField();
    const bool sound = line.isEmpty() || (CountTabs(line) == VisitRecord::kFieldCount &&
                                          line.endsWith(QLatin1Char('\t')));
    if (!sound) {
      problem(
          i,
          QStringLiteral("the visit line has %1 fields, 32 expected").arg(VisitFieldCount(line)));
    }
    child.visits.push_back(std::move(visit));
  };

  for (size_t i = 4; i < lines.size(); ++i) {
    const QString line = text(i);
    if (inVisits) {
      readVisit(i, line);
      continue;
    }
    if (notesOpen) {
      if (!line.contains(QLatin1String("PB:"))) {
        parsed.roles[i] = LineRole::Notes;
        // Each further line of the notes was a line of the user's text: keep
        // the break (joining them would run the last and first words into
        // one, and the next save would store the damage).
        child.notes += QLatin1Char('\n') + line;
        continue;
      }
      notesOpen = false;
    }
    qsizetype at = -1;
    const int marker = MarkerOf(line, &at);
    if (marker == 0) {
      // The record lacks its address line; what follows is read as visits
      // so that nothing of them is hidden.
      missingBefore(i, 5);
      lastMarker = 4;
      inVisits = true;
      readVisit(i, line);
      continue;
    }
    if (marker <= lastMarker) {
      problem(i, QStringLiteral("the %1 line is out of order or repeated")
                     .arg(QLatin1String(MarkerName(marker))));
    } else {
      missingBefore(i, marker);
      lastMarker = marker;
    }
    LineBuffer = AfterMarker(line, at);
    switch (marker) {
      case 1:
        parsed.roles[i] = LineRole::Notes;
        child.notes = LineBuffer;
        notesOpen = true;
        break;
      case 2: {
        parsed.roles[i] = LineRole::Measurements;
        const int fields = FieldCount(LineBuffer);
        bool readable = true;
        for (double* value : {&child.mother_weight_kg, &child.mother_height_cm,
                              &child.father_weight_kg, &child.father_height_cm}) {
          const double v = ParseReal(NextTabField());
          readable = readable && v != MISSING_VALUE;
          *value = v == MISSING_VALUE ? 0 : v;
        }
        if (fields != 4 || !readable) {
          problem(i, QStringLiteral("the parents' measurements %1 are not four numbers")
                         .arg(Quoted(line)));
        }
        break;
      }
      case 3: {
        parsed.roles[i] = LineRole::Parents;
        const int fields = FieldCount(LineBuffer);
        bool readable = true;
        auto date = [&](double* value) {
          const double v = ParseReal(NextTabField());
          readable = readable && v != MISSING_VALUE;
          *value = v == MISSING_VALUE ? 0 : v;
        };
        child.mother_first_name = NextTabField();
        child.mother_family_name = NextTabField();
        date(&child.mother_birth_date);
        child.father_first_name = NextTabField();
        child.father_family_name = NextTabField();
        date(&child.father_birth_date);
        if (fields != 6 || !readable) {
          problem(i, QStringLiteral("the parents' line %1 does not hold two names and a date "
                                    "number for each parent")
                         .arg(Quoted(line)));
        }
        break;
      }
      case 4: {
        parsed.roles[i] = LineRole::Address;
        if (const int fields = FieldCount(LineBuffer); fields != 9) {
          problem(i, QStringLiteral("the address line has %1 fields, 9 expected").arg(fields));
        }
        for (QString* field :
             {&child.street, &child.place, &child.postal_code, &child.phone, &child.email,
              &child.district, &child.province, &child.state, &child.country}) {
          *field = NextTabField();
        }
        inVisits = true;
        break;
      }
    }
  }
  if (!inVisits) missingBefore(lines.size() - 1, 5);
  LineBuffer.clear();
  return parsed;
}

QString ConvertStoredDate(const QString& text) {
  return LooksLikeDate(text) ? ConvertDateOrder(text) : text;
}

QString FormatParentValue(double value) {
  return FormatPadded(4, 1, std::isfinite(value) ? value : 0.0);
}

QByteArray FormatSerialDate(double value) {
  if (!std::isfinite(value)) value = 0;
  // printf's own decimal point follows the process locale; only its digits
  // and exponent are taken.
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.14e", std::fabs(value));
  QByteArray digits;
  const char* p = buffer.data();
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  QByteArray out;
  out += value < 0 ? '-' : ' ';
  out += digits.left(1);
  out += '.';
  out += digits.mid(1, 14);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  out += tail;
  return out;
}

QByteArray FormatRecord(const ChildRecord& child) {
  QByteArray out;
  auto field = [&](const QString& text) { AppendCp1252(out, OneLineText(text)); };
  auto tab = [&] { out += '\t'; };
  auto end = [&] { out += kCrLf; };

  out += kSeparatorByte;
  end();
  AppendCp1252(out, StoredKeyField(child.family_name));
  tab();
  AppendCp1252(out, StoredKeyField(child.first_name));
  tab();
  AppendCp1252(out, StoredKeyField(child.id));
  end();
  out += child.sex == QLatin1String("m") ? 'm' : 'f';
  end();
  field(child.birth_date);
  tab();
  out += child.birth_date_estimated ? 'y' : 'n';
  tab();
  out += child.birth_date_unknown ? 'y' : 'n';
  end();

  // Notes keep their line breaks as physical lines. A reader joins the lines
  // without a separator, so a break may be dropped without changing what is
  // read back: lines up to the last one holding "PB:" (which would end the
  // notes there) go on the first line, and a line that would read as a
  // separator line joins the one before it.
  QString notes = child.notes;
  notes.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  notes.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList parts = notes.split(QLatin1Char('\n'));
  qsizetype joined = 0;
  for (qsizetype k = 1; k < parts.size(); ++k) {
    if (parts[k].contains(QLatin1String("PB:"))) joined = k;
  }
  out += "AI: ";
  for (qsizetype k = 0; k < parts.size(); ++k) {
    const bool separatorLike = ToCp1252(parts[k]) == QByteArray(1, kSeparatorByte);
    if (k > joined && !separatorLike) end();
    AppendCp1252(out, parts[k]);
  }
  end();

  out += "PB: ";
  AppendCp1252(out, FormatParentValue(child.mother_weight_kg));
  tab();
  AppendCp1252(out, FormatParentValue(child.mother_height_cm));
  tab();
  AppendCp1252(out, FormatParentValue(child.father_weight_kg));
  tab();
  AppendCp1252(out, FormatParentValue(child.father_height_cm));
  end();

  out += "PA: ";
  field(child.mother_first_name);
  tab();
  field(child.mother_family_name);
  tab();
  out += FormatSerialDate(child.mother_birth_date);
  tab();
  field(child.father_first_name);
  tab();
  field(child.father_family_name);
  tab();
  out += FormatSerialDate(child.father_birth_date);
  end();

  out += "AD: ";
  bool first = true;
  for (const QString* f :
       {&child.street, &child.place, &child.postal_code, &child.phone, &child.email,
        &child.district, &child.province, &child.state, &child.country}) {
    if (!first) tab();
    first = false;
    field(*f);
  }
  end();

  for (const VisitRecord& visit : child.visits) {
    if (!visit.isVisit()) continue;
    for (const QString& f : visit.fields) {
      field(f);
      tab();
    }
    end();
  }
  return out;
}

bool SameChild(const KeyFields& stored, const ChildRecord& child) {
  // Field by field: joined without separators, "Ab" "c" would be taken for
  // "A" "bc" and one child's record would replace another's.
  return stored.family_name == ToCp1252(StoredKeyField(child.family_name)) &&
         stored.first_name == ToCp1252(StoredKeyField(child.first_name)) &&
         stored.id == ToCp1252(StoredKeyField(child.id));
}

bool NeedsConversion(const QString& fromOrder, const QString& toOrder) {
  return IsKnownOrder(fromOrder) && IsKnownOrder(toOrder) && fromOrder != toOrder &&
         toOrder == RegionalDateOrder && !RegionalDateSeparator.isEmpty();
}

QByteArray ConvertedRecord(const QByteArray& bytes, const RecordSpan& record,
                           const QString& fromOrder) {
  const QString savedOrder = FileDateOrder;
  FileDateOrder = fromOrder;
  const ParsedRecord parsed = ParseRecord(bytes, record);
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
        if (converted != date) {
          AppendCp1252(out, converted);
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
  return bytes.mid(record.begin, record.end - record.begin);
}

Builder::Builder(const QByteArray& bytes, const Layout& layout) : source_(bytes), layout_(layout) {
  out_.reserve(bytes.size() + 4096);
}

void Builder::append(const char* data, qsizetype size) {
  if (size <= 0) return;
  out_.append(data, size);
  if (data[size - 1] == '\n') return;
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
  append(source_.constData(), layout_.preambleEnd);
}

void Builder::newHeader(const QString& order) {
  AppendCp1252(out_, order);
  out_ += kCrLf;
  append(source_.constData() + layout_.headerEnd, layout_.preambleEnd - layout_.headerEnd);
}

void Builder::record(int index) {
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
  return std::move(out_);
}

FileCheck Check(const QByteArray& bytes, Kind kind) {
  FileCheck check;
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
    problem(layout.lineCount, QStringLiteral("the file ends in the middle of a line (cut short?)"));
  }
  std::stable_sort(check.problems.begin(), check.problems.end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  return check;
}

}  // namespace ChildFile
