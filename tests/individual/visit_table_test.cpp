// The visit table below the window: dates as typed, the computed columns,
// copying from the row above and the row commands.
#include "individual/visit_table.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>

#include "common/clock.h"
#include "common/language_entries.h"
#include "common/qstring_print.h"
#include "common/regional.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"

namespace {

// Fills a visit table and a note table cell by cell, calls a table function and reads the cells
// back, with no window involved. Cells are addressed by column and then row; row 0 holds the
// headers and column 0 the row numbers, so visits start at row 1 and the note of a visit has the
// same row in the other table. Today's date and the regional formats are shared by the whole
// process, so the fixture sets them before each test and resets them after it. The computed
// columns are checked against a direct call of the engine with the same measurements.
const QDate kToday(2006, 2, 17);

class VisitTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTodayForTesting(kToday);
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    SetUpVisitTable(visits);
    SetUpNoteTable(notes);
  }
  void TearDown() override {
    SetTodayForTesting(std::nullopt);
    // The regional formats outlive the fixture object, so they are put to a fixed year-first order
    // here instead of keeping whatever the last case of a test chose.
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%Y-%m-%d");
  }

  // A visit with date, weight and length; the other columns empty.
  void putVisit(int row, const QString& date, const QString& kg = {}, const QString& cm = {}) {
    // The defaults write empty text, so a second call on a row clears its old weight and length.
    // Other columns keep what they had, which tests that reuse a row must allow for.
    visits.setText(VisitColumn::kDate, row, date);
    visits.setText(VisitColumn::kWeight, row, kg);
    visits.setText(VisitColumn::kLength, row, cm);
  }
  QString date(int row) const { return visits.text(VisitColumn::kDate, row); }
  QString weight(int row) const { return visits.text(VisitColumn::kWeight, row); }

  TextTable visits;
  TextTable notes;
};

