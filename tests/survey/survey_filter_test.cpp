// The survey filter: which rows meet the conditions, and the state that
// keeps the full table while a filter is active.
#include "survey/survey_filter.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include "survey/survey_columns.h"
#include "survey/survey_editing.h"
#include "survey_file_support.h"
#include "typed_rows_fixture.h"

namespace {

using namespace SurveyColumn;
using namespace survey_test;

// Every survey in these tests is started on this fixed day, the same one the fixture types as its
// survey date, so results do not depend on the clock.
const QDate kToday(2006, 2, 17);

// The cells one condition test looks at: a one-column table whose rows
// hold the given texts.
TextTable Column(const QStringList& cells) {
  TextTable t(2, static_cast<int>(cells.size()) + 1);
  t.setText(1, 0, QStringLiteral("V"));
  for (int r = 0; r < cells.size(); ++r) t.setText(1, r + 1, cells[r]);
  return t;
}

// One parameter set of the condition test. The name becomes part of the GoogleTest test name, so
// it must be unique and use only letters, digits and underscores.
struct ConditionCase {
  const char* name;
  FilterConditions conditions;
  QStringList cells;
  std::vector<int> expected;  // rows kept
};

class FilterConditionTest : public ::testing::TestWithParam<ConditionCase> {
 protected:
  // With German settings the cases can mix "30,5" and "35.01" in one column and show that both are
  // read as numbers. TearDown goes back to ISO because the setting outlasts the single test.
  void SetUp() override { Use(kGerman); }
  void TearDown() override { Use(kIso); }
};

TEST_P(FilterConditionTest, SelectsTheRowsMeetingEveryFilledCondition) {
  const ConditionCase& c = GetParam();
  EXPECT_EQ(SelectRows(Column(c.cells), 1, c.conditions), c.expected);
}

// Up to three alternatives; a text left empty takes no part in the comparison, so Equal("f", "",
// "m") asks for f or m and does not pick empty cells.
FilterConditions Equal(QString a, QString b = {}, QString c = {}) {
  FilterConditions f;
  f.equal = {a, b, c};
  return f;
}
FilterConditions NotEqual(QString a, QString b = {}, QString c = {}) {
  FilterConditions f;
  f.notEqual = {a, b, c};
  return f;
}
// The bounds are passed as typed text, not as numbers, so cases can also give an empty or
// unreadable one. An empty bound leaves that end open.
FilterConditions Range(QString low, QString high) {
  FilterConditions f;
  f.atLeast = low;
  f.atMost = high;
  return f;
}

// Expected rows are positions in these lists plus one. In kSexes only rows 1 and 6 are exactly
// "f"; "F" and " f" must not match. In kClusters "33" in row 4 shows that "3" is compared with the
// whole text, not a part of it.
const QStringList kSexes = {"f", "m", "", "F", " f", "f"};
const QStringList kMonths = {"23.99", "24", "24.00", "30,5", "35", "35.01", "", "abc", "-1", "60"};
const QStringList kClusters = {"3", "4", "", "33", "3", "5"};

// Both ends of a range belong to it: from 24 to 35 keeps 24, 24.00, 30,5 and 35 (rows 2 to 5) and
// drops 23.99 and 35.01. Range conditions pass over empty and unreadable cells, while a not-equal
// condition keeps empty ones. If no usable condition is left, as with bounds "x" and " ", the
// result is no rows rather than all of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterConditionTest,
    ::testing::Values(
        ConditionCase{"GirlsOnlyExactText", Equal("f"), kSexes, {1, 6}},
        ConditionCase{"EqualToAnyOfTheTexts", Equal("f", "", "m"), kSexes, {1, 2, 6}},
        ConditionCase{"EqualNeverMatchesAnEmptyCell", Equal("", "f"), kSexes, {1, 6}},
        ConditionCase{"MonthsTwentyFourToThirtyFive", Range("24", "35"), kMonths, {2, 3, 4, 5}},
        ConditionCase{"AtMostNeverMatchesEmptyOrUnreadable", Range("", "0"), kMonths, {9}},
        ConditionCase{
            "AtLeastNeverMatchesEmptyOrUnreadable", Range("35,005", ""), kMonths, {6, 10}},
        ConditionCase{"ABoundThatIsNoNumberTakesNoPart", Range("x", "24"), kMonths, {1, 2, 3, 9}},
        ConditionCase{"NoConditionSelectsNothing", Range("x", " "), kMonths, {}},
        ConditionCase{"NotEqualKeepsEmptyRows", NotEqual("3"), kClusters, {2, 3, 4, 6}},
        ConditionCase{"NotEqualToNoneOfTheTexts", NotEqual("", "3", "5"), kClusters, {2, 3, 4}}),
    [](const ::testing::TestParamInfo<ConditionCase>& test) {
      return std::string(test.param.name);
    });

