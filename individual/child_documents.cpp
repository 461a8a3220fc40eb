/*
 * Turns child records into two texts: a TAB-separated export with one line per visit, and an RTF
 * page for a single child. The export fills fresh tables from each record, sorts them, computes
 * the indicator columns and then joins every visit row with the child's and the parents' parts.
 * SortedCopyOfVisits runs the same sort and computation, so a table it returns agrees with the
 * exported lines. The computation works through the globals CalcRecord and ReferenceCurves, which
 * are saved before it and put back after it. Both texts close with ReferenceLine, which reads the
 * global ReferenceSelector at the moment of the call.
 */
#include "individual/child_documents.h"

#include <optional>

#include "common/language_entries.h"
#include "common/regional.h"
#include "common/rtf.h"
#include "common/text.h"
#include "engine/indicators.h"

namespace {

// A text inside one field of a TAB-separated line.
QString Field(QString text) {
  // One blank replaces one character, so the length stays the same: "a", TAB, "b" becomes "a b",
  // and a CR LF pair becomes two blanks.
  for (const QChar c : {QChar(u'\t'), QChar(u'\r'), QChar(u'\n')}) text.replace(c, u' ');
  return text;
}

// The engine's shared record as the window left it, whatever the
// computations in between do.
class EngineRecordKeeper {
 public:
  EngineRecordKeeper() : record_(CalcRecord), curves_(ReferenceCurves) {}
  // Restoring in the destructor ties it to the end of the scope, so it also happens when the
  // computation is left by an exception.
  ~EngineRecordKeeper() {
    CalcRecord = record_;
    ReferenceCurves = curves_;
  }
  // A copy would write the saved values back a second time, at the end of its own life, over
  // whatever was set in between.
  EngineRecordKeeper(const EngineRecordKeeper&) = delete;
  EngineRecordKeeper& operator=(const EngineRecordKeeper&) = delete;

 private:
  CalcRecordData record_;
  ReferenceCurvesData curves_;
};

// The tables come in by value, so the sort and the computation change copies and the caller's
// tables keep their order. When a date stops the sort, the result carries that date with an empty
// table, and sortedNotes is left untouched.
SortedVisits SortAndCompute(TextTable visits, TextTable notes, const VisitContext& context,
                            TextTable* sortedNotes) {
  SortedVisits result;
  const SortOutcome outcome = SortString(visits, notes);
  if (!outcome.sorted) {
    result.unreadable = outcome.unreadable;
    return result;
  }
  {
    // The inner block ends the keeper's life right after the computation, so the globals are back
    // before the result is filled in.
    const EngineRecordKeeper keeper;
    ComputeIndicatorColumns(visits, context);
  }
  result.sorted = true;
  result.visits = std::move(visits);
  // Visits and notes went through one sort together, so row r of one belongs to row r of the
  // other. The notes are handed out only to a caller that asks for them.
  if (sortedNotes != nullptr) *sortedNotes = std::move(notes);
  return result;
}

// The order is that in which BuildChildExport appends the fields of a visit line: five for the
// child, eleven for the visit, four parents' values, the notes, then the milestones. A column
// added here needs its field at the same place there.
const char* const kExportHeader[] = {"ID",
                                     "Firstname",
                                     "Familyname",
                                     "Birthdate",
                                     "Sex",
                                     nullptr,  // entry 822
                                     "Observer ID",
                                     "Wt (kg)",
                                     "Oedema (y/n)",
                                     "Measure (l/h)",
                                     "Ln/Ht (cm)",
                                     "WHZ",
                                     "HAZ",
                                     "WAZ",
                                     "BAZ",
                                     nullptr,  // entry 1086
                                     "MoWght",
                                     "MoHght",
                                     "FaWght",
                                     "FaHght",
                                     "Notes",
                                     "Sitting Assessed",
                                     "Sitting Observed",
                                     "Standing with assistance Assessed",
                                     "Standing with assistance Observed",
                                     "Hands-&-knees crawling Assessed",
                                     "Hands-&-knees crawling Observed",
                                     "Walking with assistance Assessed",
                                     "Walking with assistance Observed",
                                     "Standing alone Assessed",
                                     "Standing alone Observed",
                                     "Walking alone Assessed",
                                     "Walking alone Observed"};

QString ExportHeaderLine() {
  QStringList names;
  for (const char* name : kExportHeader) names << QString::fromUtf8(name ? name : "");
  // Positions 5 and 15 are those of the two nullptr entries above; a column inserted before them
  // moves both numbers.
  names[5] = LangOr(LangText::ExaminationDay);
  names[15] = LangOr(LangText::NoteHeader);
  return names.join(u'\t') + u'\n';
}

QString ChildName(const ChildRecord& child) {
  return MakeChildKey(child.family_name, child.first_name, child.id).trimmed();
}

}  // namespace

