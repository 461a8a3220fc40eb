// The milestone rules over a visit table, without a window: the colour of a
// bar, the visits the window lists, storing, carrying forward and Reset.
#include "milestones/milestone_visits.h"

#include <gtest/gtest.h>

#include "common/qstring_print.h"
#include "common/regional.h"

namespace {

// Exercises the milestone rules on plain values and on an in-memory visit table. The table tests
// share a fixture that is rebuilt before each of them. ListVisits decides which rows take part,
// and its result limits where ForwardFill and StoreVisit may write. Both of these and
// ResetMilestone return whether a cell changed, so the tests check that result along with the
// cells. Rows and milestones count from 1, while list entries and the elements of MilestoneStates
// count from 0.
TEST(MilestoneColour, FollowsTheBoxesTheAgeAndTheEarlierVisits) {
  using C = MilestoneColour;
  const MilestoneState none;
  // MilestoneState takes assessed first and observed second. The EarlierVisit rows below give age,
  // observed, assessed, so {10, "n", "y"} is a miss at 10 months.
  const MilestoneState assessed{true, false};
  const MilestoneState observed{true, true};
  // The boundary cases repeat the literal 9.4 as an age, so the comparison with the window end is
  // exactly equal and not a matter of rounding.
  const double sitting = 9.4;
  const double walking = 18.0;
  struct Case {
    const char* what;
    double windowEnd;
    double months;
    MilestoneState shown;
    std::vector<EarlierVisit> earlier;  // most recent first
    C expected;
  } const cases[] = {
      {"observed past the end after an earlier miss past it",
       walking,
       19,
       observed,
       {{18.5, "n", "y"}},
       C::Lime},
      {"observed past the end, no earlier visit", walking, 19, observed, {}, C::Green},
      {"observed past the end, the earlier miss inside the window",
       walking,
       19,
       observed,
       {{17.5, "n", "y"}},
       C::Green},
      {"observed right at the end: not above it",
       walking,
       18.0,
       observed,
       {{18.5, "n", "y"}},
       C::Green},
      {"assessed, not observed, at the window end", sitting, 9.4, assessed, {}, C::Red},
      {"assessed, not observed, past the end", sitting, 12, assessed, {}, C::Red},
      {"assessed, not observed, just below the end", sitting, 9.39, assessed, {}, C::Blue},
      {"not assessed, never before", sitting, 12, none, {}, C::Grey},
      {"not assessed, missed earlier past the end", sitting, 12, none, {{10, "n", "y"}}, C::Rose},
      {"not assessed, missed earlier at the end itself",
       sitting,
       12,
       none,
       {{9.4, "n", "y"}},
       C::Grey},
      {"not assessed, missed earlier but not assessed then",
       sitting,
       12,
       none,
       {{10, "n", "n"}},
       C::Grey},
      {"not assessed, achieved earlier inside the window",
       sitting,
       12,
       none,
       {{8, "y", "y"}},
       C::Green},
      {"an empty earlier cell is not a miss", sitting, 12, none, {{10, "", "y"}}, C::Grey},
      {"the oldest matching visit decides: Green oldest",
       sitting,
       12,
       none,
       {{10, "n", "y"}, {8, "y", "y"}},
       C::Green},
      {"the oldest matching visit decides: Rose oldest",
       sitting,
       12,
       none,
       {{8, "y", "y"}, {10, "n", "y"}},
       C::Rose},
      {"the oldest matching visit decides past unmatched ones",
       sitting,
       12,
       none,
       {{11, "n", "y"}, {10.5, "", ""}, {8, "n", "y"}},
       C::Rose},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColourOf(c.windowEnd, c.months, c.shown, c.earlier), c.expected) << c.what;
}

class MilestoneTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before any date is read: the dates below are day first, so 01.04.2005 is 1
    // April.
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    // Four visits, then a row without date and one more dated row below it.
    const char* dates[] = {"01.04.2005", "01.07.2005", "01.10.2005",
                           "01.01.2006", "",           "01.03.2006"};
    for (int r = 1; r <= 6; ++r) visits.setText(kMilestoneDateColumn, r, dates[r - 1]);
    // Sitting assessed and observed at visit 2; crawling assessed at visit 1.
    visits.setText(AssessedColumn(1), 2, "y");
    visits.setText(ObservedColumn(1), 2, "y");
    visits.setText(AssessedColumn(3), 1, "y");
    // An explicit "n" is a recorded miss, unlike an empty cell; it must not be carried to later
    // visits.
    visits.setText(ObservedColumn(3), 1, "n");
  }
  void TearDown() override { DetectRegionalFormatsFrom(QLatin1Char('.'), "%Y-%m-%d"); }

  // Element 0 holds row 1, so the expected lists below read from visit 1 to row 6, with the
  // undated row fifth.
  QStringList column(int c) const {
    QStringList texts;
    for (int r = 1; r <= 6; ++r) texts << visits.text(c, r);
    return texts;
  }

  TextTable visits{33, 100};
  const QDate birth{2005, 1, 1};
};

