// The editing rules of the survey table without the window: keys, the
// current row's normalisations, new rows and their auto-fill, inserting,
// deleting, sorting, variables, paste and the spreadsheet export.
#include "survey/survey_editing.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "engine/indicators.h"
#include "survey/survey_columns.h"
#include "survey_file_support.h"

namespace {

using namespace SurveyColumn;
using namespace survey_test;

// The regional formats of C, en_US, en_GB and de_DE.
const Regional kLocales[] = {{"C", '.', "%Y-%m-%d"},
                             {"en_US", '.', "%m/%d/%y"},
                             {"en_GB", '.', "%d/%m/%y"},
                             {"de_DE", ',', "%d.%m.%Y"}};

class SurveyEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    Use(kGerman);
    SetTodayForTesting(QDate(2006, 2, 17));
    survey_ = NewEmptySurvey();
    TextTable& t = survey_.table;
    for (int c = 1; c < t.columnCount(); ++c) t.setText(c, 1, {});
  }
  void TearDown() override {
    Use(kIso);
    SetTodayForTesting(std::nullopt);
  }

  // Rows of (column, text) pairs from row 1 on.
  void Fill(const std::vector<std::vector<std::pair<int, const char*>>>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (const auto& [column, text] : rows[r])
        survey_.table.setText(column, static_cast<int>(r) + 1, QString::fromUtf8(text));
  }
  QStringList Column(int column, int first, int last) const {
    return Column(survey_.table, column, first, last);
  }
  static QStringList Column(const TextTable& table, int column, int first, int last) {
    QStringList texts;
    for (int r = first; r <= last; ++r) texts << table.text(column, r);
    return texts;
  }

  Survey survey_;
};

TEST_F(SurveyEditing, KeyRulesOfTheDataColumns) {
  using Kind = SurveyKey::Kind;
  const struct Case {
    int column;
    const char* typed;
    Kind kind;
    const char* text;  // what goes in for Replace and Refuse
    int entry;
  } cases[] = {
      {Sex, "2", Kind::Replace, "f", 0},
      {Sex, "1", Kind::Replace, "m", 0},
      {Sex, "M", Kind::Replace, "m", 0},
      {Sex, "F", Kind::Replace, "f", 0},
      {Sex, "x", Kind::Refuse, " ", 859},
      {Sex, "0", Kind::Refuse, " ", 859},
      {Cluster, "7", Kind::Pass, "", 0},
      {Cluster, "a", Kind::Refuse, " ", 858},
      {Oedema, "Y", Kind::Replace, "y", 0},
      {Oedema, "1", Kind::Refuse, " ", 826},
      {Measure, "1", Kind::Replace, "l", 0},
      {Measure, "2", Kind::Replace, "h", 0},
      {Measure, "H", Kind::Replace, "h", 0},
      {Measure, "x", Kind::Refuse, " ", 827},
      {Weight, ".", Kind::Replace, ",", 0},
      {Weight, ",", Kind::Replace, ",", 0},
      {Height, "8", Kind::Pass, "", 0},
      {Height, "-", Kind::Refuse, " ", 825},
      {Months, "a", Kind::Refuse, " ", 825},
      {WeightFactor, ".", Kind::Replace, ",", 0},
      {Muac, "q", Kind::Refuse, " ", 825},
      {WalkAlone, "3", Kind::Pass, "", 0},
      {StandAlone, "4", Kind::Refuse, " ", 820},
      {Sit, " ", Kind::Pass, "", 0},
      {SurveyDate, "/", Kind::Replace, ".", 0},
      {BirthDate, "-", Kind::Replace, ".", 0},
      {BirthDate, "a", Kind::Replace, ".", 0},
      {SurveyDate, "3", Kind::Pass, "", 0},
      {Id, "x", Kind::Pass, "", 0},
      {40, "x", Kind::Pass, "", 0},
      {Sex, "\r", Kind::Pass, "", 0},
      {Sex, "", Kind::Pass, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " '" + c.typed + "'");
    const SurveyKey key = SurveyKeyRule(c.column, QString::fromLatin1(c.typed));
    EXPECT_EQ(key.kind, c.kind);
    if (c.kind != Kind::Pass) {
      EXPECT_EQ(key.text, QString::fromLatin1(c.text));
    }
    EXPECT_EQ(key.entry, c.entry);
  }
}

