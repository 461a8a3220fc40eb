// The growth chart as data: the reference curves, computed with the engine
// one x step at a time, the child's measurement or visits, and the drawing
// commands (in screen units) that the window plays back on its image or on
// the printer. Nothing here needs a window.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "charts/chart_commands.h"
#include "engine/indicators.h"

class ChartVisitSource;

// One x step of the reference curves, as screen coordinates. In percentile
// presentation y_lo2/y_lo1/y_hi1/y_hi2 are the 3rd/15th/85th/97th
// percentiles and y_m3/y_p3 stay unused.
struct CurvePoint {
  int32_t x = 0;
  int32_t y_m3 = 0;
  int32_t y_lo2 = 0;
  int32_t y_lo1 = 0;
  int32_t y_med = 0;
  int32_t y_hi1 = 0;
  int32_t y_hi2 = 0;
  int32_t y_p3 = 0;
};
inline constexpr int kCurveTableRows = 1857;
using CurveTable = std::array<CurvePoint, kCurveTableRows>;

// The opener's measurement, kept by the window so that redrawing the curves
// (which overwrites the engine inputs) never loses it.
struct SavedInputs {
  int age_days = 0;  // whole days; negative: date of birth unknown
  int32_t height_x1000 = 0;
  int32_t weight_g = 0;
  char oedema = 'n';
  char position = 0;
  // The further indicators' measurements (thousandths of a cm or mm).
  MeasurementArray<int32_t> measured{};
};
SavedInputs TakeSavedInputs(const CalcRecordData& rec);
void RestoreSavedInputs(const SavedInputs& saved, CalcRecordData& rec);

// A measurement of the child as placed on the chart.
struct ChartMark {
  QPoint at;
  bool shown = false;   // got a marker; otherwise the out-of-range message
  bool joined = false;  // a line leads to it from the previous mark
};

struct GrowthChart {
  CurveTable table{};
  int firstRow = 0;  // the rows the curves join; lastRow < firstRow: none
  int lastRow = -1;
  std::vector<ChartMark> marks;
  int outOfRangeMessages = 0;
  std::vector<ChartOp> ops;  // in drawing order
};

// What a chart is to draw. The opener fills it and opens the window with
// it; the window keeps it and changes the code as the user picks.
struct ChartRequest {
  QString code;                               // ChartCode, with "_is" / "_percent"
  QString mode;                               // ChartMode: "calc" or "multi"
  char reference = kReferenceGrowthStandard;  // ReferenceSelector
  QString activeModule;                       // ActiveModule
  CalcRecordData record;                      // the child's or the calculator's measurement
  SavedInputs saved;                          // record's inputs, as the builder restores them
  int scaleFactor = 1;
  const ChartVisitSource* visits = nullptr;  // the opener's visit table, if any
};

// Draws the whole chart as data. `engine` is the engine's input/output record
// (the window passes CalcRecord): its inputs are set for every curve step and
// every plotted measurement, and stay as the last run needed them. `more` is
// the second table, of the four further indicators; without it their charts
// show the frame and the axes only.
GrowthChart BuildGrowthChart(const ChartRequest& request, CalcRecordData& engine,
                             ReferenceCurvesData& curves, const ReferenceTableData& table,
                             const AdditionalReferenceTableData* more = nullptr);

// The curve colours.
inline const QColor kMedianGreen{0, 128, 0};
inline const QColor kOneSdOrange{254, 179, 37};
inline const QColor kTwoSdRed{255, 0, 0};