TEST_F(MilestoneTableTest, TheListEndsAtTheFirstRowWithoutDate) {
  const ListedVisits listed = ListVisits(visits);
  EXPECT_EQ(listed.rows, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(listed.dates.back(), "01.01.2006");
  EXPECT_EQ(listed.entryOf(3), 2);
  EXPECT_EQ(listed.entryOf(6), std::nullopt) << "below the gap";
  EXPECT_EQ(listed.entryOf(5), std::nullopt);
}

TEST_F(MilestoneTableTest, AnObservedMilestoneIsCarriedToLaterListedVisitsOnly) {
  const ListedVisits listed = ListVisits(visits);
  // Row 6 lies below the gap. Its "n" would turn to "y" if carrying ran past the listed rows.
  visits.setText(ObservedColumn(1), 6, "n");
  EXPECT_TRUE(ForwardFill(visits, listed));
  EXPECT_EQ(column(ObservedColumn(1)), (QStringList{"", "y", "y", "y", "", "n"}));
  EXPECT_EQ(column(AssessedColumn(1)), (QStringList{"", "y", "", "", "", ""}))
      << "assessed is not carried";
  EXPECT_EQ(column(ObservedColumn(3)), (QStringList{"n", "", "", "", "", ""}));
  EXPECT_FALSE(ForwardFill(visits, listed)) << "nothing left to change";
}

TEST_F(MilestoneTableTest, StoringWritesTheBoxesAndCarriesForward) {
  const ListedVisits listed = ListVisits(visits);
  MilestoneStates states;
  // Element 1 is milestone 2, so it lands in AssessedColumn(2) and ObservedColumn(2).
  states[1] = {true, true};   // standing with assistance achieved
  states[4] = {true, false};  // standing alone assessed
  EXPECT_TRUE(StoreVisit(visits, listed, 3, states));
  QStringList row3;
  // Relies on the twelve columns lying side by side, assessed then observed for each milestone.
  // Unticked boxes are stored as "n", not left empty.
  for (int c = AssessedColumn(1); c <= ObservedColumn(6); ++c) row3 << visits.text(c, 3);
  // The sitting achieved at visit 2 stays achieved at visit 3, whatever
  // its box says.
  EXPECT_EQ(row3, (QStringList{"n", "y", "y", "y", "n", "n", "n", "n", "y", "n", "n", "n"}));
  EXPECT_EQ(column(ObservedColumn(2)), (QStringList{"", "", "y", "y", "", ""}));
  EXPECT_EQ(column(ObservedColumn(1)), (QStringList{"", "y", "y", "y", "", ""}));
  // Sitting is unticked in states yet its observed cell stays "y"; that must not count as a
  // change.
  EXPECT_FALSE(StoreVisit(visits, listed, 3, states)) << "the same again changes nothing";
  // A row the list does not hold is never written.
  EXPECT_FALSE(StoreVisit(visits, listed, 6, states));
  EXPECT_EQ(visits.text(AssessedColumn(2), 6), "");
}

TEST_F(MilestoneTableTest, ResetClearsTheShownVisitAndAllEarlierOnes) {
  ForwardFill(visits, ListVisits(visits));
  // Clearing row 3 alone would not last: the "y" at row 2 would be carried forward again by the
  // next ForwardFill. Row 1 was empty and becomes "n" too.
  EXPECT_TRUE(ResetMilestone(visits, 1, 3));
  EXPECT_EQ(column(ObservedColumn(1)), (QStringList{"n", "n", "n", "y", "", ""}));
  EXPECT_EQ(column(AssessedColumn(1)), (QStringList{"", "y", "", "", "", ""}));
  EXPECT_EQ(column(ObservedColumn(3)), (QStringList{"n", "", "", "", "", ""}));
}

TEST_F(MilestoneTableTest, EarlierVisitsAreTheRowsAboveMostRecentFirstSkippingBadDates) {
  // The cell is filled but unreadable, so row 2 drops out while row 1 above it still counts.
  visits.setText(kMilestoneDateColumn, 2, "1.7.x");
  const std::vector<EarlierVisit> earlier = EarlierVisits(visits, 3, 4, birth);
  ASSERT_EQ(earlier.size(), 2u);
  // Ages are days since birth divided by 30.4375, here about 8.97 months.
  EXPECT_NEAR(earlier[0].months, 273 / 30.4375, 1e-9);  // 1 Oct 2005
  EXPECT_NEAR(earlier[1].months, 90 / 30.4375, 1e-9);   // 1 Apr 2005
  EXPECT_EQ(earlier[1].assessed, "y");
  EXPECT_EQ(earlier[1].observed, "n");
  EXPECT_EQ(VisitAgeDays(visits, 2, birth), std::nullopt);
  EXPECT_EQ(VisitAgeDays(visits, 1, QDate()), std::nullopt) << "birth unknown";
}

}  // namespace