TEST_F(SurveyEditing, SexCodesOfOtherProgramsBecomeMAndF) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "m"}, {"m", "m"}, {"M", "m"},      {"male", "m"}, {"2", "f"},       {"0", "f"},
      {"F", "f"}, {"f", "f"}, {"female", "f"}, {"x", "x"},    {"Male", "Male"}, {"", ""}};
  for (const auto& [typed, stored] : cases)
    EXPECT_EQ(NormalizedSex(QString::fromLatin1(typed)), QString::fromLatin1(stored)) << typed;
}

TEST_F(SurveyEditing, OnlyADateTypedAsDigitsGetsSeparators) {
  const struct Case {
    Regional regional;
    const char* typed;
    const char* stored;
  } cases[] = {
      {kGerman, "150305", "15.03.2005"},     {kGerman, "150399", "15.03.1999"},
      {kGerman, "150306", "15.03.2006"},     {kGerman, "150307", "15.03.1907"},
      {kGerman, "15032005", "15.03.2005"},   {kGerman, "10305", "01.03.2005"},
      {kGerman, "15.03.2005", "15.03.2005"}, {kGerman, "15-03-2005", "15-03-2005"},
      {kGerman, "1.3.2005", "1.3.2005"},     {kGerman, "1503", "1503"},
      {kGerman, "1503200", "1503200"},       {kGerman, "", ""},
      {kGerman, "15 03 05", "15 03 05"},     {kUs, "031505", "03/15/2005"},
      {kIso, "20050315", "2005-03-15"},      {kIso, "050315", "2005-03-15"},
      {kIso, "2005-03-15", "2005-03-15"},
  };
  for (const Case& c : cases) {
    Use(c.regional);
    EXPECT_EQ(DateWithSeparators(QString::fromLatin1(c.typed)), QString::fromLatin1(c.stored))
        << c.regional.name << " " << c.typed;
  }
}

TEST_F(SurveyEditing, CurrentRowIsNormalisedAndComputedWithTheAgeFromItsDates) {
  Fill({{{SurveyDate, "150305"},
         {Cluster, "1"},
         {Sex, "2"},
         {BirthDate, "15032004"},
         {Weight, "9,1"},
         {Oedema, "n"},
         {Measure, "l"},
         {Height, "74,5"}}});
  ReferenceSelector = kReferenceNchs;
  const CalcRecordData rec = ComputeCurrentRow(survey_, 1, Standard());
  EXPECT_EQ(ReferenceSelector, kReferenceGrowthStandard);
  const TextTable& t = survey_.table;
  EXPECT_EQ(t.text(Sex, 1), "f");
  EXPECT_EQ(t.text(SurveyDate, 1), "15.03.2005");
  EXPECT_EQ(t.text(BirthDate, 1), "15.03.2004");
  // 365 days from 15.03.2004 to 15.03.2005.
  EXPECT_EQ(t.text(Months, 1), " 11,99");

  // The engine had the age in days between the dates, as every recompute
  // of the row has it.
  CalcRecordData expected;
  expected.sex = 'f';
  expected.age_days = 365;
  expected.weight_g = 9100;
  expected.height_x1000 = 74500;
  expected.position = 'l';
  expected.oedema = 'n';
  ReferenceCurvesData curves;
  CalculateIndicators(expected, curves, kReferenceGrowthStandard, Table());
  EXPECT_DOUBLE_EQ(rec.z[Indicator::Waz], expected.z[Indicator::Waz]);
  EXPECT_DOUBLE_EQ(rec.z[Indicator::Whz], expected.z[Indicator::Whz]);
  EXPECT_EQ(t.text(Waz, 1), FormatPadded(4, 2, expected.z[Indicator::Waz]));
  EXPECT_EQ(t.text(Haz, 1), FormatPadded(4, 2, expected.z[Indicator::Haz]));
  EXPECT_EQ(t.text(Flag, 1), "0");
}