TEST_F(VisitTableTest, TablesHaveTheirHeadersNumbersAndAlignment) {
  // One header row and 99 visit rows, hence the number "99" in the last row.
  EXPECT_EQ(visits.rowCount(), 100);
  EXPECT_EQ(visits.columnCount(), 33);
  EXPECT_EQ(visits.text(0, 0), "No.");
  EXPECT_EQ(visits.text(VisitColumn::kWeight, 0), "Wt (kg)");
  EXPECT_EQ(visits.text(VisitColumn::kWaz, 0), "WAZ");
  EXPECT_EQ(visits.text(VisitColumn::kLastMilestone, 0), "M6obs");
  EXPECT_EQ(visits.text(0, 1), "1");
  EXPECT_EQ(visits.text(0, 99), "99");
  EXPECT_EQ(visits.cell(5, 42).alignment, Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(notes.text(0, 7), "7");
  EXPECT_EQ(notes.cell(kNoteColumn, 7).alignment, Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_EQ(notes.columnCount(), 11);
  EXPECT_EQ(VisitColumnWidth(VisitColumn::kMilestones), 89);
  EXPECT_EQ(VisitColumnWidth(VisitColumn::kUnused), 64);
  EXPECT_EQ(NoteColumnWidth(kNoteColumn), 730);
}

// The headers as the window shows them and the documents copy them; the
// date and milestone columns' come from the language table.
TEST_F(VisitTableTest, EveryColumnHasItsHeader) {
  // The empty entries at columns 1 and 11 are placeholders: the loop takes those two headers from
  // the language table. The empty entry at column 32 is the expected header itself.
  const char* const headers[kVisitTableColumns] = {"No.",
                                                   "",
                                                   "Observer ID",
                                                   "Wt (kg)",
                                                   "Oedema (y/n)",
                                                   "Measure (l/h)",
                                                   "Ln/Ht (cm)",
                                                   "MUAC (cm)",
                                                   "HC (cm)",
                                                   "TSF (mm)",
                                                   "SSF (mm)",
                                                   "",
                                                   "WAZ",
                                                   "HAZ",
                                                   "WHZ",
                                                   "BAZ",
                                                   "HCZ",
                                                   "MUACZ",
                                                   "TSFZ",
                                                   "SSFZ",
                                                   "M1ass",
                                                   "M1obs",
                                                   "M2ass",
                                                   "M2obs",
                                                   "M3ass",
                                                   "M3obs",
                                                   "M4ass",
                                                   "M4obs",
                                                   "M5ass",
                                                   "M5obs",
                                                   "M6ass",
                                                   "M6obs",
                                                   ""};
  for (int c = 0; c < kVisitTableColumns; ++c) {
    if (c == VisitColumn::kDate)
      EXPECT_EQ(visits.text(c, 0), LangOr(LangText::ExaminationDay));
    else if (c == VisitColumn::kMilestones)
      EXPECT_EQ(visits.text(c, 0), LangOr(LangText::MilestoneHeader));
    else
      EXPECT_EQ(visits.text(c, 0), QString::fromLatin1(headers[c])) << c;
  }
  // Set up again over texts, a table gets the same headers.
  for (int c = 0; c < kVisitTableColumns; ++c) visits.setText(c, 0, "x");
  // Every header was overwritten with "x" first, so the empty one of column 32 must be written as
  // well, not skipped as having nothing to show.
  SetUpVisitTable(visits);
  EXPECT_EQ(visits.text(1, 0), LangOr(LangText::ExaminationDay));
  EXPECT_EQ(visits.text(11, 0), LangOr(LangText::MilestoneHeader));
  EXPECT_EQ(visits.text(32, 0), "");
  EXPECT_EQ(visits.text(8, 0), "HC (cm)");
}

// With today in 2006 a two-digit year lands between 1956 and 2055. 55 becomes 2055, 49 years
// ahead, while 56 would be 50 years ahead and becomes 1956. A year typed with four digits is taken
// as it stands, so 0005 is the year 5.
TEST_F(VisitTableTest, TwoDigitYearsFallIntoTheCenturyWindowAroundToday) {
  const struct {
    const char* text;
    QDate expected;
  } cases[] = {
      {"01.01.05", QDate(2005, 1, 1)},    {"01.01.60", QDate(1960, 1, 1)},
      {"01.01.55", QDate(2055, 1, 1)},    {"01.01.56", QDate(1956, 1, 1)},
      {"17.02.2006", QDate(2006, 2, 17)}, {"1.3.2005", QDate(2005, 3, 1)},
      {"01.01.0005", QDate(5, 1, 1)},
  };
  for (const auto& c : cases) {
    const std::optional<QDate> read = ReadVisitDate(c.text);
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_EQ(*read, c.expected) << c.text;
  }
  // 2005 is no leap year, so 29 February is refused. Digits without separators are refused as
  // well: NormaliseVisitDate has to insert the separators before a date is read. Text after a
  // complete date makes it unreadable.
  for (const char* bad : {"", "xx", "31.02.2005", "29.02.05", "010105", "01.01.05 x"})
    EXPECT_FALSE(ReadVisitDate(bad).has_value()) << bad;
}

// Nine characters are what a full date has when one leading zero is missing, as in "1/03/2005".
// The separators typed do not matter, the result has the regional ones, and an empty result tells
// the caller to keep the text.
TEST_F(VisitTableTest, NineCharacterDatesAreRebuiltOrLeftAlone) {
  const struct {
    const char* separatorFormat;
    const char* text;
    std::optional<QString> expected;
  } cases[] = {
      {"%d.%m.%Y", "1/03/2005", QStringLiteral("01.03.2005")},
      {"%d.%m.%Y", "01-3-2005", QStringLiteral("01.03.2005")},
      {"%d.%m.%Y", "01.032005", std::nullopt},  // two runs of digits: 00..0.2005 is no date
      {"%d.%m.%Y", "1.13.2005", std::nullopt},  // no 13th month
      {"%d.%m.%Y", "ab.cd.efg", std::nullopt},
      {"%m/%d/%Y", "3-01-2005", QStringLiteral("03/01/2005")},
      {"%Y-%m-%d", "2005/3/01", QStringLiteral("2005-03-01")},
  };
  for (const auto& c : cases) {
    // The format decides which number is the day: "3-01-2005" under month-first order is 1 March
    // and becomes "03/01/2005".
    DetectRegionalFormatsFrom(QLatin1Char('.'), c.separatorFormat);
    EXPECT_EQ(RepairNineCharacterDate(c.text), c.expected) << c.text << " in " << c.separatorFormat;
  }
}

// Only runs of digits are changed. Five digits first get a zero in front, "10105" to "010105", and
// are then split into pairs; eight digits keep four for the year, and four give only day and
// month. Text that already has separators, or is no number, comes back unchanged.
TEST_F(VisitTableTest, TypedDatesGetLeadingZeroAndSeparators) {
  const struct {
    const char* format;
    const char* typed;
    const char* normal;
  } cases[] = {
      {"%d.%m.%Y", "10105", "01.01.05"},
      {"%d.%m.%Y", "010105", "01.01.05"},
      {"%d/%m/%Y", "010105", "01/01/05"},
      {"%d.%m.%Y", "01012005", "01.01.2005"},
      {"%d.%m.%Y", "0105", "01.05"},
      {"%d.%m.%Y", "01.01.05", "01.01.05"},
      {"%d.%m.%Y", "1/1/5", "1/1/5"},
      {"%d.%m.%Y", "today", "today"},
      {"%d.%m.%Y", "", ""},
  };
  for (const auto& c : cases) {
    DetectRegionalFormatsFrom(QLatin1Char('.'), c.format);
    EXPECT_EQ(NormaliseVisitDate(c.typed), c.normal) << c.typed;
  }
  // Set again so that the table part below does not depend on the format of the last case.
  DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
  putVisit(2, "10105");
  putVisit(3, "17.02.2006");
  NormaliseVisitDates(visits);
  EXPECT_EQ(date(1), "");
  EXPECT_EQ(date(2), "01.01.05");
  EXPECT_EQ(date(3), "17.02.2006");
}

// From column 20 to 31 the assessed and observed columns alternate, beginning with assessed. The
// "y" in columns 20 and 22 therefore gives two assessed, and the one in column 31 gives the first
// observed.
TEST_F(VisitTableTest, MilestoneSummaryCountsTheYesCells) {
  visits.setText(20, 1, "y");
  visits.setText(21, 1, "n");
  visits.setText(22, 1, "y");
  EXPECT_EQ(MilestoneSummary(visits, 1), "2 ass., 0 obs.");
  visits.setText(31, 1, "y");
  visits.setText(23, 1, "Y");  // only a lower-case y counts
  EXPECT_EQ(MilestoneSummary(visits, 1), "2 ass., 1 obs.");
  EXPECT_EQ(MilestoneSummary(visits, 2), "0 ass., 0 obs.");
}

class ComputedColumnsTest : public VisitTableTest {
 protected:
  void SetUp() override {
    VisitTableTest::SetUp();
    // A fatal failure here keeps the test body from running, so no test compares results from a
    // table that was loaded only in part.
    ASSERT_EQ(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, ReferenceTable), kReferenceRecordCount);
    ReferenceSelector = kReferenceGrowthStandard;
    context.sex = 'w';
    // A visit on kToday is thus at an age of 400 days, the number that the tests hand to
    // Expected().
    context.birth = kToday.addDays(-400);
  }
  // The engine's result for a girl of `days` days, on a record of our own.
  static CalcRecordData Expected(double days, int weightG, int heightX1000, char oedema = 'n') {
    // A local record is used because the table code works on the shared CalcRecord, which some
    // tests inspect afterwards. Weight is in grams and length in thousandths of a centimetre, so 9
    // kg and 75 cm are passed as 9000 and 75000. The position is always 'l', so a row compared on
    // weight for length should have "l" in its measure column.
    CalcRecordData rec;
    rec.sex = 'w';
    rec.age_days = days;
    rec.weight_g = weightG;
    rec.height_x1000 = heightX1000;
    rec.position = 'l';
    rec.oedema = oedema;
    ReferenceCurvesData curves;
    CalculateIndicators(rec, curves, kReferenceGrowthStandard, ReferenceTable);
    return rec;
  }
  VisitContext context;
};

TEST_F(ComputedColumnsTest, EveryDatedRowGetsItsZScores) {
  putVisit(1, "17.02.2006", "9", "75");
  visits.setText(VisitColumn::kOedema, 1, "n");
  visits.setText(VisitColumn::kMeasure, 1, "l");
  putVisit(2, "17.02.2006", "9", "75");
  visits.setText(VisitColumn::kOedema, 2, "y");
  visits.setText(VisitColumn::kMeasure, 2, "l");
  visits.setText(VisitColumn::kWaz, 3, "stale");  // no date: left alone
  ComputeIndicatorColumns(visits, context);

  // Rows 1 and 2 differ only in oedema, so this one result serves both: all four indicators for
  // row 1, and the height for age that must survive in row 2.
  const CalcRecordData e = Expected(400, 9000, 75000);
  EXPECT_EQ(visits.text(VisitColumn::kWaz, 1), FormatPadded(5, 2, e.z[Indicator::Waz]));
  EXPECT_EQ(visits.text(VisitColumn::kHaz, 1), FormatPadded(5, 2, e.z[Indicator::Haz]));
  EXPECT_EQ(visits.text(VisitColumn::kWhz, 1), FormatPadded(5, 2, e.z[Indicator::Whz]));
  EXPECT_EQ(visits.text(VisitColumn::kBaz, 1), FormatPadded(5, 2, e.z[Indicator::Baz]));
  // Guards against a comparison that succeeds only because both sides are blank.
  EXPECT_TRUE(visits.text(VisitColumn::kWaz, 1).contains('.'));
  EXPECT_EQ(visits.text(VisitColumn::kMilestones, 1), "0 ass., 0 obs.");
  // Oedema blanks everything that depends on weight.
  EXPECT_EQ(visits.text(VisitColumn::kWaz, 2), "");
  EXPECT_EQ(visits.text(VisitColumn::kHaz, 2), FormatPadded(5, 2, e.z[Indicator::Haz]));
  EXPECT_EQ(visits.text(VisitColumn::kWhz, 2), "");
  EXPECT_EQ(visits.text(VisitColumn::kBaz, 2), "");
  EXPECT_EQ(visits.text(VisitColumn::kWaz, 3), "stale");
  // The engine's record holds the last computed row.
  EXPECT_EQ(CalcRecord.oedema, 'y');
}

TEST_F(ComputedColumnsTest, MissingValuesLeaveCellsEmptyAndABadDateEndsTheTable) {
  // A marker value: the computation fills the shared record but must leave its birth year alone.
  CalcRecord.birth_year = 1999;
  putVisit(1, "17.02.2006", "", "75");  // no weight
  putVisit(2, "17.0x.2006", "9", "75");
  putVisit(3, "17.02.2006", "9", "75");
  // Row 3 is complete, but it lies below the unreadable date. Its old result must go and no new
  // one may appear, unlike the undated row of the test above, which keeps its text.
  visits.setText(VisitColumn::kWaz, 3, "old");
  ComputeIndicatorColumns(visits, context);
  EXPECT_EQ(visits.text(VisitColumn::kWaz, 1), "");
  EXPECT_EQ(visits.text(VisitColumn::kWhz, 1), "");
  EXPECT_FALSE(visits.text(VisitColumn::kHaz, 1).isEmpty());
  EXPECT_EQ(visits.text(VisitColumn::kMilestones, 2), "");
  EXPECT_EQ(visits.text(VisitColumn::kWaz, 3), "");  // nothing left from before
  EXPECT_EQ(CalcRecord.birth_year, 1999);            // date fields untouched

  // Without a birth date there is no age, so the two indicators that need one stay empty. Weight
  // for length does not need it and is compared with the engine's result for the age -1.
  context.birth_unknown = true;
  // Replaces the unreadable date, since the computation would otherwise stop before it reached row
  // 3.
  putVisit(2, "17.02.2006", "9", "75");
  visits.setText(VisitColumn::kMeasure, 3, "l");
  ComputeIndicatorColumns(visits, context);
  EXPECT_EQ(visits.text(VisitColumn::kWaz, 3), "");
  EXPECT_EQ(visits.text(VisitColumn::kHaz, 3), "");
  EXPECT_EQ(visits.text(VisitColumn::kWhz, 3),
            FormatPadded(5, 2, Expected(-1, 9000, 75000).z[Indicator::Whz]));
}

// A measurement the engine's integer cannot hold is no measurement: its
// indicators stay empty, the others are computed.
TEST_F(ComputedColumnsTest, MeasurementsBeyondTheEnginesRangeAreNotComputed) {
  struct Case {
    const char* kg;
    const char* cm;
    bool waz, haz, whz, baz;  // computed
  };
  // The flags follow from what each indicator needs: weight for the first, length for the second,
  // both for the last two. The edge is 2147483.648 kg, which is 2147483648 g, one more than a
  // signed 32-bit integer can hold. Negative values, infinity and text that is no number count as
  // missing too.
  const Case cases[] = {
      {"9", "75", true, true, true, true},      {"1e10", "75", false, true, false, false},
      {"9", "1e10", true, false, false, false}, {"1e20", "-1e20", false, false, false, false},
      {"abc", "75", false, true, false, false}, {"-9", "75", false, true, false, false},
      {"9", "inf", true, false, false, false},  {"2147483.648", "75", false, true, false, false},
  };
  // The cases share row 1, so a z-score left from the case before would show up as computed when
  // it should not be.
  for (const Case& c : cases) {
    putVisit(1, "17.02.2006", c.kg, c.cm);
    ComputeIndicatorColumns(visits, context);
    EXPECT_EQ(!visits.text(VisitColumn::kWaz, 1).isEmpty(), c.waz) << c.kg << " " << c.cm;
    EXPECT_EQ(!visits.text(VisitColumn::kHaz, 1).isEmpty(), c.haz) << c.kg << " " << c.cm;
    EXPECT_EQ(!visits.text(VisitColumn::kWhz, 1).isEmpty(), c.whz) << c.kg << " " << c.cm;
    EXPECT_EQ(!visits.text(VisitColumn::kBaz, 1).isEmpty(), c.baz) << c.kg << " " << c.cm;
    // An unusable measurement is stored as 0 and not as a truncated or wrapped number.
    EXPECT_EQ(CalcRecord.weight_g, c.waz ? 9000 : 0) << c.kg;
    EXPECT_EQ(CalcRecord.height_x1000, c.haz ? 75000 : 0) << c.cm;
  }
}

// Every measurement column of the catalog feeds its own indicator's column
// and no other, and is checked as a number when typed.
TEST_F(ComputedColumnsTest, EachFurtherMeasurementFillsItsIndicatorsColumn) {
  // This table is shared by the whole process and is emptied at the end of the test, so that later
  // tests do not compute with it.
  ASSERT_GT(LoadAdditionalTableFrom(MENSOR_ADDITIONAL_FILE, AdditionalReferenceTable), 0);
  for (const MeasurementInfo& m : kMeasurementCatalog) {
    SCOPED_TRACE(m.visit_header);
    // A new table for each measurement; the one typed before would otherwise still fill its own
    // indicator.
    visits = TextTable();
    SetUpVisitTable(visits);
    EXPECT_EQ(visits.text(m.visit_column, 0), QString::fromLatin1(m.visit_header));
    EXPECT_EQ(visits.text(Info(m.indicator).visit_column, 0),
              QString::fromLatin1(Info(m.indicator).code));
    // The comma is accepted although the fixture sets a point as the decimal sign. An empty answer
    // means that the cell can be read.
    EXPECT_EQ(UnreadableVisitCell(m.visit_column, "12,5"), "");
    EXPECT_NE(UnreadableVisitCell(m.visit_column, "abc"), "");

    putVisit(1, "17.02.2006");
    visits.setText(m.visit_column, 1, "12,5");
    ComputeIndicatorColumns(visits, context);
    CalcRecordData expected;
    expected.sex = 'w';
    expected.age_days = 400;
    // 12.5 in the cell is 12500 in the record, as these measurements are also held in thousandths.
    expected.measured[m.measurement] = 12500;
    ReferenceCurvesData curves;
    CalculateIndicators(expected, curves, kReferenceGrowthStandard, ReferenceTable,
                        AdditionalReferenceTable);
    // Shows that the engine really has a value here; otherwise the comparison below would say
    // nothing about the column.
    ASSERT_NE(expected.z[m.indicator], ZScoreNotComputed);
    for (const IndicatorInfo& info : kIndicatorCatalog) {
      if (info.indicator == m.indicator)
        EXPECT_EQ(visits.text(info.visit_column, 1), FormatPadded(5, 2, expected.z[m.indicator]));
      else
        EXPECT_EQ(visits.text(info.visit_column, 1), "") << info.code;
    }
  }
  AdditionalReferenceTable = AdditionalReferenceTableData{};
}

TEST_F(VisitTableTest, InsertMovesTheRowsDownAndKeepsTheDateAbove) {
  const char* dates[] = {"01.01.2005", "01.02.2005", "01.03.2005", "01.04.2005", "01.05.2005"};
  for (int r = 1; r <= 5; ++r) {
    putVisit(r, dates[r - 1], "8", "70");
    visits.setText(VisitColumn::kObserver, r, QString::number(r));
  }
  notes.setText(kNoteColumn, 3, "note of row 3");
  // The old rows 3 to 5 become 4 to 6, and the new row 3 takes the date of row 2, "01.02.2005". In
  // the loop below, row 4 is therefore checked against dates[2] and the observer "3".
  InsertVisitRow(visits, notes, 3);
  EXPECT_EQ(date(3), "01.02.2005");
  for (int c = VisitColumn::kObserver; c < visits.columnCount(); ++c)
    EXPECT_EQ(visits.text(c, 3), "") << c;
  for (int r = 4; r <= 6; ++r) {
    EXPECT_EQ(date(r), dates[r - 2]) << r;
    EXPECT_EQ(visits.text(VisitColumn::kObserver, r), QString::number(r - 1));
  }
  EXPECT_EQ(date(7), "");
  // The note goes with its visit; the inserted row has none.
  EXPECT_EQ(notes.text(kNoteColumn, 3), "");
  EXPECT_EQ(notes.text(kNoteColumn, 4), "note of row 3");

  // Above row 1 there is only the header, so the new row takes the date of the visit that it
  // pushes down.
  InsertVisitRow(visits, notes, 1);
  EXPECT_EQ(date(1), "01.01.2005");  // row 1 keeps its old date
  EXPECT_EQ(weight(1), "");
  EXPECT_EQ(date(2), "01.01.2005");
  EXPECT_EQ(weight(2), "8");
}

TEST_F(VisitTableTest, InsertIntoAFullTableLosesNoVisit) {
  // Fills all 99 visit rows, with the row number as weight so that a visit can be recognised after
  // it has moved.
  for (int r = 1; r < visits.rowCount(); ++r) putVisit(r, "01.01.2005", QString::number(r));
  InsertVisitRow(visits, notes, 50);
  ASSERT_EQ(visits.rowCount(), 101);
  // The last visit moves into the added row 100, which must get its number as well.
  EXPECT_EQ(weight(100), "99");
  EXPECT_EQ(visits.text(0, 100), "100");
}

TEST_F(VisitTableTest, InsertMovesRowsThatHoldTextButNoDate) {
  putVisit(1, "01.01.2005", "8");
  putVisit(2, "", "8.5");  // weight typed, date not yet
  // Row 2 counts as occupied because of its weight. If only dates marked the used rows, the new
  // row would overwrite it.
  InsertVisitRow(visits, notes, 2);
  EXPECT_EQ(weight(3), "8.5");
}

TEST_F(VisitTableTest, DeleteShortensTheTableAndRenumbers) {
  putVisit(1, "01.01.2005");
  putVisit(2, "01.02.2005");
  putVisit(3, "01.03.2005");
  // The rows below move up and the table loses one row: 99 remain with the header, and the last
  // number is 98.
  DeleteVisitRow(visits, notes, 2);
  EXPECT_EQ(visits.rowCount(), 99);
  EXPECT_EQ(date(2), "01.03.2005");
  EXPECT_EQ(visits.text(0, 98), "98");
  DeleteVisitRow(visits, notes, 0);  // the header row is no visit
  // After the first deletion the rows run from 0 to 98, so 99 is just past the end and must be
  // ignored.
  DeleteVisitRow(visits, notes, 99);
  EXPECT_EQ(visits.rowCount(), 99);
}

// The date comes along whichever column is asked for, but of the other cells only the requested
// one is filled. Row 1 has no observer, so that case copies the date alone.
TEST_F(VisitTableTest, CopyFromRowAboveFillsOnlyWhatIsEmpty) {
  putVisit(1, "01.01.2005", "8.2", "70.5");
  const struct {
    int column;
    const char* weight;
    const char* length;
  } cases[] = {{VisitColumn::kObserver, "", ""},
               {VisitColumn::kWeight, "8.2", ""},
               {VisitColumn::kLength, "", "70.5"}};
  for (const auto& c : cases) {
    putVisit(2, "");
    CopyFromRowAbove(visits, c.column, 2);
    EXPECT_EQ(date(2), "01.01.2005") << c.column;
    EXPECT_EQ(weight(2), c.weight) << c.column;
    EXPECT_EQ(visits.text(VisitColumn::kLength, 2), c.length) << c.column;
  }
  // Cells that already hold text keep it, the date as well as the requested column.
  putVisit(2, "05.05.2005", "9");
  CopyFromRowAbove(visits, VisitColumn::kWeight, 2);
  EXPECT_EQ(date(2), "05.05.2005");
  EXPECT_EQ(weight(2), "9");
  CopyFromRowAbove(visits, VisitColumn::kWeight, 1);  // row 1 has nothing above
  EXPECT_EQ(weight(1), "8.2");
}

// Weight or length makes a row a visit even when the date is missing, so row 3 moves up to row 2.
// An observer alone or an arm circumference alone does not, and those rows are dropped. The table
// keeps its 100 rows and their numbers.
TEST_F(VisitTableTest, EmptyRowsAreRemovedBeforeSaving) {
  putVisit(1, "01.01.2005", "8");
  visits.setText(VisitColumn::kObserver, 2, "observer only");  // not a visit
  putVisit(3, "", "", "71");
  visits.setText(VisitColumn::kMuac, 5, "13");
  RemoveEmptyVisitRows(visits, notes);
  EXPECT_EQ(date(1), "01.01.2005");
  EXPECT_EQ(visits.text(VisitColumn::kLength, 2), "71");
  EXPECT_EQ(visits.text(VisitColumn::kObserver, 2), "");
  EXPECT_EQ(visits.text(VisitColumn::kMuac, 3), "");
  EXPECT_EQ(visits.rowCount(), 100);
  EXPECT_EQ(visits.text(0, 99), "99");
}

// Every visit is clinical data: the sort orders, it never drops one. Run
// in the regional date orders and under the process locales a user may
// have.
TEST_F(VisitTableTest, SortKeepsEveryVisitAndTwoOfOneDayInTheirOrder) {
  // With a null pointer setlocale only reports the current locale. The answer is copied into a
  // string because later calls may overwrite the text it points to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const struct {
    char decimal;
    const char* format;
  } regions[] = {{'.', "%d.%m.%Y"}, {'.', "%m/%d/%Y"}, {',', "%Y-%m-%d"}};
  for (const char* locale : {"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
    // A locale that the machine lacks leaves the previous one in force, so the cases still run
    // there, only without the variation.
    std::setlocale(LC_ALL, locale);
    for (const auto& region : regions) {
      SCOPED_TRACE(std::string(locale) + " " + region.format);
      DetectRegionalFormatsFrom(QLatin1Char(region.decimal), region.format);
      // Writes the same calendar days in the order of the region under test, so one expected table
      // serves all three.
      auto day = [](int y, int m, int d) { return FormatRegionalDate(y, m, d); };
      EmptyRows(visits);
      EmptyRows(notes);
      putVisit(1, day(2004, 3, 5), "7");
      putVisit(2, day(2004, 2, 1), "6");
      putVisit(3, day(2004, 3, 5), "7.5");
      notes.setText(kNoteColumn, 3, "weighed again");
      putVisit(5, "", "9");  // no date yet, but a weight
      notes.setText(kNoteColumn, 7, "a note alone");
      putVisit(8, day(2004, 1, 1), "5");
      const SortOutcome outcome = SortString(visits, notes);
      ASSERT_TRUE(outcome.sorted);
      // Dated visits come first in ascending order, and the two of 5 March keep the order in which
      // they stood. After them come undated rows that hold a weight or a note, also in their old
      // order, and then the empty rows.
      const struct {
        QString date;
        const char* kg;
        const char* note;
      } expected[] = {{day(2004, 1, 1), "5", ""},
                      {day(2004, 2, 1), "6", ""},
                      {day(2004, 3, 5), "7", ""},
                      {day(2004, 3, 5), "7.5", "weighed again"},
                      {"", "9", ""},
                      {"", "", "a note alone"},
                      {"", "", ""}};
      for (size_t i = 0; i < std::size(expected); ++i) {
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(date(row), expected[i].date) << row;
        EXPECT_EQ(weight(row), expected[i].kg) << row;
        EXPECT_EQ(notes.text(kNoteColumn, row), expected[i].note) << row;
      }
      // The index is the old row and the value the new one, with 0 for a row that held nothing.
      // Old row 1 is now row 3 and old row 8 is row 1, while the empty rows 4 and 6 have 0. The
      // entry for the header row makes it 100.
      ASSERT_EQ(outcome.movedTo.size(), 100u);
      EXPECT_EQ(std::vector<int>(outcome.movedTo.begin(), outcome.movedTo.begin() + 10),
                (std::vector<int>{0, 3, 2, 4, 0, 5, 0, 6, 1, 0}))
          << "rows 1 .. 8 and the empty row 9";
    }
  }
  std::setlocale(LC_ALL, previous.c_str());
}

// Two visits on one day are kept and both marked, like an unreadable date;
// the same day typed differently is the same date.
TEST_F(VisitTableTest, ARepeatedVisitDateIsImplausible) {
  // Rows 1, 3 and 6 are the same day. Row 3 is typed without zeros, so dates have to be compared
  // as read and not as text.
  putVisit(1, "05.03.2004", "7");
  putVisit(2, "01.02.2004", "6");
  putVisit(3, "5.3.2004", "7.5");
  putVisit(4, "5 March", "8");
  putVisit(5, "", "9");
  putVisit(6, "05.03.2004");
  // The message names the other rows of that day but not the row that was asked about.
  EXPECT_EQ(RepeatedVisitDate(visits, 1),
            "Visits 3, 6 have the same date: two visits on one day are implausible. Please "
            "check the dates.");
  EXPECT_TRUE(RepeatedVisitDate(visits, 3).startsWith("Visits 1, 6 have the same date"));
  visits.setText(VisitColumn::kDate, 6, {});
  EXPECT_TRUE(RepeatedVisitDate(visits, 1).startsWith("Visit 3 has the same date: "));
  EXPECT_EQ(RepeatedVisitDate(visits, 2), "");
  EXPECT_EQ(RepeatedVisitDate(visits, 4), "");  // unreadable, and said so instead
  EXPECT_EQ(RepeatedVisitDate(visits, 5), "");
  // The check for a date cell covers both faults: a repeated date gives the repetition message,
  // and text that cannot be read gives the one for unreadable cells.
  EXPECT_EQ(ImplausibleVisitCell(visits, VisitColumn::kDate, 1), RepeatedVisitDate(visits, 1));
  EXPECT_EQ(ImplausibleVisitCell(visits, VisitColumn::kDate, 4),
            UnreadableVisitCell(VisitColumn::kDate, "5 March"));
  EXPECT_EQ(ImplausibleVisitCell(visits, VisitColumn::kWeight, 1), "");
  EXPECT_EQ(ImplausibleVisitCell(visits, VisitColumn::kDate, 2), "");
}

TEST_F(VisitTableTest, SortStopsAtAnUnreadableDateBeforeChangingAnything) {
  // The rows are out of order on purpose: a sort that ran in spite of row 2 would move row 3 to
  // the top.
  putVisit(1, "05.03.2004", "7");
  putVisit(2, "5 March", "6");
  putVisit(3, "01.02.2004", "5");
  // A full copy, so the cells can be compared with their state before the call.
  const TextTable before = visits;
  const SortOutcome outcome = SortString(visits, notes);
  EXPECT_FALSE(outcome.sorted);
  EXPECT_EQ(outcome.unreadable, "5 March");
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(date(r), before.text(VisitColumn::kDate, r));
    EXPECT_EQ(weight(r), before.text(VisitColumn::kWeight, r));
  }
}

