/*
 * Converts chart codes to parsed fields and back, taking the indicator part from the catalog in
 * both directions and handling "_is" before "_percent", so that text() writes the order Parse
 * accepts.
 */
#include "charts/chart_code.h"

namespace {

constexpr const char* kMultipleSuffix = "_is";
constexpr const char* kPercentSuffix = "_percent";

}  // namespace

QString IndicatorCode(Indicator indicator, bool standing) {
  const IndicatorInfo& info = Info(indicator);
  return QString::fromLatin1(standing ? info.chart_code_standing : info.chart_code);
}

std::optional<ParsedChartCode> ParsedChartCode::Parse(const QString& code) {
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    // The lying code is tried first, so an indicator whose two codes are equal parses with
    // standing false.
    for (const bool standing : {false, true}) {
      const QLatin1String indicator(standing ? info.chart_code_standing : info.chart_code);
      if (!code.startsWith(indicator)) continue;
      QStringView rest = QStringView(code).mid(indicator.size());
      ParsedChartCode parsed;
      parsed.indicator = info.indicator;
      parsed.standing = standing;
      if (rest.startsWith(QLatin1String(kMultipleSuffix))) {
        parsed.multiple = true;
        rest = rest.mid(QLatin1String(kMultipleSuffix).size());
      }
      if (rest.startsWith(QLatin1String(kPercentSuffix))) {
        parsed.percent = true;
        rest = rest.mid(QLatin1String(kPercentSuffix).size());
      }
      // Leftover text rejects the code at once, without trying later catalog entries:
      // "WA_percent_is" still holds "_is" here, since that suffix is looked for only before
      // "_percent".
      if (!rest.isEmpty()) return std::nullopt;
      return parsed;
    }
  }
  return std::nullopt;
}

QString ParsedChartCode::text() const {
  QString code = IndicatorCode(indicator, standing);
  if (multiple) code += QLatin1String(kMultipleSuffix);
  if (percent) code += QLatin1String(kPercentSuffix);
  return code;
}