TEST(FilterConditions, ConditionsOfDifferentKindsMustAllHold) {
  TextTable t = Column({"4", "", "3", "12", "7"});
  // The range alone keeps 4 and 7 (rows 1 and 5), and the not-equal text then removes 7. Naming 7
  // in the equal list does not bring it back, and asking for 12 leaves nothing because 12 is above
  // the range.
  FilterConditions f = Range("4", "10");
  f.notEqual = {"7", "", ""};
  EXPECT_EQ(SelectRows(t, 1, f), (std::vector<int>{1}));
  f.equal = {"4", "7", ""};
  EXPECT_EQ(SelectRows(t, 1, f), (std::vector<int>{1}));
  f.equal = {"12", "", ""};
  EXPECT_TRUE(SelectRows(t, 1, f).empty());
}

// A survey of ten children: sex alternating f, m; months 20, 22, ... 38;
// clusters 1, 2, 3, 1, 2, ...; row 11 on empty.
class SurveyFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Use(kIso);
    NewSurvey(doc, kToday);
    TextTable& t = doc.survey.table;
    // Thirty rows are the heading, ten children and 19 empty rows, which the tests on empty rows
    // and on the unchanged row count rely on.
    t.resize(t.columnCount(), 30);
    for (int r = 1; r <= 10; ++r) {
      t.setText(SurveyDate, r, "2006-02-17");
      t.setText(Id, r, QString::number(r));
      t.setText(Cluster, r, QString::number((r - 1) % 3 + 1));
      t.setText(Sex, r, r % 2 ? "f" : "m");
      t.setText(Months, r, QString::number(18 + 2 * r));
      t.setText(Weight, r, "11.5");
      t.setText(Measure, r, "h");
      t.setText(Height, r, "85");
    }
    // The computed cells must be filled before the copy is taken, since full is what a removed
    // filter has to reproduce cell by cell, z-scores included.
    RecalculateAll(doc.survey, Standard());
    full = doc.survey.table;
  }

  // Gives the children in table order and skips rows without an Id, so a lost, doubled or
  // reordered child shows up in the comparison.
  QStringList ids() const {
    QStringList result;
    const TextTable& t = doc.survey.table;
    for (int r = 1; r < t.rowCount(); ++r)
      if (!t.text(Id, r).isEmpty()) result << t.text(Id, r);
    return result;
  }
  // Compares size, headings and row numbers as well as the data, so a restored table must match in
  // its empty rows too.
  static bool SameTexts(const TextTable& a, const TextTable& b) {
    if (a.columnCount() != b.columnCount() || a.rowCount() != b.rowCount()) return false;
    for (int r = 0; r < a.rowCount(); ++r)
      for (int c = 0; c < a.columnCount(); ++c)
        if (a.text(c, r) != b.text(c, r)) return false;
    return true;
  }

  SurveyDocument doc;
  TextTable full;
  SurveyFilter filter;
};

TEST_F(SurveyFilterTest, GirlsOnlyThenRemoveBringsBackEveryRow) {
  ASSERT_TRUE(filter.apply(doc, Sex, Equal("f")));
  EXPECT_TRUE(doc.filterActive);
  EXPECT_TRUE(filter.hasBackup());
  // Odd rows are the girls. They move up to rows 1 to 5, so filtered row 2 is the former row 3,
  // and its months and z-score must have moved with it.
  EXPECT_EQ(ids(), QStringList({"1", "3", "5", "7", "9"}));
  const TextTable& t = doc.survey.table;
  EXPECT_EQ(t.rowCount(), full.rowCount());
  EXPECT_EQ(t.text(0, 3), "3");  // renumbered
  EXPECT_EQ(t.text(Months, 2), full.text(Months, 3));
  EXPECT_EQ(t.text(Whz, 2), full.text(Whz, 3));
  EXPECT_EQ(t.text(Sex, 0), "Sex");
  // While the filter is active a plain save is refused, as it would put the reduced table in place
  // of the full one.
  EXPECT_EQ(DecideSave(doc).step, SaveStep::Refuse);

  ASSERT_TRUE(filter.remove(doc, &Table()));
  EXPECT_FALSE(doc.filterActive);
  EXPECT_FALSE(filter.hasBackup());
  EXPECT_TRUE(SameTexts(doc.survey.table, full));
}

