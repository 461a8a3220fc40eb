/*
 * Turns a chart request into a list of drawing commands: the code is parsed, the frame is drawn,
 * and the chart builder for the chosen reference adds curves and points. All steps share one job,
 * which refers to the chart being filled and to the caller's engine record, so their order
 * matters. The saved inputs let callers put the record's measurements back after the curves have
 * overwritten them.
 */
#include "charts/growth_curves.h"

#include <optional>

#include "charts/chart_builder.h"
#include "charts/chart_code.h"
#include "common/language_entries.h"
#include "common/text.h"

SavedInputs TakeSavedInputs(const CalcRecordData& rec) {
  SavedInputs saved;
  // Only whole days are kept, so an age of 730.4 days comes back from a restore as 730.
  saved.age_days = static_cast<int>(RoundHalfEven(rec.age_days));
  saved.height_x1000 = rec.height_x1000;
  saved.weight_g = rec.weight_g;
  saved.oedema = rec.oedema;
  saved.position = rec.position;
  saved.measured = rec.measured;
  return saved;
}

// Puts back just these inputs; sex is not among them, which is why the window sets it separately
// before each drawing.
void RestoreSavedInputs(const SavedInputs& saved, CalcRecordData& rec) {
  rec.age_days = saved.age_days;
  rec.height_x1000 = saved.height_x1000;
  rec.weight_g = saved.weight_g;
  rec.oedema = saved.oedema;
  rec.position = saved.position;
  rec.measured = saved.measured;
}

namespace {

constexpr QPoint kSourceAt{0, 370};
// Curve values come back only for indicators whose measurements are there;
// the child's own points never use these substitutes.
constexpr int32_t kSubstituteWeightG = 16000;
constexpr int32_t kSubstituteHeightX1000 = 102000;

QString Title(const ParsedChartCode& code, char reference) {
  switch (code.indicator) {
    case Indicator::Waz:
      return LangOr(LangText::ChartWeightForAge);
    case Indicator::Haz:
      return LangOr(LangText::ChartLengthHeightForAge);
    case Indicator::Whz:
      // The standing flag matters for this indicator alone, and the lying chart has the same title
      // under both references.
      if (!code.standing) return LangOr(LangText::ChartWeightForLength);
      return reference == kReferenceNchs ? LangOr(LangText::ChartWeightForLengthHeight)
                                         : LangOr(LangText::ChartWeightForHeight);
    case Indicator::Baz:
      return LangOr(LangText::ChartBmiForAge);
    default:
      break;
  }
  // Indicators without a language entry here take their title from the catalog.
  return QString::fromLatin1(Info(code.indicator).name);
}

// The frame of every chart: the white picture, the axes, the title and the
// reference's name.
void DrawFrame(const ChartJob& job, bool parsed) {
  ChartCommands draw(job.out.ops, job.request.scaleFactor);
  // Must come first, since later commands paint over earlier ones.
  draw.Fill();
  draw.Axes();
  if (parsed) {
    // The NCHS weight-for-height title is written over the growth
    // standard's.
    if (job.code.weightForHeight() && job.request.reference == kReferenceNchs)
      draw.Title(Title(job.code, kReferenceGrowthStandard));
    draw.Title(Title(job.code, job.request.reference));
  }
  draw.Text(kSourceAt.x(), kSourceAt.y(),
            job.request.reference == kReferenceNchs ? LangOr(LangText::NchsName)
                                                    : LangOr(LangText::GrowthStandardName));

  // Done before any curve is stepped. A weight of 0 g becomes 16000 g, while 8500 g stays as it
  // is.
  if (job.engine.weight_g < 1) job.engine.weight_g = kSubstituteWeightG;
  if (job.engine.height_x1000 < 1) job.engine.height_x1000 = kSubstituteHeightX1000;
}

}  // namespace

GrowthChart BuildGrowthChart(const ChartRequest& request, CalcRecordData& engine,
                             ReferenceCurvesData& curves, const ReferenceTableData& table,
                             const AdditionalReferenceTableData* more) {
  GrowthChart chart;
  chart.ops.reserve(16384);
  const std::optional<ParsedChartCode> code = ParsedChartCode::Parse(request.code);
  // An unreadable code leaves a default one in the job; the parsed flag keeps its title off the
  // frame.
  const ChartJob job{request, code.value_or(ParsedChartCode{}), engine, curves, table, more, chart};
  DrawFrame(job, code.has_value());
  // Any other code has only the frame.
  if (!code) return chart;
  // Every reference other than NCHS gets the growth-standard chart.
  if (request.reference == kReferenceNchs)
    DrawNchsChart(job);
  else
    DrawGrowthStandardChart(job);
  return chart;
}