// Every selector value other than kReferenceNchs yields the growth standard's name.
QString ReferenceLine() {
  return LangOr(LangText::ReferenceLabel) + u' ' +
         (ReferenceSelector == kReferenceNchs ? LangOr(LangText::NchsName)
                                              : LangOr(LangText::GrowthStandardName));
}

SortedVisits SortedCopyOfVisits(const TextTable& visits, const TextTable& notes,
                                const VisitContext& context) {
  return SortAndCompute(visits, notes, context, nullptr);
}

// The text grows in a local variable and reaches the result only after the last child. If the
// fifth child has an unreadable date, the lines of the first four are discarded with it.
ChildExport BuildChildExport(const std::vector<ChildRecord>& children) {
  ChildExport result;
  QString text = QStringLiteral(".\n") + ExportHeaderLine();
  for (const ChildRecord& child : children) {
    // Stays empty for a birth date that is marked unknown or has no text. Neither is an error;
    // only a text that is present, not marked unknown and unreadable stops the export.
    std::optional<QDate> birth;
    if (!child.birth_date_unknown && !child.birth_date.isEmpty()) {
      birth = ReadVisitDate(child.birth_date);
      if (!birth) {
        result.error = QStringLiteral(
                           "The birth date \"%1\" of the child %2 cannot be read. Nothing was "
                           "exported.")
                           .arg(child.birth_date, ChildName(child));
        return result;
      }
    }
    TextTable visits;
    TextTable notes;
    SetUpVisitTable(visits);
    SetUpNoteTable(notes);
    FillTables(child.visits, visits, notes);
    VisitContext context;
    context.sex = child.sex == QLatin1String("m") ? 'm' : 'w';
    context.birth = birth.value_or(QDate());
    // A birth date left empty counts as unknown here even when the child does not carry the mark,
    // so the invalid QDate above comes with the flag set.
    context.birth_unknown = child.birth_date_unknown || !birth;
    TextTable sortedNotes;
    const SortedVisits sorted = SortAndCompute(visits, notes, context, &sortedNotes);
    if (!sorted.sorted) {
      result.error = QStringLiteral(
                         "The visit date \"%1\" of the child %2 cannot be read. Nothing was "
                         "exported.")
                         .arg(sorted.unreadable, ChildName(child));
      return result;
    }

    // The child's and the parents' parts are the same on every line.
    QString childPart;
    childPart += Field(child.id) + u'\t';
    childPart += Field(child.first_name) + u'\t';
    childPart += Field(child.family_name) + u'\t';
    childPart += (birth && !child.birth_date_unknown
                      ? FormatRegionalDate(birth->year(), birth->month(), birth->day())
                      : QString()) +
                 u'\t';
    childPart +=
        Field(child.sex == QLatin1String("m") ? LangOr(LangText::Male) : LangOr(LangText::Female)) +
        u'\t';
    // The four numbers are converted in one call after joining. The notes are appended afterwards,
    // so the conversion does not reach their text.
    const QString parents = ToRegionalDecimal(QStringList{
        FormatPadded(5, 1, child.mother_weight_kg), FormatPadded(5, 1, child.mother_height_cm),
        FormatPadded(5, 1, child.father_weight_kg), FormatPadded(5, 1, child.father_height_cm)}
                                                  .join(u'\t'));
    QString notesText = child.notes;
    notesText.remove(u'\r');
    notesText.remove(u'\n');
    const QString parentsPart = parents + u'\t' + Field(notesText) + u'\t';

    const TextTable& v = sorted.visits;
    // Row 0 holds the column headings, so the visits start at 1. The first row without a date ends
    // them, and the row count ends a table that is filled to its last row.
    for (int r = 1; r < v.rowCount() && !v.text(VisitColumn::kDate, r).isEmpty(); ++r) {
      QString line = childPart;
      line += Field(v.text(VisitColumn::kDate, r)) + u'\t';
      line += Field(v.text(VisitColumn::kObserver, r)) + u'\t';
      QStringList measured;
      for (int c :
           {VisitColumn::kWeight, VisitColumn::kOedema, VisitColumn::kMeasure, VisitColumn::kLength,
            VisitColumn::kWhz, VisitColumn::kHaz, VisitColumn::kWaz, VisitColumn::kBaz})
        measured << Field(v.text(c, r));
      // The note table may have fewer rows than the visit table; an empty field then keeps the
      // later columns in place.
      measured << Field(r < sortedNotes.rowCount() ? sortedNotes.text(kNoteColumn, r) : QString());
      line += ToRegionalDecimal(measured.join(u'\t')) + u'\t';
      line += parentsPart;
      for (int c = VisitColumn::kFirstMilestone; c <= VisitColumn::kLastMilestone; ++c)
        line += Field(v.text(c, r)) + u'\t';
      text += line + u'\n';
    }
  }
  text += ReferenceLine() + u'\n';
  result.ok = true;
  result.text = std::move(text);
  return result;
}