// Clicking a row computes it as the current row; opening, pasting or a
// reference switch recompute it with LineCalculate. Both must leave the
// same cells, or a click changes a child's z-scores (and a save keeps
// them).
TEST_F(SurveyEditing, CurrentRowGivesTheCellsOfTheRowRecompute) {
  struct Case {
    const char* what;
    const char* surveyDate;  // "D" the survey date, "B" the birth date, in the regional form
    const char* birthDate;
    const char* months;
    const char* sex;
    const char* oedema;
    bool hazEmpty;  // the age is unknown
  } cases[] = {
      {"dates that cannot be read leave the age unknown", "99/99/2005", "B", "24.00", "m", "n",
       true},
      {"a birth date that cannot be read", "D", "31.31.2003", " 24.00", "f", "n", true},
      {"readable dates give the exact age in days", "D", "B", "", "f", "n", false},
      {"readable dates and a stale Months", "D", "B", "3.00", "m", "n", false},
      {"no dates: the age from Months", "", "", "26.41", "m", "n", false},
      {"a survey date alone: the age from Months", "D", "", "26.41", "f", "n", false},
      {"oedema with a blank", "D", "B", "", "m", " y", false},
      {"oedema in capitals", "D", "B", "", "f", "Y", false},
      {"a sex code of another program", "D", "B", "", "Male", "n", false},
      {"a sex typed as 2", "D", "B", "", "2", "n", false},
  };
  for (const Regional& locale : kLocales) {
    Use(locale);
    const QString measured = FormatRegionalDate(2005, 3, 15);
    const QString born = FormatRegionalDate(2003, 1, 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale.name) + ": " + c.what);
      auto date = [&](const char* text) {
        const QString t = QString::fromLatin1(text);
        return t == u"D" ? measured : t == u"B" ? born : t;
      };
      Survey survey = survey_;
      TextTable& t = survey.table;
      t.setText(SurveyDate, 1, date(c.surveyDate));
      t.setText(BirthDate, 1, date(c.birthDate));
      t.setText(Months, 1, QString::fromLatin1(c.months));
      t.setText(Sex, 1, QString::fromLatin1(c.sex));
      t.setText(Oedema, 1, QString::fromLatin1(c.oedema));
      t.setText(Cluster, 1, QStringLiteral("1"));
      t.setText(Weight, 1, locale.decimal == ',' ? QStringLiteral("11,5") : QStringLiteral("11.5"));
      t.setText(Measure, 1, QStringLiteral("h"));
      t.setText(Height, 1, QStringLiteral("86"));
      (void)ComputeCurrentRow(survey, 1, Standard());
      QStringList current;
      for (int col = 1; col <= kStandardCount; ++col) current << t.text(col, 1);
      EXPECT_EQ(t.text(Haz, 1).isEmpty(), c.hazEmpty) << t.text(Haz, 1).toStdString();

      LineCalculate(survey, 1, Standard());
      QStringList recomputed;
      for (int col = 1; col <= kStandardCount; ++col) recomputed << t.text(col, 1);
      EXPECT_EQ(current, recomputed);
      // And clicking the row again changes nothing either.
      (void)ComputeCurrentRow(survey, 1, Standard());
      QStringList again;
      for (int col = 1; col <= kStandardCount; ++col) again << t.text(col, 1);
      EXPECT_EQ(again, recomputed);
    }
  }
}

TEST_F(SurveyEditing, CurrentRowOfAnNchsSurveyUsesNchs) {
  Fill({{{Cluster, "1"},
         {Sex, "m"},
         {Months, "30"},
         {Weight, "12"},
         {Measure, "h"},
         {Height, "90"}}});
  const CalcRecordData rec = ComputeCurrentRow(survey_, 1, Nchs());
  EXPECT_EQ(ReferenceSelector, kReferenceNchs);
  CalcRecordData expected;
  expected.sex = 'm';
  expected.age_days = 30 * kDaysPerMonth;
  expected.weight_g = 12000;
  expected.height_x1000 = 90000;
  expected.position = 'h';
  ReferenceCurvesData curves;
  CalculateIndicators(expected, curves, kReferenceNchs, Table());
  EXPECT_DOUBLE_EQ(rec.z[Indicator::Haz], expected.z[Indicator::Haz]);
  EXPECT_TRUE(survey_.table.text(Baz, 1).isEmpty());  // no BMI-for-age with NCHS
}

// The data lines of the file Save writes.
QList<QByteArray> SavedRows(const Survey& survey) {
  const QList<QByteArray> lines = EncodeSurveyFile(survey).split('\n');
  QList<QByteArray> rows;
  for (qsizetype i = 2; i < lines.size() && !lines[i].startsWith('\xA5'); ++i) rows << lines[i];
  return rows;
}

// Two children in rows 1 and 2 (IDs 17 and 18, households 9 and 10, cluster
// and team 4) measured on `date`.
void TwoChildren(Survey& survey, const QString& date) {
  TextTable& t = survey.table;
  t.setText(kFirstUserColumn, 0, QStringLiteral("NOTE"));
  const char* sexes[] = {"m", "f"};
  for (int r = 1; r <= 2; ++r) {
    for (int c : {Cluster, Team}) t.setText(c, r, QStringLiteral("4"));
    t.setText(SurveyDate, r, date);
    t.setText(Id, r, QString::number(16 + r));
    t.setText(Household, r, QString::number(8 + r));
    t.setText(Sex, r, QString::fromLatin1(sexes[r - 1]));
    t.setText(Months, r, QStringLiteral("30"));
  }
}

