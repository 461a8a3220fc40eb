#include "charts/chart_code.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<ChartIndicator, const char*>, 9> kIndicatorCodes = {{
    {ChartIndicator::WeightForAge, "WA"},
    {ChartIndicator::HeightForAge, "HA"},
    {ChartIndicator::WeightForLength, "WL"},
    {ChartIndicator::WeightForHeight, "WH"},
    {ChartIndicator::BmiForAge, "BMI"},
    {ChartIndicator::HeadCircumferenceForAge, "HC"},
    {ChartIndicator::ArmCircumferenceForAge, "MUAC"},
    {ChartIndicator::TricepsSkinfoldForAge, "TSF"},
    {ChartIndicator::SubscapularSkinfoldForAge, "SSF"},
}};

constexpr const char* kMultipleSuffix = "_is";
constexpr const char* kPercentSuffix = "_percent";

}  // namespace

QString IndicatorCode(ChartIndicator indicator) {
  for (const auto& [ind, code] : kIndicatorCodes)
    if (ind == indicator) return QString::fromLatin1(code);
  return {};
}

std::optional<ParsedChartCode> ParsedChartCode::Parse(const QString& code) {
  for (const auto& [ind, prefix] : kIndicatorCodes) {
    const QLatin1String indicator(prefix);
    if (!code.startsWith(indicator)) continue;
    QStringView rest = QStringView(code).mid(indicator.size());
    ParsedChartCode parsed;
    parsed.indicator = ind;
    if (rest.startsWith(QLatin1String(kMultipleSuffix))) {
      parsed.multiple = true;
      rest = rest.mid(QLatin1String(kMultipleSuffix).size());
    }
    if (rest.startsWith(QLatin1String(kPercentSuffix))) {
      parsed.percent = true;
      rest = rest.mid(QLatin1String(kPercentSuffix).size());
    }
    if (!rest.isEmpty()) return std::nullopt;
    return parsed;
  }
  return std::nullopt;
}

QString ParsedChartCode::text() const {
  QString code = IndicatorCode(indicator);
  if (multiple) code += QLatin1String(kMultipleSuffix);
  if (percent) code += QLatin1String(kPercentSuffix);
  return code;
}

bool ParsedChartCode::byAge() const {
  return indicator != ChartIndicator::WeightForLength &&
         indicator != ChartIndicator::WeightForHeight;
}

bool ParsedChartCode::further() const {
  return indicator == ChartIndicator::HeadCircumferenceForAge ||
         indicator == ChartIndicator::ArmCircumferenceForAge ||
         indicator == ChartIndicator::TricepsSkinfoldForAge ||
         indicator == ChartIndicator::SubscapularSkinfoldForAge;
}
