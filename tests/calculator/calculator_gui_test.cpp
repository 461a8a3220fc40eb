/*
 * Drives the calculator window through its own controls and compares what it shows with engine
 * results computed separately. The fixture first fixes the date, the random source, the regional
 * formats, the reference tables and the captions; a test then opens the window, types or clicks,
 * and checks labels, bars and dates. Expected() runs the engine on a record of its own, and
 * expectRows() holds the first page's four rows against that result. Window and tests share
 * globals such as ChartCode, ReferenceSelector and CalcRecord, so the fixture clears several of
 * them around each test. Controls are looked up in the current window, so one must exist before
 * any lookup.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "calculator/calculator_window.h"
#include "charts/growth_chart_window.h"
#include "common/clock.h"
#include "common/handover.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "common/regional.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "gui_support.h"
#include "widgets/decimal_spin.h"
#include "widgets/display_checks.h"
#include "widgets/indicator_display.h"

namespace {

// 365 days before this is 17.02.2005, the birth date the window opens with; no 29 February lies
// between them.
const QDate kToday(2006, 2, 17);

// One measurement as the user enters it; the defaults are the window's.
struct Measurement {
  // 'w' selects the girl button and 'm' the boy button. For position, 'l' is lying and 'h'
  // standing; for oedema, 'y' or 'n'. An age of -1 days means that the date of birth is unknown.
  char sex = 'w';
  double kg = 9;
  double cm = 73;
  char position = 'l';
  char oedema = 'n';
  double days = 365;
};

// What the engine gives for the measurement, computed on a record of the
// test's own.
CalcRecordData Expected(const Measurement& m) {
  CalcRecordData rec;
  rec.sex = m.sex;
  // Rounded, not cut off: a product that lands a hair below a whole number would otherwise lose a
  // gram. 16.25 kg becomes 16250, and 73 cm becomes 73000 below.
  rec.weight_g = static_cast<int32_t>(std::lround(m.kg * 1000));
  rec.height_x1000 = static_cast<int32_t>(std::lround(m.cm * 1000));
  rec.position = m.position;
  rec.oedema = m.oedema;
  rec.age_days = m.days;
  // The engine call takes a place for curves as well; the tests compare just the record, so these
  // are dropped.
  ReferenceCurvesData curves;
  CalculateIndicators(rec, curves, kReferenceGrowthStandard, ReferenceTable);
  return rec;
}

class CalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTodayForTesting(kToday);
    // Notes the bounds of each draw and lets randomAnswer decide the result, so a test can swap
    // the answer midway. The lambda holds this fixture's address, so TearDown has to remove it
    // before the fixture is gone.
    SetRandomForTesting([this](int low, int high) {
      randomCalls.emplace_back(low, high);
      return randomAnswer(low, high);
    });
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    // Loaded again for each test, because two of the tests empty one of these global tables.
    ASSERT_EQ(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, ReferenceTable), kReferenceRecordCount);
    ASSERT_EQ(LoadAdditionalTableFrom(MENSOR_ADDITIONAL_FILE, AdditionalReferenceTable),
              kAdditionalRecordCount);
    // Texts unlike the built-in captions, so that using the entries shows.
    LanguageTable[822] = "Day of examination";
    LanguageTable[824] = "Age not known";
    LanguageTable[839] = "Weight-for-age";
    LanguageTable[840] = "Height/Age";
    LanguageTable[841] = "Weight/Length";
    LanguageTable[887] = "Weight/Height";
    LanguageTable[888] = "Length/Age";
    LanguageTable[1044] = "BMI-for-age";
    LanguageTable[1076] = "QOR child growth standards";
    ChartCode.clear();
    ChartMode.clear();
    ActiveModule.clear();
  }

  void TearDown() override {
    // The window goes first, while the clock, the random source and the captions it was built with
    // are still in place.
    window.reset();
    SetTodayForTesting(std::nullopt);
    SetRandomForTesting(nullptr);
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%Y-%m-%d");
    for (QString& entry : LanguageTable) entry.clear();
    ChartCode.clear();
    ChartMode.clear();
    ActiveModule.clear();
  }

  // When a window is already open, the new one is built before the old one is destroyed. A failed
  // ASSERT in here returns from this helper alone; the calling test goes on.
  void open() {
    window = std::make_unique<CalculatorWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Label55 is empty in a window that has not been shown yet, so text in it means that the
    // opening calculation has run.
    ASSERT_TRUE(WaitUntil([this] { return !label("Label55")->text().isEmpty(); }));
    Settle();
  }

  // Looks in the window of the latest open(), so pointers fetched earlier are dead once open() is
  // called again.
  template <typename T = QWidget>
  T* get(const char* name) const {
    return FindChild<T>(window.get(), name);
  }
  QLabel* label(const char* name) const { return get<QLabel>(name); }
  QLineEdit* field(const char* name) const { return get<QLineEdit>(name); }
  DecimalSpinField* spin(const char* name) const { return get<DecimalSpinField>(name); }
  QDateEdit* date(const char* name) const { return get<QDateEdit>(name); }
  const QImage& bar(const char* name) const { return get<PercentileBar>(name)->canvas(); }

  // Replaces a field's text as a user does: select all, type.
  static void type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    // Typing an empty text would send no key at all, so Backspace removes the selected text
    // instead.
    if (text.isEmpty()) {
      QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(edit, text);
    }
  }
  // Replaces it in one go, as pasting does: no intermediate texts.
  static void paste(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    // insert() replaces the selection in a single change. Typing "13" would pass through "1", a
    // month that can be read, and would move the date on the way.
    edit->insert(text);
  }
  // Clicks the round or square mark of a radio button or check box.
  static void click(QAbstractButton* button) {
    // A wide button's centre can lie beyond its mark and caption, where a click does not count, so
    // the point is 7 pixels from the left edge at half height. Push buttons accept the same point.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
  }
  // sendEvent delivers the event before it returns, so the effects can be checked at once and do
  // not depend on the desktop giving the window focus.
  void activate() {
    QEvent event(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &event);
  }
  // Goes through the date picker and not the typed fields, so the window meets one complete date
  // without half-typed steps.
  void setAge(int days) { date("birthdate")->setDate(kToday.addDays(-days)); }

  // Each row shows the engine's z-score and percentile.
  void expectRows(const CalcRecordData& e) const {
    struct Row {
      const char *z, *percentile, *bar;
      double zScore, percentileValue;
    };
    // Ties each row's three widgets to its indicator: weight-for-age, height-for-age,
    // weight-for-height and BMI-for-age.
    const Row rows[] = {
        {"Label55", "Label49", "Image1", e.z[Indicator::Waz], e.pct[Indicator::Waz]},
        {"Label56", "Label50", "Image2", e.z[Indicator::Haz], e.pct[Indicator::Haz]},
        {"Label57", "Label51", "Image9", e.z[Indicator::Whz], e.pct[Indicator::Whz]},
        {"Label29", "Label27", "Image10", e.z[Indicator::Baz], e.pct[Indicator::Baz]}};
    for (const Row& row : rows) {
      SCOPED_TRACE(row.z);
      // A z-score of 98 or more in size is the engine's mark for "no result", not a measurement.
      // Such a row shows NA on yellow and a bar without a marker.
      if (std::fabs(row.zScore) >= 98) {
        EXPECT_EQ(label(row.z)->text(), "NA");
        EXPECT_TRUE(LooksLike(label(row.z), kYellow, Qt::black));
        EXPECT_TRUE(IsEmptyBar(bar(row.bar)));
      } else {
        // Two decimals, with a blank kept where a minus would stand: 0.049 shows as " 0.05" and
        // -0.390 as "-0.39".
        EXPECT_EQ(label(row.z)->text(), FormatPadded(4, 2, row.zScore));
        // The bar has 1.5 pixels for each percent, so percentile 50 puts the marker at 75 and
        // percentile 76 at 114.
        EXPECT_TRUE(
            HasMarkerAt(bar(row.bar), static_cast<int>(std::lround(1.5 * row.percentileValue))));
      }
      // The percentile is withheld as soon as the z-score passes 3 either way, though the bar
      // keeps its marker. Exactly 3 still shows a number, and the "no result" values fall under NA
      // here too.
      EXPECT_EQ(label(row.percentile)->text(), std::fabs(row.zScore) > 3
                                                   ? QString("NA")
                                                   : FormatPadded(3, 1, row.percentileValue));
    }
  }

  std::unique_ptr<CalculatorWindow> window;
  // The lower and upper bound of each draw, in the order they were asked for.
  std::vector<std::pair<int, int>> randomCalls;
  // Answers with the upper bound unless a test replaces it, so a drawn day is the latest one the
  // window allows.
  std::function<int(int, int)> randomAnswer = [](int, int high) { return high; };
};

TEST_F(CalculatorTest, OpeningState) {
  // Built without open(), which would wait until the busy state is over. At this point ChartCode
  // still holds "first", the value that marks it.
  window = std::make_unique<CalculatorWindow>();
  // Created but not yet shown: busy, nothing computed.
  EXPECT_EQ(ChartCode, "first");
  EXPECT_EQ(ActiveModule, "ac");
  EXPECT_TRUE(label("Label55")->text().isEmpty());
  window.reset();
  // Set to the other reference on purpose, so that the later check proves that opening the window
  // puts the growth standard back.
  ReferenceSelector = kReferenceNchs;
  open();

  EXPECT_EQ(window->size(), QSize(506, 507));
  EXPECT_EQ(window->windowTitle(), "Anthropometric calculator");
  EXPECT_EQ(label("Label5")->text(), "Anthropometric calculator");
  EXPECT_TRUE(label("Label5")->font().bold());
  EXPECT_EQ(label("Label5")->font().pointSize(), 16);
  EXPECT_EQ(ChartCode, "");
  EXPECT_EQ(ReferenceSelector, kReferenceGrowthStandard);

  EXPECT_EQ(date("examdate")->date(), kToday);
  EXPECT_EQ(date("birthdate")->date(), QDate(2005, 2, 17));
  EXPECT_EQ(field("b_day")->text(), "17");
  EXPECT_EQ(field("b_month")->text(), "2");
  EXPECT_EQ(field("b_year")->text(), "2005");
  EXPECT_TRUE(get<QRadioButton>("girl")->isChecked());
  EXPECT_TRUE(get<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_TRUE(get<QRadioButton>("RadioButton3")->isChecked());
  EXPECT_FALSE(get<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_FALSE(get<QCheckBox>("DOBunknown")->isChecked());
  EXPECT_EQ(spin("Weight")->text(), "9.0");
  EXPECT_EQ(spin("Height")->text(), "73.0");

  const CalcRecordData e = Expected({});
  // With all four z-scores inside 3, expectRows() checks numbers and markers in each row and does
  // not fall into its NA branches.
  for (double z :
       {e.z[Indicator::Waz], e.z[Indicator::Haz], e.z[Indicator::Whz], e.z[Indicator::Baz]})
    EXPECT_LT(std::fabs(z), 3);
  expectRows(e);
  // The growth standard's LMS values for a girl of 365 days, 9 kg and 73 cm
  // lying give WA 0.049, LA -0.390, WL 0.290 and BMI 0.361 (BMI 16.89).
  const std::pair<const char*, const char*> pinned[] = {
      {"Label55", " 0.05"}, {"Label56", "-0.39"}, {"Label57", " 0.29"}, {"Label29", " 0.36"}};
  // Window and Expected() use the same engine, so a mistake in it would agree with itself. These
  // fixed texts do not come from the engine and would show it.
  for (const auto& [name, text] : pinned) EXPECT_EQ(label(name)->text(), text) << name;
  // 365 days are just short of twelve average months of 30.4375 days (11.99), and the text counts
  // whole months, hence 11 on the first birthday.
  EXPECT_EQ(label("Label7")->text(), "Age: 0 yr, 11 mo (11 mo)");
  // 9 kg over 0.73 m squared is 16.89, shown with one decimal.
  EXPECT_EQ(label("Label14")->text(), "(16.9)");

  // Captions from the language entries; built-in ones where none applies.
  const std::pair<const char*, const char*> captions[] = {
      {"Label2", "Day of examination"},
      {"Label39", "Weight-for-age"},
      {"Label40", "Length/Age"},
      {"Label41", "Weight/Length"},
      {"Label23", "BMI-for-age"},
      {"Label1", "QOR child growth standards"},
      {"Label13", "QOR child growth standards"},
      {"Label3", "Weight (kg)"},
      {"Label4", "Length/height (cm)"},
      {"Label46", "0        25         50        75        100"}};
  // At 365 days the names come from entries 888 and 841, the "Length" ones, not from 840 and 887.
  // Label3 and Label4 have no entry set here and keep their built-in text.
  for (const auto& [name, text] : captions) EXPECT_EQ(label(name)->text(), text) << name;
  for (const char* name : {"gb1", "gb2", "gb3", "gb4"}) {
    EXPECT_EQ(get<QPushButton>(name)->text(), "Graph");
    EXPECT_TRUE(get<QPushButton>(name)->isEnabled());
  }
  for (const char* name : {"Label55", "Label56", "Label57", "Label29"})
    EXPECT_EQ(label(name)->width(), 32);
  EXPECT_EQ(label("Label7")->width(), 125);
  EXPECT_EQ(label("Label14")->width(), 30);
  EXPECT_TRUE(LooksLike(label("Label7"), kSkyBlue, Qt::black));

  auto* pages = get<QTabWidget>("PageControl1");
  EXPECT_EQ(pages->tabText(0), "Basic indicators");
  EXPECT_EQ(pages->tabText(1), "Additional indicators");
  // The second page works, its Graph buttons too; it shows the same child
  // as the first.
  const auto inputs = get<QWidget>("TabSheet2")->findChildren<QWidget*>();
  // Guards the loop below: if the page held few or no fields, the loop would pass without having
  // checked much.
  EXPECT_GT(std::count_if(inputs.begin(), inputs.end(),
                          [](QWidget* w) { return qobject_cast<QLineEdit*>(w); }),
            4);
  for (QWidget* w : inputs) {
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
        qobject_cast<QDateEdit*>(w)) {
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
  }
  EXPECT_EQ(date("examdate_2")->date(), kToday);
  EXPECT_EQ(date("birthdate_2")->date(), QDate(2005, 2, 17));
  EXPECT_EQ(field("b_year_2")->text(), "2005");
  EXPECT_TRUE(get<QRadioButton>("girl_2")->isChecked());
  for (const char* name : {"ZScore1_2", "ZScore2_2", "ZScore3_2", "ZScore4_2"})
    EXPECT_EQ(label(name)->text(), "NA") << "nothing measured yet";

  SaveScreenshot(window.get(), "calculator_opening");
  pages->setCurrentIndex(1);
  SaveScreenshot(window.get(), "calculator_additional_page");
}

TEST_F(CalculatorTest, EveryInputReachesTheEngine) {
  open();
  struct Case {
    const char* weight;
    const char* height;
    Measurement m;
  };
  // The comma in "9,5" is read as a decimal mark although the regional one is a point. A text that
  // gives no usable number counts as 0, and the rows that need it then follow the engine's result
  // for 0.
  const Case cases[] = {
      {"10.2", "76.5", {'m', 10.2, 76.5, 'h', 'n', 500}},
      {"9,5", "73", {'w', 9.5, 73, 'l', 'y', 365}},  // oedema: no weight indicators
      {"12", "85", {'m', 12, 85, 'l', 'n', 800}},
      {"abc", "73", {'w', 0, 73, 'l', 'n', 365}},   // unreadable weight counts as none
      {"1e10", "73", {'w', 0, 73, 'l', 'n', 365}},  // beyond the engine: none
      {"9", "1e10", {'w', 9, 0, 'h', 'n', 365}},
      {"9", "", {'w', 9, 0, 'h', 'n', 200}},
      {"16.25", "110", {'m', 16.25, 110, 'h', 'n', 1856}},
      {"16.25", "110", {'m', 16.25, 110, 'h', 'n', 1857}},  // beyond the standard
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.weight << " kg, " << c.height << " cm, " << c.m.days);
    // Another window may have chosen the NCHS reference; this one never does.
    ReferenceSelector = kReferenceNchs;
    // Each input is set through its own control, and none is left over from the case before. The
    // age comes last, so the results checked are those of the complete measurement.
    click(get<QRadioButton>(c.m.sex == 'w' ? "girl" : "boy"));
    click(get<QRadioButton>(c.m.position == 'l' ? "RadioButton1" : "RadioButton2"));
    click(get<QRadioButton>(c.m.oedema == 'y' ? "RadioButton4" : "RadioButton3"));
    type(spin("Weight")->editor(), c.weight);
    type(spin("Height")->editor(), c.height);
    setAge(static_cast<int>(c.m.days));

    EXPECT_EQ(ReferenceSelector, kReferenceGrowthStandard);
    // CalcRecord is the global record the window fills for the engine. Checking it shows that the
    // choice arrived there, not just that the labels agree.
    EXPECT_EQ(CalcRecord.sex, c.m.sex);
    EXPECT_EQ(CalcRecord.oedema, c.m.oedema);
    const CalcRecordData e = Expected(c.m);
    expectRows(e);
    EXPECT_EQ(label("Label7")->text(), AgeText(c.m.days));
    // The BMI label is blank when weight or height is missing, and also with oedema, where the
    // weight says nothing about the child's build.
    EXPECT_EQ(label("Label14")->text(),
              e.bmi > 0 && c.m.oedema != 'y' ? "(" + FormatPadded(3, 1, e.bmi) + ")" : QString());
  }
}

TEST_F(CalculatorTest, ZScoreBeyondThreeIsBlackWithoutPercentile) {
  // The lightest weight, in grams, whose weight-for-age z-score shows 3.40.
  Measurement heavy;
  // Tries one gram more at a time from the default 9 kg. The formatted text is compared, so the
  // rounding is the same as on the screen.
  int grams = 9000;
  for (; grams < 30000; ++grams) {
    heavy.kg = grams / 1000.0;
    if (FormatPadded(4, 2, Expected(heavy).z[Indicator::Waz]) == " 3.40") break;
  }
  // Reaching 30 kg means that no weight gave 3.40, and the checks below would have nothing to
  // stand on.
  ASSERT_LT(grams, 30000);
  open();
  // Three decimals keep the weight exact to the gram, so that the window works on the same value
  // as the search.
  type(spin("Weight")->editor(), QString::number(heavy.kg, 'f', 3));

  const CalcRecordData e = Expected(heavy);
  EXPECT_EQ(label("Label55")->text(), " 3.40");
  EXPECT_TRUE(LooksLike(label("Label55"), Qt::black, Qt::white));
  EXPECT_EQ(label("Label49")->text(), "NA");
  // The marker stays, at the percentile of the z-score before adjustment.
  EXPECT_GT(e.pct[Indicator::Waz], 99);
  EXPECT_TRUE(
      HasMarkerAt(bar("Image1"), static_cast<int>(std::lround(1.5 * e.pct[Indicator::Waz]))));
  expectRows(e);
  SaveScreenshot(window.get(), "calculator_z_beyond_3");
}

TEST_F(CalculatorTest, DateOfBirthUnknown) {
  open();
  // The estimated birthday is ticked first so that choosing "unknown" has something to undo.
  click(get<QCheckBox>("CheckBox1"));
  ASSERT_TRUE(get<QCheckBox>("CheckBox1")->isChecked());
  click(get<QCheckBox>("DOBunknown"));

  EXPECT_FALSE(get<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_TRUE(get<QCheckBox>("CheckBox1")->isEnabled());
  const char* birthControls[] = {"b_day",  "b_day_ud",  "b_month",  "b_month_ud",
                                 "b_year", "b_year_ud", "birthdate"};
  for (const char* name : birthControls) EXPECT_FALSE(get(name)->isEnabled()) << name;
  EXPECT_EQ(label("Label7")->text(), "Age not known");

  Measurement unknown;
  // Without an age, weight-for-height is the one row that can still be worked out, which the four
  // checks on the engine's result confirm before the window is compared.
  unknown.days = -1;
  const CalcRecordData e = Expected(unknown);
  EXPECT_GE(e.z[Indicator::Waz], 98);
  EXPECT_GE(e.z[Indicator::Haz], 98);
  EXPECT_GE(e.z[Indicator::Baz], 98);
  EXPECT_LT(std::fabs(e.z[Indicator::Whz]), 98);
  expectRows(e);
  EXPECT_NE(label("Label57")->text(), "NA");
  SaveScreenshot(window.get(), "calculator_dob_unknown");

  click(get<QCheckBox>("DOBunknown"));
  for (const char* name : birthControls) EXPECT_TRUE(get(name)->isEnabled()) << name;
  Measurement known;
  // Read back from the picker and not assumed to be 365: the estimate ticked earlier can have
  // moved the birth date, for example to the 27th, which makes 355 days.
  known.days = date("birthdate")->date().daysTo(kToday);
  expectRows(Expected(known));
  EXPECT_EQ(label("Label7")->text(), AgeText(known.days));
}

TEST_F(CalculatorTest, RowNamesSwitchAt731Days) {
  open();
  struct Case {
    int days;
    bool standing;
    const char* ha;
    const char* wh;
  };
  // Under two years a standing height is turned into a length, and back.
  const Case cases[] = {{730, false, "Length/Age", "Weight/Length"},
                        {730, true, "Length/Age", "Weight/Length"},
                        {731, false, "Height/Age", "Weight/Height"},
                        {731, true, "Height/Age", "Weight/Height"},
                        {800, true, "Height/Age", "Weight/Height"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.days << (c.standing ? " standing" : " lying"));
    click(get<QRadioButton>(c.standing ? "RadioButton2" : "RadioButton1"));
    setAge(c.days);
    EXPECT_EQ(label("Label40")->text(), c.ha);
    EXPECT_EQ(label("Label41")->text(), c.wh);
    Measurement m;
    m.days = c.days;
    m.position = c.standing ? 'h' : 'l';
    expectRows(Expected(m));
  }
  EXPECT_EQ(label("Label7")->text(), "Age: 2 yr, 2 mo (26 mo)");
  SaveScreenshot(window.get(), "calculator_800_days_standing");
}

TEST_F(CalculatorTest, PickingTheBirthDateFromTheCalendarFillsTheFields) {
  open();
  QDateEdit* picker = date("birthdate");
  // So narrow that little more than the drop-down button is left, and a click in the middle opens
  // the calendar.
  EXPECT_EQ(picker->width(), 17);
  QTest::mouseClick(picker, Qt::LeftButton, {}, picker->rect().center());
  QCalendarWidget* calendar = picker->calendarWidget();
  ASSERT_TRUE(WaitUntil([calendar] { return calendar->isVisible(); }));
  calendar->setSelectedDate(QDate(2004, 3, 10));
  // Selecting the date above just highlights it; Return on the calendar's inner table picks it and
  // closes the popup.
  QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([calendar] { return !calendar->isVisible(); }));

  EXPECT_EQ(picker->date(), QDate(2004, 3, 10));
  EXPECT_EQ(field("b_day")->text(), "10");
  EXPECT_EQ(field("b_month")->text(), "3");
  EXPECT_EQ(field("b_year")->text(), "2004");
  Measurement m;
  // From 10.03.2004 to the fixed today is 709 days, which is 23 whole months.
  m.days = QDate(2004, 3, 10).daysTo(kToday);
  expectRows(Expected(m));
  EXPECT_EQ(label("Label7")->text(), "Age: 1 yr, 11 mo (23 mo)");
}

TEST_F(CalculatorTest, TypedDayIsLimitedToTheMonth) {
  open();
  auto* dayButtons = get<UpDownButtons>("b_day_ud");
  struct Case {
    const char* year;
    int maximum;
    QDate birth;  // invalid: the date does not exist and the last one stays
  };
  // Every fourth year has a 29 February, as far as the limit goes.
  const Case cases[] = {{"2005", 28, QDate(2005, 2, 28)},
                        {"2004", 29, QDate(2004, 2, 29)},
                        {"2000", 29, QDate(2000, 2, 29)},
                        {"1900", 29, QDate()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    // January comes first because it allows day 31; with February still in the field the day would
    // be cut at once. The year follows, and only then does February force the limit.
    type(field("b_month"), "1");
    type(field("b_day"), "31");
    type(field("b_year"), c.year);
    const QDate january(QString(c.year).toInt(), 1, 31);
    // Fixes the starting date, which is also the date that must remain in the 1900 case: the limit
    // lets 29 stand, but 29.02.1900 does not exist.
    ASSERT_EQ(date("birthdate")->date(), january);
    type(field("b_month"), "2");
    EXPECT_EQ(field("b_day")->text(), QString::number(c.maximum));
    EXPECT_EQ(dayButtons->maximum(), c.maximum);
    EXPECT_EQ(date("birthdate")->date(), c.birth.isValid() ? c.birth : january);
    // One step up at the limit must neither pass it nor wrap round to 1.
    QTest::mouseClick(dayButtons->upButton(), Qt::LeftButton);
    EXPECT_EQ(field("b_day")->text(), QString::number(c.maximum));
  }
}

TEST_F(CalculatorTest, ImpossibleTypedDateIsIgnoredUntilTheWindowIsActivatedAgain) {
  open();
  const QDate before = date("birthdate")->date();
  const std::pair<const char*, const char*> typed[] = {
      {"b_day", "0"}, {"b_month", "13"}, {"b_month", ""}, {"b_year", "x"}, {"b_year", "99"}};
  for (const auto& [name, text] : typed) {
    // Pasted, because typed texts would pass through valid ones: "13" begins with the readable
    // month 1.
    paste(field(name), text);
    EXPECT_EQ(date("birthdate")->date(), before) << name << " '" << text << "'";
    expectRows(Expected({}));
    // Puts the valid value back so that each case spoils one field alone. The names are compared
    // as std::string, since == on two char pointers would compare addresses.
    paste(field(name), QString::number(name == std::string("b_day")     ? before.day()
                                       : name == std::string("b_month") ? before.month()
                                                                        : before.year()));
  }
  paste(field("b_month"), "13");
  // Activation writes the fields again from the date still held, so the unreadable 13 turns back
  // into month 2.
  activate();
  EXPECT_EQ(field("b_month")->text(), "2");
  EXPECT_EQ(ChartCode, "");
}

TEST_F(CalculatorTest, EstimatedBirthdayIsNeverTheLastDayOfTheMonth) {
  open();
  // Begin from an unknown date of birth: choosing an estimated one undoes it.
  click(get<QCheckBox>("DOBunknown"));
  click(get<QCheckBox>("CheckBox1"));
  EXPECT_FALSE(get<QCheckBox>("DOBunknown")->isChecked());
  EXPECT_FALSE(field("b_day")->isEnabled());
  for (const char* name : {"b_month", "b_month_ud", "b_year", "b_year_ud", "birthdate"})
    EXPECT_TRUE(get(name)->isEnabled()) << name;
  // Ticking the box draws exactly once. February 2005 has 28 days, so the bounds are 0 and 27, and
  // the 28th cannot come up.
  ASSERT_EQ(randomCalls.size(), 1u);
  EXPECT_EQ(randomCalls.back(), std::make_pair(0, 27));
  EXPECT_EQ(field("b_day")->text(), "27");
  EXPECT_EQ(date("birthdate")->date(), QDate(2005, 2, 27));

  struct Case {
    const char* year;
    const char* month;
    int highest;
  };
  // The upper bound is the month's length less one: 30 for January, 29 for April and 28 for
  // February in a leap year.
  const Case cases[] = {{"2005", "1", 30}, {"2005", "4", 29}, {"2004", "2", 28}};
  for (const Case& c : cases) {
    type(field("b_year"), c.year);
    type(field("b_month"), c.month);
    // The last draw is the one compared, because typing the year and then the month may cause
    // several.
    EXPECT_EQ(randomCalls.back(), std::make_pair(0, c.highest)) << c.year << "-" << c.month;
    EXPECT_EQ(date("birthdate")->date(),
              QDate(QString(c.year).toInt(), QString(c.month).toInt(), c.highest));
    EXPECT_EQ(field("b_day")->text(), QString::number(c.highest));
  }

  // A draw of 0 becomes the first of the month.
  randomAnswer = [](int low, int) { return low; };
  // The year 2004 is still in the field from the last case.
  type(field("b_month"), "3");
  EXPECT_EQ(date("birthdate")->date(), QDate(2004, 3, 1));

  // Unchecked: the day can be typed again and is no longer drawn.
  const size_t draws = randomCalls.size();
  click(get<QCheckBox>("CheckBox1"));
  EXPECT_TRUE(field("b_day")->isEnabled());
  type(field("b_day"), "15");
  EXPECT_EQ(randomCalls.size(), draws);
  EXPECT_EQ(date("birthdate")->date(), QDate(2004, 3, 15));
}

TEST_F(CalculatorTest, BirthDateFieldsFollowTheRegionalOrder) {
  struct Case {
    const char* format;
    const char* order;
    const char* exam;
    // x of day, day buttons, month, month buttons, year, year buttons
    int x[6];
  };
  // Each pair of buttons stands right of its field and moves with it. In the year-first order the
  // wider year field begins at 5, and month and day shift to 48 and 81.
  const Case cases[] = {{"%d.%m.%Y", "dmy", "17.02.2006", {5, 26, 39, 60, 73, 104}},
                        {"%m/%d/%Y", "mdy", "02/17/2006", {39, 60, 5, 26, 73, 104}},
                        {"%Y-%m-%d", "ymd", "2006-02-17", {81, 102, 48, 69, 5, 35}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    // Set before open(), because each case builds a fresh window for its own order.
    DetectRegionalFormatsFrom(QLatin1Char('.'), c.format);
    ASSERT_EQ(RegionalDateOrder, c.order);
    open();
    const char* names[] = {"b_day", "b_day_ud", "b_month", "b_month_ud", "b_year", "b_year_ud"};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(get(names[k])->x(), c.x[k]) << names[k];
    EXPECT_EQ(date("examdate")->text(), c.exam);
    // The fields still work in their new places.
    type(field("b_day"), "3");
    EXPECT_EQ(date("birthdate")->date(), QDate(2005, 2, 3));
    if (std::string(c.order) == "ymd") SaveScreenshot(window.get(), "calculator_ymd");
  }
}

// The "Additional indicators" page, through its own controls. Values worked
// out from the published rows outside the program.
TEST_F(CalculatorTest, AdditionalIndicatorsFromTheSecondPage) {
  open();
  get<QTabWidget>("PageControl1")->setCurrentIndex(1);
  // The days lie on both sides of the table's limits: 91 and 1856 still give results for the arm,
  // while 90 and, for the head, 1857 give NA. A background of black goes with z-scores beyond 3.
  const struct {
    const char* what;
    bool boy;
    int days;
    const char* field;  // Measure1_2 arm, 2 head, 3 triceps, 4 subscapular
    const char* value;
    const char *z, *percentile;
    QColor background;
  } cases[] = {
      {"arm, boy, day 91", true, 91, "Measure1_2", "14.2", " 0.71", "76.0", QColor(0, 128, 0)},
      {"arm, girl, day 1856, below -3", false, 1856, "Measure1_2", "11", "-4.52", "NA", Qt::black},
      {"head, boy, day 0", true, 0, "Measure2_2", "36", " 1.21", "88.7", QColor(254, 179, 37)},
      {"triceps, boy, day 91, beyond +3", true, 91, "Measure3_2", "20", " 4.60", "NA", Qt::black},
      {"subscapular, girl, day 1856", false, 1856, "Measure4_2", "3", "-3.93", "NA", Qt::black},
      {"arm, boy, day 90: before the table", true, 90, "Measure1_2", "14.2", "NA", "NA", kYellow},
      {"head, girl, day 1857: after it", false, 1857, "Measure2_2", "36", "NA", "NA", kYellow},
  };
  const char* const zLabels[] = {"ZScore1_2", "ZScore2_2", "ZScore3_2", "ZScore4_2"};
  const char* const fields[] = {"Measure1_2", "Measure2_2", "Measure3_2", "Measure4_2"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties all four fields, so a value left from the case before cannot fill one of the rows
    // expected to be NA.
    for (const char* f : fields) paste(spin(f)->editor(), QString());
    click(get<QRadioButton>(c.boy ? "boy_2" : "girl_2"));
    date("birthdate_2")->setDate(kToday.addDays(-c.days));
    type(spin(c.field)->editor(), c.value);

    // The first page follows the second.
    EXPECT_EQ(get<QRadioButton>("boy")->isChecked(), c.boy);
    EXPECT_EQ(date("birthdate")->date(), kToday.addDays(-c.days));
    // Character 7 of the field name is its digit: "Measure3_2" gives row 2, and the widgets of
    // that row are then Bar3_2 and Percentile3_2.
    const int row = c.field[7] - '1';
    // Kept in a variable because constData() points into it and must stay valid while the bar is
    // looked up.
    const QByteArray barName = QStringLiteral("Bar%1_2").arg(row + 1).toLatin1();
    const QString percentile = QStringLiteral("Percentile%1_2").arg(row + 1);
    EXPECT_EQ(label(zLabels[row])->text(), c.z);
    // The text is black on the two light backgrounds, orange and yellow, and white on the dark
    // ones.
    EXPECT_TRUE(LooksLike(
        label(zLabels[row]), c.background,
        c.background == QColor(254, 179, 37) || c.background == kYellow ? Qt::black : Qt::white));
    EXPECT_EQ(label(percentile.toLatin1().constData())->text(), c.percentile);
    // A z-score beyond 3 still has its marker although the percentile reads NA, so the bar is
    // empty just where the z-score itself is missing.
    EXPECT_EQ(static_cast<bool>(IsEmptyBar(bar(barName.constData()))), QString(c.z) == "NA");
    for (int other = 0; other < 4; ++other) {
      if (other == row) continue;
      EXPECT_EQ(label(zLabels[other])->text(), "NA") << "not measured";
    }
  }

  // Typed on the first page, shown on the second; the unknown date of
  // birth, too.
  type(spin("Measure1_2")->editor(), "14.2");
  // Age and sex are set with the first page's controls here, the reverse of the loop above, to
  // show that the pages follow each other both ways.
  setAge(91);
  click(get<QRadioButton>("boy"));
  EXPECT_EQ(date("birthdate_2")->date(), kToday.addDays(-91));
  EXPECT_TRUE(get<QRadioButton>("boy_2")->isChecked());
  EXPECT_EQ(label("ZScore1_2")->text(), " 0.71");
  click(get<QCheckBox>("DOBunknown_2"));
  EXPECT_TRUE(get<QCheckBox>("DOBunknown")->isChecked());
  EXPECT_FALSE(field("b_day_2")->isEnabled());
  EXPECT_EQ(label("ZScore1_2")->text(), "NA");
  EXPECT_EQ(label("Label55")->text(), "NA");  // weight-for-age needs the age too
  // The Graph buttons stay usable although the missing age leaves no z-score.
  for (const char* name : {"Graph1_2", "Graph2_2", "Graph3_2", "Graph4_2"})
    EXPECT_TRUE(get<QPushButton>(name)->isEnabled());
  SaveScreenshot(window.get(), "calculator_additional_indicators");

  // Without the second reference file only this page shows "NA".
  click(get<QCheckBox>("DOBunknown_2"));
  AdditionalReferenceTable = AdditionalReferenceTableData{};
  // A changed number, so that the window calculates again and meets the empty table.
  type(spin("Measure1_2")->editor(), "14.3");
  EXPECT_EQ(label("ZScore1_2")->text(), "NA");
  EXPECT_NE(label("Label55")->text(), "NA");
}

TEST_F(CalculatorTest, MissingReferenceTableShowsNaEverywhere) {
  // Emptied before the window opens, so its very first calculation already runs without reference
  // values.
  ReferenceTable = ReferenceTableData{};
  open();
  for (const char* name : {"Label55", "Label56", "Label57", "Label29"}) {
    EXPECT_EQ(label(name)->text(), "NA") << name;
    EXPECT_TRUE(LooksLike(label(name), kYellow, Qt::black)) << name;
  }
  for (const char* name : {"Label49", "Label50", "Label51", "Label27"})
    EXPECT_EQ(label(name)->text(), "NA") << name;
  for (const char* name : {"Image1", "Image2", "Image9", "Image10"})
    EXPECT_TRUE(IsEmptyBar(bar(name))) << name;
  // The BMI itself needs no reference.
  EXPECT_EQ(label("Label14")->text(), "(16.9)");
  EXPECT_EQ(label("Label7")->text(), "Age: 0 yr, 11 mo (11 mo)");
  SaveScreenshot(window.get(), "calculator_no_reference");
}

TEST_F(CalculatorTest, NothingHappensWhileBusy) {
  open();
  const QString before = label("Label55")->text();
  // Puts the window back into the state it has while opening, in which changed inputs are not
  // acted on.
  ChartCode = "first";
  type(spin("Weight")->editor(), "12");
  type(field("b_day"), "5");
  EXPECT_EQ(label("Label55")->text(), before);
  EXPECT_EQ(date("birthdate")->date(), QDate(2005, 2, 17));
  // Coming back to the window ends the busy state and shows the new weight.
  activate();
  EXPECT_EQ(ChartCode, "");
  // The two inputs end differently: the typed day 5 is replaced from the date still held, while
  // the 12 kg stays in its field and is calculated.
  EXPECT_EQ(field("b_day")->text(), "17");
  Measurement m;
  m.kg = 12;
  expectRows(Expected(m));
}

TEST_F(CalculatorTest, GraphHandOver) {
  open();
  struct Case {
    Indicator which;
    bool standing;
    const char* code;
  };
  // The chart for weight-for-height goes by position, "WL" lying and "WH" standing, although the
  // child is 365 days old and the row's name at that age says "Length" either way.
  const Case cases[] = {{Indicator::Waz, false, "WA"},
                        {Indicator::Haz, true, "HA"},
                        {Indicator::Whz, false, "WL"},
                        {Indicator::Whz, true, "WH"},
                        {Indicator::Baz, false, "BMI"}};
  // Collects the visible chart windows among all top-level widgets. The pointers own nothing, so
  // the caller deletes the chart.
  auto openCharts = [] {
    std::vector<GrowthChartWindow*> charts;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* chart = qobject_cast<GrowthChartWindow*>(w); chart && chart->isVisible())
        charts.push_back(chart);
    return charts;
  };
  for (const Case& c : cases) {
    click(get<QRadioButton>(c.standing ? "RadioButton2" : "RadioButton1"));
    click(get<QRadioButton>("boy"));
    // Blanked so that the sex found in it afterwards must have been put there by opening the
    // chart.
    CalcRecord = CalcRecordData{};
    window->openChart(c.which);
    // The chart window took the hand-over when it was created (it redraws
    // with the engine afterwards, so the globals have moved on).
    const std::vector<GrowthChartWindow*> charts = openCharts();
    ASSERT_EQ(charts.size(), 1u) << c.code;
    // A reference into the chart window, so it may be used only until that window is deleted.
    const SavedInputs& saved = charts[0]->savedInputs();
    EXPECT_TRUE(ChartCode.startsWith(c.code)) << ChartCode.toStdString();
    EXPECT_EQ(saved.position, c.standing ? 'h' : 'l') << c.code;
    EXPECT_EQ(saved.age_days, 365);
    EXPECT_EQ(saved.weight_g, 9000);
    EXPECT_EQ(saved.height_x1000, 73000);
    EXPECT_EQ(CalcRecord.sex, 'm');
    // Deleted at once, because the next round expects to find exactly one chart.
    delete charts[0];
  }

  // The additional page's buttons: each row's chart, with its measurement.
  struct Further {
    const char* button;
    const char* field;
    const char* typed;
    const char* code;
    BodyMeasurement saved;
    int32_t thousandths;
  };
  const Further further[] = {
      {"Graph1_2", "Measure1_2", "14.2", "MUAC", BodyMeasurement::Muac, 14200},
      {"Graph2_2", "Measure2_2", "45.5", "HC", BodyMeasurement::Hc, 45500},
      {"Graph3_2", "Measure3_2", "9.5", "TSF", BodyMeasurement::Tsf, 9500},
      {"Graph4_2", "Measure4_2", "7.25", "SSF", BodyMeasurement::Ssf, 7250},
  };
  // Here the chart is opened by a click on the row's own button, which covers the link from button
  // to measurement. The saved value is in thousandths: 7.25 becomes 7250.
  for (const Further& f : further) {
    type(spin(f.field)->editor(), f.typed);
    click(get<QPushButton>(f.button));
    const std::vector<GrowthChartWindow*> charts = openCharts();
    ASSERT_EQ(charts.size(), 1u) << f.code;
    EXPECT_TRUE(ChartCode.startsWith(f.code)) << ChartCode.toStdString();
    EXPECT_EQ(charts[0]->savedInputs().measured[f.saved], f.thousandths) << f.code;
    delete charts[0];
  }

  // The buttons themselves, growth standard even after another window chose NCHS.
  QPushButton* gb1 = get<QPushButton>("gb1");
  ASSERT_TRUE(gb1->isEnabled());
  // Chosen after the window was opened, so it must be the click that brings the growth standard
  // back.
  ReferenceSelector = kReferenceNchs;
  click(gb1);
  const std::vector<GrowthChartWindow*> charts = openCharts();
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(ReferenceSelector, kReferenceGrowthStandard);
  EXPECT_TRUE(ChartCode.startsWith("WA")) << ChartCode.toStdString();
  SaveScreenshot(charts[0], "calculator_chart_WA");
  delete charts[0];
}

}  // namespace
