// The chart code handed between the openers and the growth chart: the
// indicator ("WA", "HA", "WL", "WH", "BMI", or one of the four further
// indicators of the growth standard "HC", "MUAC", "TSF", "SSF"), then "_is"
// for every visit of the table, then "_percent" for percentile curves.
#pragma once

#include <QString>
#include <optional>

enum class ChartIndicator {
  WeightForAge,
  HeightForAge,
  WeightForLength,
  WeightForHeight,
  BmiForAge,
  // Growth standard only: head and mid-upper arm circumference, triceps and
  // subscapular skinfold, each for age.
  HeadCircumferenceForAge,
  ArmCircumferenceForAge,
  TricepsSkinfoldForAge,
  SubscapularSkinfoldForAge
};

struct ParsedChartCode {
  ChartIndicator indicator = ChartIndicator::WeightForAge;
  bool multiple = false;  // "_is"
  bool percent = false;   // "_percent"

  // std::nullopt for anything but an indicator with the optional suffixes in
  // that order.
  static std::optional<ParsedChartCode> Parse(const QString& code);
  QString text() const;
  // Plotted against age (the other two against length or height).
  bool byAge() const;
  // One of the four further indicators.
  bool further() const;
};

// "WA", "HA", "WL", "WH", "BMI", "HC", "MUAC", "TSF" or "SSF".
QString IndicatorCode(ChartIndicator indicator);
