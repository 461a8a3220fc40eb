// The export of children (Mensor_Ind.txt) and the printed record
// (print.rtf) as built from children and a visit table, against golden
// files for an ASCII child, and the cases that would break a line or a
// document.
#include "individual/child_documents.h"

#include <gtest/gtest.h>

#include <QFile>

#include "common/engine_defaults.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "common/regional.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "shared_globals.h"

namespace {

// A file that cannot be opened yields a marker text, so the comparison fails with a readable
// cause, where an empty string could match an empty result. The file is read without text mode, so
// line ends are compared as they are stored.
QString Golden(const char* name) {
  QFile file(QStringLiteral(MENSOR_FIXTURES_DIR "/documents/") + name);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(missing golden file)");
  return QString::fromUtf8(file.readAll());
}

// Oedema and measure are filled in only when a weight is given; the height plays no part in that.
// An empty weight therefore gives a visit with both fields untouched, like the earlier one in
// Amina(). The pointers must not be null, since kg is read directly.
VisitRecord Visit(const char* date, const char* observer, const char* kg, const char* cm,
                  const char* note = "") {
  VisitRecord visit;
  visit[VisitField::visit_date] = date;
  visit[VisitField::observer_id] = observer;
  visit[VisitField::weight_kg] = kg;
  visit[VisitField::length_height_cm] = cm;
  if (*kg != '\0') {
    visit[VisitField::oedema] = "n";
    visit[VisitField::measure] = "l";
  }
  visit[VisitField::clinical_note] = note;
  return visit;
}

// A boy of 403 days on the second visit, 10.2 kg and 78.5 cm lying (the
// growth standard gives WAZ 0.25, HAZ 0.54, WHZ 0.03, BAZ -0.07); the first
// visit has no measurement to compute.
ChildRecord Amina() {
  ChildRecord child;
  child.family_name = "Okafor";
  child.first_name = "Amina";
  child.id = "101";
  child.sex = "m";
  child.birth_date = "10.01.2005";
  child.notes = "born at home\nfirst child";
  child.mother_weight_kg = 60;
  child.mother_height_cm = 165;
  VisitRecord later = Visit("17.02.2006", "N1", "10.2", "78.5", "ok");
  // One pair is assessed and observed, the other assessed but not observed, so the golden files
  // hold both answers.
  later[VisitField::m1_assessed] = "y";
  later[VisitField::m1_observed] = "y";
  later[VisitField::m2_assessed] = "y";
  later[VisitField::m2_observed] = "n";
  VisitRecord earlier = Visit("20.06.2005", "N2", "", "");
  earlier[VisitField::muac_cm] = "13.5";
  child.visits = {later, earlier};  // out of order
  return child;
}

// The tests call the builders directly and compare the returned text, so no file is written and no
// program started. What the builders return depends on the separator, the language table and the
// selected reference; a test that needs another value sets it before it builds.
class ChildDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    ASSERT_EQ(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, ReferenceTable), kReferenceRecordCount);
    for (QString& entry : LanguageTable) entry.clear();
    ReferenceSelector = kReferenceGrowthStandard;
    SetDefaultEngineInputs();
  }
  SharedGlobalsGuard globals_;
};

TEST_F(ChildDocumentsTest, ExportOfAnAsciiChildMatchesTheGoldenFile) {
  // A copy, not a reference: the export computes indicators for its visits, and the values from
  // before it are needed for the comparison afterwards.
  const CalcRecordData before = CalcRecord;
  const ChildExport built = BuildChildExport({Amina()});
  ASSERT_TRUE(built.ok) << built.error.toStdString();
  EXPECT_EQ(built.text, Golden("Mensor_Ind.txt"));
  // The window's indicators do not change behind its back.
  EXPECT_EQ(CalcRecord.weight_g, before.weight_g);
  EXPECT_EQ(CalcRecord.height_x1000, before.height_x1000);
}

TEST_F(ChildDocumentsTest, PrintOfAnAsciiChildMatchesTheGoldenFile) {
  TextTable visits;
  TextTable notes;
  SetUpVisitTable(visits);
  SetUpNoteTable(notes);
  const ChildRecord child = Amina();
  // The tables take the visits in the record's order, the later one first. SortedCopyOfVisits then
  // supplies the ascending order that the print relies on, so the print must be given the sorted
  // copy and not this table.
  FillTables(child.visits, visits, notes);
  const SortedVisits sorted = SortedCopyOfVisits(visits, notes, {'m', QDate(2005, 1, 10), false});
  ASSERT_TRUE(sorted.sorted);
  ChildPrintInput input{"First name",      "Amina",      "Family name", "Okafor",
                        " Date of birth ", "10.01.2005", "&Male"};
  EXPECT_EQ(BuildChildPrint(input, sorted.visits), Golden("print.rtf"));
}

