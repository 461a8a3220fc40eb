#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <iterator>
#include <optional>

#include "common/clock.h"
#include "common/qstring_print.h"
#include "engine/indicators.h"
#include "widgets/birth_date_box.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"

namespace {

void Type(BirthDateBox& box, const char* day, const char* month, const char* year) {
  box.dayBox()->setText(day);
  box.monthBox()->setText(month);
  box.yearBox()->setText(year);
}

TEST(BirthDateBoxTest, ReadsTheThreeBoxesWithinTheMonthAndThePickersRange) {
  struct Case {
    const char *day, *month, *year;
    std::optional<QDate> date;
    const char* dayAfter;  // the day box once read
    int dayMaximum;
  };
  const Case cases[] = {
      {"17", "2", "2005", QDate(2005, 2, 17), "17", 28},
      {"31", "4", "2005", QDate(2005, 4, 30), "30", 30},  // limited to the month
      {"30", "2", "2004", QDate(2004, 2, 29), "29", 29},  // leap year
      {" 5", "6 ", "2001", QDate(2001, 6, 5), " 5", 30},  // blanks around the numbers
      {"5", "13", "2005", std::nullopt, "5", 31},         // no such month
      {"5", "6", "99", std::nullopt, "5", 30},            // before the year 100
      {"", "6", "2005", std::nullopt, "", 30},
      {"5", "x", "2005", std::nullopt, "5", 31},  // month unread: nothing touched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
    BirthDateBox box;
    Type(box, c.day, c.month, c.year);
    QSignalSpy typed(&box, &BirthDateBox::typedDateChanged);
    EXPECT_EQ(box.readTypedDate(), c.date);
    EXPECT_EQ(box.dayBox()->text(), c.dayAfter);
    EXPECT_EQ(box.dayButtons()->maximum(), c.dayMaximum);
    // Writing the day box itself is no typing.
    EXPECT_EQ(typed.count(), 0);
  }
}

// A box that cannot be read shows it in the unreadable colour with a tool
// tip; its text stays as typed, and a readable date (typed or split from
// the calendar) takes the marks away again.
TEST(BirthDateBoxTest, BoxesThatCannotBeReadAreMarkedAndKeepTheirText) {
  struct Case {
    const char *day, *month, *year;
    bool dayMarked, monthMarked, yearMarked;
  };
  const Case cases[] = {
      {"17", "2", "2005", false, false, false},
      {"5", "13", "2005", false, true, false},  // no such month
      {"5", "1", "20", false, false, true},     // a year half typed
      {"", "6", "2005", true, false, false},
      {"0", "6", "2005", true, false, false},
      {"5", "x", "2005", false, true, false},
      {"x", "y", "z", true, true, true},
  };
  const auto marked = [](const QLineEdit* box) {
    return box->palette().color(QPalette::Base) == kUnreadableColour && !box->toolTip().isEmpty();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
    BirthDateBox box;
    Type(box, c.day, c.month, c.year);
    box.readTypedDate();
    EXPECT_EQ(marked(box.dayBox()), c.dayMarked);
    EXPECT_EQ(marked(box.monthBox()), c.monthMarked);
    EXPECT_EQ(marked(box.yearBox()), c.yearMarked);
    EXPECT_EQ(box.monthBox()->text(), c.month) << "nothing typed is changed";
    EXPECT_EQ(box.yearBox()->text(), c.year);
    box.picker()->setDate(QDate(2004, 3, 9));
    box.splitDate();
    for (const QLineEdit* field : {box.dayBox(), box.monthBox(), box.yearBox()}) {
      EXPECT_FALSE(marked(field));
      EXPECT_TRUE(field->toolTip().isEmpty());
    }
  }
}

TEST(BirthDateBoxTest, AReadDateGoesIntoTheEnginesBirthFields) {
  CalcRecord = {};
  BirthDateBox box;
  Type(box, "31", "4", "2005");
  ASSERT_TRUE(box.readTypedDate());
  EXPECT_EQ(CalcRecord.birth_day, 30);
  EXPECT_EQ(CalcRecord.birth_month, 4);
  EXPECT_EQ(CalcRecord.birth_year, 2005);
  CalcRecord = {};
}

TEST(BirthDateBoxTest, AnEstimatedBirthdayDrawsTheDayBelowTheMonthsLast) {
  std::vector<std::pair<int, int>> calls;
  SetRandomForTesting([&calls](int low, int high) {
    calls.emplace_back(low, high);
    return high;
  });
  CalcRecord = {};
  BirthDateBox box;
  box.estimatedBox()->setChecked(true);
  Type(box, "3", "2", "2008");
  EXPECT_EQ(box.readTypedDate(), QDate(2008, 2, 28));
  EXPECT_EQ(box.dayBox()->text(), "28");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(0, 28));
  // The engine keeps the typed day.
  EXPECT_EQ(CalcRecord.birth_day, 3);
  SetRandomForTesting(nullptr);
  CalcRecord = {};
}

