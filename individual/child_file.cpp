/*
 * Converts a child record between its lines in the file and a ChildRecord, and checks that what
 * was written reads back the same. ParseRecord walks the lines in their fixed order, gives each a
 * role, reports problems and collects the raw bytes of lines it cannot hold. FormatRecord writes
 * the same layout, and StoredForm predicts what the child looks like after that trip. VerifyRecord
 * joins them: it scans and parses the written bytes, then compares the outcome with the
 * prediction. The parser passes each line to NextTabField through the global LineBuffer, so a line
 * has to be put there before its fields are taken.
 */
#include "individual/child_file.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "common/cp1252.h"
#include "common/text.h"
#include "common/text_form.h"
#include "individual/child_file_lines.h"
#include "individual/child_record.h"

namespace ChildFile {

namespace {

int CountTabs(QStringView text) { return static_cast<int>(text.count(QLatin1Char('\t'))); }

// Fields of a TAB-separated line (the last one may be empty).
int FieldCount(QStringView text) { return CountTabs(text) + 1; }

// Fields of a visit line, each followed by a TAB; text after the last TAB
// counts as one more.
int VisitFieldCount(QStringView text) {
  // With this, "a", TAB, "b" and "a", TAB, "b", TAB both count two fields, and an empty line
  // counts none.
  if (text.isEmpty()) return 0;
  return CountTabs(text) + (text.endsWith(QLatin1Char('\t')) ? 0 : 1);
}

// The marker that comes first in the line: 1 "AI:", 2 "PB:", 3 "PA:",
// 4 "AD:", 0 none. Written lines start with theirs; a name or note that
// happens to hold another marker further on does not change what the line
// is.
int MarkerOf(const QString& text, qsizetype* at) {
  // The index plus one is the marker's number. The numbers follow the order of the lines in a
  // record, which ParseRecord relies on when it compares them.
  static const std::array<QLatin1String, 4> kMarkers = {QLatin1String("AI:"), QLatin1String("PB:"),
                                                        QLatin1String("PA:"), QLatin1String("AD:")};
  int found = 0;
  qsizetype best = -1;
  for (int m = 0; m < 4; ++m) {
    const qsizetype i = text.indexOf(kMarkers[static_cast<size_t>(m)]);
    // The leftmost hit wins, not the first in the list: "AD: see PB: 5" gives 4 with *at 0,
    // although "PB:" is searched for earlier.
    if (i >= 0 && (best < 0 || i < best)) {
      best = i;
      found = m + 1;
    }
  }
  *at = best;
  return found;
}

// The marker indexes the array unchecked, so it must lie between 0 and 4.
const char* MarkerName(int marker) {
  static constexpr std::array<const char*, 5> kNames = {
      "", "notes (AI:)", "parents' measurements (PB:)", "parents (PA:)", "address (AD:)"};
  return kNames[static_cast<size_t>(marker)];
}

// The text after the marker and the blank that follows it.
QString AfterMarker(const QString& text, qsizetype at) {
  // The markers are three characters long. Just one blank is removed, the one the writer adds, so
  // a note that itself starts with blanks keeps them.
  QString rest = text.mid(at + 3);
  if (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
  return rest;
}

// A visit line as written: 32 fields, each followed by a TAB (or empty).
bool IsSoundVisitLine(const QString& line) {
  return line.isEmpty() ||
         (CountTabs(line) == VisitRecord::kFieldCount && line.endsWith(QLatin1Char('\t')));
}

// The marker of a record line among the visits, 0 for a visit line: one
// that starts with its marker, or holds one and is no written visit line.
int MarkerAmongVisits(const QString& line, bool sound) {
  qsizetype at = -1;
  const int found = MarkerOf(line, &at);
  // A sound visit line with "PB:" inside one of its texts stays a visit (0). The same text in a
  // line of five TABs gives 2, as does any line that begins with "PB:".
  return found != 0 && (at == 0 || !sound) ? found : 0;
}

// Notes lines after the first that need the escape (see child_file.h).
constexpr char kEscapeByte = '\x10';

// Three kinds of line would be misread as they stand: a lone separator byte looks like the start
// of a record, "PB:" anywhere ends the notes in ParseRecord, and a leading escape byte would be
// taken for an escape.
bool NeedsEscape(const QByteArray& line) {
  return line == QByteArray(1, kSeparatorByte) || line.contains("PB:") ||
         line.startsWith(kEscapeByte);
}

// Puts an escape byte at the front, one before the colon of every "PB:" and one before every
// escape byte already there. With ^ for the escape byte, "see PB: 5" becomes "^see PB^: 5", which
// no longer contains "PB:".
QByteArray EscapedNotesLine(const QByteArray& line) {
  QByteArray out;
  out.reserve(line.size() + 4);
  out += kEscapeByte;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const bool colonOfPb = c == ':' && i >= 2 && line[i - 2] == 'P' && line[i - 1] == 'B';
    if (c == kEscapeByte || colonOfPb) out += kEscapeByte;
    out += c;
  }
  return out;
}

// Undoes EscapedNotesLine: the leading escape byte goes, and any later one is dropped while the
// character behind it is taken as it is. A line without the leading byte is returned unchanged, so
// ordinary notes need no marking.
QString UnescapedNotesLine(const QString& line) {
  const QChar escape = QChar(static_cast<char16_t>(kEscapeByte));
  if (!line.startsWith(escape)) return line;
  QString out;
  out.reserve(line.size());
  for (qsizetype i = 1; i < line.size(); ++i) {
    // An escape byte at the very end has nothing to protect and is kept as text.
    if (line[i] == escape && i + 1 < line.size()) ++i;
    out += line[i];
  }
  return out;
}

// True for an empty text as well; callers use it to ask whether leaving a text out would lose
// anything.
bool IsBlank(QStringView text) {
  for (const QChar c : text) {
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) return false;
  }
  return true;
}

QString NotesWithLineFeeds(const QString& notes) {
  QString out = notes;
  // The pairs have to go first: if single CRs were replaced before them, each CR LF would turn
  // into two line breaks.
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

// NaN and the infinities become 0, as FormatParentValue and FormatSerialDate write them.
double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// Gives the visit as it will stand in the file. FormatRecord and StoredForm both go through here,
// so they agree on the fields and on which visits are dropped.
VisitRecord StoredVisit(const VisitRecord& visit) {
  VisitRecord stored;
  for (size_t k = 0; k < stored.fields.size(); ++k) {
    stored.fields[k] = Cp1252StoredForm(OneLineText(visit.fields[k]));
  }
  return stored;
}

// For a line that was read in part; NotLoadedKept is for one of which nothing was taken over.
const QString& AlsoKept() {
  static const QString text = QStringLiteral("; what cannot be read stays in the file as it is");
  return text;
}

const QString& NotLoadedKept() {
  static const QString text = QStringLiteral("; it is not loaded and stays in the file as it is");
  return text;
}

}  // namespace

// Two different children can share this joined text, so SameChild compares the three fields
// instead.
ChildKey KeyFields::key() const {
  return MakeChildKey(FromCp1252(family_name), FromCp1252(first_name), FromCp1252(id));
}

// Takes the key fields as raw bytes, without decoding or parsing the rest of the record. A record
// that ends after its separator line gives three empty fields, and text after a third TAB is
// ignored.
KeyFields ReadKey(const QByteArray& bytes, const RecordSpan& record) {
  KeyFields key;
  const Line separator = LineAt(bytes, record.begin, record.end);
  if (separator.next >= record.end) return key;
  const Line line = LineAt(bytes, separator.next, record.end);
  std::array<QByteArray*, 3> fields = {&key.family_name, &key.first_name, &key.id};
  qsizetype pos = line.begin;
  for (QByteArray* field : fields) {
    // A field that begins exactly at the line's end is an empty last field and is still read; one
    // position further means the line has run out. For "A", TAB, "B" the positions are 0, 2 and 4
    // with the end at 3, so the ID stays empty.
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

// The first four lines are known by their position, the next ones by their markers, and the rest
// are visits. A record that ends early returns what was read so far together with a problem. The
// span must hold at least its separator line, since roles[0] is set without a check.
ParsedRecord ParseRecord(const QByteArray& bytes, const RecordSpan& record) {
  ParsedRecord parsed;
  ChildRecord& child = parsed.child;
  const std::vector<Line> lines = LinesOf(bytes, record);
  // Visit is the default role; the branches below overwrite it for lines they accept as something
  // else. A refused line thus keeps the role Visit.
  parsed.roles.assign(lines.size(), LineRole::Visit);
  parsed.roles[0] = LineRole::Separator;
  // The index within the record is turned into a line number of the file by adding the line on
  // which the record starts.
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
  // The fields are counted before any is taken, because NextTabField removes what it returns from
  // LineBuffer.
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
  // Anything but "m" is loaded as "f", so the child has one of the two values even when the line
  // is reported below.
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
  // A mark other than "y" loads as false; one that is neither "y" nor "n" is also reported.
  child.birth_date_estimated = estimated == QLatin1String("y");
  child.birth_date_unknown = unknown == QLatin1String("y");
  auto flag = [](const QString& f) { return f == QLatin1String("y") || f == QLatin1String("n"); };
  if (birthFields != 3 || !flag(estimated) || !flag(unknown)) {
    problem(3, QStringLiteral("the birth line %1 is not the date of birth followed by two marks "
                              "y or n (estimated, unknown), one TAB before each")
                   .arg(Quoted(text(3))));
  }

  // These three hold the state of the loop: the number of the last accepted marker, whether
  // further lines still belong to the notes, and whether the visits have begun. Once inVisits is
  // set it stays set to the end of the record.
  int lastMarker = 0;
  bool notesOpen = false;
  bool inVisits = false;
  // Reports one problem for each marker skipped. With lastMarker 1 and marker 4, the parents'
  // measurements and the parents are named, both at line i.
  auto missingBefore = [&](size_t i, int marker) {
    for (int m = lastMarker + 1; m < marker; ++m) {
      problem(i, QStringLiteral("the %1 line is missing").arg(QLatin1String(MarkerName(m))));
    }
  };
  // Copies the bytes rather than the decoded text, so the line can go back into the file exactly
  // as it was.
  auto keep = [&](size_t i) {
    parsed.unreadLines.push_back(bytes.mid(lines[i].begin, lines[i].size()));
  };
  // A record line that is kept goes after the visits, so only one that will
  // be left as it is there again (a line of 32 TABs with its marker past the
  // start would read as a visit; it is read as far as it goes and no more).
  auto keepRecordLine = [&](size_t i, const QString& line) {
    if (MarkerAmongVisits(line, IsSoundVisitLine(line)) != 0) keep(i);
  };
  auto readVisit = [&](size_t i, const QString& line) {
    VisitRecord visit;
    LineBuffer = line;
    for (QString& field : visit.fields) field = NextTabField();
    const bool sound = IsSoundVisitLine(line);
    // What a visit cannot hold stays in the file: a row with text but no
    // date, weight or length (a save would drop it), and a record line out
    // of place (one that starts with its marker, or holds one and is no
    // written visit line). Fields beyond the 32nd are ignored.
    const int marker = MarkerAmongVisits(line, sound);
    const bool hasText = !IsBlank(line);
    // A row with just an observer's name has text but is no visit, so it is kept aside. A blank
    // line is loaded as an empty visit: nothing is lost by it, and FormatRecord leaves it out.
    const bool held = marker == 0 && (visit.isVisit() || !hasText);
    QString what;
    if (marker != 0) {
      what = QStringLiteral("a %1 line among the visits").arg(QLatin1String(MarkerName(marker)));
    } else if (!sound) {
      what = QStringLiteral("the visit line has %1 fields, 32 expected").arg(VisitFieldCount(line));
    }
    if (!held) {
      if (marker == 0) {
        // Completes either sentence: "the visit line has no date, ..." for a line of the right
        // form, or "the visit line has 5 fields, 32 expected, and no date, ..." for one that is
        // also malformed.
        what += QLatin1String(what.isEmpty() ? "the visit line has" : ", and");
        what += QLatin1String(" no date, weight or length/height");
      }
      what += NotLoadedKept();
      keep(i);
    } else {
      child.visits.push_back(std::move(visit));
    }
    if (!what.isEmpty()) problem(i, what);
  };

  for (size_t i = 4; i < lines.size(); ++i) {
    const QString line = text(i);
    // This test comes before the notes and the markers: after the address line, readVisit alone
    // decides what a marker in a line means.
    if (inVisits) {
      readVisit(i, line);
      continue;
    }
    if (notesOpen) {
      // Only "PB:" ends the notes. A further line that starts with "PA:" or "AD:" is still the
      // user's text, which is why NeedsEscape does not look for those markers.
      if (!line.contains(QLatin1String("PB:"))) {
        parsed.roles[i] = LineRole::Notes;
        // Each further line of the notes was a line of the user's text: keep
        // the break (joining them would run the last and first words into
        // one, and the next save would store the damage).
        child.notes += QLatin1Char('\n') + UnescapedNotesLine(line);
        continue;
      }
      // No continue here: the line that closed the notes is the measurements line and is handled
      // below in the same pass.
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
    // Markers must rise. After a "PA:" line, a "PB:" line is refused and the child's values stay
    // as they are; the line itself may be kept.
    if (marker <= lastMarker) {
      // The first one counts, as for two records with one key.
      problem(i, QStringLiteral("the %1 line is out of order or repeated")
                         .arg(QLatin1String(MarkerName(marker))) +
                     NotLoadedKept());
      keepRecordLine(i, line);
      continue;
    }
    missingBefore(i, marker);
    lastMarker = marker;
    LineBuffer = AfterMarker(line, at);
    switch (marker) {
      case 1:
        parsed.roles[i] = LineRole::Notes;
        child.notes = LineBuffer;
        // From the next line on, text is added to the notes until a line holds "PB:".
        notesOpen = true;
        break;
      case 2: {
        parsed.roles[i] = LineRole::Measurements;
        const int fields = FieldCount(LineBuffer);
        bool readable = true;
        // The two flags differ: a field that gives no number clears readable, but lost is set only
        // if there was text in it. "abc" does both, and the line is reported and kept; a blank
        // field without a number is reported, loaded as 0, and leaves nothing to keep.
        bool lost = false;
        for (double* value : {&child.mother_weight_kg, &child.mother_height_cm,
                              &child.father_weight_kg, &child.father_height_cm}) {
          const QString field = NextTabField();
          const double v = ParseReal(field);
          readable = readable && v != MISSING_VALUE;
          lost = lost || (v == MISSING_VALUE && !IsBlank(field));
          *value = v == MISSING_VALUE ? 0 : v;
        }
        // After four fields the buffer holds what follows them, so surplus text also counts as
        // lost.
        lost = lost || !IsBlank(LineBuffer);
        if (fields != 4 || !readable) {
          problem(i, QStringLiteral("the parents' measurements %1 are not four numbers%2")
                         .arg(Quoted(line), lost ? AlsoKept() : QString()));
        }
        if (lost) keepRecordLine(i, line);
        break;
      }
      case 3: {
        parsed.roles[i] = LineRole::Parents;
        const int fields = FieldCount(LineBuffer);
        bool readable = true;
        bool lost = false;
        // Takes the next field from the shared buffer, so its two calls have to stay at their
        // places between the names: first name, family name, date, for the mother and then the
        // father.
        auto date = [&](double* value) {
          const QString field = NextTabField();
          const double v = ParseReal(field);
          readable = readable && v != MISSING_VALUE;
          lost = lost || (v == MISSING_VALUE && !IsBlank(field));
          *value = v == MISSING_VALUE ? 0 : v;
        };
        child.mother_first_name = NextTabField();
        child.mother_family_name = NextTabField();
        date(&child.mother_birth_date);
        child.father_first_name = NextTabField();
        child.father_family_name = NextTabField();
        date(&child.father_birth_date);
        lost = lost || !IsBlank(LineBuffer);
        if (fields != 6 || !readable) {
          problem(i, QStringLiteral("the parents' line %1 does not hold two names and a date "
                                    "number for each parent%2")
                         .arg(Quoted(line), lost ? AlsoKept() : QString()));
        }
        if (lost) keepRecordLine(i, line);
        break;
      }
      case 4: {
        parsed.roles[i] = LineRole::Address;
        const int fields = FieldCount(LineBuffer);
        for (QString* field :
             {&child.street, &child.place, &child.postal_code, &child.phone, &child.email,
              &child.district, &child.province, &child.state, &child.country}) {
          *field = NextTabField();
        }
        // An address with fewer than nine fields is reported but loses nothing; text behind the
        // ninth field is what makes the line worth keeping.
        const bool lost = !IsBlank(LineBuffer);
        if (fields != 9) {
          problem(i, QStringLiteral("the address line has %1 fields, 9 expected%2")
                         .arg(fields)
                         .arg(lost ? AlsoKept() : QString()));
        }
        if (lost) keepRecordLine(i, line);
        // The address is the last marker line, so every line after it is read as a visit.
        inVisits = true;
        break;
      }
    }
  }
  // The record ended before any visit or address. If its last marker was "AI:", three missing
  // lines are reported, at the record's last line.
  if (!inVisits) missingBefore(lines.size() - 1, 5);
  // LineBuffer is global; the rest of the last line should not be met by whoever uses it next.
  LineBuffer.clear();
  return parsed;
}

QString ConvertStoredDate(const QString& text) { return ConvertDateOrder(text); }

// A value that is not finite is written as 0, the same value FiniteOrZero gives in StoredForm, so
// the later comparison holds.
QString FormatParentValue(double value) {
  return FormatPadded(4, 1, std::isfinite(value) ? value : 0.0);
}

// Writes a sign or blank, 15 significant digits and a four-digit exponent, 23 characters for any
// double. 12345.5 prints as "1.23455000000000e+04" and comes out as " 1.23455000000000E+0004".
QByteArray FormatSerialDate(double value) {
  if (!std::isfinite(value)) value = 0;
  // printf's own decimal point follows the process locale; only its digits
  // and exponent are taken.
  std::array<char, 64> buffer{};
  // The sign is taken off here and put back from value below, so the digits can be collected
  // without regard to it.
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

// Writes the lines in the order ParseRecord expects. StoredForm has to follow every conversion
// made here, and SameChild those of the key; a change in one place alone makes VerifyRecord report
// a difference or a stored child go unrecognised.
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

  // Every line break of the notes is a line end; a line that would end the
  // notes or the record is escaped.
  const QStringList parts = NotesWithLineFeeds(child.notes).split(QLatin1Char('\n'));
  out += "AI: ";
  for (qsizetype k = 0; k < parts.size(); ++k) {
    const QByteArray line = ToCp1252(parts[k]);
    // The first line follows "AI: " on the same line, so it can neither stand alone as a separator
    // nor be tested for the end of the notes. The reader takes it without unescaping, so it must
    // be written without an escape.
    if (k == 0) {
      out += line;
      continue;
    }
    end();
    // The test is made on the converted bytes, since those are what the scan and the parser will
    // meet.
    out += NeedsEscape(line) ? EscapedNotesLine(line) : line;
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
  // TABs stand between the nine fields and not after the last, so FieldCount finds 9 on reading.
  // Visit lines differ: there a TAB follows every field.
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
    const VisitRecord stored = StoredVisit(visit);
    // Judged on the stored form, not on the visit as given, so that the same rows are left out
    // here and in StoredForm.
    if (!stored.isVisit()) continue;
    for (const QString& f : stored.fields) {
      AppendCp1252(out, f);
      tab();
    }
    end();
  }
  return out;
}

// Applies the text conversions of FormatRecord without building the bytes. The numbers are not
// rounded to their printed digits; StoredDifference allows for that with its tolerances.
ChildRecord StoredForm(const ChildRecord& child) {
  auto one = [](const QString& text) { return Cp1252StoredForm(OneLineText(text)); };
  auto key = [](const QString& text) { return Cp1252StoredForm(StoredKeyField(text)); };
  ChildRecord s;
  s.family_name = key(child.family_name);
  s.first_name = key(child.first_name);
  s.id = key(child.id);
  s.sex = child.sex == QLatin1String("m") ? QStringLiteral("m") : QStringLiteral("f");
  s.birth_date = one(child.birth_date);
  s.birth_date_estimated = child.birth_date_estimated;
  s.birth_date_unknown = child.birth_date_unknown;
  s.notes = Cp1252StoredForm(NotesWithLineFeeds(child.notes));
  s.mother_weight_kg = FiniteOrZero(child.mother_weight_kg);
  s.mother_height_cm = FiniteOrZero(child.mother_height_cm);
  s.father_weight_kg = FiniteOrZero(child.father_weight_kg);
  s.father_height_cm = FiniteOrZero(child.father_height_cm);
  s.mother_first_name = one(child.mother_first_name);
  s.mother_family_name = one(child.mother_family_name);
  s.father_first_name = one(child.father_first_name);
  s.father_family_name = one(child.father_family_name);
  s.mother_birth_date = FiniteOrZero(child.mother_birth_date);
  s.father_birth_date = FiniteOrZero(child.father_birth_date);
  s.street = one(child.street);
  s.place = one(child.place);
  s.postal_code = one(child.postal_code);
  s.phone = one(child.phone);
  s.email = one(child.email);
  s.district = one(child.district);
  s.province = one(child.province);
  s.state = one(child.state);
  s.country = one(child.country);
  for (const VisitRecord& visit : child.visits) {
    VisitRecord stored = StoredVisit(visit);
    if (stored.isVisit()) s.visits.push_back(std::move(stored));
  }
  return s;
}

// Compares a child read back with the stored form of the one given and names the first field that
// differs, in the order of the checks below. An empty result means no difference.
QString StoredDifference(const ChildRecord& read, const ChildRecord& given) {
  const ChildRecord s = StoredForm(given);
  // Parents' values keep four significant digits and one decimal; dates 15
  // digits.
  auto sameValue = [](double a, double b) {
    // 62.34 written as 62.3 is off by 0.04, within the 0.05 that one decimal allows. Above 100 the
    // relative part takes over: for 172.46 it permits about 0.086. The last factor leaves room for
    // binary rounding when a value lies exactly halfway.
    return std::fabs(a - b) <= std::max(0.05, 5e-4 * std::fabs(b)) * (1 + 1e-9);
  };
  auto sameDate = [](double a, double b) {
    // The tolerance is relative, about 1.2e-9 for 12345.5. Two zeros pass because the comparison
    // includes equality.
    return std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b));
  };
  // The entries refer to the strings of read and s instead of copying them, so s must live as long
  // as the table.
  const struct {
    const char* name;
    const QString& read;
    const QString& stored;
  } texts[] = {
      {"the family name", read.family_name, s.family_name},
      {"the first name", read.first_name, s.first_name},
      {"the ID", read.id, s.id},
      {"the sex", read.sex, s.sex},
      {"the date of birth", read.birth_date, s.birth_date},
      {"the notes", read.notes, s.notes},
      {"the mother's first name", read.mother_first_name, s.mother_first_name},
      {"the mother's family name", read.mother_family_name, s.mother_family_name},
      {"the father's first name", read.father_first_name, s.father_first_name},
      {"the father's family name", read.father_family_name, s.father_family_name},
      {"the street", read.street, s.street},
      {"the place", read.place, s.place},
      {"the postal code", read.postal_code, s.postal_code},
      {"the phone", read.phone, s.phone},
      {"the e-mail", read.email, s.email},
      {"the district", read.district, s.district},
      {"the province", read.province, s.province},
      {"the state", read.state, s.state},
      {"the country", read.country, s.country},
  };
  for (const auto& t : texts) {
    if (t.read != t.stored) return QLatin1String(t.name);
  }
  if (read.birth_date_estimated != s.birth_date_estimated ||
      read.birth_date_unknown != s.birth_date_unknown) {
    return QStringLiteral("the date of birth's marks");
  }
  if (!sameValue(read.mother_weight_kg, s.mother_weight_kg) ||
      !sameValue(read.mother_height_cm, s.mother_height_cm) ||
      !sameValue(read.father_weight_kg, s.father_weight_kg) ||
      !sameValue(read.father_height_cm, s.father_height_cm)) {
    return QStringLiteral("the parents' weight or height");
  }
  if (!sameDate(read.mother_birth_date, s.mother_birth_date) ||
      !sameDate(read.father_birth_date, s.father_birth_date)) {
    return QStringLiteral("the parents' dates of birth");
  }
  // The sizes must agree before the loop, which uses one index for both lists.
  if (read.visits.size() != s.visits.size()) {
    return QStringLiteral("the number of visits");
  }
  for (size_t v = 0; v < s.visits.size(); ++v) {
    for (size_t k = 0; k < s.visits[v].fields.size(); ++k) {
      if (read.visits[v].fields[k] != s.visits[v].fields[k]) {
        return QStringLiteral("visit %1, %2").arg(v + 1).arg(QLatin1String(kVisitFieldNames[k]));
      }
    }
  }
  return {};
}

// Returns an empty text when the record may be written, otherwise the reason against it. The bytes
// have to form exactly one record from first to last, read back as the given child, and yield the
// kept lines unchanged.
QString VerifyRecord(const QByteArray& record, const ChildRecord& child,
                     const std::vector<QByteArray>& keptLines) {
  const Layout layout = Scan(record, Kind::Archive);
  // The count is tested first, so records[0] is not touched when the scan finds none. A separator
  // line inside the record would show up here as a second record.
  if (layout.records.size() != 1 || layout.records[0].begin != 0 ||
      layout.records[0].end != record.size()) {
    return QStringLiteral("it would read back as %1 records").arg(layout.records.size());
  }
  const ParsedRecord parsed = ParseRecord(record, layout.records[0]);
  if (const QString field = StoredDifference(parsed.child, child); !field.isEmpty()) {
    return QStringLiteral("%1 would read back differently").arg(field);
  }
  // Compares the bytes and the order: a kept line that now reads as a visit, or a new line that
  // cannot be read, makes the lists differ.
  if (parsed.unreadLines != keptLines) {
    return QStringLiteral("the lines it keeps from the file would not stay as they are");
  }
  return {};
}

// The child's fields take the same two steps as in FormatRecord before they are compared with the
// stored bytes. A name holding a character that the conversion changes is therefore still matched
// with its own record.
bool SameChild(const KeyFields& stored, const ChildRecord& child) {
  // Field by field: joined without separators, "Ab" "c" would be taken for
  // "A" "bc" and one child's record would replace another's.
  return stored.family_name == ToCp1252(StoredKeyField(child.family_name)) &&
         stored.first_name == ToCp1252(StoredKeyField(child.first_name)) &&
         stored.id == ToCp1252(StoredKeyField(child.id));
}

}  // namespace ChildFile