// Enter after the last height starts a row with the survey date, cluster,
// team, ID and household: while it holds just what New row wrote it is no
// record, for the file, the export and the sort. Any change of it makes it
// one, also when the change is taken back.
TEST_F(SurveyEditing, ARowOfOnlyAutoFilledValuesIsNoRecord) {
  for (const Regional& locale : kLocales) {
    SCOPED_TRACE(locale.name);
    Use(locale);
    const QString date = FormatRegionalDate(2005, 3, 15);
    Survey survey = survey_;
    TextTable& t = survey.table;
    TwoChildren(survey, date);
    ASSERT_EQ(NewSurveyRow(survey), 3);
    ASSERT_EQ(t.text(Id, 3), "19");
    ASSERT_EQ(t.text(SurveyDate, 3), date);
    // The file's own rule keeps such a row; only the mark leaves it out.
    EXPECT_TRUE(IsSurveyRow(t, 3));
    EXPECT_FALSE(IsSurveyRecord(survey, 3));

    const QList<QByteArray> rows = SavedRows(survey);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].contains("\t18\t"));
    Survey back = NewEmptySurvey();
    ASSERT_TRUE(ParseSurveyFile(EncodeSurveyFile(survey), back).ok);
    EXPECT_TRUE(back.table.text(Id, 3).isEmpty());
    EXPECT_FALSE(SpreadsheetExport(survey, "Reference: x").contains("\t19\t"));

    // Sorting by sex orders the two children; the new row stays below them.
    SortSurveyRows(survey, Sex);
    EXPECT_EQ(Column(survey.table, Id, 1, 3), QStringList({"18", "17", "19"}));

    // Anything changed in it makes it a record: a child's value, a user
    // variable, or one of the auto-filled cells typed anew.
    const struct {
      int column;
      QString text;
    } changes[] = {{Sex, "1"},      {BirthDate, date},
                   {Muac, "1"},     {kFirstUserColumn, "1"},
                   {Id, "7"},       {Cluster, "5"},
                   {Household, ""}, {SurveyDate, FormatRegionalDate(2005, 3, 16)}};
    for (const auto& change : changes) {
      SCOPED_TRACE(change.column);
      Survey typed = survey;
      typed.table.setText(change.column, 3, change.text);
      EXPECT_TRUE(IsSurveyRecord(typed, 3));
      EXPECT_EQ(SavedRows(typed).size(), 3);
      // Taken back after the change was noted, it stays a record.
      ForgetChangedAutoFills(typed);
      typed.table.setText(change.column, 3, survey.table.text(change.column, 3));
      EXPECT_TRUE(IsSurveyRecord(typed, 3));
      EXPECT_EQ(SavedRows(typed).size(), 3);
    }
  }
}

// Households listed ahead of the visit: cluster, team, ID and household
// typed, no sex yet. Such rows are records, also one that holds the very
// texts New row would write, and also a row New row filled once the user
// typed into it.
TEST_F(SurveyEditing, RowsTheUserTypedAreRecords) {
  for (const Regional& locale : kLocales) {
    SCOPED_TRACE(locale.name);
    Use(locale);
    const QString date = FormatRegionalDate(2005, 3, 15);
    Survey survey = survey_;
    TextTable& t = survey.table;
    TwoChildren(survey, date);
    // Row 3 typed as New row would fill it; row 4 a household alone.
    t.setText(SurveyDate, 3, date);
    for (int c : {Cluster, Team}) t.setText(c, 3, QStringLiteral("4"));
    t.setText(Id, 3, QStringLiteral("19"));
    t.setText(Household, 3, QStringLiteral("11"));
    t.setText(Household, 4, QStringLiteral("12"));
    // Row 5 filled by New row, then its ID typed.
    ASSERT_EQ(NewSurveyRow(survey), 5);
    t.setText(Id, 5, QStringLiteral("30"));
    ForgetChangedAutoFills(survey);
    EXPECT_TRUE(survey.autoFilled.empty());
    for (int r = 3; r <= 5; ++r) EXPECT_TRUE(IsSurveyRecord(survey, r)) << r;

    ASSERT_EQ(SavedRows(survey).size(), 5);
    Survey back = NewEmptySurvey();
    ASSERT_TRUE(ParseSurveyFile(EncodeSurveyFile(survey), back).ok);
    EXPECT_EQ(Column(back.table, Id, 1, 5), QStringList({"17", "18", "19", "", "30"}));
    EXPECT_EQ(Column(back.table, Household, 3, 5), QStringList({"11", "12", "13"}));
    EXPECT_EQ(back.table.text(SurveyDate, 3), date);
    // Read from a file, no row is marked: saved again, every one stays.
    EXPECT_TRUE(back.autoFilled.empty());
    EXPECT_EQ(SavedRows(back).size(), 5);
    const QString exported = SpreadsheetExport(survey, "Reference: x");
    EXPECT_EQ(exported.count(QLatin1Char('\n')), 7) << exported.toStdString();
    for (const char* household : {"\t11\t", "\t12\t", "\t13\t"})
      EXPECT_TRUE(exported.contains(QLatin1String(household))) << household;

    // All five take part in a sort by household, descending input.
    for (int r = 1; r <= 5; ++r) t.setText(Household, r, QString::number(20 - r));
    SortSurveyRows(survey, Household);
    EXPECT_EQ(Column(t, Id, 1, 5), QStringList({"30", "", "19", "18", "17"}));
  }
}

