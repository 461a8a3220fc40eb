#include "engine_inputs.h"

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <limits>

namespace {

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

}  // namespace