TEST_F(SurveyFilterTest, MonthsRangeInOneGoKeepsEachRowOnce) {
  ASSERT_TRUE(filter.apply(doc, Months, Range("24", "35")));
  // Months 24, 26, ... 34 are rows 3..8.
  EXPECT_EQ(ids(), QStringList({"3", "4", "5", "6", "7", "8"}));
}

TEST_F(SurveyFilterTest, ClusterNotThreeKeepsTheEmptyRows) {
  // Clusters run 1, 2, 3, 1 and so on, so children 3, 6 and 9 drop out. The other seven fill rows
  // 1 to 7, which makes row 8 the first empty one.
  ASSERT_TRUE(filter.apply(doc, Cluster, NotEqual("3")));
  EXPECT_EQ(ids(), QStringList({"1", "2", "4", "5", "7", "8", "10"}));
  // The 19 empty rows below the children are kept too, after them.
  const TextTable& t = doc.survey.table;
  EXPECT_TRUE(t.text(Sex, 8).isEmpty());
  EXPECT_EQ(t.text(0, t.rowCount() - 1), QString::number(t.rowCount() - 1));
}

TEST_F(SurveyFilterTest, ASecondFilterNarrowsAndRemoveGivesTheFullTable) {
  ASSERT_TRUE(filter.apply(doc, Sex, Equal("f")));
  // The girls are 20, 24, 28, 32 and 36 months old, so 26 and up leaves 5, 7 and 9. The second
  // apply must keep the first backup; a fresh one would hold only the five girls, and remove would
  // lose the boys.
  ASSERT_TRUE(filter.apply(doc, Months, Range("26", "")));
  EXPECT_EQ(ids(), QStringList({"5", "7", "9"}));
  ASSERT_TRUE(filter.remove(doc, &Table()));
  EXPECT_TRUE(SameTexts(doc.survey.table, full));
}

TEST_F(SurveyFilterTest, AFlagWithoutABackupStillKeepsTheFullTable) {
  // The flag is set by hand with no backup behind it. Apply must still take one here, or remove
  // would have nothing to restore.
  doc.filterActive = true;
  ASSERT_TRUE(filter.apply(doc, Sex, Equal("m")));
  ASSERT_TRUE(filter.remove(doc, &Table()));
  EXPECT_TRUE(SameTexts(doc.survey.table, full));
}

TEST_F(SurveyFilterTest, NoConditionChangesNothing) {
  EXPECT_FALSE(filter.apply(doc, Sex, FilterConditions{}));
  EXPECT_FALSE(doc.filterActive);
  EXPECT_FALSE(filter.hasBackup());
  EXPECT_TRUE(SameTexts(doc.survey.table, full));
}

TEST_F(SurveyFilterTest, EditsWhileFilteredAreNoticed) {
  ASSERT_TRUE(filter.apply(doc, Sex, Equal("f")));
  EXPECT_FALSE(filter.editedSinceFilter(doc));
  // A reference switch rewrites only computed cells: no edit of the user's.
  SwitchReference(doc.survey, Nchs());
  EXPECT_FALSE(filter.editedSinceFilter(doc));

  // Each change is made on its own copy of the document, so every check starts from the same
  // unedited filtered state.
  SurveyDocument typed = doc;
  typed.survey.table.setText(Weight, 2, "12");
  EXPECT_TRUE(filter.editedSinceFilter(typed));
  SurveyDocument newRow = doc;
  // Only rows 1 to 5 hold girls, so this types into an empty row. The next case changes a heading
  // in row 0, which counts as an edit as well.
  newRow.survey.table.setText(Id, 7, "99");
  EXPECT_TRUE(filter.editedSinceFilter(newRow));
  SurveyDocument newVariable = doc;
  newVariable.survey.table.setText(34, 0, "Village");
  EXPECT_TRUE(filter.editedSinceFilter(newVariable));
  // Spare rows a save appends are no change; a child typed into them is.
  SurveyDocument grown = doc;
  grown.survey.table.resize(grown.survey.table.columnCount(), 60);
  EXPECT_FALSE(filter.editedSinceFilter(grown));
  grown.survey.table.setText(Sex, 55, "m");
  EXPECT_TRUE(filter.editedSinceFilter(grown));
}