// The mark belongs to its row: insert, delete, sort, paste and the filter
// move it with the row or drop it with the row's cells; New and the file
// commands start without one.
TEST_F(SurveyEditing, RowCommandsCarryTheAutoFillMark) {
  const QString date = FormatRegionalDate(2005, 3, 15);
  Survey base = survey_;
  TwoChildren(base, date);
  ASSERT_EQ(NewSurveyRow(base), 3);
  auto marked = [](const Survey& s) {
    std::vector<int> rows;
    for (int r = 1; r < s.table.rowCount(); ++r)
      if (IsUntouchedAutoFill(s, r)) rows.push_back(r);
    return rows;
  };
  ASSERT_EQ(marked(base), std::vector<int>({3}));

  {
    Survey s = base;
    InsertSurveyRow(s, 2);
    EXPECT_EQ(marked(s), std::vector<int>({4}));
    InsertSurveyRow(s, 5);  // below it: it stays
    EXPECT_EQ(marked(s), std::vector<int>({4}));
    DeleteSurveyRows(s, 1, 2);
    EXPECT_EQ(marked(s), std::vector<int>({2}));
    EXPECT_EQ(s.table.text(Id, 2), "19");
    EXPECT_EQ(SavedRows(s).size(), 1);
    DeleteSurveyRows(s, 2, 2);
    EXPECT_TRUE(s.autoFilled.empty());
  }
  {
    // A second New row below the untouched one: both are marked; a child
    // typed below them leaves them in place in a sort.
    Survey s = base;
    ASSERT_EQ(NewSurveyRow(s), 4);
    EXPECT_EQ(s.table.text(Id, 4), "20");
    EXPECT_EQ(marked(s), std::vector<int>({3, 4}));
    s.table.setText(Id, 5, QStringLiteral("5"));
    s.table.setText(Sex, 5, QStringLiteral("m"));
    SortSurveyRows(s, Id);
    EXPECT_EQ(Column(s.table, Id, 1, 5), QStringList({"5", "17", "19", "20", "18"}));
    EXPECT_EQ(marked(s), std::vector<int>({3, 4}));
    EXPECT_EQ(SavedRows(s).size(), 3);
  }
  {
    Survey s = base;
    PasteIntoSurvey(s, Id, 3, std::vector<QStringList>{QStringList{QStringLiteral("19")}},
                    Standard());
    EXPECT_TRUE(s.autoFilled.empty());
    EXPECT_EQ(SavedRows(s).size(), 3);
  }
  {
    SurveyDocument document;
    document.survey = base;
    NewSurvey(document, QDate(2006, 2, 17));
    EXPECT_TRUE(document.survey.autoFilled.empty());
  }
}

TEST_F(SurveyEditing, NewRowFillsFromTheRowAboveAsTheOptionsSay) {
  Fill({{{SurveyDate, "15.03.2005"},
         {Cluster, "4"},
         {Team, "2"},
         {Id, "17"},
         {Household, "9"},
         {Sex, "m"}}});
  const int rows = survey_.table.rowCount();
  EXPECT_EQ(NewSurveyRow(survey_), 2);
  EXPECT_EQ(survey_.table.rowCount(), rows + 1);
  const TextTable& t = survey_.table;
  EXPECT_EQ(t.text(Id, 2), "18");
  EXPECT_EQ(t.text(Household, 2), "10");
  EXPECT_EQ(t.text(Cluster, 2), "4");
  EXPECT_EQ(t.text(Team, 2), "2");
  EXPECT_EQ(t.text(SurveyDate, 2), "15.03.2005");
  EXPECT_EQ(t.text(0, rows), QString::number(rows));

  survey_.options.auto_id = false;
  survey_.options.auto_team = false;
  survey_.table.setText(Sex, 2, "f");
  EXPECT_EQ(NewSurveyRow(survey_), 3);
  EXPECT_TRUE(t.text(Id, 3).isEmpty());
  EXPECT_TRUE(t.text(Team, 3).isEmpty());
  EXPECT_EQ(t.text(Household, 3), "11");
}

