// What the growth-standard and the NCHS charts share while they draw: the
// request, the engine runs, the visit table, the reference curves joined
// from the curve table and the child's measurements placed on the chart.
#pragma once

#include <QDate>
#include <QPoint>

#include "charts/chart_code.h"
#include "charts/chart_commands.h"
#include "charts/growth_curves.h"
#include "common/engine_inputs.h"
#include "common/text_table.h"

inline constexpr double kDaysPerMonth = 30.4375000001;
inline constexpr double kSdDivisor = 1.88;  // z of the 97th percentile

struct ChartJob {
  const ChartRequest& request;
  ParsedChartCode code;
  CalcRecordData& engine;
  ReferenceCurvesData& curves;
  const ReferenceTableData& table;
  const AdditionalReferenceTableData* more;  // nullptr: the four further indicators stay out
  GrowthChart& out;
};

class ChartBuilder {
 public:
  explicit ChartBuilder(const ChartJob& job);

 protected:
  // The first five charts keep the cost of the four-indicator run.
  void Run() {
    if (more_ && code_.further())
      CalculateIndicators(engine_, curves_, req_.reference, table_, *more_);
    else
      CalculateIndicators(engine_, curves_, req_.reference, table_);
  }
  // Written at the device's own top-left corner, also on paper.
  void OutOfRange();
  // One plotted measurement: the track joins it to the previous one when
  // both are shown.
  void Place(int x, int y, bool shows, bool track);
  // Joins the curve table's rows first..last; each curve gets its label at
  // the last row.
  void Line_Fill(int first, int last);

  // The value of a visit-table cell; MISSING_VALUE when empty or unreadable.
  double Cell(int column, int row) const;
  // Days from the date of birth to the row's visit date; -1 when either
  // cannot be read.
  int VisitAge(int row) const;
  // What the engine reads from the row.
  VisitRowInputs Visit(int row) const;
  // From the assessment window, a measure in the current row overrides the
  // saved position.
  char ReplacedPosition() const;

  static bool Computed(double z) { return z != ZScoreNotComputed; }

  // One curve table row from the reference values at one step. The z-score
  // curves come from the engine or, for a reference without them, from the
  // median and the two half deviations; the 1 SD curves are the 15th and 85th
  // percentiles or one half deviation from the median.
  template <typename Y>
  void FillRow(CurvePoint& row, const CurveBlock& c, Y y, bool zFromHalfDeviations,
               bool oneSdFromHalfDeviations) const {
    const double sdLo = (c.p50 - c.p3) / kSdDivisor;
    const double sdHi = (c.p97 - c.p50) / kSdDivisor;
    if (code_.percent) {
      row.y_lo2 = y(c.p3);
      row.y_hi2 = y(c.p97);
    } else if (zFromHalfDeviations) {
      row.y_m3 = y(c.p50 - 3 * sdLo);
      row.y_lo2 = y(c.p50 - 2 * sdLo);
      row.y_hi2 = y(c.p50 + 2 * sdHi);
      row.y_p3 = y(c.p50 + 3 * sdHi);
    } else {
      row.y_m3 = y(c.sd_m3);
      row.y_lo2 = y(c.sd_m2);
      row.y_hi2 = y(c.sd_p2);
      row.y_p3 = y(c.sd_p3);
    }
    row.y_lo1 = oneSdFromHalfDeviations ? y(c.p50 - sdLo) : y(c.p15);
    row.y_med = y(c.p50);
    row.y_hi1 = oneSdFromHalfDeviations ? y(c.p50 + sdHi) : y(c.p85);
  }

  const ChartRequest& req_;
  const ParsedChartCode code_;
  CalcRecordData& engine_;
  ReferenceCurvesData& curves_;
  const ReferenceTableData& table_;
  const AdditionalReferenceTableData* more_;
  GrowthChart& out_;
  ChartCommands draw_;
  const TextTable* visits_ = nullptr;
  QDate birth_;
  bool previousShown_ = false;
  QPoint previous_;

 private:
  QChar FirstChar(int column, int row) const;

  TextTable noVisits_;
};

// The indicator part of a chart, after the frame.
void DrawGrowthStandardChart(const ChartJob& job);
void DrawNchsChart(const ChartJob& job);
