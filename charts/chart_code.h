// The chart code handed between the openers and the growth chart: the
// indicator's chart code ("WA", "HA", "WL", "WH", "BMI", or one of the four
// further indicators of the growth standard "HC", "MUAC", "TSF", "SSF"),
// then "_is" for every visit of the table, then "_percent" for percentile
// curves.
#pragma once

#include <QString>
#include <optional>

#include "engine/indicator_catalog.h"

struct ParsedChartCode {
  Indicator indicator = Indicator::Waz;
  // Weight-for-length/height: against height ("WH"), not length ("WL").
  bool standing = false;
  bool multiple = false;  // "_is"
  bool percent = false;   // "_percent"

  // std::nullopt for anything but an indicator with the optional suffixes in
  // that order.
  static std::optional<ParsedChartCode> Parse(const QString& code);
  QString text() const;
  // Plotted against age (weight-for-length/height against length or height).
  bool byAge() const { return Info(indicator).by_age; }
  // One of the four further indicators.
  bool further() const { return IsFurther(indicator); }
  bool weightForLength() const { return indicator == Indicator::Whz && !standing; }
  bool weightForHeight() const { return indicator == Indicator::Whz && standing; }
};

// The indicator's chart code, for a lying or a standing child.
QString IndicatorCode(Indicator indicator, bool standing = false);