TEST_F(SurveyEditing, NewRowNeverLandsOnADataRowWithoutIdAndSex) {
  // Row 2 has a weight but neither ID nor sex; row 3 only a survey date.
  Fill({{{Id, "1"}, {Sex, "m"}}, {{Weight, "8,2"}}, {{SurveyDate, "15.03.2005"}}});
  EXPECT_EQ(NewSurveyRow(survey_), 3);
  EXPECT_EQ(survey_.table.text(Weight, 2), "8,2");
  // An empty survey starts at row 1, without auto-fill.
  Survey empty = NewEmptySurvey();
  for (int c = 1; c < empty.table.columnCount(); ++c) empty.table.setText(c, 1, {});
  EXPECT_EQ(NewSurveyRow(empty), 1);
  EXPECT_TRUE(empty.table.text(Id, 1).isEmpty());
}

TEST_F(SurveyEditing, InsertGrowsTheTableAndDeleteRemovesExactlyTheRows) {
  const auto fillIds = [this](int count) {
    survey_.table.resize(survey_.table.columnCount(), count + 1);
    for (int r = 1; r <= count; ++r) survey_.table.setText(Id, r, QString::number(r));
  };
  const struct Case {
    const char* name;
    int rows;  // data rows, the table has no spare row
    bool insert;
    int top, bottom;
    QStringList ids;  // after, rows 1 .. (rows + 1 for insert)
  } cases[] = {
      {"insert in the middle", 4, true, 2, 2, {"1", "", "2", "3", "4"}},
      {"insert at the last row", 4, true, 4, 4, {"1", "2", "3", "", "4"}},
      {"insert at the first row", 3, true, 1, 1, {"", "1", "2", "3"}},
      {"delete one row", 5, false, 2, 2, {"1", "3", "4", "5", ""}},
      {"delete the last row", 5, false, 5, 5, {"1", "2", "3", "4", ""}},
      {"delete several rows", 6, false, 2, 4, {"1", "5", "6", "", "", ""}},
      {"delete every row", 3, false, 1, 3, {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fillIds(c.rows);
    const int before = survey_.table.rowCount();
    if (c.insert) {
      InsertSurveyRow(survey_, c.top);
      EXPECT_EQ(survey_.table.rowCount(), before + 1);
    } else {
      DeleteSurveyRows(survey_, c.top, c.bottom);
      EXPECT_EQ(survey_.table.rowCount(), before);
    }
    EXPECT_EQ(Column(Id, 1, static_cast<int>(c.ids.size())), c.ids);
    EXPECT_EQ(survey_.table.text(0, survey_.table.rowCount() - 1),
              QString::number(survey_.table.rowCount() - 1));
  }
}

TEST_F(SurveyEditing, SortIsStableByNumberOrByLowerCaseText) {
  const struct Case {
    int column;
    QStringList keys;
    QStringList sorted;
  } cases[] = {
      {Id, {"10", "9", "100"}, {"9", "10", "100"}},
      {Sex, {"m", "f", "m", "f"}, {"f", "f", "m", "m"}},
      {Household, {"3", "", "1,5"}, {"", "1,5", "3"}},
      {40, {"b", "ab", "B", "Ab"}, {"ab", "Ab", "b", "B"}},
      {40, {"ba", "bz", "b"}, {"b", "ba", "bz"}},
      {40, {"10", "x", "9"}, {"10", "9", "x"}},  // one text: all sort as text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.join(QLatin1Char(',')).toStdString());
    survey_ = NewEmptySurvey();
    survey_.table.resize(41, 10);
    for (int r = 1; r <= c.keys.size(); ++r) {
      survey_.table.setText(Cluster, r, "1");
      survey_.table.setText(c.column, r, c.keys[r - 1]);
      survey_.table.setText(Muac, r, QStringLiteral("row%1").arg(r));
    }
    SortSurveyRows(survey_, c.column);
    EXPECT_EQ(Column(c.column, 1, static_cast<int>(c.keys.size())), c.sorted);
    // Every cell moves with its row.
    for (int r = 1; r <= c.keys.size(); ++r) {
      const int from = survey_.table.text(Muac, r).mid(3).toInt();
      EXPECT_EQ(survey_.table.text(c.column, r), c.keys[from - 1]);
    }
  }
}

TEST_F(SurveyEditing, AddingAVariableInMemory) {
  EXPECT_EQ(VariableName("weightbirth"), "WEIGHTBI");
  TextTable& t = survey_.table;
  EXPECT_EQ(AddSurveyVariable(survey_, EstimatedBirthDate, "CODE"), 0);  // a standard column
  EXPECT_EQ(AddSurveyVariable(survey_, 40, ""), 0);
  // Beyond the named columns: at the first column after them.
  EXPECT_EQ(AddSurveyVariable(survey_, 39, "A"), kFirstUserColumn);
  t.setText(kFirstUserColumn, 1, "a1");
  survey_.variables[kFirstUserColumn].label = "label of A";
  // At a named column: the named columns from there move right.
  const int columns = t.columnCount();
  EXPECT_EQ(AddSurveyVariable(survey_, kFirstUserColumn, "B"), kFirstUserColumn);
  EXPECT_EQ(t.columnCount(), columns + 1);
  EXPECT_EQ(t.text(kFirstUserColumn, 0), "B");
  EXPECT_TRUE(t.text(kFirstUserColumn, 1).isEmpty());
  EXPECT_EQ(t.text(kFirstUserColumn + 1, 0), "A");
  EXPECT_EQ(t.text(kFirstUserColumn + 1, 1), "a1");
  EXPECT_EQ(survey_.variables[kFirstUserColumn].name, "B");
  EXPECT_EQ(survey_.variables[kFirstUserColumn].type, "numeric");
  EXPECT_EQ(survey_.variables[kFirstUserColumn + 1].label, "label of A");
}

TEST_F(SurveyEditing, DeletingAVariableInMemory) {
  TextTable& t = survey_.table;
  for (const char* name : {"A", "B", "C"})
    AddSurveyVariable(survey_, LastHeaderColumn(t) + 1, name);
  t.setText(kFirstUserColumn + 1, 1, "b1");
  t.setText(kFirstUserColumn + 2, 1, "c1");
  survey_.variables[kFirstUserColumn + 2].label = "label of C";

  EXPECT_FALSE(DeleteSurveyVariable(survey_, EstimatedBirthDate));
  EXPECT_EQ(t.text(EstimatedBirthDate, 0), "EDOB");
  ASSERT_TRUE(DeleteSurveyVariable(survey_, kFirstUserColumn + 1));
  EXPECT_EQ(t.text(kFirstUserColumn, 0), "A");
  EXPECT_EQ(t.text(kFirstUserColumn + 1, 0), "C");
  EXPECT_EQ(t.text(kFirstUserColumn + 1, 1), "c1");
  EXPECT_TRUE(t.text(kFirstUserColumn + 2, 0).isEmpty());
  EXPECT_EQ(survey_.variables[kFirstUserColumn + 1].name, "C");
  EXPECT_EQ(survey_.variables[kFirstUserColumn + 1].label, "label of C");
  EXPECT_TRUE(survey_.variables[kFirstUserColumn + 2].name.isEmpty());
}

TEST_F(SurveyEditing, AColumnTypedIntoWithoutANameGetsOneBesideTheNamedOnes) {
  TextTable& t = survey_.table;
  AddSurveyVariable(survey_, kFirstUserColumn, "A");
  t.setText(38, 3, "typed");
  EXPECT_EQ(NameSurveyColumn(survey_, 38, "NOTE"), kFirstUserColumn + 1);
  EXPECT_EQ(t.text(kFirstUserColumn + 1, 0), "NOTE");
  EXPECT_EQ(t.text(kFirstUserColumn + 1, 3), "typed");
  EXPECT_TRUE(t.text(38, 3).isEmpty());
  EXPECT_EQ(survey_.variables[kFirstUserColumn + 1].name, "NOTE");
  EXPECT_EQ(NameSurveyColumn(survey_, Muac, "X"), 0);
}

TEST_F(SurveyEditing, RowsFoundForGoToCaptionAndLastRow) {
  survey_.table.resize(survey_.table.columnCount(), 80);
  Fill({{{SurveyDate, "1.1.2005"}, {Id, "5"}, {Sex, "m"}},
        {{Cluster, "1"}, {Id, "7"}},
        {{Id, "9"}}});
  survey_.table.setText(Sex, 57, "f");
  EXPECT_EQ(RecordCount(survey_.table), 57);
  EXPECT_EQ(FindIdRow(survey_.table, "7"), 2);
  EXPECT_EQ(FindIdRow(survey_.table, "8"), 0);
  EXPECT_EQ(LastDataRow(survey_.table), 2);
  survey_.table.setText(Sex, 57, {});
  EXPECT_EQ(RecordCount(survey_.table), 1);
}

TEST_F(SurveyEditing, EnterAfterSurveyDatesKeepsTwentySpareRows) {
  TextTable& t = survey_.table;
  t.resize(t.columnCount(), 20);
  for (int r = 1; r <= 5; ++r) t.setText(SurveyDate, r, "1.1.2005");
  EnsureRowsAfterDates(t);
  EXPECT_EQ(t.rowCount(), 26);
  EnsureRowsAfterDates(t);
  EXPECT_EQ(t.rowCount(), 26);
}

TEST_F(SurveyEditing, PastedTextGrowsTheTableAndIsComputed) {
  const std::vector<QStringList> cells =
      ParseTabText("1\t1\t5\t1\tmale\r\n1\t1\t6\t2\tfemale\r\n1\t1\t7\t3\t2\r\n");
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], (QStringList{"1", "1", "5", "1", "male"}));
  EXPECT_EQ(ParseTabText("a\tb\nc").size(), 2u);
  EXPECT_EQ(ParseTabText("a\r\n\r\nb\r\n").size(), 3u);  // an empty line inside stays

  const int rows = survey_.table.rowCount();
  const int columns = survey_.table.columnCount();
  PasteIntoSurvey(survey_, Cluster, 2, cells, Standard());
  const TextTable& t = survey_.table;
  EXPECT_EQ(Column(Sex, 2, 4), (QStringList{"m", "f", "f"}));
  EXPECT_EQ(Column(Id, 2, 4), (QStringList{"5", "6", "7"}));
  EXPECT_EQ(t.rowCount(), rows + 20);
  EXPECT_EQ(t.columnCount(), columns + 10);
  EXPECT_EQ(t.text(0, rows + 19), QString::number(rows + 19));

  // Weight and months pasted: the row is computed at once.
  PasteIntoSurvey(survey_, Months, 2, ParseTabText("12\t9,5\tn\tl\t75\n"), Standard());
  EXPECT_FALSE(t.text(Waz, 2).isEmpty());
  EXPECT_FALSE(t.text(Flag, 2).isEmpty());

  // Near the limit the table stops at 255 columns.
  survey_.table.resize(250, t.rowCount());
  PasteIntoSurvey(survey_, 240, 1, ParseTabText(QString(30, '\t') + "x"), Standard());
  EXPECT_EQ(t.columnCount(), 255);
}

