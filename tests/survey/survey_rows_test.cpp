// Row indicators, plausibility flags, cell colours and Valid.
#include "survey/survey_rows.h"

#include <gtest/gtest.h>

#include "engine/indicators.h"
#include "survey/survey_columns.h"
#include "survey/survey_statistics.h"
#include "survey_file_support.h"
#include "typed_rows_fixture.h"

namespace {

using namespace SurveyColumn;
using namespace survey_test;

// Each test works on row 1 of a fresh survey unless it fills further rows itself. Row 0 holds no
// child, so the loops over rows start at 1, and the table of five rows has room for children in
// rows 1 to 4.
class SurveyRows : public ::testing::Test {
 protected:
  // Besides the framework's call before each test, CellsOutsideTheirTypeOrLimitsAreColoured calls
  // this by hand between its cases, so it has to rebuild everything a case can leave behind.
  void SetUp() override {
    // The tests write their cells with a decimal comma and day.month.year dates, so this format
    // has to be in force before a cell is read or a result is formatted.
    Use(kGerman);
    survey_ = NewEmptySurvey();
    survey_.table.resize(survey_.table.columnCount(), 5);
    // Column 0 is left out because it holds the row number.
    for (int c = 1; c < survey_.table.columnCount(); ++c) survey_.table.setText(c, 1, {});
  }
  // Read as UTF-8 because one test enters "zwölf".
  void Set(int column, const char* text) {
    survey_.table.setText(column, 1, QString::fromUtf8(text));
  }
  QString Get(int column) const { return survey_.table.text(column, 1); }
  QColor Colour(int column) const { return CellColour(survey_, column, 1); }
  void CheckTypedValuesAgainstTexts();

