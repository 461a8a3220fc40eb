/*
 * Checks how typed text and a row of the visit table become the engine's inputs. The first two
 * tests give EngineThousandths text and doubles and expect whole thousandths, with 0 for anything
 * unusable. The last fills one row of a TextTable and converts it with EngineInputsFromVisitRow,
 * which reads dates in the regional format set beforehand.
 */
#include "common/engine_inputs.h"

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <limits>
#include <type_traits>

#include "common/regional.h"

namespace {

// Either decimal sign and outer blanks are accepted; a unit, a negative or unreadable text gives
// 0. Ties go to the even thousandth: 3.0005 is 3000.5 and gives 3000, 3.0015 is 3001.5 and gives
// 3002. 2147483.647 just fits an int32_t; one thousandth more gives 0 instead of overflowing.
TEST(EngineThousandths, TypedMeasurementsAndWhatTheEngineMustNotSee) {
  struct Case {
    const char* typed;
    int32_t expected;
  };
  const Case cases[] = {
      {"12.5", 12500},
      {"12,5", 12500},
      {" 88.0 ", 88000},
      {"0.0125", 12},
      {"3.0005", 3000},
      {"3.0015", 3002},
      {"2147483.647", 2147483647},
      {"", 0},
      {"abc", 0},
      {"12.5kg", 0},
      {"-3", 0},
      {"0", 0},
      {"1e10", 0},
      {"2147483.648", 0},
      {"1e308", 0},
      {"-1e308", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngineThousandths(QString::fromLatin1(c.typed)), c.expected) << c.typed;
}

TEST(EngineThousandths, NumbersThatAreNotFiniteAreNotMeasurements) {
  EXPECT_EQ(EngineThousandths(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(EngineThousandths(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(EngineThousandths(-99999.0), 0);
  EXPECT_EQ(EngineThousandths(9.0), 9000);
}

// A visit row as the child's visit table holds it: date, weight, oedema,
// measure and length/height in their columns.
// A visit row's inputs are a plain value: copies share no measurement.
static_assert(std::is_trivially_copyable_v<VisitRowInputs>);

TEST(EngineInputsFromVisitRow, ReadsTheRowTheEngineComputes) {
  DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
  struct Case {
    const char* date;
    const char* kg;
    const char* oedema;
    const char* measure;
    const char* cm;
    bool birthKnown;
    double age;
    int32_t weight;
    int32_t height;
    char oedemaCode;
    char measureCode;
  };
  const Case cases[] = {
      {"17.02.2006", "9,5", "y", "l", "73.0", true, 403, 9500, 73000, 'y', 'l'},
      {"17.02.2006", " 9.5", "n", "h", "73", false, -1, 9500, 73000, 'n', 'h'},
      {"17.02.06", "", "", "", "", true, 403, 0, 0, 'n', 0},
      {"31.02.2006", "1e10", "", "", "1e10", true, -1, 0, 0, 'n', 0},
      {"", "abc", "n", "l", "-1e20", true, -1, 0, 0, 'n', 'l'},
      {"10.01.2005", "1e20", "", "h", "75.25", true, 0, 0, 75250, 'n', 'h'},
  };
  // 17.02.2006 is 403 days later: 365 to 10.01.2006 and 38 more. A visit on the birth date itself
  // is age 0, so an unknown age needs its own value, -1.
  const QDate birth(2005, 1, 10);
  for (const Case& c : cases) {
    TextTable visits(7, 3);
    visits.setText(VisitInputColumn::kDate, 2, QString::fromLatin1(c.date));
    visits.setText(VisitInputColumn::kWeight, 2, QString::fromLatin1(c.kg));
    visits.setText(VisitInputColumn::kOedema, 2, QString::fromLatin1(c.oedema));
    visits.setText(VisitInputColumn::kMeasure, 2, QString::fromLatin1(c.measure));
    visits.setText(VisitInputColumn::kLength, 2, QString::fromLatin1(c.cm));
    const VisitRowInputs in = EngineInputsFromVisitRow(visits, 2, c.birthKnown ? birth : QDate());
    SCOPED_TRACE(testing::Message() << c.date << " " << c.kg << " kg " << c.cm << " cm");
    EXPECT_EQ(in.age_days, c.age);
    EXPECT_EQ(in.weight_g, c.weight);
    EXPECT_EQ(in.height_x1000, c.height);
    EXPECT_EQ(in.oedema, c.oedemaCode);
    EXPECT_EQ(in.measure, c.measureCode);
  }
  // The formats outlive this test, so the day-first one must not stay set for later tests.
  DetectRegionalFormatsFrom(QLatin1Char('.'), "%Y-%m-%d");
}

}  // namespace
