// The standard and database reports as whole texts, and the figures behind
// them as TSV.
#include <gtest/gtest.h>

#include "fixtures/standin.h"
#include "report_test_support.h"
#include "survey/survey_report.h"

namespace {

using report_test::Child;
using report_test::Lines;
using report_test::MakeSurvey;

// A boy of 10 months; a girl of 30 months with oedema (no weight-based
// z-scores, flag 5; oedema does not touch arm circumference); a girl without
// an age. Clusters 1, 2 and 7.
TextTable ThreeChildren() {
  // Row order matters to tests that edit this table by row: 1 is the boy, 2 the girl with oedema,
  // 3 the girl without an age. No child has a MUAC reading in cm, so the MUAC table can count
  // nobody but the girl with oedema, while MUAC-for-age has a z-score for all three.
  return MakeSurvey({
      {.sex = "m",
       .months = "10.00",
       .whz = "-2.50",
       .haz = "-1.00",
       .waz = "-3.50",
       .baz = " 1.50",
       .cluster = "1",
       .muacz = "-3.20"},
      {.sex = "f",
       .months = "30.00",
       .haz = " 1.50",
       .oedema = "y",
       .flag = "5",
       .cluster = "2",
       .muacz = "-2.50"},
      {.sex = "f",
       .months = "",
       .whz = " 0.50",
       .haz = " 0.00",
       .waz = " 2.50",
       .baz = "-0.50",
       .cluster = "7",
       .muacz = " 0.40"},
  });
}

// Percentage and interval of 0 or 1 child out of 1, 0 out of 2, ...
const QString k0of1 = QStringLiteral(" 0.0\t(0.0%, 50.0%) ");
const QString k1of1 = QStringLiteral("100.0\t(50.0%, 100.0%) ");
const QString k0of2 = QStringLiteral(" 0.0\t(0.0%, 25.0%) ");
// One of two gives an interval wider than the scale on both sides, so it is cut to 0 and 100. The
// same happens with one or two out of three.
const QString k1of2 = QStringLiteral("50.0\t(0.0%, 100.0%) ");
const QString k0of3 = QStringLiteral(" 0.0\t(0.0%, 16.7%) ");
const QString k1of3 = QStringLiteral("33.3\t(0.0%, 100.0%) ");
const QString k2of3 = QStringLiteral("66.7\t(0.0%, 100.0%) ");

// The two leading TABs skip the label and N columns. Each percentage is followed by its interval
// in a cell of its own, so a full long row has 14 cells: label, N, five pairs, mean and SD.
const QString kLongHeading = QStringLiteral(
    "\t\t% < -3SD\t(95% CI)\t% < -2SD\t(95% CI)\t% > +1SD\t(95% CI)\t% > +2SD\t(95% CI)\t"
    "% > +3SD\t(95% CI)\tMean\tSD");
// Used for HA, WA and MUAC-for-age, which have no columns above the mean: a full row has 8 cells.
const QString kShortHeading =
    QStringLiteral("\t\t% < -3SD\t(95% CI)\t% < -2SD\t(95% CI)\tMean\tSD");

// Builds one table by age groups for a data set whose children fall into 6-11 and 24-35 months, or
// into no group. The row arguments start with N and leave out the label; a group without children
// is just "0", with no further cells.
QStringList AgeTable(const QString& label, bool longRow, const QString& total,
                     const QString& sixToEleven, const QString& twentyFourToThirtyFive) {
  // The empty last entry becomes the blank line after the table once the lines are joined, so
  // tables can be appended to one another without a separator.
  return {QStringLiteral("Age groups (months)\tN\t") + label,
          longRow ? kLongHeading : kShortHeading,
          QStringLiteral("Total:\t") + total,
          QStringLiteral("(0-5)\t0"),
          QStringLiteral("(6-11)\t") + sixToEleven,
          QStringLiteral("(12-23)\t0"),
          QStringLiteral("(24-35)\t") + twentyFourToThirtyFive,
          QStringLiteral("(36-47)\t0"),
          QStringLiteral("(48-60)\t0"),
          QString()};
}

// Expected end of the database report, which has no MUAC or combined wasting tables and so lacks
// their notes. The oedema count of 1 is that of ThreeChildren. The empty last entry gives the text
// its final line feed.
const QString kFootnotes = Lines({
    QStringLiteral("\u00B9) Values are based on Growth standard"),
    QStringLiteral("For each indicator all children are included in the evaluation with a "
                   "plausible z-score (defined under variable view)"),
    QStringLiteral("Percentage of weight dependent indicators (<-3SD and <-2SD) includes children "
                   "with oedema (not used for the calculation of the mean z-score)"),
    QStringLiteral("%<-2SD includes %<-3SD; %>+2 includes %>+3; %>+1 SD includes %>+2 SD and "
                   "%>+3 SD"),
    QStringLiteral("Number of children with oedema: 1"),
    QString(),
});

// The standard report's footnotes: the notes on MUAC and combined wasting
// after the note on the SD columns.
const QString kStandardFootnotes = Lines({
    QStringLiteral("\u00B9) Values are based on Growth standard"),
    QStringLiteral("For each indicator all children are included in the evaluation with a "
                   "plausible z-score (defined under variable view)"),
    QStringLiteral("Percentage of weight dependent indicators (<-3SD and <-2SD) includes children "
                   "with oedema (not used for the calculation of the mean z-score)"),
    QStringLiteral("%<-2SD includes %<-3SD; %>+2 includes %>+3; %>+1 SD includes %>+2 SD and "
                   "%>+3 SD"),
    QStringLiteral("MUAC and combined wasting: children of 6-59 months; MUAC cut-offs 125 mm and "
                   "115 mm under either reference; a MUAC reading counts whatever the flag; "
                   "children with oedema count below both cut-offs (not in the mean MUAC)"),
    QStringLiteral("Combined wasting: global = WHZ < -2 or MUAC < 125 mm or oedema; severe = WHZ "
                   "< -3 or MUAC < 115 mm or oedema"),
    QStringLiteral("Number of children with oedema: 1"),
    QString(),
});

// The MUAC and combined wasting tables of a set: the total and the age
// groups' parts within 6-59 months.
QStringList WastingTables(const QString& muacTotal, const QString& muac6to11,
                          const QString& muac24to35, const QString& gamTotal,
                          const QString& gam6to11, const QString& gam24to35) {
  // Both tables share their rows and differ in label and heading. The row arguments follow the
  // convention of AgeTable: N first, no label.
  auto table = [](const QString& label, const QString& heading, const QString& total,
                  const QString& sixToEleven, const QString& twentyFourToThirtyFive) {
    // Unlike AgeTable there is no row for 0-5 months and the last group ends at 59 instead of 60,
    // because these indicators cover 6-59 months.
    return QStringList{QStringLiteral("Age groups (months)\tN\t") + label,
                       heading,
                       QStringLiteral("Total:\t") + total,
                       QStringLiteral("(6-11)\t") + sixToEleven,
                       QStringLiteral("(12-23)\t0"),
                       QStringLiteral("(24-35)\t") + twentyFourToThirtyFive,
                       QStringLiteral("(36-47)\t0"),
                       QStringLiteral("(48-59)\t0"),
                       QString()};
  };
  // The MUAC table comes first. Combined wasting has no mean or SD columns, so its rows end after
  // the second interval even for a child with z-scores.
  return table("MUAC (%)", "\t\t% < 115 mm\t(95% CI)\t% < 125 mm\t(95% CI)\tMean (cm)\tSD (cm)",
               muacTotal, muac6to11, muac24to35) +
         table("Combined wasting (%)", "\t\t% severe\t(95% CI)\t% global\t(95% CI)", gamTotal,
               gam6to11, gam24to35);
}

// The captions in the order in which they are reported, one for each set. The standard and the
// database report are both held to this list.
const QStringList kProgress = {"Processing: All children", "Processing: Male children",
                               "Processing: Female children", "Processing: Clusters"};

// GoogleTest builds a new fixture for each test, so the report language is set up before each test
// body and released after it.
class ReportTest : public ::testing::Test {
 protected:
  report_test::ReportLanguage language_;
};

// Compares the complete text. Since each age group and cluster holds at most one child, a child's
// row can be written once and reused: the boy's serves for the group 6-11, for cluster 1 and, as
// he is the sole male, for the total of set 2.
TEST_F(ReportTest, StandardReportOfThreeChildren) {
  // Rows of the boy (A) and of the girl with oedema (B) on their own.
  const QString aWh = QStringLiteral("1\t") + k0of1 + "\t" + k1of1 + "\t" + k0of1 + "\t" + k0of1 +
                      "\t" + k0of1 + "\t-2.50\t0.00";
  // A HAZ of -1.00 is below neither cut-off. A mean over a single value has the SD 0.00, not an
  // empty cell.
  const QString aHa = QStringLiteral("1\t") + k0of1 + "\t" + k0of1 + "\t-1.00\t0.00";
  // The columns are cumulative: -3.50 counts below -3 and again below -2.
  const QString aWa = QStringLiteral("1\t") + k1of1 + "\t" + k1of1 + "\t-3.50\t0.00";
  // A BMI z-score of 1.50 counts above +1 but not above +2 or +3.
  const QString aBa = QStringLiteral("1\t") + k0of1 + "\t" + k0of1 + "\t" + k1of1 + "\t" + k0of1 +
                      "\t" + k0of1 + "\t1.50\t0.00";
  // Oedema only: prevalences without a mean.
  const QString bLong =
      QStringLiteral("1\t") + k1of1 + "\t" + k1of1 + "\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1;
  // The row stops after the second interval: where no z-score exists, the mean and SD cells are
  // missing rather than empty. The same text also fits her rows for MUAC and combined wasting.
  const QString bShort = QStringLiteral("1\t") + k1of1 + "\t" + k1of1;
  // Height does not depend on oedema, so her HAZ of 1.50 is evaluated as usual, with a mean.
  const QString bHa = QStringLiteral("1\t") + k0of1 + "\t" + k0of1 + "\t1.50\t0.00";
  const QString aMu = QStringLiteral("1\t") + k1of1 + "\t" + k1of1 + "\t-3.20\t0.00";
  // Her z-score of -2.50 decides here, not the oedema: she is below -2 but not below -3, and she
  // has a mean. In the MUAC table, by contrast, oedema puts her below both cut-offs.
  const QString bMu = QStringLiteral("1\t") + k0of1 + "\t" + k1of1 + "\t-2.50\t0.00";
  // Combined wasting of the boy: WHZ -2.5 is global, not severe. The girl
  // with oedema counts in MUAC and combined wasting by her oedema; the girl
  // without an age in neither.
  const QString aGam = QStringLiteral("1\t") + k0of1 + "\t" + k1of1;

  // In the totals of set 1, N and the mean can rest on different children. For WH, N is 3 and two
  // children are below -2 (the boy by -2.50, the girl by oedema), but the mean is that of -2.50
  // and 0.50, which is -1.00 with SD 2.12.
  QStringList expected = {QStringLiteral("Detailed tables with 95% confidence intervals\u00B9"),
                          QString(), QStringLiteral("Set 1: Sexes combined")};
  // The girl without an age counts in every total but that of HAZ.
  expected << AgeTable("WH (%)", true,
                       "3\t" + k1of3 + "\t" + k2of3 + "\t" + k0of3 + "\t" + k0of3 + "\t" + k0of3 +
                           "\t-1.00\t2.12",
                       aWh, bLong)
           << AgeTable("HA (%)", false, "2\t" + k0of2 + "\t" + k0of2 + "\t0.25\t1.77", aHa, bHa)
           << AgeTable("WA (%)", false, "3\t" + k2of3 + "\t" + k2of3 + "\t-0.50\t4.24", aWa, bShort)
           << AgeTable("BA (%)", true,
                       "3\t" + k1of3 + "\t" + k1of3 + "\t" + k1of3 + "\t" + k0of3 + "\t" + k0of3 +
                           "\t0.50\t1.41",
                       aBa, bLong)
           // Arm circumference: every child with its z-score, oedema or not.
           << AgeTable("MUAC-for-age (%)", false, "3\t" + k1of3 + "\t" + k2of3 + "\t-1.77\t1.91",
                       aMu, bMu)
           << WastingTables(bShort, "0", bShort, "2\t" + k1of2 + "\t100.0\t(75.0%, 100.0%) ", aGam,
                            bShort);
  // The table before already ends in a blank line, so this entry makes it two between one set and
  // the next.
  expected << QString() << QStringLiteral("Set 2: Males");
  // The boy is the sole male, so each total repeats his row of the group 6-11. He has no MUAC
  // reading and counts 0 there, but his WHZ still brings him into combined wasting.
  expected << AgeTable("WH (%)", true, aWh, aWh, "0") << AgeTable("HA (%)", false, aHa, aHa, "0")
           << AgeTable("WA (%)", false, aWa, aWa, "0") << AgeTable("BA (%)", true, aBa, aBa, "0")
           << AgeTable("MUAC-for-age (%)", false, aMu, aMu, "0")
           << WastingTables("0", "0", "0", aGam, aGam, "0");
  expected << QString() << QStringLiteral("Set 3: Females");
  // One of the two girls is below both cut-offs by oedema; the mean 0.50 is the WHZ of the girl
  // without an age alone. In HA she drops out of the total, which leaves the other girl's row.
  expected << AgeTable("WH (%)", true,
                       "2\t" + k1of2 + "\t" + k1of2 + "\t" + k0of2 + "\t" + k0of2 + "\t" + k0of2 +
                           "\t0.50\t0.00",
                       "0", bLong)
           << AgeTable("HA (%)", false, bHa, "0", bHa)
           << AgeTable("WA (%)", false, "2\t" + k1of2 + "\t" + k1of2 + "\t2.50\t0.00", "0", bShort)
           << AgeTable("BA (%)", true,
                       "2\t" + k1of2 + "\t" + k1of2 + "\t" + k0of2 + "\t" + k0of2 + "\t" + k0of2 +
                           "\t-0.50\t0.00",
                       "0", bLong)
           << AgeTable("MUAC-for-age (%)", false, "2\t" + k0of2 + "\t" + k1of2 + "\t-1.05\t2.05",
                       "0", bMu)
           << WastingTables(bShort, "0", bShort, bShort, "0", bShort);
  // The cluster headings write the cut-offs without the leading percent sign, so the headings of
  // the age tables cannot be reused.
  const QString clusterLong = QStringLiteral(
      "\t\t< -3SD\t(95% CI)\t< -2SD\t(95% CI)\t> +1SD\t(95% CI)\t> +2SD\t(95% CI)\t> +3SD\t(95% "
      "CI)\tMean\tSD");
  const QString clusterShort = QStringLiteral("\t\t< -3SD\t(95% CI)\t< -2SD\t(95% CI)\tMean\tSD");
  expected << QString() << QStringLiteral("Set 4: Overall, sexes combined by cluster");
  // Cluster tables have no total row. The girl without an age, who is in no age group, appears
  // here as cluster 7.
  expected << "Cluster\tN\tWH (%)" << clusterLong << "1\t" + aWh << "2\t" + bLong
           << "7\t1\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1 +
                  "\t0.50\t0.00"
           << QString();
  // Cluster 7 has a HAZ line although its child is missing from the HA totals above: those run
  // over the age groups, whereas a cluster counts the child without regard to age.
  expected << "Cluster\tN\tHA (%)" << clusterShort << "1\t" + aHa << "2\t" + bHa
           << "7\t1\t" + k0of1 + "\t" + k0of1 + "\t0.00\t0.00" << QString();
  expected << "Cluster\tN\tWA (%)" << clusterShort << "1\t" + aWa << "2\t" + bShort
           << "7\t1\t" + k0of1 + "\t" + k0of1 + "\t2.50\t0.00" << QString();
  expected << "Cluster\tN\tBA (%)" << clusterLong << "1\t" + aBa << "2\t" + bLong
           << "7\t1\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1 +
                  "\t-0.50\t0.00"
           << QString();
  expected << "Cluster\tN\tMUAC-for-age (%)" << clusterShort << "1\t" + aMu << "2\t" + bMu
           << "7\t1\t" + k0of1 + "\t" + k0of1 + "\t0.40\t0.00" << QString();
  // Cluster 2 alone has a line: the boy of cluster 1 has no reading, and the girl of cluster 7 has
  // no age that would place her within 6-59 months.
  expected << "Cluster\tN\tMUAC (%)"
           << "\t\t< 115 mm\t(95% CI)\t< 125 mm\t(95% CI)\tMean (cm)\tSD (cm)"
           << "2\t" + bShort << QString();
  // Cluster 1 joins in by the boy's WHZ of -2.50, which is global but not severe. Cluster 7 stays
  // out for want of an age, although its child has a WHZ.
  expected << "Cluster\tN\tCombined wasting (%)"
           << "\t\tsevere\t(95% CI)\tglobal\t(95% CI)"
           << "1\t" + aGam << "2\t" + bShort << QString();

  SurveyReportInput input;
  QStringList progress;
  // The callback holds a reference to the list, so the list has to outlive the call that builds
  // the report.
  input.progress = [&](const QString& caption) { progress << caption; };
  const QString report = BuildStandardReport(ThreeChildren(), input);
  EXPECT_EQ(progress, kProgress);
  // The last table ends in an empty entry, so the line feed added here leaves exactly one blank
  // line before the footnotes.
  const QString expectedText = Lines(expected) + "\n" + kStandardFootnotes;
  // Compared as lists first, so that a difference shows up by line; the whole text is compared
  // after that.
  EXPECT_EQ(report.split('\n'), expectedText.split('\n'));
  EXPECT_EQ(report, expectedText);
}

// The database report puts the four z-score indicators side by side in one table for each set, in
// the order WA, HA, WH, BA and without intervals. The figures are those of the standard report.
TEST_F(ReportTest, DatabaseReportOfThreeChildren) {
  // N is followed by 22 cells: 4 each for WA and HA, 7 each for WH and BA. An empty group keeps
  // them as empty cells, so the columns stay aligned, whereas the standard report ends such a row
  // after N.
  const QString empty = QStringLiteral("\t0") + QString(22, '\t');
  const QString a = QStringLiteral(
      "\t1\t100.0\t100.0\t-3.50\t0.00\t 0.0\t 0.0\t-1.00\t0.00\t 0.0\t100.0\t 0.0\t 0.0\t 0.0\t"
      "-2.50\t0.00\t 0.0\t 0.0\t100.0\t 0.0\t 0.0\t1.50\t0.00");
  // Oedema: weight-based prevalences, no means.
  const QString b = QStringLiteral(
      "\t1\t100.0\t100.0\t\t\t 0.0\t 0.0\t1.50\t0.00\t100.0\t100.0\t 0.0\t 0.0\t 0.0\t\t\t100.0\t"
      "100.0\t 0.0\t 0.0\t 0.0\t\t");
  // The TABs after each indicator span its columns: four up to HA, four up to WH, seven up to BA.
  // They must change together with the columns in the second heading line.
  const QString heading1 = QStringLiteral("\tN\tWA %\t\t\t\tHA %\t\t\t\tWH %\t\t\t\t\t\t\tBA %");
  const QString heading2 = QStringLiteral(
      "\t\t% < -3SD\t% < -2SD\tMean\tSD\t% < -3SD\t% < -2SD\tMean\tSD\t% < -3SD\t% < -2SD\t"
      "% > +1SD\t% > +2SD\t% > +3SD\tMean\tSD\t% < -3SD\t% < -2SD\t% > +1SD\t% > +2SD\t"
      "% > +3SD\tMean\tSD");
  // The row arguments begin with a TAB because the labels here are written without one. The total
  // names its age range, 0-60 with the default groups.
  auto ageTable = [&](const QString& total, const QString& sixToEleven,
                      const QString& twentyFourToThirtyFive) {
    return QStringList{"Age groups (months)" + heading1,
                       heading2,
                       "Total (0-60)" + total,
                       "(0-5)" + empty,
                       "(6-11)" + sixToEleven,
                       "(12-23)" + empty,
                       "(24-35)" + twentyFourToThirtyFive,
                       "(36-47)" + empty,
                       "(48-60)" + empty,
                       QString()};
  };
  QStringList expected = {QStringLiteral("Kelvora\u00B9"),
                          QString(),
                          QStringLiteral("Country:"),
                          QStringLiteral("Reference:"),
                          QStringLiteral("Administrative level:"),
                          QStringLiteral("Month and year of survey:"),
                          QString()};
  expected << "Set 1: Sexes combined"
           << ageTable(QStringLiteral("\t3\t66.7\t66.7\t-0.50\t4.24\t 0.0\t 0.0\t0.25\t1.77\t33.3\t"
                                      "66.7\t 0.0\t 0.0\t 0.0\t-1.00\t2.12\t33.3\t33.3\t33.3\t"
                                      " 0.0\t 0.0\t0.50\t1.41"),
                       a, b);
  // Sets 1 to 3 are separated by the one blank line that ends each table; an additional one comes
  // before set 4.
  expected << "Set 2: Males" << ageTable(a, a, empty);
  expected << "Set 3: Females"
           << ageTable(QStringLiteral("\t2\t50.0\t50.0\t2.50\t0.00\t 0.0\t 0.0\t1.50\t0.00\t50.0\t"
                                      "50.0\t 0.0\t 0.0\t 0.0\t0.50\t0.00\t50.0\t50.0\t 0.0\t"
                                      " 0.0\t 0.0\t-0.50\t0.00"),
                       empty, b);
  // Clusters without children have no line.
  expected << QString() << "Set 4: Overall, sexes combined by cluster"
           << "Cluster" + heading1 << heading2 << "1" + a << "2" + b
           << QStringLiteral(
                  "7\t1\t 0.0\t 0.0\t2.50\t0.00\t 0.0\t 0.0\t0.00\t0.00\t 0.0\t 0.0\t 0.0\t 0.0\t"
                  " 0.0\t0.50\t0.00\t 0.0\t 0.0\t 0.0\t 0.0\t 0.0\t-0.50\t0.00")
           << QString();

  // The database report ignores the flag mode.
  SurveyReportInput input;
  // For these children the mode would alter the footnote rather than the counts: kFootnotes keeps
  // the sentence "For each indicator", which flag mode replaces in the standard report.
  input.statistics.flagZeroOnly = true;
  QStringList progress;
  input.progress = [&](const QString& caption) { progress << caption; };
  const QString report = BuildDatabaseReport(ThreeChildren(), input);
  EXPECT_EQ(progress, kProgress);
  const QString expectedText = Lines(expected) + "\n" + kFootnotes;
  EXPECT_EQ(report.split('\n'), expectedText.split('\n'));
  EXPECT_EQ(report, expectedText);
}

// Keeps the order of the report, so the first "Total:" line is that of WH in set 1, and "("
// collects the age group rows. Without a match the list is empty, so callers that use first() need
// a match.
QStringList LinesStartingWith(const QString& report, const QString& start) {
  QStringList found;
  for (const QString& line : report.split('\n')) {
    if (line.startsWith(start)) found << line;
  }
  return found;
}

// Flag mode is checked twice: with flags that come from oedema alone, where the figures must equal
// those without the mode, and with other flags, where children must drop out.
TEST_F(ReportTest, FlagModeCountsOnlyFlagZeroAndSaysSo) {
  SurveyReportInput input;
  input.statistics.flagZeroOnly = true;
  const QString report = BuildStandardReport(ThreeChildren(), input);
  EXPECT_TRUE(report.contains("\nonly children with flag = 0 are included in the evaluation\n"));
  EXPECT_FALSE(report.contains("For each indicator"));
  // The girl with oedema has flag 5 only because her weight-based z-scores
  // are not computed: she stays in the evaluation and in the oedema count,
  // as the footnote on oedema says.
  EXPECT_TRUE(report.endsWith("\nNumber of children with oedema: 1\n"));
  EXPECT_EQ(LinesStartingWith(report, "Total:").first(), "Total:\t3\t" + k1of3 + "\t" + k2of3 +
                                                             "\t" + k0of3 + "\t" + k0of3 + "\t" +
                                                             k0of3 + "\t-1.00\t2.12");
  // With every flag 0 or from oedema alone, flag mode leaves out nobody.
  const QString all = BuildStandardReport(ThreeChildren(), {});
  // Covers the totals of the three sets; the next comparison does the same for their age group
  // rows.
  EXPECT_EQ(LinesStartingWith(report, "Total:"), LinesStartingWith(all, "Total:"));
  EXPECT_EQ(LinesStartingWith(report, "("), LinesStartingWith(all, "("));

  // Any other flag still excludes the child: a flag 1 boy and a girl with
  // oedema whose height-for-age is implausible too (flag 7).
  TextTable flagged = ThreeChildren();
  // Rows count from 1 in the order of ThreeChildren: this is the boy, the next line the girl with
  // oedema.
  flagged.setText(SurveyColumn::Flag, 1, QStringLiteral("1"));
  flagged.setText(SurveyColumn::Flag, 2, QStringLiteral("7"));
  const QString narrowed = BuildStandardReport(flagged, input);
  EXPECT_TRUE(narrowed.endsWith("\nNumber of children with oedema: 0\n"));
  // The girl without an age is left alone in WH, with her WHZ of 0.50. The excluded girl is gone
  // from the oedema count too.
  EXPECT_EQ(LinesStartingWith(narrowed, "Total:").first(), "Total:\t1\t" + k0of1 + "\t" + k0of1 +
                                                               "\t" + k0of1 + "\t" + k0of1 + "\t" +
                                                               k0of1 + "\t0.50\t0.00");
}

TEST_F(ReportTest, WeightedChildrenAreCountedByWeightAndFlagged) {
  // The second child has no weight and counts as 1, so N is 2 + 1 = 3.
  const TextTable table =
      MakeSurvey({{.whz = "-2.50", .haz = "-2.50", .waz = "-2.50", .baz = "-2.50", .weight = "2"},
                  {.whz = " 0.50", .haz = " 0.50", .waz = " 0.50", .baz = " 0.50"}});
  const QString report = BuildStandardReport(table, {});
  // 3 children by weight, 2 of them below -2; mean (2 * -2.5 + 0.5) / 3,
  // SD sqrt((2 * 1 + 4) / 2).
  EXPECT_EQ(LinesStartingWith(report, "Total:").first(), "Total:\t3\t" + k0of3 + "\t" + k2of3 +
                                                             "\t" + k0of3 + "\t" + k0of3 + "\t" +
                                                             k0of3 + "\t-1.50\t1.73");
  // The note on weighting stands directly before the oedema count and appears once a child carries
  // a weight; the report on unweighted children must not have it.
  EXPECT_TRUE(report.contains("\nmeans are weighted!\nNumber of children with oedema: 0\n"));

  EXPECT_FALSE(BuildStandardReport(ThreeChildren(), {}).contains("weighted"));
}

// The seven cluster texts leave three clusters: "02" is the same number as "2" and raises its N to
// 2, while "100", the empty text and "abc" get no line. The lines are in numeric order, not in the
// order of the children.
TEST_F(ReportTest, ClusterTablesListTheClustersPresentUpToNinetyNine) {
  std::vector<Child> children;
  for (const char* cluster : {"7", "1", "2", "02", "100", "", "abc"}) {
    children.push_back(
        {.whz = "-1.00", .haz = "-1.00", .waz = "-1.00", .baz = "-1.00", .cluster = cluster});
  }
  const QString report = BuildStandardReport(MakeSurvey(children), {});
  const QString clusters = report.mid(report.indexOf("Set 4:"));
  // One blank line ends each cluster table, so splitting at double line feeds gives one piece per
  // table: WH, HA, WA and BA are the first four.
  const QStringList tables = clusters.split("\n\n");
  ASSERT_GE(tables.size(), 4);
  for (int t = 0; t < 4; ++t) {
    QStringList labels;
    // The first piece also holds the title of set 4, so three lines come before its rows; the
    // others have just the caption and the column heading.
    for (const QString& line : tables[t].split('\n').mid(t == 0 ? 3 : 2)) {
      labels << line.section('\t', 0, 1);
    }
    EXPECT_EQ(labels, (QStringList{"1\t1", "2\t2", "7\t1"})) << t;
  }

  const QString database = BuildDatabaseReport(MakeSurvey(children), {});
  // Skips the title and two heading lines. The fourth line taken must be the blank one after the
  // table, which shows that nothing follows cluster 7.
  const QStringList rows = database.mid(database.indexOf("Set 4:")).split('\n').mid(3, 4);
  EXPECT_EQ(rows[0].section('\t', 0, 1), "1\t1");
  EXPECT_EQ(rows[1].section('\t', 0, 1), "2\t2");
  EXPECT_EQ(rows[2].section('\t', 0, 1), "7\t1");
  EXPECT_EQ(rows[3], QString());
}

TEST_F(ReportTest, NchsReportHasNoBmiAndNamesItsReference) {
  SurveyReportInput input;
  input.statistics.reference = kReferenceNchs;
  // The limits are set along with the reference, as the test needs both to be those of NCHS.
  input.statistics.limits = DefaultZScoreLimits(kReferenceNchs);
  // 61 months is within the NCHS reference.
  const TextTable table =
      MakeSurvey({{.months = "61.00", .whz = "-1.00", .haz = "-1.00", .waz = "-1.00"}});
  const QString report = BuildStandardReport(table, input);
  EXPECT_FALSE(report.contains("BA (%)"));
  EXPECT_FALSE(report.contains("MUAC-for-age"));  // growth standard only
  // MUAC and combined wasting have fixed cut-offs: under NCHS too.
  EXPECT_TRUE(report.contains("\nAge groups (months)\tN\tMUAC (%)\n"));
  EXPECT_TRUE(report.contains("\nAge groups (months)\tN\tCombined wasting (%)\n"));
  // Three sets with five tables each: WH, HA, WA, MUAC and combined wasting. The cluster tables
  // are counted separately below.
  EXPECT_EQ(report.count("Age groups (months)"), 15);
  EXPECT_EQ(report.count("Cluster\tN\t"), 5);
  EXPECT_TRUE(report.contains("\n\u00B9) Values are based on NCHS reference\n"));
  EXPECT_TRUE(report.contains("Total:\t1\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1 +
                              "\t" + k0of1 + "\t-1.00\t0.00\n"));

  const QString database = BuildDatabaseReport(table, input);
  EXPECT_FALSE(database.contains("BA %"));
  EXPECT_TRUE(database.contains("\nAge groups (months)\tN\tWA %\t\t\t\tHA %\t\t\t\tWH %\n"));
  // At 61 months the child lies beyond the age groups. WA and WH count it in the total all the
  // same, but HA is totalled over the groups, so its four cells stay empty.
  EXPECT_TRUE(database.contains(
      "\nTotal (0-60)\t1\t 0.0\t 0.0\t-1.00\t0.00\t\t\t\t\t 0.0\t 0.0\t 0.0\t 0.0\t 0.0\t-1.00\t"
      "0.00\n"));
}

TEST_F(ReportTest, OwnAgeGroupsLabelTheRowsAndBoundTheHeightTotal) {
  SurveyReportInput input;
  // The bounds are read in pairs of first and last month, here six groups from 6-11 to 48-59.
  input.ageGroups = AgeGroupsFromBounds({6, 11, 12, 17, 18, 23, 24, 35, 36, 47, 48, 59});
  // The first child is younger than the first group. The second, at 59.50 months, still belongs to
  // 48-59: the last month counts in full.
  const TextTable table = MakeSurvey({{.months = "3.00", .whz = "-1.00", .haz = "-1.00"},
                                      {.months = "59.50", .whz = "-1.00", .haz = "-1.00"}});
  const QString report = BuildStandardReport(table, input);
  const QString set1 = report.left(report.indexOf("Set 2:"));
  // The first six rows in brackets are those of the WH table. The child of 3 months has no row but
  // is in that table's total.
  EXPECT_EQ(LinesStartingWith(set1, "(").mid(0, 6),
            (QStringList{"(6-11)\t0", "(12-17)\t0", "(18-23)\t0", "(24-35)\t0", "(36-47)\t0",
                         "(48-59)\t1\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1 + "\t" + k0of1 +
                             "\t" + k0of1 + "\t-1.00\t0.00"}));
  // One total for each table of set 1, in the order WH, HA, WA, BA, MUAC-for-age, MUAC, combined
  // wasting; the indexes below rely on it.
  const QStringList totals = LinesStartingWith(set1, "Total:");
  ASSERT_EQ(totals.size(), 7);
  EXPECT_TRUE(totals[0].startsWith("Total:\t2\t"));  // WHZ: all ages
  EXPECT_TRUE(totals[1].startsWith("Total:\t1\t"));  // HAZ: 6 to 59 months only
  EXPECT_EQ(totals[4], "Total:\t0");                 // no arm circumference measured
  EXPECT_EQ(totals[5], "Total:\t0");                 // no MUAC measured
  // Combined wasting: the WHZ of the child of 59.5 months, not of the one of 3.
  EXPECT_EQ(totals[6], "Total:\t1\t" + k0of1 + "\t" + k0of1);
  // The total's label runs from the first lower to the last upper bound, so it follows the groups
  // given.
  EXPECT_TRUE(BuildDatabaseReport(table, input).contains("\nTotal (6-59)\t"));
}

TEST_F(ReportTest, ReportFileBytesAreWindows1252WithTheFinalLineEnd) {
  const QByteArray bytes = SurveyReportFileBytes(BuildStandardReport(ThreeChildren(), {}));
  // The superscript one is the single byte B9 in Windows-1252; in UTF-8 it would take two bytes.
  // Line ends within the report stay bare line feeds.
  EXPECT_TRUE(bytes.startsWith("Detailed tables with 95% confidence intervals\xB9\n\nSet 1:"));
  // The report's own last line feed is kept and a CR LF is added after it.
  EXPECT_TRUE(bytes.endsWith("Number of children with oedema: 1\n\r\n"));
}

TEST_F(ReportTest, OpeningTheReportWritesTheseBytesAndStartsTheSpreadsheet) {
  report_test::ReportFolder folder;
  ASSERT_TRUE(folder.valid());
  const QString soffice = folder.path("soffice");
  ASSERT_TRUE(QFile::copy(standin::ScriptPath(), soffice));
  // The script must be executable by its owner, or it could not be started as a program.
  QFile::setPermissions(soffice, QFile::permissions(soffice) | QFile::ExeOwner);
  Settings.word_processor_path = soffice;
  const QString record = folder.path("record");
  // Set before the report is opened, because a started program receives the environment as it is
  // at that moment. The variable holds the path of the record that the test reads afterwards.
  const standin::ScopedEnv recording("STANDIN_RECORD", record.toLocal8Bit());

  const QString report = BuildStandardReport(ThreeChildren(), {});
  ASSERT_TRUE(OpenSurveyReport(report));
  EXPECT_EQ(folder.read("Mensor_db.txt"), SurveyReportFileBytes(report));
  // The program runs as a process of its own, so the record may appear only after OpenSurveyReport
  // has returned.
  const auto started = standin::WaitForRecord(record);
  ASSERT_TRUE(started) << "the spreadsheet program was not started";
  // The order counts: the options come first and the full path of the written file last.
  EXPECT_EQ(started->arguments,
            (QStringList{"--calc", "--infilter=Text - txt - csv (StarCalc):9,34,1,1,,,,,,,,,false",
                         folder.path("Mensor_db.txt")}));
}

TEST_F(ReportTest, StatisticsAsTidyTsv) {
  const std::vector<StatisticsRecord> records = StandardReportStatistics(ThreeChildren(), {});
  // 3 sets x (5 indicators x 7 rows + MUAC and combined wasting x 6 rows,
  // the group 0-5 being below 6 months), then 3 clusters x 5 indicators,
  // and the clusters with a child for MUAC (2) and combined wasting (1, 2).
  const size_t setRecords = 5 * 7 + 2 * 6;
  // A set has 47 records, so the sum is 141 + 15 + 3 = 159.
  ASSERT_EQ(records.size(), 3 * setRecords + 3 * 5 + 1 + 2);
  const QStringList lines = FormatStatisticsTsv(records).split('\n');
  // The two additional entries are the header and the empty text after the last line feed.
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(records.size()) + 2);
  // There are 28 columns: 3 that identify the record, 8 counts, mean and SD, then proportion,
  // lower and upper bound for each of 5 cut-offs. T counts the children with a value and E those
  // counted by oedema alone; in the WHZ total below, 2 + 1 makes N = 3.
  EXPECT_EQ(lines.front(),
            "indicator\tset\tage_group\tN\tT\tE\tL3\tL2\tH1\tH2\tH3\tmean\tsd\tp_L3\tlo_L3\thi_L3\t"
            "p_L2\tlo_L2\thi_L2\tp_H1\tlo_H1\thi_H1\tp_H2\tlo_H2\thi_H2\tp_H3\tlo_H3\thi_H3");
  EXPECT_EQ(lines.back(), QString());
  // WHZ of all children: 1 of 3 below -3 (oedema), 2 below -2.
  EXPECT_EQ(lines[1],
            "WHZ\tall\ttotal\t3\t2\t1\t1\t2\t0\t0\t0\t-1\t2.121320344\t"
            "0.3333333333\t0\t1\t0.6666666667\t0\t1\t0\t0\t0.1666666667\t0\t0\t0.1666666667\t"
            "0\t0\t0.1666666667");
  // An empty age group: counts, nothing else.
  EXPECT_EQ(lines[2], "WHZ\tall\t0-5\t0\t0\t0\t0\t0\t0\t0\t0" + QString(17, '\t'));
  // HAZ is a short table: no H columns. Its total is over the age groups.
  EXPECT_EQ(lines[8],
            "HAZ\tall\ttotal\t2\t2\t0\t0\t0\t\t\t\t0.25\t1.767766953\t0\t0\t0.25\t0\t0\t0.25"
            "\t\t\t\t\t\t\t\t\t");
  // Arm circumference after BMI: a short table; oedema plays no part.
  EXPECT_EQ(lines[1 + 4 * 7],
            "MUACZ\tall\ttotal\t3\t3\t0\t1\t2\t\t\t\t-1.766666667\t1.908751774\t"
            "0.3333333333\t0\t1\t0.6666666667\t0\t1\t\t\t\t\t\t\t\t\t");
  // MUAC after the z-scores: the girl with oedema alone (the boy has no
  // reading); the group 0-5 has no line.
  EXPECT_EQ(lines[1 + 5 * 7],
            "MUAC\tall\ttotal\t1\t0\t1\t1\t1\t\t\t\t\t\t1\t0.5\t1\t1\t0.5\t1\t\t\t\t\t\t\t\t\t");
  EXPECT_EQ(lines[2 + 5 * 7].section('\t', 0, 3), "MUAC\tall\t6-11\t0");
  // The last of the six MUAC lines; the combined wasting total follows directly.
  EXPECT_EQ(lines[6 + 5 * 7].section('\t', 0, 3), "MUAC\tall\t48-59\t0");
  // Combined wasting: severe (L3) and global (L2), never a mean.
  EXPECT_EQ(lines[1 + 5 * 7 + 6],
            "GAM\tall\ttotal\t2\t1\t1\t1\t2\t\t\t\t\t\t0.5\t0\t1\t1\t0.75\t1\t\t\t\t\t\t\t\t\t");
  // Because of the header, the index records.size() addresses the last record. The cluster records
  // are ordered by indicator first and cluster second, so it is combined wasting in cluster 2, and
  // the second cluster record, checked next, is WHZ in cluster 2.
  EXPECT_EQ(
      lines.at(static_cast<qsizetype>(records.size())),
      "GAM\tcluster:2\ttotal\t1\t0\t1\t1\t1\t\t\t\t\t\t1\t0.5\t1\t1\t0.5\t1\t\t\t\t\t\t\t\t\t");
  // Oedema only: proportions, no mean.
  EXPECT_EQ(lines[static_cast<qsizetype>(3 * setRecords) + 2],
            "WHZ\tcluster:2\ttotal\t1\t0\t1\t1\t1\t0\t0\t0\t\t\t1\t0.5\t1\t1\t0.5\t1\t0\t0\t0.5\t"
            "0\t0\t0.5\t0\t0\t0.5");
}

}  // namespace
