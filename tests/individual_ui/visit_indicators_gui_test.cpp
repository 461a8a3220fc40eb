// The indicator panel and the computed columns of the visit table.
#include <cmath>

#include "assessment_gui_support.h"
#include "widgets/display_checks.h"

namespace assessment_test {
namespace {

// Checks the indicator panel and the computed table columns against a separate run of the same
// calculation. A test enters a visit through the window, passes matching values to Engine() and
// compares the scores as formatted text, four wide in the panel and five wide in the table. The
// defaults here describe a girl of 400 days, 9 kg and 75 cm, lying and without oedema, and a test
// overrides only what differs. Weight is in grams and height in thousandths of a centimetre. Some
// results are also pinned as literal text, which a change in the shared calculation cannot carry
// along.
struct Visit {
  char sex = 'w';
  double days = 400;
  int weightG = 9000;
  int heightX1000 = 75000;
  char position = 'l';
  char oedema = 'n';
};

// Works on a record and curves of its own, so the result does not depend on what the window
// computed last. Of the data it reads, only ReferenceTable comes from outside.
CalcRecordData Engine(const Visit& v, char selector = kReferenceGrowthStandard) {
  CalcRecordData rec;
  rec.sex = v.sex;
  rec.age_days = v.days;
  rec.weight_g = v.weightG;
  rec.height_x1000 = v.heightX1000;
  rec.position = v.position;
  rec.oedema = v.oedema;
  ReferenceCurvesData curves;
  CalculateIndicators(rec, curves, selector, ReferenceTable);
  return rec;
}

// The sign does not matter, and each limit belongs to the band above it: -0.18 is green, exactly 1
// is already orange, and -3.5 is black.
QColor Band(double z) {
  const double m = std::fabs(z);
  if (m < 1) return QColor(0, 128, 0);
  if (m < 2) return QColor(254, 179, 37);
  if (m < 3) return QColor(255, 0, 0);
  return QColor(0, 0, 0);
}

QColor BandText(double z) {
  const double m = std::fabs(z);
  // Only the orange band, from 1 to below 2, carries black text.
  return m >= 1 && m < 2 ? QColor(Qt::black) : QColor(Qt::white);
}

class VisitIndicatorsTest : public AssessmentTest {
 protected:
  // A visit of a girl of `days` days in row 1.
  void enterVisit(double days, const QString& kg, const QString& cm, const QString& oedema = "n") {
    // The age comes from moving the birth back from kToday. Row 1's date is not written here, so
    // the visit must still stand on that day. A fraction of a day is cut off.
    setBirth(kToday.addDays(-static_cast<int>(days)));
    commitCell(VisitColumn::kWeight, 1, kg);
    commitCell(VisitColumn::kLength, 1, cm);
    commitCell(VisitColumn::kOedema, 1, oedema);
    Settle();
  }
  const QImage& bar(const char* name) const { return get<PercentileBar>(name)->canvas(); }

  // Ties the three widget names of one indicator to the score and percentile expected in them.
  struct PanelLine {
    const char* z;
    const char* percentile;
    const char* bar;
    double zScore;
    double pct;
  };
  std::vector<PanelLine> panelLines(const CalcRecordData& e) const {
    return {{"WhZ", "WhPercentile", "WhBar", e.z[Indicator::Whz], e.pct[Indicator::Whz]},
            {"HaZ", "HaPercentile", "HaBar", e.z[Indicator::Haz], e.pct[Indicator::Haz]},
            {"WaZ", "WaPercentile", "WaBar", e.z[Indicator::Waz], e.pct[Indicator::Waz]},
            {"BmiZ", "BmiPercentile", "BmiBar", e.z[Indicator::Baz], e.pct[Indicator::Baz]}};
  }
};

TEST_F(VisitIndicatorsTest, AGirlOf400DaysGetsFourColouredLinesAndFourZScores) {
  open();
  enterVisit(400, "9", "75");
  // The defaults have to match the visit entered just above, or every comparison below fails.
  const CalcRecordData e = Engine({});
  for (const PanelLine& line : panelLines(e)) {
    // At 3 or beyond the percentile may read NA instead of a number, so the checks that follow
    // need a score inside that range.
    ASSERT_LT(std::fabs(line.zScore), 3) << line.z;
    EXPECT_EQ(label(line.z)->text(), FormatPadded(4, 2, line.zScore)) << line.z;
    EXPECT_TRUE(LooksLike(label(line.z), Band(line.zScore), BandText(line.zScore))) << line.z;
    EXPECT_EQ(label(line.percentile)->text(), FormatPadded(3, 1, line.pct)) << line.z;
    // The bar has 1.5 pixels to each percentile point, so the 50th percentile is marked at pixel
    // 75.
    EXPECT_TRUE(HasMarkerAt(bar(line.bar), static_cast<int>(std::lround(1.5 * line.pct))))
        << line.bar;
  }
  // The growth standard's LMS values for a girl of 400 days, 9 kg and 75 cm
  // lying: WL -0.183, LA -0.146, WA -0.180, BMI -0.152.
  const std::pair<const char*, const char*> pinned[] = {
      {"WhZ", "-0.18"}, {"HaZ", "-0.15"}, {"WaZ", "-0.18"}, {"BmiZ", "-0.15"}};
  for (const auto& [name, text] : pinned) EXPECT_EQ(label(name)->text(), text) << name;
  // 9 kg / (0.75 m)² = 9 / 0.5625 = 16.0.
  EXPECT_EQ(label("BmiValue")->text(), "(16.0)");
  EXPECT_EQ(label("WhCaption")->text(), Lang(841));
  EXPECT_EQ(label("HaCaption")->text(), Lang(888));
  // 400 days / 30.4375 = 13.1, so 13 full months, or one year and one month.
  EXPECT_EQ(label("AgeText")->text(), "Age: 1 yr, 1 mo (13 mo)");
  const int columns[] = {VisitColumn::kWaz, VisitColumn::kHaz, VisitColumn::kWhz,
                         VisitColumn::kBaz};
  const double z[] = {e.z[Indicator::Waz], e.z[Indicator::Haz], e.z[Indicator::Whz],
                      e.z[Indicator::Baz]};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(cell(columns[k], 1), FormatPadded(5, 2, z[k]));
    EXPECT_EQ(cell(columns[k], 1).section('.', 1).size(), 2) << columns[k];
  }
  EXPECT_TRUE(saveEnabled());
  SaveScreenshot(window, "assessment_girl_400_days");

