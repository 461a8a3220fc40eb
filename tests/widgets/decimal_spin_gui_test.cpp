/*
 * Drives a DecimalSpinField through its setters, keys, buttons and focus events, then checks the
 * text it shows and the number it reads back. Reading and setting are tested apart because limits
 * act differently: reading leaves a positive number outside them alone, while setting or leaving
 * the field pulls it inside. Each test gets a fresh field from the fixture, but the decimal
 * separator is a global that all tests share.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "common/qstring_print.h"
#include "common/text.h"
#include "gui_support.h"
#include "widgets/decimal_spin.h"

namespace {

class DecimalSpinTest : public ::testing::Test {
 protected:
  // Runs even after a failed check, so a comma set by one test cannot leak into the texts the next
  // one expects.
  void TearDown() override { RegionalDecimalSeparator = QLatin1Char('.'); }

  // Replaces the text the way a user does: select everything, type.
  void type(const QString& text) {
    // With everything selected the first key replaces the old text in one change, so typing "12"
    // gives two changes, not three.
    field.editor()->selectAll();
    QTest::keyClicks(field.editor(), text);
  }

  DecimalSpinField field;
};

TEST_F(DecimalSpinTest, ReadingTheValue) {
  struct Case {
    const char* text;
    double minimum;
    double value;
  };
  // Unreadable or negative text reads as the minimum, so "-3" gives 0 or 2.5 depending on it.
  // Other numbers are rounded to three decimals, 9.1236 to 9.124.
  const Case cases[] = {
      {"9.5", 0, 9.5},       {"9,5", 0, 9.5},      {" 12.25 ", 0, 12.25}, {"1e1", 0, 10},
      {"9.12345", 0, 9.123}, {"9.1236", 0, 9.124}, {"abc", 0, 0},         {"", 0, 0},
      {"0", 0, 0},           {"-3", 0, 0},         {"abc", 2.5, 2.5},     {"-3", 2.5, 2.5},
      {"1.5", 2.5, 1.5},   // reading does not apply the limit
      {"0.0004", 2.5, 0},  // positive, so rounded, not replaced
  };
  for (const Case& c : cases) {
    field.setMinValue(c.minimum);
    field.setText(c.text);
    EXPECT_DOUBLE_EQ(field.value(), c.value) << '"' << c.text << "\" minimum " << c.minimum;
  }
}

TEST_F(DecimalSpinTest, SettingShowsOneDecimalWithinTheLimits) {
  struct Case {
    double minimum, maximum, value;
    const char* text;
  };
  // With limits 1 and 5, 7 is cut to "5.0" and 2.26, being inside, is only rounded to "2.3".
  const Case cases[] =
      {
          {0, 0, 9, "9.0"},    {0, 0, 73, "73.0"},      {0, 0, 9.06, "9.1"},
          {0, 0, 0.04, "0.0"}, {0, 0, 123.46, "123.5"}, {0, 0, 12345.6, "12345.6"},
          {0, 0, -3, "-3.0"},  // equal limits: none applies
          {1, 5, 7, "5.0"},    {1, 5, 0.2, "1.0"},      {1, 5, 2.26, "2.3"},
      };
  for (const Case& c : cases) {
    field.setMinValue(c.minimum);
    field.setMaxValue(c.maximum);
    field.setValue(c.value);
    EXPECT_EQ(field.text(), c.text) << c.value << " in [" << c.minimum << ", " << c.maximum << "]";
  }
}

TEST_F(DecimalSpinTest, SettingUsesTheRegionalSeparatorAndReadsItBack) {
  RegionalDecimalSeparator = QLatin1Char(',');
  field.setValue(9.5);
  EXPECT_EQ(field.text(), "9,5");
  EXPECT_DOUBLE_EQ(field.value(), 9.5);
}

TEST_F(DecimalSpinTest, ButtonsAndArrowKeysStepByATenth) {
  field.setValue(9);
  QTest::mouseClick(field.buttons()->upButton(), Qt::LeftButton);
  EXPECT_EQ(field.text(), "9.1");
  QTest::mouseClick(field.buttons()->downButton(), Qt::LeftButton);
  QTest::mouseClick(field.buttons()->downButton(), Qt::LeftButton);
  EXPECT_EQ(field.text(), "8.9");
  QTest::keyClick(field.editor(), Qt::Key_Up);
  EXPECT_EQ(field.text(), "9.0");
  QTest::keyClick(field.editor(), Qt::Key_Down);
  EXPECT_EQ(field.text(), "8.9");

  // An unreadable text steps from the minimum.
  field.setText("abc");
  // "abc" counts as the minimum, 0 here, and one step of 0.1 gives "0.1".
  field.stepUp();
  EXPECT_EQ(field.text(), "0.1");

  // Holding a button repeats: first after 400 ms, then every 100 ms.
  EXPECT_TRUE(field.buttons()->upButton()->autoRepeat());
  EXPECT_EQ(field.buttons()->upButton()->autoRepeatDelay(), 400);
  EXPECT_EQ(field.buttons()->downButton()->autoRepeatInterval(), 100);
}

TEST_F(DecimalSpinTest, ReadOnlyFieldDoesNotStep) {
  field.setValue(9);
  field.setReadOnly(true);
  QTest::mouseClick(field.buttons()->upButton(), Qt::LeftButton);
  QTest::keyClick(field.editor(), Qt::Key_Down);
  EXPECT_EQ(field.text(), "9.0");
}

TEST_F(DecimalSpinTest, EveryChangeOfTheTextSignals) {
  QSignalSpy spy(&field, &DecimalSpinField::changed);
  type("12");
  EXPECT_EQ(spy.count(), 2);
  EXPECT_DOUBLE_EQ(field.value(), 12);
  field.setValue(3);
  EXPECT_EQ(spy.count(), 3);
  field.stepUp();
  EXPECT_EQ(spy.count(), 4);
  field.setValue(3.1);  // the same text: nothing changed
  EXPECT_EQ(spy.count(), 4);
}

TEST_F(DecimalSpinTest, LeavingWritesBackOnlyALimitedValue) {
  field.setMinValue(1);
  field.setMaxValue(5);

  struct Case {
    const char* typed;
    const char* after;
  };
  // "abc" reads as the minimum, which the limit leaves alone: kept as typed.
  const Case cases[] = {{"7", "5.0"}, {"3", "3"}, {"abc", "abc"}, {"0.5", "1.0"}};
  for (const Case& c : cases) {
    type(c.typed);
    // The event is sent straight to the editor, so the test does not depend on a window really
    // having the focus. A value within the limits is not reformatted: "3" stays "3", while "7" is
    // rewritten as "5.0".
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field.editor(), &out);
    EXPECT_EQ(field.text(), c.after) << c.typed;
  }
}

}  // namespace
