// The record format on its own: field forms, the notes' lines, how a file
// is cut into records, and what the reader makes of damaged records.
#include "individual/child_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "childdb_test_support.h"
#include "common/cp1252.h"

namespace {

using namespace childdb_test;
using ChildFile::Kind;

// The regional formats and FileDateOrder are global state, so the fixture sets the formats before
// each test and resets both afterwards. A test may switch the separator, the date form or the file
// order and end without undoing it.
class ChildFileTest : public ::testing::Test {
 protected:
  void SetUp() override { DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%d.%m.%Y")); }
  void TearDown() override {
    DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%Y-%m-%d"));
    // An order left over from a test that sets one, such as dmy, would otherwise still be in force
    // for the tests that run next.
    FileDateOrder.clear();
  }
};

TEST_F(ChildFileTest, ParentsDatesAreTwentyThreeCharactersWithAPointWhateverTheLocale) {
  struct Case {
    double value;
    const char* text;
  } const cases[] = {
      {38491, " 3.84910000000000E+0004"}, {0, " 0.00000000000000E+0000"},
      {-1.5, "-1.50000000000000E+0000"},  {27999.5, " 2.79995000000000E+0004"},
      {0.25, " 2.50000000000000E-0001"},  {99999.99999999999, " 1.00000000000000E+0005"},
  };
  // Qt programs run with the user's LC_NUMERIC; a German one writes ',' in printf.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // When the locale is not installed, setlocale returns null and leaves the current one in force.
  // The cases still run then, and the skip at the end only reports that the comma was not put to
  // the test.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const Case& c : cases) {
    EXPECT_EQ(ChildFile::FormatSerialDate(c.value), QByteArray(c.text)) << c.value;
    EXPECT_EQ(ChildFile::FormatSerialDate(c.value).size(), 23);
    // The tolerance is needed for the value just below 100000, whose text reads back as exactly
    // 100000. The blank in front must not stop the parser, nor may the German locale make it
    // expect a comma.
    EXPECT_NEAR(ParseReal(QString::fromLatin1(c.text)), c.value, 1e-9);
  }
  // The locale belongs to the whole process and GTEST_SKIP returns from the test, so it has to be
  // restored before the skip.
  std::setlocale(LC_NUMERIC, previous.c_str());
  if (!german) GTEST_SKIP() << "de_DE.UTF-8 is not installed; checked in the C locale only";
}

// Values take one decimal and are filled with blanks on the left to five characters, so 0 becomes
// two blanks and 0.0. A half is rounded up: 3.25 is exact in binary and thus a true tie, and 3,3
// is expected where rounding to even would give 3,2.
TEST_F(ChildFileTest, ParentsValuesArePaddedWithTheRegionalSeparator) {
  struct Case {
    QChar separator;
    double value;
    const char* text;
  } const cases[] = {
      {QLatin1Char('.'), 60, " 60.0"},   {QLatin1Char('.'), 165, "165.0"},
      {QLatin1Char('.'), 0, "  0.0"},    {QLatin1Char('.'), 180.54, "180.5"},
      {QLatin1Char(','), 58.5, " 58,5"}, {QLatin1Char(','), 3.25, "  3,3"},
  };
  for (const Case& c : cases) {
    // The separator is read from the global formats when a value is written, so it must be set
    // before each call.
    DetectRegionalFormatsFrom(c.separator, QStringLiteral("%d.%m.%Y"));
    EXPECT_EQ(ChildFile::FormatParentValue(c.value), QString::fromLatin1(c.text)) << c.value;
  }
}

// The notes' lines as written, and what a reader makes of them.
TEST_F(ChildFileTest, NotesKeepTheirLinesWithoutBreakingTheRecord) {
  // An escaped line starts with 0x10, and each PB: in it gets another 0x10 before its colon, so "y
  // PB: 5" no longer contains the marker. A 0x10 typed in such a line is doubled, which is why
  // three of them stand before PB in the case with the escape byte: one mark and one typed byte
  // written twice. A line that merely begins with the separator byte, such as that byte and an x,
  // is left as it is.
  struct Case {
    const char* name;
    QString notes;
    QByteArray physical;  // from "AI: " up to the "PB: " line
    // Line ends are not kept as typed: CR LF, CR and LF are each written as CR LF and come back as
    // a single LF.
    QString readBack;
  } const cases[] = {
      {"two lines", QStringLiteral("line one\r\nline two"), "AI: line one\r\nline two\r\n",
       QStringLiteral("line one\nline two")},
      {"line feeds only", QStringLiteral("a\nb\rc"), "AI: a\r\nb\r\nc\r\n",
       QStringLiteral("a\nb\nc")},
      {"empty", QString(), "AI: \r\n", QString()},
      // Lines that would end the notes or the record are escaped with 0x10
      // and read back as they were typed.
      {"a PB: in the text", QStringLiteral("x\ny PB: 5\nz"), "AI: x\r\n\x10y PB\x10: 5\r\nz\r\n",
       QStringLiteral("x\ny PB: 5\nz")},
      {"a separator-like line", QStringLiteral("x\n\u00A5\ny"), "AI: x\r\n\x10\xA5\r\ny\r\n",
       QStringLiteral("x\n\u00A5\ny")},
      {"an empty line, then a separator-like line",
       QStringLiteral("Seen at clinic\n\n\u00A5\nPaid fee"),
       "AI: Seen at clinic\r\n\r\n\x10\xA5\r\nPaid fee\r\n",
       QStringLiteral("Seen at clinic\n\n\u00A5\nPaid fee")},
      {"a line starting with the separator byte", QStringLiteral("a\n\n\u00A5x\n\u00A5"),
       "AI: a\r\n\r\n\xA5x\r\n\x10\xA5\r\n", QStringLiteral("a\n\n\u00A5x\n\u00A5")},
      {"lines that start with the escape byte", QStringLiteral("\x10\n\x10PB\x10:\nPB:PB::\n"),
       "AI: \x10\r\n\x10\x10\x10PB\x10\x10:\r\n\x10PB\x10:PB\x10::\r\n\r\n",
       QStringLiteral("\x10\n\x10PB\x10:\nPB:PB::\n")},
      {"only a separator-like line", QStringLiteral("\n\u00A5"), "AI: \r\n\x10\xA5\r\n",
       QStringLiteral("\n\u00A5")},
      // On the first line nothing needs the escape.
      {"first line", QStringLiteral("\u00A5 PB: \x10"), "AI: \xA5 PB: \x10\r\n",
       QStringLiteral("\u00A5 PB: \x10")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildRecord child = SampleChild();
    child.notes = c.notes;
    const QByteArray record = ChildFile::FormatRecord(child);
    const qsizetype from = record.indexOf("AI: ");
    // The 2 keeps the CR LF of the last notes line in the slice and leaves the PB: line out. The
    // first match is the real marker, because a notes line starting with PB: is written with 0x10
    // in front.
    const qsizetype to = record.indexOf("\r\nPB: ") + 2;
    EXPECT_EQ(record.mid(from, to - from), c.physical);

    const ChildFile::Layout layout = ChildFile::Scan(record, Kind::Archive);
    // A separator-like notes line that slipped through unescaped would start a second record here.
    ASSERT_EQ(layout.records.size(), 1u);
    const ChildFile::ParsedRecord parsed = ChildFile::ParseRecord(record, layout.records[0]);
    EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front().text.toStdString();
    EXPECT_EQ(parsed.child.notes, c.readBack);
    // The weight stands on the PB: line after the notes, so it is right only if the reader left
    // the notes at the proper line.
    EXPECT_EQ(parsed.child.mother_weight_kg, 60);
    EXPECT_EQ(parsed.child.country, QStringLiteral("Deutschland"));
  }
}

// Tabs separate fields and line ends separate lines, so either one inside a value would shift what
// follows it. They are replaced by blanks when the record is written.
TEST_F(ChildFileTest, OneLineFieldsCannotSplitTheirLine) {
  ChildRecord child = SampleChild();
  child.family_name = QStringLiteral("Tab\tName  ");
  child.street = QStringLiteral("first\r\nsecond");
  child.visits[0][VisitField::clinical_note] = QStringLiteral("seen\tby\nDr. X");
  const QByteArray record = ChildFile::FormatRecord(child);
  const ChildFile::Layout layout = ChildFile::Scan(record, Kind::Archive);
  ASSERT_EQ(layout.records.size(), 1u);
  const ChildFile::ParsedRecord parsed = ChildFile::ParseRecord(record, layout.records[0]);
  EXPECT_TRUE(parsed.problems.empty());
  EXPECT_EQ(parsed.child.family_name, QStringLiteral("Tab Name"));
  EXPECT_EQ(parsed.child.first_name, QStringLiteral("Anna"));
  // CR and LF are replaced one by one, which gives two blanks here, while the lone LF in the
  // clinical note gives one.
  EXPECT_EQ(parsed.child.street, QStringLiteral("first  second"));
  ASSERT_EQ(parsed.child.visits.size(), 2u);
  EXPECT_EQ(parsed.child.visits[0][VisitField::clinical_note], QStringLiteral("seen by Dr. X"));
  // The key is taken from the child as typed, with its tab and trailing blanks, and must still
  // equal the key that the stored record has.
  EXPECT_EQ(KeyOf(child), QStringLiteral("Tab Name Anna 12"));
}

TEST_F(ChildFileTest, ScanFindsRecordsPreambleAndClosing) {
  const QByteArray a = RecordBytes("A", "a", "1");
  const QByteArray b = RecordBytes("B", "b", "2");
  // Empty lines at the end of the file belong to no record, but one before a further separator
  // stays with the record above it. A record that is cut off without a line end reaches to the
  // last byte, so its remains are not dropped.
  struct Case {
    const char* name;
    Kind kind;
    QByteArray bytes;
    // For a data file the first line is taken as the order line unless it is a separator. An
    // archive needs a real order there: "ymd" counts as one, while "old" becomes part of the
    // preamble.
    bool hasOrderLine;
    QByteArray preamble;              // between the order line and the first record
    std::vector<QByteArray> records;  // each record's bytes
  } const cases[] = {
      {"empty database", Kind::Data, "dmy\r\n\r\n", true, "", {}},
      {"two records and closing", Kind::Data, "dmy\r\n" + a + b + "\r\n\r\n", true, "", {a, b}},
      // The earlier program left the closing line of the file in the last
      // record when it appended another: in the middle it stays a visit line.
      {"empty line inside",
       Kind::Data,
       "dmy\r\n" + a + "\r\n" + b + "\r\n",
       true,
       "",
       {a + "\r\n", b}},
      {"stray lines", Kind::Data, "mdy\nstray\n\nmore\r\n" + a, true, "stray\n\nmore\r\n", {a}},
      {"no separator at all",
       Kind::Data,
       "dmy\r\nSmith\tJohn\t1\r\nm\r\n\r\n",
       true,
       "Smith\tJohn\t1\r\nm\r\n",
       {}},
      {"no order line", Kind::Data, a + b, false, "", {a, b}},
      {"cut off", Kind::Data, "dmy\r\n" + a + "\xA5\r\nC\tc", true, "", {a, "\xA5\r\nC\tc"}},
      {"archive without order line", Kind::Archive, "old\r\n" + a, false, "old\r\n", {a}},
      {"archive with order line", Kind::Archive, "ymd\r\n" + a + "\r\n", true, "", {a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildFile::Layout layout = ChildFile::Scan(c.bytes, c.kind);
    EXPECT_EQ(layout.hasOrderLine, c.hasOrderLine);
    EXPECT_EQ(c.bytes.mid(layout.headerEnd, layout.preambleEnd - layout.headerEnd), c.preamble);
    ASSERT_EQ(layout.records.size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
      const ChildFile::RecordSpan& r = layout.records[i];
      // A span is half open: begin is the offset of the separator line and end lies just past the
      // record's last byte, so neighbouring spans meet without sharing a byte.
      EXPECT_EQ(c.bytes.mid(r.begin, r.end - r.begin), c.records[i]) << "record " << i;
    }
  }
}

// Damaged records are read as far as they go and every deviation is named
// with its line; nothing of them is lost when they are copied.
TEST_F(ChildFileTest, DamagedRecordsAreReadAsFarAsTheyGo) {
  const QByteArray head = "\xA5\r\nSmith\tJohn\t1\r\nm\r\n01.02.2003\tn\tn\r\n";
  const QByteArray markers =
      "AI: \r\nPB:  0.0\t  0.0\t  0.0\t  0.0\r\n"
      "PA: \t\t 0.00000000000000E+0000\t\t\t 0.00000000000000E+0000\r\nAD: \t\t\t\t\t\t\t\t\r\n";
  // Eight fields on top of the 32 give the 40 named in the expected problem. The surplus must not
  // spill into the clinical note, which stays empty.
  QByteArray wide = VisitLine({"05.06.2004", "obs", "7"});
  for (int i = 0; i < 8; ++i) wide += "extra\t";
  struct Case {
    const char* name;
    QByteArray bytes;
    // Lines are counted from 1 at the separator, and the problems must come in this order.
    std::vector<std::pair<int, const char*>> problems;  // line in the record, text part
    std::function<void(const ChildRecord&)> expect;
  } const cases[] = {
      {"only a separator", "\xA5\r\n", {{1, "ends after its separator"}}, {}},
      {"only the key",
       "\xA5\r\nSmith\tJohn",
       {{2, "key line has 2 fields"}, {2, "ends after its key line"}},
       [](const ChildRecord& c) {
         EXPECT_EQ(c.family_name, QStringLiteral("Smith"));
         EXPECT_EQ(c.id, QString());
       }},
      {"unknown sex",
       "\xA5\r\nA\tB\tC\r\nx\r\n01.02.2003\tn\ty\r\n" + markers,
       {{3, "sex line is \"x\""}},
       [](const ChildRecord& c) {
         // A sex that is not recognised loads as f, and reading goes on: the y on the next line
         // still marks the birth date as unknown.
         EXPECT_EQ(c.sex, QStringLiteral("f"));
         EXPECT_TRUE(c.birth_date_unknown);
       }},
      {"no marker lines",
       head + VisitLine({"05.06.2004"}) + "\r\n",
       {{5, "notes (AI:) line is missing"},
        {5, "(PB:) line is missing"},
        {5, "(PA:) line is missing"},
        {5, "(AD:) line is missing"}},
       [](const ChildRecord& c) {
         // The line where AI: was expected is reported four times, once for each missing marker,
         // and is then read as a visit, so its date is not lost.
         ASSERT_EQ(c.visits.size(), 1u);
         EXPECT_EQ(c.visits[0][VisitField::visit_date], QStringLiteral("05.06.2004"));
       }},
      {"fields beyond the 32nd",
       head + markers + wide + "\r\n",
       {{9, "visit line has 40 fields"}},
       [](const ChildRecord& c) {
         ASSERT_EQ(c.visits.size(), 1u);
         EXPECT_EQ(c.visits[0][VisitField::weight_kg], QStringLiteral("7"));
         EXPECT_EQ(c.visits[0][VisitField::clinical_note], QString());
       }},
      {"short visit",
       head + markers + "05.06.2004\tobs\r\n\r\n" + VisitLine({"06.06.2004"}) + "\r\n",
       {{9, "visit line has 2 fields"}},
       [](const ChildRecord& c) {
         ASSERT_EQ(c.visits.size(), 3u);  // the empty line between is an empty visit
         EXPECT_EQ(c.visits[0][VisitField::observer_id], QStringLiteral("obs"));
         EXPECT_EQ(c.visits[0][VisitField::weight_kg], QString());
         EXPECT_FALSE(c.visits[1].isVisit());
       }},
      {"unreadable parents' values",
       head + "AI: \r\nPB: abc\t1\r\nPA: M\tN\tx\tF\tG\t 1.0E+0001\r\nAD: a\r\n",
       {{6, "not four numbers"}, {7, "date number"}, {8, "address line has 1 fields"}},
       [](const ChildRecord& c) {
         // The fields of a line are read one by one. The text abc gives 0 without spoiling the 1
         // after it, and on the PA: line the x gives 0 while 1.0E+0001 gives 10.
         EXPECT_EQ(c.mother_weight_kg, 0);
         EXPECT_EQ(c.mother_height_cm, 1);
         EXPECT_EQ(c.mother_birth_date, 0);
         EXPECT_EQ(c.father_birth_date, 10);
         EXPECT_EQ(c.street, QStringLiteral("a"));
       }},
      {"notes never closed",
       head + "AI: one\r\ntwo\r\n" + VisitLine({"05.06.2004"}) + "\r\n",
       {{7, "(PB:) line is missing"}, {7, "(PA:) line is missing"}, {7, "(AD:) line is missing"}},
       [](const ChildRecord& c) { EXPECT_TRUE(c.notes.startsWith(QStringLiteral("one\ntwo"))); }},
      {"markers repeated",
       head + "AI: \r\nPB:  1.0\t  2.0\t  3.0\t  4.0\r\n" + markers.mid(6),
       {{7, "out of order or repeated"}},
       // The first one counts; the repeated one is kept for the next save.
       [](const ChildRecord& c) { EXPECT_EQ(c.mother_weight_kg, 1); }},
      {"binary garbage",
       head + markers + QByteArray("\x00\x01\xFF\xFE\tz", 6) + "\r\n",
       {{9, "visit line has 2 fields"}},
       [](const ChildRecord& c) {
         ASSERT_EQ(c.visits.size(), 1u);
         // The array is built with its length of 6 because its first byte is zero and would end a
         // plain C string. The four bytes before the tab become four characters.
         EXPECT_EQ(c.visits[0][VisitField::visit_date].size(), 4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildFile::Layout layout = ChildFile::Scan(c.bytes, Kind::Archive);
    ASSERT_EQ(layout.records.size(), 1u);
    const ChildFile::ParsedRecord parsed = ChildFile::ParseRecord(c.bytes, layout.records[0]);
    // Comparing the counts first makes an unexpected extra problem fail the test, and it keeps the
    // loop below within the list.
    ASSERT_EQ(parsed.problems.size(), c.problems.size());
    for (size_t i = 0; i < c.problems.size(); ++i) {
      EXPECT_EQ(parsed.problems[i].line, c.problems[i].first) << i;
      EXPECT_TRUE(parsed.problems[i].text.contains(QLatin1String(c.problems[i].second)))
          << parsed.problems[i].text.toStdString();
    }
    // A case with nothing worth checking in the child leaves the function empty, and calling an
    // empty std::function throws.
    if (c.expect) c.expect(parsed.child);
  }
}

TEST_F(ChildFileTest, CheckNamesEveryDamagedPlaceOfAFile) {
  EXPECT_TRUE(ChildFile::Check(Fixture("earlier_program.dat"), Kind::Data).problems.empty());

  const QByteArray file = "dnm\r\nstray\r\n" + RecordBytes("A", "a", "1") +
                          "\xA5\r\nB\tb\r\nq\r\n" + RecordBytes("A", "a", "1") + "\xA5\r\nC\tc\t3";
  const ChildFile::FileCheck check = ChildFile::Check(file, Kind::Data);
  EXPECT_EQ(check.records, 4);
  const std::pair<int, const char*> expected[] = {
      {1, "not a date order"},
      {2, "outside any child record"},
      {13, "record \"B b \": the key line has 2 fields"},
      {14, "sex line is \"q\""},
      {14, "ends after its sex line"},
      {25, "record \"C c 3\": the record ends after its key line"},
      {25, "ends in the middle of a line"},
  };
  ASSERT_EQ(check.problems.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(check.problems[i].line, expected[i].first) << i;
    EXPECT_TRUE(check.problems[i].text.contains(QLatin1String(expected[i].second)))
        << check.problems[i].text.toStdString();
  }
  ASSERT_EQ(check.notes.size(), 1u);
  EXPECT_EQ(check.notes[0].line, 15);
  EXPECT_TRUE(check.notes[0].text.contains(QLatin1String("record at line 3")));
}

// A save keeps what a record's reader could not take; the kept lines read as
// kept again after the rewritten record's visits.
TEST_F(ChildFileTest, LinesTheChildCannotHoldAreKeptForTheNextSave) {
  const QByteArray bytes =
      "\xA5\r\nSmith\tJohn\t1\r\nm\r\n01.02.2003\tn\tn\r\nAI: note\r\n"
      "PB: abc\t 1.0\t  2.0\t  3.0\r\n"
      "PA: \t\t 0.00000000000000E+0000\t\t\t 0.00000000000000E+0000\r\n"
      "PB:  9.0\t  9.0\t  9.0\t  9.0\r\n"
      "AD: \t\t\t\t\t\t\t\t\tsurplus\r\n" +
      VisitLine({"05.06.2004", "obs", "7"}) + "\r\n" + VisitLine({"", "obs", "", "n"}) +
      "\r\n\r\nPA: M\tN\r\n" + VisitLine({"06.06.2004", "", "8"}) + "\r\n";
  const std::vector<QByteArray> unread = {
      "PB: abc\t 1.0\t  2.0\t  3.0",
      "PB:  9.0\t  9.0\t  9.0\t  9.0",
      "AD: \t\t\t\t\t\t\t\t\tsurplus",
      VisitLine({"", "obs", "", "n"}),
      "PA: M\tN",
  };
  const std::pair<int, const char*> problems[] = {
      {6, "not four numbers; what cannot be read stays in the file as it is"},
      {8, "(PB:) line is out of order or repeated; it is not loaded and stays"},
      {9, "address line has 10 fields, 9 expected; what cannot be read stays"},
      {11, "the visit line has no date, weight or length/height; it is not loaded"},
      {13, "a parents (PA:) line among the visits; it is not loaded"},
  };
  const ChildFile::Layout layout = ChildFile::Scan(bytes, Kind::Archive);
  ASSERT_EQ(layout.records.size(), 1u);
  const ChildFile::ParsedRecord parsed = ChildFile::ParseRecord(bytes, layout.records[0]);
  EXPECT_EQ(parsed.unreadLines, unread);
  ASSERT_EQ(parsed.problems.size(), std::size(problems));
  for (size_t i = 0; i < std::size(problems); ++i) {
    EXPECT_EQ(parsed.problems[i].line, problems[i].first) << i;
    EXPECT_TRUE(parsed.problems[i].text.contains(QLatin1String(problems[i].second)))
        << parsed.problems[i].text.toStdString();
  }
  // What could be read is loaded: the first values, the visits with data.
  EXPECT_EQ(parsed.child.mother_weight_kg, 0);
  EXPECT_EQ(parsed.child.mother_height_cm, 1);
  EXPECT_EQ(parsed.child.father_height_cm, 3);
  ASSERT_EQ(parsed.child.visits.size(), 3u);  // the empty line is an empty row
  EXPECT_EQ(parsed.child.visits[2][VisitField::weight_kg], QStringLiteral("8"));

  // FormatRecord writes just what the child holds, so the caller adds the kept lines after the
  // visits and gives each its CR LF back.
  QByteArray rewritten = ChildFile::FormatRecord(parsed.child);
  for (const QByteArray& line : unread) rewritten += line + "\r\n";
  EXPECT_EQ(ChildFile::VerifyRecord(rewritten, parsed.child, unread), QString());
  const ChildFile::Layout again = ChildFile::Scan(rewritten, Kind::Archive);
  ASSERT_EQ(again.records.size(), 1u);
  // The kept lines have to come out the same on each reading. If one were loaded or dropped the
  // second time, repeated saves would change or lose it.
  EXPECT_EQ(ChildFile::ParseRecord(rewritten, again.records[0]).unreadLines, unread);
}

TEST_F(ChildFileTest, VerifyRecordNamesWhatWouldNotReadBack) {
  const ChildRecord child = SampleChild();
  const QByteArray record = ChildFile::FormatRecord(child);
  // An empty text means the record reads back as the child; otherwise the text names the first
  // thing found to differ.
  EXPECT_EQ(ChildFile::VerifyRecord(record, child, {}), QString());

  // Values written with one decimal still count as the same.
  ChildRecord rounded = child;
  // The weight 60.04 is written as 60.0, so an exact comparison would refuse a record that was
  // written correctly.
  rounded.mother_weight_kg = 60.04;
  EXPECT_EQ(ChildFile::VerifyRecord(ChildFile::FormatRecord(rounded), rounded, {}), QString());

  ChildRecord notes = child;
  notes.notes = QStringLiteral("other");
  ChildRecord weight = child;
  // The row with index 3 is the second one written, since the sample child reads back with two
  // visits. The message counts the stored visits and therefore says visit 2.
  weight.visits[3][VisitField::weight_kg] = QStringLiteral("6.2");
  ChildRecord mother = child;
  mother.mother_weight_kg = 61;
  struct Case {
    const char* name;
    QByteArray record;
    std::vector<QByteArray> kept;
    const char* wrong;
  } const cases[] = {
      {"notes", ChildFile::FormatRecord(notes), {}, "the notes would read back differently"},
      {"a visit", ChildFile::FormatRecord(weight), {}, "visit 2, weight_kg"},
      {"a parent's value", ChildFile::FormatRecord(mother), {}, "the parents' weight or height"},
      {"two records", record + record, {}, "as 2 records"},
      {"a kept line missing", record, {"PA: x"}, "lines it keeps from the file"},
  };
  // Each record is made from a changed copy or is otherwise altered, and is then compared with the
  // unchanged child.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ChildFile::VerifyRecord(c.record, child, c.kept).contains(QLatin1String(c.wrong)))
        << ChildFile::VerifyRecord(c.record, child, c.kept).toStdString();
  }
}

TEST_F(ChildFileTest, OnlyDateLikeTextsAreConverted) {
  DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%m/%d/%Y"));
  // FileDateOrder says how stored dates are read and the regional format how they are written.
  // With dmy, 03-08-1994 is the 3rd of August and becomes 8/3/1994, without leading zeros.
  FileDateOrder = QStringLiteral("dmy");
  // Separators with no digits between them count as an empty date. A text that merely contains a
  // date is not touched, so a marker line that strayed into a date field keeps its form.
  struct Case {
    const char* stored;
    const char* converted;
  } const cases[] = {
      {"13.05.2004", "5/13/2004"}, {"03-08-1994", "8/3/1994"},           {"//", ""}, {"", ""},
      {"unknown", "unknown"},      {"AI: 13.05.2004", "AI: 13.05.2004"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChildFile::ConvertStoredDate(QString::fromLatin1(c.stored)),
              QString::fromLatin1(c.converted))
        << c.stored;
  }
}

// The program's own files, whatever their line ends, come back byte for
// byte; a re-saved one becomes Windows-1252 with CR LF, its lines as they
// were.
TEST(ChildFileOwnForm, OwnFilesStayAndResavedOnesBecomeTheProgramsForm) {
  // A CR counts as a line end only in a file without any LF; elsewhere it stays inside its line.
  // The byte order mark stands in a literal of its own because the d of dmy is a hex digit and
  // would be read as part of the last escape.
  struct Case {
    const char* name;
    QByteArray file;
    QByteArray own;
    bool utf8;
    bool crOnly;
  } const cases[] = {
      {"own, CR LF", "dmy\r\n\xA5\r\nM\xFCller\r\n\r\n", "dmy\r\n\xA5\r\nM\xFCller\r\n\r\n", false,
       false},
      {"own, LF and a CR inside a line", "dmy\n\xA5\na\rb\r\n", "dmy\n\xA5\na\rb\r\n", false,
       false},
      {"own, no line end", "dmy", "dmy", false, false},
      {"own, cut off after its first CR", "dmy\r", "dmy\r\n", false, true},
      {"CR alone", "dmy\r\xA5\rM\xFCller\r\r", "dmy\r\n\xA5\r\nM\xFCller\r\n\r\n", false, true},
      {"UTF-8, LF and a CR inside a line", "dmy\n\xC2\xA5\nM\xC3\xBCller\ra\n",
       "dmy\r\n\xA5\r\nM\xFCller\ra\r\n", true, false},
      {"UTF-8 with its mark, CR LF",
       "\xEF\xBB\xBF"
       "dmy\r\n\xC2\xA5\r\n\xE2\x82\xAC\r\n",
       "dmy\r\n\xA5\r\n\x80\r\n", true, false},
      {"UTF-8, CR alone", "dmy\r\xC2\xA5\r", "dmy\r\n\xA5\r\n", true, true},
      {"a mark before ASCII",
       "\xEF\xBB\xBF"
       "dmy\r\n",
       "dmy\r\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildFile::ReadFile read = ChildFile::OwnForm(c.file);
    EXPECT_EQ(read.bytes, c.own);
    EXPECT_EQ(read.utf8, c.utf8);
    EXPECT_EQ(read.crOnly, c.crOnly);
    EXPECT_TRUE(read.unstorable.isEmpty());
    // The notice is empty exactly when the bytes were left alone, so the user hears of each
    // conversion and of nothing else.
    EXPECT_EQ(ChildFile::OwnFormNotice(read, QStringLiteral("F")).isEmpty(), c.file == c.own);
  }
  // Windows-1252 has no Ł, so the character is listed with what replaces it, and the notice must
  // repeat that list.
  const ChildFile::ReadFile polish = ChildFile::OwnForm("dmy\r\n\xC5\x81\r\n");
  EXPECT_TRUE(polish.unstorable.startsWith(QStringLiteral("Ł → ")))
      << polish.unstorable.toStdString();
  EXPECT_TRUE(ChildFile::OwnFormNotice(polish, QStringLiteral("F")).contains(polish.unstorable));
}

}  // namespace