// The rows are printed in the order given, without sorting or computing. The control strings end
// in a blank because RTF takes it as the end of a control word: without it, a value starting with
// digits would be read as the number belonging to \par or \tab.
QString BuildChildPrint(const ChildPrintInput& input, const TextTable& visits) {
  QString rtf = QStringLiteral(
      "{\\rtf1{\\fonttbl{\\f0\\fnil Times New Roman;}{\\f40\\froman\\fcharset162\\fprq2 Times New "
      "Roman Tur;}}\\paperw16838\\paperh11906\\marglsxn1133\\margrsxn1133\\margtsxn1133"
      "\\margbsxn1133\\pard\\f0\\fs30\\b ");
  rtf += RtfEscape(LangOr(LangText::AssessmentTitle));
  rtf += QStringLiteral("\\b0\\fs24\\par \\par \\tql\\tx3000 ");
  // The \tab jumps to the stop at 3000 set just before, so the values line up whatever the length
  // of their labels.
  auto line = [&rtf](const QString& label, const QString& value) {
    rtf +=
        RtfEscape(label) + QStringLiteral(": \\tab ") + RtfEscape(value) + QStringLiteral("\\par ");
  };
  line(input.firstNameLabel, input.firstName);
  line(input.familyNameLabel, input.familyName);
  line(TrimLeadingBlanks(input.birthLabel), input.birthDate);
  QString sex = input.sexCaption;
  // A leading & marks the keyboard shortcut in a button caption and is not part of the text:
  // "&Male" prints as "Male".
  if (sex.startsWith(u'&')) sex.remove(0, 1);
  rtf += RtfEscape(sex) + QStringLiteral("\\par\\par\\pard ");
  // The \pard just written cleared the stop at 3000. The ten centred stops set here serve the
  // eleven columns: the first starts at the margin and each later one is reached by a \tab.
  rtf += QStringLiteral("\\f0\\fs26\\b ") + RtfEscape(LangOr(LangText::VisitsTitle)) +
         QStringLiteral(
             ":\\b0\\fs24\\par\\par \\tqc\\tx1300\\tqc\\tx3000\\tqc\\tx4400\\tqc\\tx5800\\tqc"
             "\\tx7200\\tqc\\tx8600\\tqc\\tx10000\\tqc\\tx11000\\tqc\\tx12000\\tqc\\tx13000 ");
  static constexpr int kColumns[] = {
      VisitColumn::kNumber, VisitColumn::kDate,    VisitColumn::kObserver, VisitColumn::kWeight,
      VisitColumn::kOedema, VisitColumn::kMeasure, VisitColumn::kLength,   VisitColumn::kWhz,
      VisitColumn::kHaz,    VisitColumn::kWaz,     VisitColumn::kBaz};
  // Starts at row 0, so the headings print as the first line; the heading of the date column must
  // not be empty, or the loop ends before any row.
  for (int r = 0; r < visits.rowCount() && !visits.text(VisitColumn::kDate, r).isEmpty(); ++r) {
    QStringList cells;
    for (int c : kColumns) cells << RtfEscape(visits.text(c, r));
    rtf += cells.join(QStringLiteral("\\tab ")) + QStringLiteral("\\tab\\par ");
  }
  rtf +=
      QStringLiteral("\\par ") + RtfEscape(ReferenceLine()) + QStringLiteral("\\par\\pard\\par ");
  return rtf;
}