  Survey survey_;
};

// What the engine gives for the inputs a row stands for.
CalcRecordData Engine(char sex, double ageDays, int32_t weight, int32_t height, char position,
                      char selector = kReferenceGrowthStandard) {
  // Weight goes in as grams and height as thousandths of a centimetre: 12,5 kg is 12500 and 88 cm
  // is 88000. Callers pass a height of 0 and a blank position for a row that has neither.
  CalcRecordData rec;
  rec.sex = sex;
  rec.age_days = ageDays;
  rec.weight_g = weight;
  rec.height_x1000 = height;
  rec.position = position;
  // Fixed, so the result compares only with rows that have no oedema entered.
  rec.oedema = 'n';
  ReferenceCurvesData curves;
  CalculateIndicators(rec, curves, selector, Table());
  return rec;
}

// The text a z-score cell should hold for an engine result. A magnitude of 98 or more stands for
// "no z-score" and becomes an empty cell; anything else gets two decimals in the current regional
// format, so callers must not change the format between computing and comparing.
QString Z(double z) { return std::fabs(z) >= 98 ? QString() : FormatPadded(4, 2, z); }

// FormatPadded is the yardstick here: the two must agree to the character, in a format with a
// decimal point and in one with a comma, at both widths.
TEST(FormatHundredths, WritesWhatFormatPaddedWrites) {
  // Chosen for rounding: halves a double holds exactly (0.125, -3.625), near halves it does not
  // (1.005, 2.675), carries into a new digit (9.995, 99.995), negatives that round to zero
  // (-0.004, -1e-9), and 1e20, whose hundredths are too large for a 64-bit integer.
  const double values[] = {0,       -0.0,   0.004,  -0.004,  -0.005, 0.125,   -0.125,  0.375,
                           2.675,   1.005,  -1.005, 9.995,   -9.995, 26.4147, -5.2,    97.9999,
                           -97.995, 99.994, 99.995, 123.456, 26.41,  999.994, 999.996, 60.5,
                           1e-9,    -1e-9,  0.875,  -3.625,  1e20,   -1e20};
  for (const Regional& regional : {kIso, kGerman}) {
    Use(regional);
    for (int width : {4, 5})
      for (double v : values)
        EXPECT_EQ(FormatHundredths(width, v), FormatPadded(width, 2, v)) << width << " " << v;
  }
  // Fixed texts, so that the two functions cannot agree on a wrong format. The width does not
  // count every character: 4 gives the five of " 0.13" and 5 the six of " 26.41", leaving a place
  // in front that is blank or holds the minus sign.
  Use(kIso);
  EXPECT_EQ(FormatHundredths(4, -1.5), "-1.50");
  // 0.125 is an exact tie and goes up to 0.13, not to the even digit 0.12.
  EXPECT_EQ(FormatHundredths(4, 0.125), " 0.13");
  EXPECT_EQ(FormatHundredths(5, 804 / kDaysPerMonth), " 26.41");
}

// LineCheck is run on typed z-scores without a computation before it, so the code depends on
// nothing but these cells, the limits and the selector.
TEST_F(SurveyRows, FlagFollowsTheLimitsOfEachReference) {
  struct Case {
    char selector;
    const char *whz, *haz, *waz, *baz, *weight;
    const char* flag;
  };
  // Codes 1, 2 and 3 stand for WHZ, HAZ or WAZ alone, 4 for WHZ with HAZ, 5 for WHZ with WAZ, 6
  // for HAZ with WAZ, 7 for all three, and 8 for BAZ alone, which 'N' does not report. An empty
  // z-score counts as outside its limits, but a row whose z-scores and weight are all empty gets
  // no code. WHZ of -4,5 is flagged under 'N' and not under 'Q'; 5,5 is the other way round.
  const Case cases[] = {
      {'Q', "0,1", "0,2", "0,3", "0,4", "10", "0"},
      {'Q', "-5,2", "0,2", "0,3", "0,4", "10", "1"},
      {'N', "-5,2", "0,2", "0,3", "0,4", "10", "1"},
      {'N', "-4,5", "0,2", "0,3", "0,4", "10", "1"},
      {'Q', "-4,5", "0,2", "0,3", "0,4", "10", "0"},
      {'N', "5,5", "0,2", "0,3", "0,4", "10", "0"},
      {'Q', "5,5", "0,2", "0,3", "0,4", "10", "1"},
      {'Q', "0,1", "-6,5", "0,3", "0,4", "10", "2"},
      {'Q', "0,1", "0,2", "5,5", "0,4", "10", "3"},
      {'N', "0,1", "0,2", "5,5", "0,4", "10", "0"},
      {'Q', "", "", "0,3", "0,4", "10", "4"},
      {'Q', "-6", "0,2", "", "0,4", "10", "5"},
      {'Q', "0,1", "7", "-7", "0,4", "10", "6"},
      {'Q', "", "", "", "", "10", "7"},
      {'N', "", "", "", "", "10", "7"},
      {'Q', "", "", "", "", "", ""},
      {'Q', "0,1", "0,2", "0,3", "5,3", "10", "8"},
      {'Q', "0,1", "0,2", "0,3", "", "10", "8"},
      {'N', "0,1", "0,2", "0,3", "5,3", "10", "0"},
  };
  for (const Case& c : cases) {
    // LineCheck compares with the limits stored in the variables, so they have to be set for the
    // same selector first; the selector passed to it does not replace them.
    SetFlagLimits(survey_.variables, c.selector);
    Set(Whz, c.whz);
    Set(Haz, c.haz);
    Set(Waz, c.waz);
    Set(Baz, c.baz);
    Set(Weight, c.weight);
    LineCheck(survey_, 1, c.selector);
    EXPECT_EQ(Get(Flag), QString::fromLatin1(c.flag))
        << c.selector << " " << c.whz << " " << c.haz << " " << c.waz << " " << c.baz;
    // The row's state holds the same code.
    ASSERT_NE(CurrentRowState(survey_, 1), nullptr);
    // For the row without a code, flag[0] is the terminating zero, so the state holds 0 where the
    // cell is empty.
    EXPECT_EQ(CurrentRowState(survey_, 1)->flag, c.flag[0]);
  }
}

// The limits are stored with a decimal point while the cells use the comma of the regional format,
// so the two must be read by different rules. With a minimum of -2.5, a cell of -2,4 passes and
// -2,6 gives code 1.
TEST_F(SurveyRows, LimitsAreReadAsDecimalNumbers) {
  survey_.variables[Whz].min = QStringLiteral("-2.5");
  Set(Haz, "0");
  Set(Waz, "0");
  Set(Baz, "0");
  Set(Weight, "10");
  Set(Whz, "-2,4");
  LineCheck(survey_, 1, kReferenceGrowthStandard);
  EXPECT_EQ(Get(Flag), "0");
  Set(Whz, "-2,6");
  LineCheck(survey_, 1, kReferenceGrowthStandard);
  EXPECT_EQ(Get(Flag), "1");

  // The cell limits too: a weight limit of 3.5 kg refuses 3.2 kg.
  survey_.variables[Weight].min = QStringLiteral("3.5");
  Set(Weight, "3,2");
  LineCheck(survey_, 1, kReferenceGrowthStandard);
  EXPECT_EQ(Colour(Weight), kImplausibleColour);
}

TEST_F(SurveyRows, CellsOutsideTheirTypeOrLimitsAreColoured) {
  struct Case {
    int column;
    const char* text;
    bool implausible;
  };
  // A cell fails on its type as well as on its range: "12 kg" is not a number, 31 February is not
  // a date, and 2005-02-28 is a real date in the wrong regional format. An empty sex is
  // implausible too.
  const Case cases[] = {
      {Weight, "2,5", true},
      {Weight, "31,5", true},
      {Weight, "12", false},
      {Weight, "12 kg", true},
      {Months, "abc", true},
      {Months, "61", true},
      {Months, "12,5", false},
      {Cluster, "100", true},
      {Cluster, "7", false},
      {SurveyDate, "31.02.2005", true},
      {SurveyDate, "28.02.2005", false},
      {BirthDate, "2005-02-28", true},
      {Oedema, "x", true},
      {Oedema, "y", false},
      {Measure, "q", true},
      {Measure, "l", false},
      {Sex, "", true},
      {Sex, "w", true},
      {Sex, "f", false},
  };
  for (const Case& c : cases) {
    // Starts over, because the previous case's cell would otherwise stay in the row.
    SetUp();
    // A plausible weight and sex go in before the case's own text, so that the cases for those two
    // columns overwrite them.
    Set(Weight, "12");
    Set(Sex, "m");
    Set(c.column, c.text);
    LineCheck(survey_, 1, kReferenceGrowthStandard);
    EXPECT_EQ(Colour(c.column) == kImplausibleColour, c.implausible) << c.column << " " << c.text;
  }
}

// LineCheck writes the trimmed code back to the table, so " m " becomes "m" and is then plausible.
// A computed column is grey even when empty, as MuacZ is here, but the implausible colour wins
// over grey, as for the HAZ of 9. A plausible entered cell has no colour, which shows as an
// invalid QColor.
TEST_F(SurveyRows, ComputedColumnsAreGreyWhenPlausibleAndCodesAreTrimmed) {
  Set(Weight, "12");
  Set(Sex, " m ");
  Set(Whz, "0,5");
  Set(Haz, "9");
  LineCheck(survey_, 1, kReferenceGrowthStandard);
  EXPECT_EQ(Colour(Whz), kComputedColour);
  EXPECT_EQ(Colour(MuacZ), kComputedColour);
  EXPECT_EQ(Colour(Haz), kImplausibleColour);
  EXPECT_FALSE(Colour(Weight).isValid());
  EXPECT_EQ(Get(Sex), "m");
  EXPECT_FALSE(Colour(Sex).isValid());
}

// Codes 1 and 3 in WalkAlone are copied to the five other milestones, over whatever they hold: the
// second pass has to turn the 1s of the first into 3s. Code 2 leaves them as entered.
TEST_F(SurveyRows, WalkingAloneOrNeverSettlesTheOtherMilestones) {
  const int others[] = {Sit, StandWithAssistance, Crawl, WalkWithAssistance, StandAlone};
  for (const char* walk : {"1", "3"}) {
    Set(WalkAlone, walk);
    LineCheck(survey_, 1, kReferenceGrowthStandard);
    for (int c : others) EXPECT_EQ(Get(c), QString::fromLatin1(walk)) << c;
  }
  for (int c : others) Set(c, "0");
  Set(WalkAlone, "2");
  LineCheck(survey_, 1, kReferenceGrowthStandard);
  for (int c : others) EXPECT_EQ(Get(c), "0") << c;
}

TEST_F(SurveyRows, MonthsFromTheTwoDatesAndZScoresFromTheEngine) {
  Set(SurveyDate, "15.03.2005");
  Set(BirthDate, "01.01.2003");
  Set(Sex, "m");
  Set(Weight, "12,5");
  Set(Measure, "h");
  Set(Height, "88");
  LineCalculate(survey_, 1, Standard());
  // 365 days of 2003, 366 of 2004 and 73 up to 15 March make 804, and the cell shows them as
  // months with two decimals.
  EXPECT_EQ(Get(Months), " 26,41");  // 804 days

  const CalcRecordData rec = Engine('m', 804, 12500, 88000, 'h');
  EXPECT_EQ(Get(Whz), Z(rec.z[Indicator::Whz]));
  EXPECT_EQ(Get(Haz), Z(rec.z[Indicator::Haz]));
  EXPECT_EQ(Get(Waz), Z(rec.z[Indicator::Waz]));
  EXPECT_EQ(Get(Baz), Z(rec.z[Indicator::Baz]));
  // Without this the comparisons above would also pass if the engine and the row both gave
  // nothing.
  EXPECT_FALSE(Get(Waz).isEmpty());
  EXPECT_EQ(Get(Flag), "0");

  // Same cells, other reference: the z-scores written by the first computation must be replaced.
  LineCalculate(survey_, 1, Nchs());
  const CalcRecordData nchs = Engine('m', 804, 12500, 88000, 'h', kReferenceNchs);
  EXPECT_EQ(Get(Waz), Z(nchs.z[Indicator::Waz]));
  EXPECT_FALSE(Get(Waz).isEmpty());
}

// Columns 22..25 from columns 18..21; values worked out from the published
// rows outside the program. They are coloured by their own limits (-5 to
// 5) and never change "FLAG".
TEST_F(SurveyRows, FurtherZScoresFromTheirMeasurementsOutsideTheFlag) {
  // With the survey on 1 April 2005, the birth dates give ages of 91, 1856 and 90 days. At 90 days
  // the arm and skinfold scores stay empty although their measurements are there, while the head
  // score is still given. The girl's arm score of -6,17 is coloured and yet leaves the flag at 0.
  const struct {
    const char* what;
    const char *birth, *sex, *weight, *measure, *height;
    const char *muac, *hc, *tsf, *ssf;
    const char *muacZ, *hcZ, *tsfZ, *ssfZ;
    bool muacImplausible;
  } cases[] = {
      {"boy, first day of the arm and skinfold rows", "31.12.2004", "m", "6", "l", "62", "14,2", "",
       "20", "6", " 0,71", "", " 4,60", "-1,52", false},
      {"girl, last day, far below", "02.03.2000", "f", "18", "h", "110", "9", "44", "", "", "-6,17",
       "-4,19", "", "", true},
      {"a day before the arm rows", "01.01.2005", "m", "6", "l", "62", "14,2", "40", "20", "6", "",
       "-0,39", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Set(SurveyDate, "01.04.2005");
    Set(BirthDate, c.birth);
    Set(Sex, c.sex);
    Set(Weight, c.weight);
    Set(Measure, c.measure);
    Set(Height, c.height);
    Set(Muac, c.muac);
    Set(Hc, c.hc);
    Set(Tsf, c.tsf);
    Set(Ssf, c.ssf);
    LineCalculate(survey_, 1, StandardWithMore());
    EXPECT_EQ(Get(MuacZ), c.muacZ);
    EXPECT_EQ(Get(HcZ), c.hcZ);
    EXPECT_EQ(Get(TsfZ), c.tsfZ);
    EXPECT_EQ(Get(SsfZ), c.ssfZ);
    EXPECT_EQ(Get(Flag), "0");
    EXPECT_EQ(Colour(MuacZ), c.muacImplausible ? kImplausibleColour : kComputedColour);
    EXPECT_EQ(Colour(HcZ), kComputedColour);  // -4.19 is inside -5 .. 5
  }

  // Not under NCHS; without the second table the cells stay as read.
  LineCalculate(survey_, 1, NchsWithMore());
  EXPECT_EQ(Get(HcZ), "");
  Set(HcZ, "1,23");
  LineCalculate(survey_, 1, Standard());
  EXPECT_EQ(Get(HcZ), "1,23");
  // Neither a boy nor a girl: nothing.
  Set(Sex, "x");
  // The "1,23" kept by the computation before must go now, because this reference does compute the
  // column.
  LineCalculate(survey_, 1, StandardWithMore());
  EXPECT_EQ(Get(HcZ), "");
  EXPECT_EQ(survey_.variables[MuacZ].min, "-5");
  EXPECT_EQ(survey_.variables[SsfZ].max, "5");
}

// Two cases that are easily confused: an empty birth date falls back on the months entered, an
// unreadable one does not.
TEST_F(SurveyRows, AgeFromMonthsWhenADateIsMissing) {
  Set(SurveyDate, "15.03.2005");
  Set(Months, "30");
  Set(Sex, "f");
  Set(Weight, "11");
  LineCalculate(survey_, 1, Standard());
  // The months are an entry here, so they stay "30" and are not rewritten with two decimals as an
  // age from two dates is.
  EXPECT_EQ(Get(Months), "30");
  EXPECT_EQ(Get(Waz), Z(Engine('f', 30 * kDaysPerMonth, 11000, 0, ' ').z[Indicator::Waz]));
  EXPECT_FALSE(Get(Waz).isEmpty());

  // An unreadable birth date leaves the age unknown: no age-based z-score.
  Set(BirthDate, "31.02.2003");
  // Height and position are filled in so that the empty HAZ below can only come from the unknown
  // age.
  Set(Height, "85");
  Set(Measure, "h");
  LineCalculate(survey_, 1, Standard());
  EXPECT_EQ(Get(Months), "30");
  EXPECT_TRUE(Get(Waz).isEmpty());
  EXPECT_TRUE(Get(Haz).isEmpty());
  EXPECT_EQ(Colour(BirthDate), kImplausibleColour);
  EXPECT_FALSE(Colour(SurveyDate).isValid());

  // The roles are swapped: only the date that cannot be read is coloured, not its partner.
  Set(BirthDate, "01.01.2003");
  Set(SurveyDate, "31.02.2005");
  LineCalculate(survey_, 1, Standard());
  EXPECT_EQ(Colour(SurveyDate), kImplausibleColour);
  EXPECT_FALSE(Colour(BirthDate).isValid());
}

TEST_F(SurveyRows, OnlyABoyOrAGirlGetsZScores) {
  for (const SurveyReference& reference : {Standard(), Nchs()}) {
    // "2" is refused as well; a sex has to be given as a letter to get z-scores.
    for (const char* sex : {"", "x", "2"}) {
      Set(Sex, sex);
      Set(Months, "30");
      Set(Weight, "12");
      Set(Measure, "h");
      Set(Height, "88");
      // Scores of an earlier computation must not outlive the sex they were computed for.
      Set(Whz, "1,00");  // left from before: must go
      LineCalculate(survey_, 1, reference);
      for (int c : {Whz, Haz, Waz, Baz}) EXPECT_TRUE(Get(c).isEmpty()) << sex << " " << c;
      // All three flagged scores are empty and there is a weight, hence code 7.
      EXPECT_EQ(Get(Flag), "7");
    }
  }
  // A capital letter is accepted.
  Set(Sex, "M");
  LineCalculate(survey_, 1, Standard());
  EXPECT_FALSE(Get(Waz).isEmpty());
}

// The codes have to be trimmed before the z-scores are computed. Otherwise a row could store "l"
// and "m" beside scores computed from " l " and " m".
TEST_F(SurveyRows, CodesComputeAsTheyAreStoredAfterTheCheckTrimsThem) {
  Set(Sex, "m");
  Set(Months, "10");
  Set(Weight, "8");
  Set(Height, "70");
  Set(Measure, "l");
  LineCalculate(survey_, 1, Standard());
  const QString lying = Get(Whz);
  Set(Measure, " l ");
  Set(Sex, " m");
  LineCalculate(survey_, 1, Standard());
  EXPECT_EQ(Get(Measure), "l");
  EXPECT_EQ(Get(Sex), "m");
  EXPECT_EQ(Get(Whz), lying);
  EXPECT_FALSE(lying.isEmpty());
}

TEST_F(SurveyRows, MeasurementsTheEngineCannotTakeGiveNoZScore) {
  Set(Sex, "m");
  Set(Months, "30");
  Set(Measure, "h");
  Set(Height, "88");
  // 1e10 kg does not fit the engine's 32-bit grams, -12 is negative, "zwölf" is no number and
  // 1e400 is beyond a double. Only the scores that need a weight go; HAZ has to survive each of
  // them.
  for (const char* weight : {"1e10", "-12", "zwölf", "1e400"}) {
    Set(Weight, weight);
    LineCalculate(survey_, 1, Standard());
    EXPECT_TRUE(Get(Waz).isEmpty()) << weight;
    EXPECT_TRUE(Get(Whz).isEmpty()) << weight;
    EXPECT_FALSE(Get(Haz).isEmpty()) << weight;
  }
}

// Valid is asked directly, with no LineCheck before it, so it has to decide from the cells and
// limits as they stand.
TEST_F(SurveyRows, ValidDecidesWhichZScoresCountForTheStatistics) {
  struct Case {
    char selector;
    int column;
    const char* z;
    const char* months;
    bool flagMode;
    const char* flag;
    bool valid;
  };
  // Without flag mode the age and the column's limits decide. Under 'Q' 60,97 months count and 61
  // do not; under 'N' 200 count and 216 do not. A score on the limit, -5, is still valid. An empty
  // score is valid too, so a true result does not mean that there is a value. A column that is no
  // z-score, such as Flag, is refused.
  const Case cases[] = {
      {'Q', Whz, "", "30", false, "", true},      {'Q', Whz, "", "61", false, "", false},
      {'Q', Whz, "", "60,97", false, "", true},   {'Q', Whz, "-5,5", "30", false, "", false},
      {'Q', Whz, "-5", "30", false, "", true},    {'Q', Baz, "5,1", "30", false, "", false},
      {'N', Whz, "", "200", false, "", true},     {'N', Whz, "", "216", false, "", false},
      {'N', Whz, "-4,5", "30", false, "", false}, {'Q', Flag, "0", "30", false, "", false},
      {'Q', Whz, "-5,5", "30", true, "0", true},  {'Q', Whz, "0", "30", true, "1", false},
      {'Q', Whz, "", "30", true, " 0 ", true},    {'N', Haz, "9", "300", true, "0", true},
      {'Q', Whz, "", "30", true, "", false},
  };
  // In flag mode blanks around the code do not matter, and neither age nor
  // limits do.
  for (const Case& c : cases) {
    SetFlagLimits(survey_.variables, c.selector);
    // Cleared before the case's own column is set; the other order would wipe the WHZ cases.
    Set(Whz, "");
    Set(c.column, c.z);
    Set(Months, c.months);
    // Comes last, so in the case that asks about the Flag column itself it replaces the "0" set as
    // its z.
    Set(Flag, c.flag);
    EXPECT_EQ(Valid(survey_, c.column, 1, c.selector, c.flagMode), c.valid)
        << c.selector << " col " << c.column << " z " << c.z << " months " << c.months;
  }
}

TEST_F(SurveyRows, ColoringChecksEveryRowWithTheLimitsAsTheyAreNow) {
  for (int r = 1; r <= 3; ++r) {
    survey_.table.setText(Sex, r, QStringLiteral("m"));
    survey_.table.setText(Weight, r, QString::number(10 * r));
  }
  // Lowered after the weights of 10, 20 and 30 kg are in, so that rows 2 and 3 are judged by the
  // new limit of 15.
  survey_.variables[Weight].max = QStringLiteral("15");
  Coloring(survey_, kReferenceGrowthStandard);
  EXPECT_FALSE(CellColour(survey_, Weight, 1).isValid());
  EXPECT_EQ(CellColour(survey_, Weight, 2), kImplausibleColour);
  EXPECT_EQ(CellColour(survey_, Weight, 3), kImplausibleColour);
  // There is a weight in each of these rows but no z-score, which gives code 7.
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(survey_.table.text(Flag, r), "7");
  EXPECT_EQ(survey_.table.cell(kFirstUserColumn + 2, 4).alignment,
            Qt::AlignRight | Qt::AlignVCenter);
}

// SwitchReference does two things that belong together: it puts the new reference's limits into
// the variables and computes the rows again. Switching back must restore the limits as well as the
// scores.
TEST_F(SurveyRows, SwitchingTheReferenceChangesLimitsAndRecomputesEveryRow) {
  for (int r = 1; r <= 3; ++r) {
    survey_.table.setText(Sex, r, QStringLiteral("f"));
    survey_.table.setText(Months, r, QString::number(10 * r));
    survey_.table.setText(Weight, r, QStringLiteral("9"));
  }
  SwitchReference(survey_, Nchs());
  EXPECT_EQ(survey_.variables[Whz].min, "-4");
  EXPECT_EQ(survey_.variables[Waz].max, "6");
  EXPECT_EQ(survey_.variables[Baz].max, "5");
  for (int r = 1; r <= 3; ++r)
    EXPECT_EQ(
        survey_.table.text(Waz, r),
        Z(Engine('f', 10 * r * kDaysPerMonth, 9000, 0, ' ', kReferenceNchs).z[Indicator::Waz]))
        << r;
  SwitchReference(survey_, Standard());
  EXPECT_EQ(survey_.variables[Whz].min, "-5");
  EXPECT_EQ(survey_.variables[Waz].max, "5");
  EXPECT_EQ(survey_.table.text(Waz, 2),
            Z(Engine('f', 20 * kDaysPerMonth, 9000, 0, ' ').z[Indicator::Waz]));
}

// The computation keeps each row's values as numbers and codes beside its
// texts; the statistics read them and get the figures the texts give. A row
// changed since it was computed is read from its texts, and so is a z-score
// cell the computation did not write.
TEST_F(SurveyRows, TheStatisticsReadTheTypedValuesAsTheTextsGiveThem) {
  const Regional locales[] = {{"C", '.', "%Y-%m-%d"},
                              {"en_US", '.', "%m/%d/%y"},
                              {"en_GB", '.', "%d/%m/%y"},
                              {"de_DE", ',', "%d.%m.%Y"}};
  for (const Regional& locale : locales) {
    SCOPED_TRACE(locale.name);
    // The format has to be set before the survey is filled and computed, since the computation
    // writes its texts in it.
    Use(locale);
    survey_ = NewEmptySurvey();
    CheckTypedValuesAgainstTexts();
  }
}

// Builds the sample twice, once from the survey, which can use the row states, and once from the
// bare table, which has none, and expects the two to be equal field by field.
void SurveyRows::CheckTypedValuesAgainstTexts() {
  // The rows mix good entries with awkward ones: sex as "1", "2" or "x", a missing age and one of
  // 61 months, clusters that are empty, not a number, too large or led by a blank, and weighting
  // factors that are empty, negative, zero or text.
  struct Child {
    const char* sex;
    const char* months;
    const char* weight;
    const char* height;
    const char* oedema;
    const char* cluster;
    const char* factor;
  } children[] = {
      {"m", "26,41", "12,5", "88", "n", "3", "2"}, {"2", "7", "7,1", "66", "n", "12", ""},
      {"f", "40", "11", "95", "y", "x", "1,5"},    {"1", "", "9", "70", "n", "", "-1"},
      {"f", "59,9", "30", "80", "n", "99", "0"},   {"m", "3", "2,5", "45", "", "100", "abc"},
      {"x", "12", "9", "75", "n", "7", ""},        {"f", "61", "14", "101", "n", " 4", "3"},
  };
  const int count = static_cast<int>(std::size(children));
  // Row 0, the eight children and one blank row at the end, so a row without entries is compared
  // too.
  survey_.table.resize(survey_.table.columnCount(), count + 2);
  for (int r = 1; r <= count; ++r) {
    const Child& c = children[r - 1];
    survey_.table.setText(Sex, r, QString::fromLatin1(c.sex));
    survey_.table.setText(Months, r, QString::fromLatin1(c.months));
    survey_.table.setText(Weight, r, QString::fromLatin1(c.weight));
    survey_.table.setText(Measure, r, QStringLiteral("h"));
    survey_.table.setText(Height, r, QString::fromLatin1(c.height));
    survey_.table.setText(Oedema, r, QString::fromLatin1(c.oedema));
    survey_.table.setText(Cluster, r, QString::fromLatin1(c.cluster));
    survey_.table.setText(WeightFactor, r, QString::fromLatin1(c.factor));
  }
  // Two readable arm measurements and one that is not; the other rows leave the cell empty.
  survey_.table.setText(Muac, 1, QStringLiteral("13,4"));
  survey_.table.setText(Muac, 4, QStringLiteral("11"));
  survey_.table.setText(Muac, 7, QStringLiteral("x"));
  RecalculateAll(survey_, Standard());
  // Changed after the computation: a weight, and a z-score as typed.
  survey_.table.setText(WeightFactor, 2, QStringLiteral("4"));
  survey_.table.setText(Haz, 3, QStringLiteral("-1,234"));
  // Editing a cell drops the state of its own row only; row 1 keeps the one it was computed with.
  EXPECT_EQ(CurrentRowState(survey_, 2), nullptr);
  ASSERT_NE(CurrentRowState(survey_, 1), nullptr);

  const std::pair<bool, FlagExclusion> modes[] = {{false, FlagExclusion::FixedLimits},
                                                  {true, FlagExclusion::FixedLimits},
                                                  {true, FlagExclusion::Smart}};
  for (const auto& [flagMode, exclusion] : modes) {
    StatisticsOptions options;
    options.flagZeroOnly = flagMode;
    options.exclusion = exclusion;
    const SurveySample typed(survey_, options);
    const SurveySample texts(survey_.table, options);
    ASSERT_EQ(typed.rows().size(), texts.rows().size());
    for (size_t i = 0; i < texts.rows().size(); ++i) {
      SCOPED_TRACE(testing::Message() << "row " << i + 1 << " flag mode " << flagMode << " SMART "
                                      << (exclusion == FlagExclusion::Smart));
      const StatisticsRow& a = typed.rows()[i];
      const StatisticsRow& b = texts.rows()[i];
      for (const Indicator k : kSurveyIndicators) {
        // Compared exactly. The typed value must therefore be the number the cell's two decimals
        // read as, not the engine's unrounded result.
        EXPECT_EQ(a.z[k], b.z[k]) << IndicatorName(k);
        EXPECT_EQ(a.valid[k], b.valid[k]) << IndicatorName(k);
      }
      EXPECT_EQ(a.months, b.months);
      EXPECT_EQ(a.weight, b.weight);
      EXPECT_EQ(a.weightFromCell, b.weightFromCell);
      EXPECT_EQ(a.oedema, b.oedema);
      EXPECT_EQ(a.sex, b.sex);
      EXPECT_EQ(a.cluster, b.cluster);
      EXPECT_EQ(a.clusterRead, b.clusterRead);
      EXPECT_EQ(a.muacMm, b.muacMm);
    }
    EXPECT_EQ(typed.LargestCluster(), texts.LargestCluster());
    EXPECT_EQ(typed.OedemaTotal(), texts.OedemaTotal());
  }
  // Row 5's WHZ of 16 pulls the mean of WHZ so far that row 1's 0.09, within
  // the fixed limits, carries a SMART flag.
  StatisticsOptions smart;
  smart.flagZeroOnly = true;
  smart.exclusion = FlagExclusion::Smart;
  // rows() starts at 0 for table row 1.
  EXPECT_FALSE(SurveySample(survey_, smart).rows()[0].valid[Indicator::Whz]);
  EXPECT_TRUE(SurveySample(survey_, {}).rows()[0].valid[Indicator::Whz]);
  // 13,4 cm is kept as 134 mm.
  EXPECT_EQ(SurveySample(survey_, {}).rows()[0].muacMm, 134);

  const SurveySample sample(survey_, {});
  // The 4 typed after the computation, not the empty factor the row was computed with.
  EXPECT_EQ(sample.rows()[1].weight, 4);
  // Typed with a comma and read as -1.234 in all four formats, also those with a decimal point.
  // The third decimal shows that the value comes from the edited text.
  EXPECT_EQ(sample.rows()[2].z[Indicator::Haz], -1.234);
  EXPECT_EQ(sample.rows()[0].z[Indicator::Waz], ParseReal(survey_.table.text(Waz, 1)));
}

// The colour of a cell is the row's state: a row changed since its check
// shows no implausible cell until it is checked again.
TEST_F(SurveyRows, AChangedRowLosesItsColoursUntilItIsCheckedAgain) {
  Set(Sex, "m");
  Set(Weight, "2,5");
  LineCheck(survey_, 1, kReferenceGrowthStandard);
  EXPECT_EQ(Colour(Weight), kImplausibleColour);
  // The text ends up as it was when checked, and still the state is gone: a write ends it,
  // whatever was written.
  Set(Weight, "10");
  Set(Weight, "2,5");
  EXPECT_FALSE(Colour(Weight).isValid());
  // The grey of a computed column does not depend on the row's state.
  EXPECT_EQ(Colour(Whz), kComputedColour);
  LineCheck(survey_, 1, kReferenceGrowthStandard);
  EXPECT_EQ(Colour(Weight), kImplausibleColour);
  // Rows moved by an insert carry no state to the row now in their place.
  survey_.table.insertRow(1);
  EXPECT_FALSE(CellColour(survey_, Weight, 1).isValid());
  EXPECT_FALSE(CellColour(survey_, Weight, 2).isValid());
}

}  // namespace

namespace {

// The day numbers of the two dates and the number of "MUAC (cm)" that a
// row's state keeps are what the texts read as, in every regional format;
// a check that takes the dates from the state (Coloring a second time)
// decides as one that reads them again.
TEST(SurveyRowsTyped, DatesAndMuacAreWhatTheirTextsReadAs) {
  for (const Regional& locale : kTypedLocales) {
    SCOPED_TRACE(locale.name);
    Use(locale);
    Survey survey = TypedRowsSurvey();
    // A copy stripped of its states, so RowDay can answer only from the texts.
    const Survey texts = WithoutRowStates(survey);
    // These record which kinds of row were met, so the test fails if the sample survey no longer
    // contains a readable date, a missing one and a row changed since its computation.
    bool sawDay = false, sawNoDay = false, sawStale = false;
    for (int r = 1; r < survey.table.rowCount(); ++r) {
      SCOPED_TRACE(testing::Message() << "row " << r);
      for (const int column : {SurveyDate, BirthDate}) {
        const QString text = survey.table.text(column, r);
        const std::optional<QDate> date = ParseRegionalDate(text);
        // An empty and an unreadable date both give kNoDay; the state does not tell them apart.
        const int32_t expected = date ? static_cast<int32_t>(date->toJulianDay()) : kNoDay;
        EXPECT_EQ(RowDay(survey, column, r), expected) << text.toStdString();
        EXPECT_EQ(RowDay(texts, column, r), expected) << text.toStdString();
        (expected == kNoDay ? sawNoDay : sawDay) = true;
      }
      const SurveyRowState* state = CurrentRowState(survey, r);
      if (state == nullptr) {
        // A blank row without a state does not count; it must have a birth date to show that a
        // filled row was read from its texts.
        sawStale = sawStale || !survey.table.text(BirthDate, r).isEmpty();
        continue;
      }
      const QString muac = survey.table.text(Muac, r);
      // The state keeps the arm measurement in the unit of the cell; an empty cell is
      // MISSING_VALUE and is not passed to ParseReal.
      EXPECT_EQ(state->muac, muac.isEmpty() ? MISSING_VALUE : ParseReal(muac));
    }
    EXPECT_TRUE(sawDay && sawNoDay && sawStale);

    const SurveySample typed(survey, {});
    const SurveySample read(survey.table, {});
    ASSERT_EQ(typed.rows().size(), read.rows().size());
    for (size_t i = 0; i < typed.rows().size(); ++i)
      EXPECT_EQ(typed.rows()[i].muacMm, read.rows()[i].muacMm) << "row " << i + 1;

    // Coloring changes the survey it is given, so it runs on copies: "again" can take the dates
    // from its states, "fresh" has to read them from the texts.
    Survey again = survey;
    Survey fresh = WithoutRowStates(survey);
    Coloring(again, kReferenceGrowthStandard);
    Coloring(fresh, kReferenceGrowthStandard);
    for (int r = 1; r < survey.table.rowCount(); ++r) {
      for (const int column : {SurveyDate, BirthDate})
        EXPECT_EQ(CellColour(again, column, r), CellColour(fresh, column, r))
            << "row " << r << " column " << column;
      EXPECT_EQ(again.table.text(Flag, r), fresh.table.text(Flag, r)) << "row " << r;
    }
  }
}

}  // namespace

namespace {

// Row numbers written without a string made for each read as
// QString::number writes them, also at the edges of each digit count.
TEST(SurveyRowNumbers, DigitsAreWhatQStringNumberWrites) {
  // Both sides of several changes in digit count, zero, and the largest 32-bit int.
  for (const int number : {0, 1, 9, 10, 99, 100, 65535, 99999, 100000, 2147483647}) {
    // Ten digits are the most a non-negative int needs, so twelve places are enough.
    char16_t digits[12];
    const int n = DigitsInto(number, digits);
    // The view takes its length from the returned count, so the digits need no terminator.
    EXPECT_EQ(QStringView(digits, n), QString::number(number)) << number;
  }
  // Twelve rows, so the numbers 1 to 11 include some with two digits; row 0 must stay without a
  // number.
  TextTable table(3, 12);
  NumberSurveyRows(table);
  for (int r = 1; r < 12; ++r) EXPECT_EQ(table.text(0, r), QString::number(r));
  EXPECT_EQ(table.text(0, 0), "");
}

}  // namespace