  // The same row with oedema: only length/height-for-age stays in the table.
  commitCell(VisitColumn::kOedema, 1, "y");
  EXPECT_EQ(cell(VisitColumn::kWaz, 1), "");
  EXPECT_EQ(cell(VisitColumn::kHaz, 1), FormatPadded(5, 2, e.z[Indicator::Haz]));
  EXPECT_EQ(cell(VisitColumn::kWhz, 1), "");
  EXPECT_EQ(cell(VisitColumn::kBaz, 1), "");
  // The body mass index rests on the weight, so its value goes as well.
  EXPECT_EQ(label("BmiValue")->text(), "");
}

TEST_F(VisitIndicatorsTest, AnUnknownDateOfBirthLeavesOnlyWeightForLength) {
  open();
  enterVisit(400, "9", "75");
  click(get<QCheckBox>("DOBunknown"));
  EXPECT_EQ(label("AgeText")->text(), Lang(824));
  for (const char* name : {"WaZ", "HaZ", "BmiZ"}) {
    EXPECT_EQ(label(name)->text(), "NA") << name;
    EXPECT_TRUE(LooksLike(label(name), QColor(240, 240, 50), Qt::black)) << name;
  }
  EXPECT_TRUE(IsEmptyBar(bar("WaBar")));
  // An age of -1 stands for unknown. Weight-for-length needs no age, so it still has a score to
  // compare.
  EXPECT_EQ(label("WhZ")->text(), FormatPadded(4, 2, Engine({.days = -1}).z[Indicator::Whz]));
  for (const char* name : {"b_day", "b_month", "b_year", "birthdate"})
    EXPECT_FALSE(get<QWidget>(name)->isEnabled()) << name;
  EXPECT_EQ(cell(VisitColumn::kWaz, 1), "");
  SaveScreenshot(window, "assessment_dob_unknown");

  click(get<QCheckBox>("DOBunknown"));
  EXPECT_TRUE(edit("b_day")->isEnabled());
  // The birth date survives while the box is ticked, so clearing it brings the age back without
  // retyping.
  EXPECT_EQ(label("AgeText")->text(), "Age: 1 yr, 1 mo (13 mo)");
}

TEST_F(VisitIndicatorsTest, WeightForAgeBelowMinusThreeIsBlackWithoutPercentile) {
  open();
  // The gram that comes nearest to z = -3.5.
  int low = 2000, high = 9000;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    (Engine({.weightG = mid}).z[Indicator::Waz] < -3.5 ? low : high) = mid;
  }
  const int grams = std::fabs(Engine({.weightG = low}).z[Indicator::Waz] + 3.5) <
                            std::fabs(Engine({.weightG = high}).z[Indicator::Waz] + 3.5)
                        ? low
                        : high;
  // Three decimals keep the exact gram; rounding to 0.1 kg could move the score away from -3.50.
  enterVisit(400, QString::number(grams / 1000.0, 'f', 3), "75");
  EXPECT_EQ(label("WaZ")->text(), "-3.50");
  EXPECT_TRUE(LooksLike(label("WaZ"), Qt::black, Qt::white));
  EXPECT_EQ(label("WaPercentile")->text(), "NA");
}