TEST_F(SurveyFilterTest, RemoveAfterAReferenceSwitchRecomputesTheRestoredRows) {
  ASSERT_TRUE(filter.apply(doc, Sex, Equal("f")));
  // The backup was taken before the switch and still holds z-scores of the old reference, so
  // remove has to recompute them after putting the rows back.
  doc.selector = kReferenceNchs;
  SwitchReference(doc.survey, Nchs());
  ASSERT_TRUE(filter.remove(doc, &Table()));

  // The expected table is built without the filter, by switching the untouched full table to the
  // same reference. The last check makes sure the two references really differ in row 2; otherwise
  // equality would prove nothing.
  Survey nchs;
  nchs.table = full;
  nchs.variables = doc.survey.variables;
  SwitchReference(nchs, Nchs());
  EXPECT_TRUE(SameTexts(doc.survey.table, nchs.table));
  EXPECT_NE(doc.survey.table.text(Whz, 2), full.text(Whz, 2));  // not the old reference's
}

TEST_F(SurveyFilterTest, ForgetDropsTheBackupOfAGoneSurvey) {
  ASSERT_TRUE(filter.apply(doc, Sex, Equal("f")));
  NewSurvey(doc, kToday);
  // After forget, remove must fail and leave the new survey alone instead of writing the old
  // survey's rows over it.
  filter.forget();
  const TextTable fresh = doc.survey.table;
  EXPECT_FALSE(filter.hasBackup());
  EXPECT_FALSE(filter.editedSinceFilter(doc));
  EXPECT_FALSE(filter.remove(doc, &Table()));
  EXPECT_TRUE(SameTexts(doc.survey.table, fresh));
}

// The row New row filled below the children is no record in the filtered
// table either (a Save as of the filtered rows leaves it out), and it is
// one again after the filter is removed.
TEST_F(SurveyFilterTest, AnAutoFilledRowKeepsItsMarkThroughTheFilter) {
  // Children fill rows 1 to 10, so the new row is 11, and with cluster 1 it passes the filter. The
  // kept rows 1, 4, 7, 10 and 11 become rows 1 to 5, so the mark has to move from 11 to 5 and back
  // again on removal.
  ASSERT_EQ(NewSurveyRow(doc.survey), 11);
  ASSERT_EQ(doc.survey.table.text(Cluster, 11), "1");
  ASSERT_TRUE(filter.apply(doc, Cluster, Equal("1")));
  EXPECT_EQ(ids(), QStringList({"1", "4", "7", "10", "11"}));
  EXPECT_TRUE(IsSurveyRecord(doc.survey, 4));
  EXPECT_FALSE(IsSurveyRecord(doc.survey, 5));
  EXPECT_TRUE(IsUntouchedAutoFill(doc.survey, 5));
  ASSERT_TRUE(filter.remove(doc, &Table()));
  EXPECT_TRUE(IsUntouchedAutoFill(doc.survey, 11));
  EXPECT_TRUE(IsSurveyRecord(doc.survey, 10));

  // Not chosen, it leaves no mark on a filtered row.
  ASSERT_TRUE(filter.apply(doc, Sex, Equal("f")));
  EXPECT_TRUE(doc.survey.autoFilled.empty());
  ASSERT_TRUE(filter.remove(doc, &Table()));
  EXPECT_TRUE(IsUntouchedAutoFill(doc.survey, 11));
}

