/*
 * Checks how a percentile becomes a marker on the bar, how a z-score becomes a coloured label, and
 * how the current record becomes the age, BMI and indicator name labels. The drawing tests inspect
 * real pixels through the shared display checks, and LabelColor gets the bar as well because it
 * may wipe the marker. AgeLabel takes its input from globals, so its tests set the record and the
 * reference selector before each call, and their fixture restores both.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "common/language.h"
#include "common/qstring_print.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "widgets/display_checks.h"
#include "widgets/indicator_display.h"

namespace {

TEST(DrawSignTest, MarkerSitsAtOneAndAHalfTimesThePercentile) {
  struct Case {
    double percentile;
    int x;
  };
  // 3 -> 4.5 rounds to the even 4; 100 puts the centre just outside the bar.
  const Case cases[] = {{50, 75}, {49.99999, 75}, {0, 0},      {3, 4},
                        {5, 8},   {33.4, 50},     {99.5, 149}, {100, 150}};
  for (const Case& c : cases) {
    QImage canvas(150, 17, QImage::Format_RGB32);
    // Starting from black shows that DrawSign paints the whole canvas, since a pixel it left alone
    // would be neither yellow nor sky blue.
    canvas.fill(Qt::black);
    DrawSign(canvas, c.percentile);
    EXPECT_TRUE(HasMarkerAt(canvas, c.x)) << "percentile " << c.percentile;
  }
}

TEST(DrawSignTest, RedrawingMovesTheMarkerOnTheWidget) {
  PercentileBar bar;
  EXPECT_EQ(bar.size(), QSize(150, 17));
  DrawSign(&bar, 20);
  // The first marker, at column 30, must be gone after this call: the check rejects any pixel that
  // is not yellow more than six columns away from 120.
  DrawSign(&bar, 80);
  EXPECT_TRUE(HasMarkerAt(bar.canvas(), 120));
  // What the widget shows is its canvas.
  EXPECT_TRUE(HasMarkerAt(bar.grab().toImage(), 120));
}

TEST(LabelColorTest, BandsByMagnitude) {
  const QColor green(0, 128, 0), orange(254, 179, 37), red(255, 0, 0);
  struct Case {
    double z;
    QColor background;
    QColor text;
    const char* shown;
  };
  // The band follows the magnitude of the unrounded z-score, so 1.999 is still orange although it
  // shows as " 2.00". From 98 upwards, in either sign, the score counts as not computed, while
  // 97.9 is still an ordinary black label.
  const Case cases[] = {
      {0, green, Qt::white, " 0.00"},        {-0.99, green, Qt::white, "-0.99"},
      {0.994, green, Qt::white, " 0.99"},    {1, orange, Qt::black, " 1.00"},
      {-1, orange, Qt::black, "-1.00"},      {1.999, orange, Qt::black, " 2.00"},
      {2, red, Qt::white, " 2.00"},          {-2.5, red, Qt::white, "-2.50"},
      {3, Qt::black, Qt::white, " 3.00"},    {3.4, Qt::black, Qt::white, " 3.40"},
      {-3.4, Qt::black, Qt::white, "-3.40"}, {97.9, Qt::black, Qt::white, "97.90"},
      {98, kYellow, Qt::black, "NA"},        {99, kYellow, Qt::black, "NA"},
      {-99, kYellow, Qt::black, "NA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "z = " << c.z);
    QLabel label;
    label.resize(32, 17);
    QImage bar(150, 17, QImage::Format_RGB32);
    // Percentile 60 puts a marker at column 90 first, so that both keeping it and wiping it can be
    // seen.
    DrawSign(bar, 60);
    LabelColor(&label, bar, c.z);
    EXPECT_EQ(label.text(), c.shown);
    EXPECT_EQ(label.palette().color(QPalette::Window), c.background);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), c.text);
    EXPECT_TRUE(LooksLike(&label, c.background, c.text));
    // Only a not-computed z-score takes the marker away.
    if (std::string(c.shown) == "NA") {
      EXPECT_TRUE(IsEmptyBar(bar));
    } else {
      EXPECT_TRUE(HasMarkerAt(bar, 90));
    }
  }
}

TEST(LabelColorTest, UsesTheRegionalDecimalSeparator) {
  RegionalDecimalSeparator = QLatin1Char(',');
  QLabel label;
  QImage bar(150, 17, QImage::Format_RGB32);
  LabelColor(&label, bar, -1.5);
  // Reset by hand, as this test has no fixture to do it.
  RegionalDecimalSeparator = QLatin1Char('.');
  EXPECT_EQ(label.text(), "-1,50");
}

// Fills the language entries the expected texts come from and saves the two globals the tests
// overwrite. Teardown empties the whole language table, not just these five entries.
class AgeLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageTable[824] = "Age not known";
    LanguageTable[840] = "Height/Age";
    LanguageTable[841] = "Weight/Length";
    LanguageTable[887] = "Weight/Height";
    LanguageTable[888] = "Length/Age";
    saved_ = CalcRecord;
    savedSelector_ = ReferenceSelector;
  }
  void TearDown() override {
    for (QString& entry : LanguageTable) entry.clear();
    CalcRecord = saved_;
    ReferenceSelector = savedSelector_;
  }

  QLabel age, bmi, haName, whName;
  CalcRecordData saved_;
  char savedSelector_ = 0;
};

TEST_F(AgeLabelTest, AgeText) {
  struct Case {
    double days;
    const char* text;
  };
  // 365 days are 11.99 months; 30.4375 days make a month, 365.25 a year.
  const Case cases[] = {{365, "Age: 0 yr, 11 mo (11 mo)"},
                        {0, "Age: 0 yr, 0 mo (0 mo)"},
                        {30, "Age: 0 yr, 0 mo (0 mo)"},
                        {31, "Age: 0 yr, 1 mo (1 mo)"},
                        {366, "Age: 1 yr, 0 mo (12 mo)"},
                        {730.5, "Age: 2 yr, 0 mo (24 mo)"},
                        {800, "Age: 2 yr, 2 mo (26 mo)"},
                        {1856, "Age: 5 yr, 0 mo (60 mo)"},
                        {-1, "Age not known"}};
  for (const Case& c : cases) {
    CalcRecord.age_days = c.days;
    AgeLabel(&age, &bmi, &haName, &whName);
    EXPECT_EQ(age.text(), c.text) << c.days;
    EXPECT_EQ(AgeText(c.days), c.text) << c.days;
  }
  EXPECT_EQ(age.palette().color(QPalette::Window), kSkyBlue);
  EXPECT_TRUE(age.autoFillBackground());
}

TEST_F(AgeLabelTest, IndicatorNamesFollowThePositionOrUnderNchsTheAge) {
  struct Case {
    char selector;
    char position;
    double days;
    const char* ha;
    const char* wh;
  };
  // Under the growth standard only the position counts: 'l' gives length even at 800 days, and an
  // unset position is treated as height. Under NCHS the position is ignored and the names change
  // between 730 and 731 days.
  const Case cases[] = {
      {kReferenceGrowthStandard, 'l', 800, "Length/Age", "Weight/Length"},
      {kReferenceGrowthStandard, 'h', 300, "Height/Age", "Weight/Height"},
      {kReferenceGrowthStandard, 0, 300, "Height/Age", "Weight/Height"},
      {kReferenceNchs, 'h', 730, "Length/Age", "Weight/Length"},
      {kReferenceNchs, 'l', 731, "Height/Age", "Weight/Height"},
  };
  for (const Case& c : cases) {
    ReferenceSelector = c.selector;
    CalcRecord.position = c.position;
    CalcRecord.age_days = c.days;
    AgeLabel(&age, &bmi, &haName, &whName);
    EXPECT_EQ(haName.text(), c.ha) << c.selector << c.position << c.days;
    EXPECT_EQ(whName.text(), c.wh) << c.selector << c.position << c.days;
  }
}

TEST_F(AgeLabelTest, BmiShownOnlyWhenComputedAndNoOedema) {
  struct Case {
    double bmi;
    char oedema;
    const char* text;
  };
  // The number has one decimal and is padded to four characters, hence the blank in "( 5.2)".
  const Case cases[] = {
      {16.8887, 'n', "(16.9)"}, {5.2, 'n', "( 5.2)"}, {16.8887, 'y', ""}, {0, 'n', ""}};
  for (const Case& c : cases) {
    // The old text is put back for each case, so an empty result proves that the label was cleared
    // and not merely left unwritten.
    bmi.setText("old");
    CalcRecord.bmi = c.bmi;
    CalcRecord.oedema = c.oedema;
    AgeLabel(&age, &bmi, &haName, &whName);
    EXPECT_EQ(bmi.text(), c.text) << c.bmi << c.oedema;
  }
  EXPECT_EQ(bmi.palette().color(QPalette::Window), kSkyBlue);
}

}  // namespace
