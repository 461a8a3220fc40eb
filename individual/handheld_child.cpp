/*
 * Turns the bytes of one returned child into a ChildRecord and a list of problems. The text is
 * decoded and split into lines, then one pass separates the visit blocks from the lines outside
 * them. FindValue does the lookups for both: the child's own fields search only the outside lines,
 * each visit only its block, so the order of the elements within them does not matter. Damaged
 * content does not stop the reading; it adds a problem and the rest is still filled in. The lines
 * are views into the decoded text, which has to outlive them.
 */
#include "individual/handheld_child.h"

#include <QScopedValueRollback>
#include <QStringView>
#include <optional>

#include "common/regional.h"
#include "common/text.h"
#include "common/xml_text.h"
#include "engine/indicator_catalog.h"

namespace {

// Lines a visit block is searched in.
constexpr int kBlockLines = 100;

// Holds views and no copies, so it is valid only while the string given to SplitLines lives
// unchanged.
struct Lines {
  std::vector<QStringView> lines;
  int size() const { return static_cast<int>(lines.size()); }
  QStringView operator[](int i) const { return lines[static_cast<size_t>(i)]; }
};

// Empty lines in between are kept so that an index stays a line number, but a final line break
// adds no line: "a\r\nb\n" gives "a" and "b", and an empty text gives none.
Lines SplitLines(const QString& text) {
  Lines result;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = text.size();
    QStringView line = QStringView(text).sliced(start, end - start);
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    result.lines.push_back(line);
    start = end + 1;
  }
  return result;
}

// The value of `tag` in the first of lines [begin, end) whose `use` is
// true, or nullopt. With `multiLine` a value without "</" in its line goes
// on over the next lines of the range up to the first "</"; without one
// there it is the rest of its own line.
struct Found {
  QString value;
  // Counted from 0; the `problem` helper adds the 1.
  int line = 0;
};

// The first line holding the tag decides, even if its value is empty. The tag is passed with its
// angle brackets, which keeps a search for Height from matching mHeight. A null `outside` admits
// the whole range.
std::optional<Found> FindValue(const Lines& lines, int begin, int end,
                               const std::vector<bool>* outside, const QString& tag,
                               bool multiLine = false) {
  for (int i = begin; i < end; ++i) {
    if (outside != nullptr && !(*outside)[static_cast<size_t>(i)]) continue;
    const QStringView line = lines[i];
    const qsizetype at = line.indexOf(tag);
    if (at < 0) continue;
    const QStringView rest = line.sliced(at + tag.size());
    const qsizetype close = rest.indexOf(QLatin1String("</"));
    // The end is looked for before the entities are decoded, so an encoded less-than sign in a
    // name or note cannot cut the value short.
    if (close >= 0) return Found{DecodeXmlEntities(rest.first(close)), i};
    if (multiLine) {
      QString value = rest.toString();
      // Joins the lines with "\n": "born early" followed by "twins" up to the closing tag gives
      // "born early\ntwins". A visit block or the end of the range before a closing tag discards
      // what was joined, and the first line's rest is returned.
      for (int k = i + 1; k < end; ++k) {
        if (outside != nullptr && !(*outside)[static_cast<size_t>(k)]) break;
        const qsizetype stop = lines[k].indexOf(QLatin1String("</"));
        value += QLatin1Char('\n');
        if (stop >= 0) {
          value += lines[k].first(stop);
          return Found{DecodeXmlEntities(value), i};
        }
        value += lines[k];
      }
    }
    return Found{DecodeXmlEntities(rest), i};
  }
  return std::nullopt;
}

bool IsTrue(const QString& value) {
  return value.trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

QString DateValue(const QString& value) {
  // Ten characters cover year, month and day, so "2006-01-15T00:00:00" is cut to "2006-01-15". The
  // minimum keeps first() within a shorter or empty value.
  return ConvertDateOrder(QStringView(value).first(std::min<qsizetype>(value.size(), 10)));
}

// 0 stands for a value that is not known. The comparison also turns a not-a-number result into 0,
// because it is false for one.
double ParentalValue(const std::optional<Found>& found) {
  if (!found) return 0;
  const double value = ParseReal(found->value);
  return value > 0 ? value : 0;
}

struct Block {
  int start = 0;  // the <GrowthData> line
  int end = 0;    // the </GrowthData> line, or where the block stopped
  bool closed = false;
};

}  // namespace