TEST_F(VisitIndicatorsTest, SexAndReferenceChangeTheLinesAndTheirNames) {
  open();
  enterVisit(400, "9", "75");
  click(get<QRadioButton>("boy"));
  // The click alone must recompute both the panel and the table row; no cell is edited in between.
  EXPECT_EQ(label("WaZ")->text(), FormatPadded(4, 2, Engine({.sex = 'm'}).z[Indicator::Waz]));
  EXPECT_EQ(cell(VisitColumn::kWaz, 1), FormatPadded(5, 2, Engine({.sex = 'm'}).z[Indicator::Waz]));
  click(get<QRadioButton>("girl"));

  const struct {
    char selector;
    int days;
    const char* measure;
    int whEntry;
    int haEntry;
    int referenceEntry;
  } cases[] = {{kReferenceGrowthStandard, 800, "h", 887, 840, 1076},
               {kReferenceGrowthStandard, 400, "h", 841, 888, 1076},  // standing under 2: lying
               {kReferenceNchs, 400, "h", 841, 888, 1077},
               {kReferenceNchs, 800, "l", 887, 840, 1077}};
  // In these four cases the captions follow the age, not the letter entered: 800 days give entries
  // 887 and 840, 400 days give 841 and 888.
  for (const auto& c : cases) {
    window->Reference = c.selector;
    setBirth(kToday.addDays(-c.days));
    commitCell(VisitColumn::kMeasure, 1, c.measure);
    window->showCurrentVisit();  // as the options window does after a change of reference
    EXPECT_EQ(label("WhCaption")->text(), Lang(c.whEntry)) << c.days << c.measure;
    EXPECT_EQ(label("HaCaption")->text(), Lang(c.haEntry)) << c.days << c.measure;
    EXPECT_EQ(label("ReferenceLabel")->text(), Lang(c.referenceEntry));
    EXPECT_EQ(label("BmiCaption")->text(), Lang(1044));
  }
  // This selector is global and outlives the window, so it is put back for the tests that run
  // afterwards.
  ReferenceSelector = kReferenceGrowthStandard;
}

TEST_F(VisitIndicatorsTest, MilestoneCellsAreCountedInColumnEleven) {
  open();
  commitCell(20, 1, "y");
  commitCell(21, 1, "n");
  commitCell(22, 1, "y");
  // The two "y" cells are counted, while the "n" adds to neither number.
  EXPECT_EQ(cell(VisitColumn::kMilestones, 1), "2 ass., 0 obs.");
}

TEST_F(VisitIndicatorsTest, UnreadableDatesAndNumbersStayAsTyped) {
  open();
  enterVisit(400, "9", "75");
  commitCell(VisitColumn::kDate, 2, "17.02.2006");
  commitCell(VisitColumn::kWeight, 2, "9.2");
  const QString row2Waz = cell(VisitColumn::kWaz, 2);
  // Without this check, the comparison with row2Waz at the end could pass on two empty cells.
  ASSERT_FALSE(row2Waz.isEmpty());

  // A date with another of the separators "/", ".", "-" reads as it stands.
  commitCell(VisitColumn::kDate, 1, "17/2/2006");
  EXPECT_EQ(cell(VisitColumn::kDate, 1), "17/2/2006");
  EXPECT_EQ(label("AgeText")->text(), "Age: 1 yr, 1 mo (13 mo)");
  // A nine-character date that cannot be read is repaired in place.
  commitCell(VisitColumn::kDate, 1, "17,2,2006");
  // "17/2/2006" also has nine characters but was readable, so it was left alone. Here the commas
  // become dots and the month gains its zero.
  EXPECT_EQ(cell(VisitColumn::kDate, 1), "17.02.2006");
  EXPECT_EQ(label("AgeText")->text(), "Age: 1 yr, 1 mo (13 mo)");

  // Other dates that cannot be read: unknown age, and the rows below are not
  // computed: no z-score, neither for the new weight nor left from the old.
  for (const char* bad : {"17.0x.200", "yesterday", "31.02.2006"}) {
    // The first two also have nine characters, yet offer nothing to repair. The third is well
    // formed but names a day that does not exist.
    commitCell(VisitColumn::kDate, 1, bad);
    commitCell(VisitColumn::kWeight, 2, "9.4");
    EXPECT_EQ(cell(VisitColumn::kDate, 1), bad);
    EXPECT_EQ(label("AgeText")->text(), Lang(824)) << bad;
    EXPECT_EQ(label("WaZ")->text(), "NA") << bad;
    EXPECT_EQ(cell(VisitColumn::kWaz, 2), "") << bad;  // not recomputed for 9.4
    // Puts the old weight back so that row2Waz is again the right score once row 1 has a readable
    // date.
    commitCell(VisitColumn::kWeight, 2, "9.2");
  }
  commitCell(VisitColumn::kDate, 1, "17.02.2006");
  // Row 2 was not touched after the date was corrected, so its score returns through the change in
  // row 1 alone.
  EXPECT_EQ(cell(VisitColumn::kWaz, 2), row2Waz);
  // Two are not numbers, 1e400 exceeds the range of a double, and -5 is a number but no possible
  // weight. All stay as typed and give no score.
  for (const char* bad : {"abc", "9..1", "1e400", "-5"}) {
    commitCell(VisitColumn::kWeight, 1, bad);
    EXPECT_EQ(cell(VisitColumn::kWeight, 1), bad);
    EXPECT_EQ(label("WaZ")->text(), "NA") << bad;
    EXPECT_EQ(cell(VisitColumn::kWaz, 1), "") << bad;
  }
}

}  // namespace
}  // namespace assessment_test