// The lines of an export between the header and the reference line.
QStringList VisitLines(const QString& text) {
  QStringList lines = text.split(u'\n');
  return lines.mid(2, lines.size() - 4);
}

TEST_F(ChildDocumentsTest, ExportKeepsItsColumnsAndTheRegionalSeparator) {
  ChildRecord child;
  child.family_name = "Gray\tSmith";
  // Each control character becomes its own space, so the pair \r\n leaves two spaces between the
  // names.
  child.first_name = "Ann\r\nMarie";
  child.id = "7";
  child.birth_date = "13.05.2004";
  child.notes = "a\tb\nc";
  child.visits = {Visit("01.02.2005", "N\n1", "9,5", "70.5", "fine.\tgood, 1\n2")};
  ChildRecord noVisits = child;
  noVisits.id = "8";
  // It has a weight and a height but no date, which shows that the date alone decides whether a
  // visit is exported.
  noVisits.visits = {Visit("", "", "7", "60")};

  const struct Case {
    char decimal;
    const char* weight;
    const char* note;
  } cases[] = {{'.', "9.5", "fine. good. 1 2"}, {',', "9,5", "fine, good, 1 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimal);
    // Replaces the separator chosen in SetUp and has to come before the export is built, which
    // reads it.
    DetectRegionalFormatsFrom(QLatin1Char(c.decimal), "%d.%m.%Y");
    const ChildExport built = BuildChildExport({child, noVisits});
    ASSERT_TRUE(built.ok);
    const QStringList lines = VisitLines(built.text);
    ASSERT_EQ(lines.size(), 1);  // the child without visit dates adds none
    const QStringList fields = lines[0].split(u'\t');
    ASSERT_EQ(fields.size(), 34);  // 33 fields, each followed by a TAB
    EXPECT_EQ(fields[0], "7");
    EXPECT_EQ(fields[1], "Ann  Marie");
    EXPECT_EQ(fields[2], "Gray Smith");
    EXPECT_EQ(fields[6], "N 1");
    EXPECT_EQ(fields[7], c.weight);
    EXPECT_EQ(fields[15], c.note);
    // The notes of the child are treated differently from the clinical note: the TAB becomes a
    // space, but the line break is dropped with nothing in its place, so "b\nc" gives "bc".
    EXPECT_EQ(fields[20], "a bc");  // the notes' lines joined
    EXPECT_EQ(fields[33], "");
  }
}

// Two visits on one day are both exported, in the order they were typed.
TEST_F(ChildDocumentsTest, ExportHoldsBothVisitsOfOneDay) {
  ChildRecord child = Amina();
  // The two visits of 20.06.2005 stand on either side of an earlier one, so the sort has to move
  // rows and still keep their order. Their observers, weights and notes differ, which tells them
  // apart in the output.
  child.visits = {Visit("20.06.2005", "N1", "8", "70", "first"),
                  Visit("10.01.2005", "N1", "7", "65", ""),
                  Visit("20.06.2005", "N2", "8,5", "70", "weighed again")};
  const ChildExport built = BuildChildExport({child});
  ASSERT_TRUE(built.ok) << built.error.toStdString();
  const QStringList lines = VisitLines(built.text);
  ASSERT_EQ(lines.size(), 3);
  const char* expected[][3] = {{"10.01.2005", "7", ""},
                               {"20.06.2005", "8", "first"},
                               {"20.06.2005", "8.5", "weighed again"}};
  for (int i = 0; i < 3; ++i) {
    const QStringList fields = lines[i].split(u'\t');
    EXPECT_EQ(fields[5], expected[i][0]) << i;
    EXPECT_EQ(fields[7], expected[i][1]) << i;
    EXPECT_EQ(fields[15], expected[i][2]) << i;
  }
}

TEST_F(ChildDocumentsTest, ExportWithoutChildrenAndWithTheNchsReference) {
  // Overrides the choice made in SetUp; the closing reference line follows this selector.
  ReferenceSelector = kReferenceNchs;
  const ChildExport built = BuildChildExport({});
  ASSERT_TRUE(built.ok);
  const QStringList lines = built.text.split(u'\n');
  // Without children the frame remains: separator line, headings, reference line, and the empty
  // piece after the final line break.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], ".");
  EXPECT_TRUE(lines[1].startsWith("ID\tFirstname\t"));
  EXPECT_TRUE(lines[1].endsWith("\tWalking alone Observed"));
  EXPECT_EQ(lines[2], "Reference: NCHS reference");
  EXPECT_EQ(lines[3], "");
}

TEST_F(ChildDocumentsTest, AnUnreadableDateStopsTheExportNamingTheChild) {
  ChildRecord ok = Amina();
  ChildRecord badVisit = Amina();
  badVisit.first_name = "Ben";
  // The date has the right form but names a day that does not exist. It comes after two readable
  // visits, so the check has to reach the last one.
  badVisit.visits.push_back(Visit("31.02.2005", "", "8", "70"));
  ChildRecord badBirth = Amina();
  badBirth.first_name = "Cy";
  badBirth.birth_date = "soon";
  for (const auto& [child, text] :
       {std::pair{badVisit, "\"31.02.2005\" of the child Okafor Ben 101"},
        std::pair{badBirth, "\"soon\" of the child Okafor Cy 101"}}) {
    // A good child goes first, so its lines are already possible when the bad date turns up; the
    // text must still come back empty instead of half an export.
    const ChildExport built = BuildChildExport({ok, child});
    EXPECT_FALSE(built.ok);
    EXPECT_TRUE(built.text.isEmpty());
    EXPECT_TRUE(built.error.contains(text)) << built.error.toStdString();
  }
  // An unknown birth date is no error: the field stays empty.
  badBirth.birth_date_unknown = true;
  // The birth date still reads "soon" here, so the flag has to win over the text.
  const ChildExport built = BuildChildExport({badBirth});
  ASSERT_TRUE(built.ok);
  EXPECT_EQ(VisitLines(built.text)[0].split(u'\t')[3], "");
}

TEST_F(ChildDocumentsTest, PrintEscapesEveryInsertedTextAndStopsAtTheTablesEnd) {
  // Every row has a date: the print ends with the table.
  TextTable visits(kVisitTableColumns, 3);
  // Row 0 holds the headings, and these are escaped like any other cell.
  visits.setText(VisitColumn::kDate, 0, "Day {1}");
  visits.setText(VisitColumn::kDate, 1, "01.02.2005");
  visits.setText(VisitColumn::kObserver, 1, "C:\\temp");
  visits.setText(VisitColumn::kDate, 2, "02.02.2005");
  // Set after SetUp emptied the table, this entry replaces the built-in title and shows that
  // translated texts are escaped too.
  LanguageTable[830] = "Child {record}";
  const ChildPrintInput input{"First\\name",
                              QString::fromUtf8("Ay\xC5\x9F"
                                                "e"),
                              "Family",
                              "O}Brien",
                              " Born {",
                              "01.01.2004",
                              "Ann}"};
  const QString rtf = BuildChildPrint(input, visits);
  for (const char* part : {"\\b Child \\{record\\}\\b0", "First\\\\name: \\tab Ay\\u351?e\\par ",
                           "Family: \\tab O\\}Brien\\par ", "Born \\{: \\tab ", "Ann\\}\\par\\par",
                           "Day \\{1\\}\\tab ", "C:\\\\temp\\tab "})
    EXPECT_TRUE(rtf.contains(QLatin1String(part))) << part;
  // The last row must be printed exactly once, neither dropped nor repeated at the table's end.
  EXPECT_EQ(rtf.count("\\tab\\par \\tab 02.02.2005\\tab "), 1);
  EXPECT_TRUE(rtf.endsWith("\\tab\\par \\par Reference: QOR standards\\par\\pard\\par "));
  // Braces balance but for the closing one the hand-over adds.
  int depth = 0;
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == u'\\') {
      ++i;
      continue;
    }
    if (rtf[i] == u'{') ++depth;
    if (rtf[i] == u'}') --depth;
    // The depth is 1 from the opening brace at index 0. Falling to 0 would mean that an inserted
    // brace closed the document and a reader would ignore the rest.
    ASSERT_GE(depth, 1) << "the document ends at " << i;
  }
  EXPECT_EQ(depth, 1);
}

}  // namespace