// A clinical note belongs to its visit: whatever moves, removes or orders
// the visit rows does the same to the note rows.
TEST_F(VisitTableTest, EveryRowCommandMovesTheNotesWithTheirVisits) {
  struct Row {
    const char* date;
    const char* note;
  };
  struct Case {
    const char* command;
    std::vector<Row> before;  // rows 1, 2, ...; date "" with note: a note only
    std::function<void(TextTable&, TextTable&)> run;
    std::vector<Row> after;
  };
  // The second case has a note with no visit beside it. It must still move down when a row is
  // inserted above, so the last used row cannot be found from the visits alone. The two notes of
  // 20 July show that notes of one day stay in order when sorted.
  const Case cases[] = {
      {"insert at row 2",
       {{"20.05.2024", "May"}, {"20.06.2024", "June"}, {"20.07.2024", "July"}},
       [](TextTable& v, TextTable& n) { InsertVisitRow(v, n, 2); },
       {{"20.05.2024", "May"}, {"20.05.2024", ""}, {"20.06.2024", "June"}, {"20.07.2024", "July"}}},
      {"insert above a note below the last visit",
       {{"20.05.2024", "May"}, {"", "typed below"}},
       [](TextTable& v, TextTable& n) { InsertVisitRow(v, n, 1); },
       {{"20.05.2024", ""}, {"20.05.2024", "May"}, {"", "typed below"}}},
      {"delete row 1",
       {{"20.05.2024", "May"}, {"20.06.2024", "June"}, {"20.07.2024", "July"}},
       [](TextTable& v, TextTable& n) { DeleteVisitRow(v, n, 1); },
       {{"20.06.2024", "June"}, {"20.07.2024", "July"}}},
      {"sort",
       {{"20.07.2024", "July"},
        {"20.05.2024", "May"},
        {"20.07.2024", "July again"},
        {"20.06.2024", "June"}},
       [](TextTable& v, TextTable& n) { ASSERT_TRUE(SortString(v, n).sorted); },
       {{"20.05.2024", "May"},
        {"20.06.2024", "June"},
        {"20.07.2024", "July"},
        {"20.07.2024", "July again"}}},
      {"remove empty rows",
       {{"20.05.2024", "May"}, {"", ""}, {"", ""}, {"20.06.2024", "June"}},
       [](TextTable& v, TextTable& n) { RemoveEmptyVisitRows(v, n); },
       {{"20.05.2024", "May"}, {"20.06.2024", "June"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SetUpVisitTable(visits);
    SetUpNoteTable(notes);
    // The tables are reused from case to case, so the rows of the previous case have to be cleared
    // before the new ones are filled in.
    EmptyRows(visits);
    EmptyRows(notes);
    for (size_t i = 0; i < c.before.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      // Dated rows also get a weight; a row without a date stays empty in the visit table, so that
      // its note is all it has.
      putVisit(row, c.before[i].date, *c.before[i].date ? "8" : "");
      notes.setText(kNoteColumn, row, c.before[i].note);
    }
    c.run(visits, notes);
    // The two tables are matched by row number, so a command that adds or removes a row must do it
    // in both.
    EXPECT_EQ(notes.rowCount(), visits.rowCount());
    // Goes on past the expected rows to the end of the table, where nothing may be left: a row
    // moved without clearing its old place would be found here.
    for (int row = 1; row < visits.rowCount(); ++row) {
      const size_t i = static_cast<size_t>(row) - 1;
      const Row expected = i < c.after.size() ? c.after[i] : Row{"", ""};
      EXPECT_EQ(date(row), expected.date) << row;
      EXPECT_EQ(notes.text(kNoteColumn, row), expected.note) << row;
      EXPECT_EQ(notes.text(0, row), QString::number(row));
    }
  }
}

TEST_F(VisitTableTest, AFullTableGrowsWithItsNotes) {
  for (int r = 1; r < visits.rowCount(); ++r) {
    putVisit(r, "01.01.2005", QString::number(r));
    notes.setText(kNoteColumn, r, QStringLiteral("note %1").arg(r));
  }
  // Note 50 moves to row 51 and note 99 to the added row 100, while the new row 50 has none.
  InsertVisitRow(visits, notes, 50);
  ASSERT_EQ(notes.rowCount(), 101);
  EXPECT_EQ(notes.text(kNoteColumn, 100), "note 99");
  EXPECT_EQ(notes.text(kNoteColumn, 51), "note 50");
  EXPECT_EQ(notes.text(kNoteColumn, 50), "");
  // The added note row must be aligned to the left like the others, not to the right like the
  // visit cells.
  EXPECT_EQ(notes.cell(kNoteColumn, 100).alignment, Qt::AlignLeft | Qt::AlignVCenter);
}

TEST_F(VisitTableTest, TablesAndStoredVisitsGoBothWays) {
  putVisit(1, "01.01.2005", "8");
  visits.setText(VisitColumn::kFirstMilestone, 1, "y");
  // A length alone makes row 3 the last visit. Row 2 has only a note but lies above it, so it is
  // stored too; this keeps the row positions, and three records are expected.
  putVisit(3, "", "", "72");
  visits.setText(VisitColumn::kMuac, 4, "13");  // below the last visit: not stored
  notes.setText(kNoteColumn, 1, "first");
  notes.setText(kNoteColumn, 2, "between");
  const std::vector<VisitRecord> stored = VisitsOfTables(visits, notes);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0][VisitField::m1_assessed], "y");
  EXPECT_EQ(stored[0][VisitField::clinical_note], "first");
  EXPECT_EQ(stored[1][VisitField::clinical_note], "between");
  EXPECT_EQ(stored[2][VisitField::length_height_cm], "72");

  TextTable visits2, notes2;
  SetUpVisitTable(visits2);
  SetUpNoteTable(notes2);
  FillTables(stored, visits2, notes2);
  // Storing the refilled tables must give equal records, so nothing that was stored may be lost or
  // moved on the way.
  EXPECT_EQ(VisitsOfTables(visits2, notes2), stored);

  // More visits than rows: the tables grow and stay numbered.
  std::vector<VisitRecord> many(120);
  // Each record needs a weight, because rows without one or another visit value are not stored
  // when they come last.
  for (size_t i = 0; i < many.size(); ++i) many[i][VisitField::weight_kg] = QString::number(i);
  FillTables(many, visits2, notes2);
  // 120 visits and the header row make 121, in both tables.
  EXPECT_EQ(visits2.rowCount(), 121);
  EXPECT_EQ(visits2.text(0, 120), "120");
  EXPECT_EQ(notes2.rowCount(), 121);
  EXPECT_EQ(notes2.cell(kNoteColumn, 120).alignment, Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_EQ(VisitsOfTables(visits2, notes2).size(), 120u);
}

}  // namespace