TEST_F(SurveyFilterTest, SaveAsWhileFilteredThenRemoveIsNotTheSavedFile) {
  QTemporaryDir dir;
  doc.fileName = dir.filePath("all.qns");
  ASSERT_TRUE(filter.apply(doc, Sex, Equal("m")));
  EXPECT_FALSE(filter.restoreDiffersFromFile(doc));
  QString error;
  // Saving under a new name makes the filtered rows a survey of their own, so the active flag goes
  // off. The backup stays, but now belongs to all.qns while the document is boys.qns, which is the
  // difference restoreDiffersFromFile reports.
  ASSERT_TRUE(SaveSurveyAs(doc, dir.filePath("boys"), &error)) << error.toStdString();
  EXPECT_FALSE(doc.filterActive);
  EXPECT_TRUE(filter.hasBackup());
  EXPECT_TRUE(filter.restoreDiffersFromFile(doc));
  // Removing the filter now would give the full table back its own name.
  {
    // The removal is tried on copies of both document and filter, because the steps below still
    // need the saved boys and the old backup.
    SurveyDocument copy = doc;
    SurveyFilter again = filter;
    ASSERT_TRUE(again.remove(copy, &Table()));
    EXPECT_EQ(copy.fileName, dir.filePath("all.qns"));
  }
  // What was typed before Save as is in boys.qns; only later typing counts.
  doc.survey.table.setText(Weight, 1, "13");
  EXPECT_TRUE(filter.editedSinceFilter(doc));
  // Takes the present table as the new starting point for edits, so the weight just typed no
  // longer counts.
  filter.noteSaved(doc);
  EXPECT_FALSE(filter.editedSinceFilter(doc));

  // A filter now starts from the saved boys: its backup is that table.
  const TextTable boys = doc.survey.table;
  // With the flag off, apply replaces the old backup. The boys aged 22 and 26 months stay, and
  // remove brings back five boys under boys.qns, not the ten children of all.qns.
  ASSERT_TRUE(filter.apply(doc, Months, Range("", "26")));
  EXPECT_EQ(ids(), QStringList({"2", "4"}));
  EXPECT_FALSE(filter.restoreDiffersFromFile(doc));
  ASSERT_TRUE(filter.remove(doc, &Table()));
  EXPECT_EQ(ids(), QStringList({"2", "4", "6", "8", "10"}));
  EXPECT_EQ(doc.fileName, dir.filePath("boys.qns"));
}

// The survey's filter reads ages, weights and z-scores from the rows'
// current state and keeps the rows the texts keep: a row changed since its
// check, a z-score typed by hand, a cell that is no number.
TEST(SurveyFilterTyped, KeepsTheRowsTheTextsKeep) {
  struct Case {
    int column;
    const char* atLeast;
    const char* atMost;
  };
  // The bounds use decimal commas under every locale tried. Equal bounds, such as -0,5 to -0,5,
  // keep only rows with exactly that value, where a small difference between the stored number and
  // the cell's text would show.
  const Case cases[] = {
      {Months, "12", "40"},    {Months, "", "19"},        {Months, "59,9", ""},
      {WeightFactor, "0", ""}, {WeightFactor, "", "1,5"}, {WeightFactor, "2", "4"},
      {Whz, "-1,234", "0"},    {Whz, "-0,5", "-0,5"},     {Haz, "0", "0"},
      {Haz, "-3", ""},         {Waz, "2,5", "2,5"},       {Baz, "", "-0,01"},
      {MuacZ, "-2", "-1,5"},   {HcZ, "-99", "99"},        {Cluster, "1", "3"},
      {Sex, "1", "2"},         {Muac, "11", "13,5"},      {Muac, "", "11"},
  };
  for (const Regional& locale : kTypedLocales) {
    SCOPED_TRACE(locale.name);
    Use(locale);
    const Survey survey = TypedRowsSurvey();
    // Row 3 has a current state and row 2 has none, so one survey covers both reading the state
    // and falling back to the text.
    ASSERT_NE(CurrentRowState(survey, 3), nullptr);
    ASSERT_EQ(CurrentRowState(survey, 2), nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.column << " " << c.atLeast << " .. " << c.atMost);
      FilterConditions conditions;
      conditions.atLeast = QString::fromUtf8(c.atLeast);
      conditions.atMost = QString::fromUtf8(c.atMost);
      // The same conditions run three ways: on the survey with its row states, on the bare table,
      // and on the survey stripped of its states. All must agree, and the result must not be
      // empty, since three empty lists would agree without testing anything.
      const std::vector<int> typed = SelectRows(survey, c.column, conditions);
      EXPECT_EQ(typed, SelectRows(survey.table, c.column, conditions));
      EXPECT_EQ(typed, SelectRows(WithoutRowStates(survey), c.column, conditions));
      EXPECT_FALSE(typed.empty());
    }
  }
}

}  // namespace