HandheldChild ReadHandheldChild(const QByteArray& bytes) {
  HandheldChild result;
  // Takes a line index from 0 and stores the number from 1. The encoding problem below bypasses it
  // and stores its line number as it comes.
  auto problem = [&result](int line, const QString& text) {
    result.problems.push_back({line + 1, text});
  };
  const ExchangeText decoded = DecodeExchangeText(bytes);
  if (decoded.readAsCp1252)
    result.problems.push_back(
        {decoded.firstNonUtf8Line,
         QStringLiteral("the file is not UTF-8 from this line on; it was read as Windows-1252, "
                        "so please check the names and notes")});
  const Lines lines = SplitLines(decoded.text);
  const int n = lines.size();
  // The dates in this data come year first. FileDateOrder is shared state, so the rollback
  // restores it on every way out, exceptions included.
  const QScopedValueRollback<QString> order(FileDateOrder, QStringLiteral("ymd"));

  // Which lines lie outside the visit blocks and before the end of the data
  // set, and where the blocks are.
  std::vector<bool> outside(static_cast<size_t>(n), false);
  std::vector<Block> blocks;
  bool ended = false;
  for (int i = 0; i < n && !ended; ++i) {
    const QStringView line = lines[i];
    if (line.contains(QLatin1String("<GrowthData>"))) {
      Block block;
      block.start = i;
      int k = i + 1;
      for (; k < n; ++k) {
        if (lines[k].contains(QLatin1String("</GrowthData>"))) {
          block.closed = true;
          break;
        }
        // A block left open ends where the next one or the data set's end
        // begins.
        if (lines[k].contains(QLatin1String("<GrowthData>")) ||
            lines[k].contains(QLatin1String("</NewDataSet>")))
          break;
      }
      // Either the line that ended the block or, if nothing did, the number of lines, so the
      // block's content is always the lines between start and end.
      block.end = k;
      blocks.push_back(block);
      if (!block.closed) {
        problem(
            i, QStringLiteral("this visit has no </GrowthData>; it was read up to line %1").arg(k));
        // k is at least i + 1, so after the loop's own increment the scan still moves forward.
        i = k - 1;  // the line that stopped it is read again outside
      } else {
        i = k;
      }
      continue;
    }
    if (line.contains(QLatin1String("</NewDataSet>"))) {
      ended = true;
      break;
    }
    // Block lines and everything from the end of the data set on stay false, which hides them from
    // the child's lookups.
    outside[static_cast<size_t>(i)] = true;
  }
  if (!ended)
    problem(n > 0 ? n - 1 : 0,
            QStringLiteral("the file ends before </NewDataSet>: it may be cut off, so please "
                           "check that the child is complete"));

  ChildRecord& child = result.child;
  auto value = [&](const char* tag, bool multiLine = false) {
    return FindValue(lines, 0, n, &outside, QString::fromLatin1(tag), multiLine);
  };
  // Finding the tag is enough to set holdsChild, even when the value is empty.
  auto text = [&](const char* tag) {
    const std::optional<Found> found = value(tag);
    if (found) result.holdsChild = true;
    return found ? found->value : QString();
  };
  child.id = text("<ChildID>");
  child.first_name = text("<FirstName>");
  child.family_name = text("<LastName>");
  if (const std::optional<Found> birth = value("<BirthDate>")) {
    result.holdsChild = true;
    child.birth_date = DateValue(birth->value);
    // An unreadable date stays in the record as text and is only reported; an empty one is not
    // reported.
    if (!child.birth_date.isEmpty() && !ReadVisitDate(child.birth_date))
      problem(birth->line, QStringLiteral("the birth date \"%1\" is not a date").arg(birth->value));
  }
  if (const std::optional<Found> sex = value("<Sex>")) {
    result.holdsChild = true;
    child.sex = IsTrue(sex->value) ? QStringLiteral("m") : QStringLiteral("f");
  }
  if (const std::optional<Found> info = value("<Info>", true)) {
    result.holdsChild = true;
    child.notes = info->value;
  }
  child.mother_height_cm = ParentalValue(value("<mHeight>"));
  child.mother_weight_kg = ParentalValue(value("<mWeight>"));
  child.father_height_cm = ParentalValue(value("<fHeight>"));
  child.father_weight_kg = ParentalValue(value("<fWeight>"));

  static const struct {
    const char* tag;
    VisitField field;
  } kTexts[] = {{"<Weight>", VisitField::weight_kg},
                {"<Height>", VisitField::length_height_cm},
                {"<Oedema>", VisitField::oedema}};
  for (const Block& block : blocks) {
    result.holdsChild = true;
    const int begin = block.start + 1;
    // For a block starting at index 10 and closed at 150, begin is 11 and end is 111, so indexes
    // 11 to 110 are read and the rest is reported.
    const int end = std::min(block.end, begin + kBlockLines);
    if (block.end > end)
      problem(block.start, QStringLiteral("this visit has more than %1 lines; only the first %1 "
                                          "were read")
                               .arg(kBlockLines));
    // Passes no `outside` filter, because the lines of a block are marked false there and would
    // all be skipped.
    auto find = [&](const QString& tag) { return FindValue(lines, begin, end, nullptr, tag); };
    VisitRecord visit;
    for (const auto& t : kTexts)
      if (const std::optional<Found> found = find(QString::fromLatin1(t.tag)))
        visit[t.field] = found->value;
    // Field k of a visit is column k of the visit table.
    for (const MeasurementInfo& m : kMeasurementCatalog)
      if (const std::optional<Found> found = find(QString::fromLatin1(m.handheld_tag)))
        visit.field(m.visit_column) = found->value;
    const std::optional<Found> recumbent = find(QStringLiteral("<Recumbent>"));
    visit[VisitField::measure] =
        recumbent && IsTrue(recumbent->value) ? QStringLiteral("l") : QStringLiteral("h");
    if (const std::optional<Found> date = find(QStringLiteral("<VisitDate>"))) {
      visit[VisitField::visit_date] = DateValue(date->value);
      if (!visit[VisitField::visit_date].isEmpty() && !ReadVisitDate(visit[VisitField::visit_date]))
        problem(date->line, QStringLiteral("the visit date \"%1\" is not a date").arg(date->value));
    }
    for (int m = 1; m <= 6; ++m) {
      // Each milestone takes two neighbouring fields, assessed and then achieved: milestone 3 lies
      // at offsets 4 and 5 from m1_assessed. A missing element counts as "n".
      const int assessed = static_cast<int>(VisitField::m1_assessed) + 2 * (m - 1);
      for (int k = 0; k < 2; ++k) {
        const std::optional<Found> found =
            find(QStringLiteral("<mm%1_%2>").arg(m).arg(k == 0 ? "Ass" : "Ach"));
        visit.field(assessed + k) =
            found && IsTrue(found->value) ? QStringLiteral("y") : QStringLiteral("n");
      }
    }
    child.visits.push_back(std::move(visit));
  }
  return result;
}