TEST(BirthDateBoxTest, SplittingWritesOnlyTheBoxesThatDiffer) {
  BirthDateBox box;
  box.picker()->setDate(QDate(2005, 2, 17));
  Type(box, "17", "3", "2005");
  QSignalSpy typed(&box, &BirthDateBox::typedDateChanged);
  box.splitDate();
  EXPECT_EQ(box.monthBox()->text(), "2");
  EXPECT_EQ(typed.count(), 1);
}

TEST(BirthDateBoxTest, ASuffixRenamesEveryControlOfASecondGroup) {
  BirthDateBox box;
  box.setNameSuffix("_2");
  for (const char* name :
       {"b_day_2", "b_month_2", "b_year_2", "b_day_ud_2", "b_month_ud_2", "b_year_ud_2",
        "birthdate_2", "CheckBox1_2", "DOBunknown_2", "AgeText_2"})
    EXPECT_NE(box.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(box.findChild<QWidget*>("b_day"), nullptr);
}

// The properties a form sets, read back as Designer and the forms' code
// read them, and what they do: the lines start at the tops given; a larger
// font moves them down rather than onto each other, and widens the boxes.
TEST(BirthDateBoxTest, TheFormsPropertiesReadBackAndPlaceTheLines) {
  BirthDateBox box;
  box.resize(240, 130);
  // The suffix renames the age line too, after its name was set.
  const struct {
    const char* name;
    QVariant value;
    QVariant readBack;
  } properties[] = {{"estimatedTop", 52, 52},
                    {"unknownTop", 74, 74},
                    {"ageTop", 100, 100},
                    {"ageName", QString("Label7"), QString("Label7_2")},
                    {"ageText", QString("Age: 1 yr"), QString("Age: 1 yr")},
                    {"ageVisible", true, true},
                    {"nameSuffix", QString("_2"), QString("_2")}};
  for (const auto& p : properties) box.setProperty(p.name, p.value);
  for (const auto& p : properties) EXPECT_EQ(box.property(p.name), p.readBack) << p.name;
  box.show();
  box.layout()->activate();
  const auto* age = box.findChild<QLabel*>("Label7_2");
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(age->text(), "Age: 1 yr");
  EXPECT_EQ(box.estimatedBox()->y(), 52);
  EXPECT_EQ(box.unknownBox()->y(), 74);
  EXPECT_EQ(age->y(), 100);
  EXPECT_EQ(box.dayBox()->y(), 22);

  QFont larger = box.font();
  larger.setPointSize(larger.pointSize() * 2);
  box.setFont(larger);
  box.resize(box.sizeHint().expandedTo(box.size()));
  box.layout()->activate();
  const QWidget* lines[] = {box.dayBox(), box.estimatedBox(), box.unknownBox(), age};
  for (size_t k = 0; k + 1 < std::size(lines); ++k)
    EXPECT_LE(lines[k]->geometry().bottom(), lines[k + 1]->y()) << k;
  for (const QWidget* line : lines) EXPECT_GE(line->height(), line->fontMetrics().height());
  EXPECT_GE(box.yearBox()->width(), box.yearBox()->fontMetrics().horizontalAdvance("0000"));
  EXPECT_GE(box.dayBox()->width(), box.dayBox()->fontMetrics().horizontalAdvance("00"));
}

}  // namespace