TEST_F(SurveyEditing, SpreadsheetExportIsTheTableInMemory) {
  TextTable& t = survey_.table;
  AddSurveyVariable(survey_, kFirstUserColumn, "NAME");
  Fill({{{SurveyDate, "15.03.2005"},
         {Cluster, "1"},
         {Id, "1"},
         {Sex, "f"},
         {Weight, "9,5"},
         {kFirstUserColumn, "Müller"}},
        {{SurveyDate, "15.03.2005"}},  // dates only: not a row of the file
        {{Id, "3"}, {Sex, "m"}, {kFirstUserColumn, "=SUM(A1)"}}});
  const QString text = SpreadsheetExport(survey_, "Reference: QOR standards");
  const QStringList lines = text.split('\n');
  ASSERT_EQ(lines.size(), 5);  // header, two rows, reference, after the last line end
  EXPECT_TRUE(lines[0].startsWith("Surveydate\tCluster\tTeam\tID\t"));
  EXPECT_TRUE(lines[0].endsWith("EDOB\tNAME\t\t"));
  EXPECT_TRUE(lines[1].startsWith("15.03.2005\t1\t\t1\t\tf\t\t\t9,5\t"));
  EXPECT_TRUE(lines[1].contains("\tMüller\t"));
  EXPECT_TRUE(lines[2].contains("\t=SUM(A1)\t"));
  EXPECT_EQ(lines[3], "Reference: QOR standards");
  EXPECT_TRUE(lines[4].isEmpty());
  // Nothing of the table changed.
  EXPECT_EQ(t.text(SurveyDate, 2), "15.03.2005");
}

}  // namespace
