#include "growth_curves.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

#include "chart_source.h"
#include "language.h"
#include "regional.h"
#include "text.h"
#include "text_table.h"

SavedInputs TakeSavedInputs(const CalcRecordData& rec) {
  SavedInputs saved;
  saved.age_days = static_cast<int>(RoundHalfEven(rec.age_days));
  saved.height_x1000 = rec.height_x1000;
  saved.weight_g = rec.weight_g;
  saved.oedema = rec.oedema;
  saved.position = rec.position;
  return saved;
}

void RestoreSavedInputs(const SavedInputs& saved, CalcRecordData& rec) {
  rec.age_days = saved.age_days;
  rec.height_x1000 = saved.height_x1000;
  rec.weight_g = saved.weight_g;
  rec.oedema = saved.oedema;
  rec.position = saved.position;
}

namespace {

QString Caption(const QString& text, const char* builtIn) {
  return text.isEmpty() ? QString::fromUtf8(builtIn) : text;
}

}  // namespace

QString ChartText(int entry) {
  switch (entry) {
    case 823:
      return Caption(Lang(823), "Out of range");
    case 838:
      return Caption(Lang(838), "The chart has been copied to the clipboard.");
    case 839:
      return Caption(Lang(839), "Weight-for-age");
    case 841:
      return Caption(Lang(841), "Weight-for-length");
    case 842:
      return Caption(Lang(842), "years");
    case 843:
      return Caption(Lang(843), "Growth chart");
    case 844:
      return Caption(Lang(844), "&Print");
    case 885:
      return Caption(Lang(885), "Length/height-for-age");
    case 886:
      return Caption(Lang(886), "Weight-for-length/height");
    case 887:
      return Caption(Lang(887), "Weight-for-height");
    case 989:
      return Caption(Lang(989), "&Clipboard");
    case 1044:
      return Caption(Lang(1044), "BMI-for-age");
    case 1045:
      return Caption(Lang(1045), "Points");
    case 1076:
      return Caption(Lang(1076), "QOR standards");
    case 1077:
      return Caption(Lang(1077), "NCHS reference");
    default:
      return Lang(entry);
  }
}

namespace {

constexpr double kDaysPerMonth = 30.4375000001;
constexpr double kLengthHeightShift = 0.7;  // lying minus standing, cm
constexpr int kAgeLimit = 1857;             // days; the growth standard ends before
constexpr double kSdDivisor = 1.88;         // z of the 97th percentile
constexpr int kTop = 45;                    // the plot's top edge
constexpr int kBelowPlot = 346;             // curves are not drawn towards points this low

// Far enough off any picture, small enough to survive the print scale.
constexpr double kFar = 100'000'000.0;

// Round (halves to even) and Trunc into a coordinate; values that are not
// numbers or lie far off the picture are pinned, never overflow.
int Round(double v) {
  if (std::isnan(v)) return static_cast<int>(kFar);
  return static_cast<int>(RoundHalfEven(std::clamp(v, -kFar, kFar)));
}
int Trunc(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -kFar, kFar)));
}
// Kilograms or centimetres into the engine's scaled integers.
int32_t Thousandths(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(RoundHalfEven(std::clamp(v * 1000.0, -2.0e9, 2.0e9)));
}

bool Computed(double z) { return z != ZScoreNotComputed; }

enum class Indicator { WA, HA, WL, WH, BMI };

// The value of a visit-table cell; MISSING_VALUE when empty or unreadable.
double Cell(const TextTable& t, int column, int row) { return ParseReal(t.text(column, row)); }
QChar FirstChar(const TextTable& t, int column, int row) {
  const QString s = t.text(column, row);
  return s.isEmpty() ? QChar() : s.at(0);
}

class Builder {
 public:
  Builder(const ChartRequest& request, CalcRecordData& engine, ReferenceCurvesData& curves,
          const ReferenceTableData& table, GrowthChart& out)
      : req_(request),
        code_(request.code),
        engine_(engine),
        curves_(curves),
        table_(table),
        out_(out),
        percent_(code_.contains(QLatin1String("percent"))) {
    if (request.visits) {
      visits_ = &request.visits->visitTable();
      birth_ = request.visits->birthDate();
    } else {
      visits_ = &noVisits_;
    }
  }

  void Build() {
    Frame();
    if (req_.reference == kReferenceNchs)
      Nchs();
    else
      GrowthStandard();
  }

 private:
  // ---- drawing commands --------------------------------------------------

  void Line(int x1, int y1, int x2, int y2, const QColor& color = Qt::black, int width = 1,
            Qt::PenStyle style = Qt::SolidLine) {
    ChartOp op;
    op.kind = ChartOp::Kind::Line;
    op.a = {x1, y1};
    op.b = {x2, y2};
    op.color = color;
    op.width = width;
    op.style = style;
    out_.ops.push_back(op);
  }
  void Text(int x, int y, const QString& text, const QColor& color = Qt::black,
            bool scaled = true) {
    ChartOp op;
    op.kind = ChartOp::Kind::Text;
    op.a = {x, y};
    op.text = text;
    op.color = color;
    op.scaled = scaled;
    out_.ops.push_back(op);
  }
  void Dot(int u, int v) {
    ChartOp op;
    op.kind = ChartOp::Kind::Dot;
    op.a = {u, v};
    op.scaled = false;
    out_.ops.push_back(op);
  }

  // The child's marker.
  void ZeichneRechteck(int x, int y) {
    ChartOp op;
    op.kind = ChartOp::Kind::Marker;
    op.a = {x, y};
    out_.ops.push_back(op);
  }

  // Written at the device's own top-left corner, also on paper.
  void OutOfRange() {
    Text(0, 0, ChartText(823), Qt::black, false);
    ++out_.outOfRangeMessages;
  }

  void Run() { CalculateIndicators(engine_, curves_, req_.reference, table_); }

  // ---- the frame of every chart ------------------------------------------

  void Frame() {
    ChartOp fill;
    fill.kind = ChartOp::Kind::Fill;
    fill.a = {kChartImageWidth, kChartImageHeight};
    out_.ops.push_back(fill);

    Line(30, 30, 30, kYAxisEnd);
    Line(10, PlotBaseline, kXAxisEnd, PlotBaseline);

    auto title = [this](const QString& text) {
      Text(260, 1, text);
      out_.ops.back().pointSize = 13;
      out_.ops.back().bold = true;
    };
    if (code_.startsWith(QLatin1String("WA"))) {
      title(ChartText(839));
    } else if (code_.startsWith(QLatin1String("HA"))) {
      title(ChartText(885));
    } else if (code_.startsWith(QLatin1String("WL"))) {
      title(ChartText(841));
    } else if (code_.startsWith(QLatin1String("WH"))) {
      title(ChartText(887));
      if (req_.reference == kReferenceNchs) title(ChartText(886));
    } else if (code_.startsWith(QLatin1String("BMI"))) {
      title(ChartText(1044));
    }
    Text(0, 370, ChartText(req_.reference == kReferenceNchs ? 1077 : 1076));

    // Curve values come back only for indicators whose measurements are
    // there; the child's own points never use these substitutes.
    if (engine_.weight_g < 1) engine_.weight_g = 16000;
    if (engine_.height_x1000 < 1) engine_.height_x1000 = 102000;
  }

  // ---- scales of the growth-standard charts ------------------------------

  void Achsenskalierung(int yRange, int yLabelStep, int yTickStep, int xRange, int xLabelStep,
                        int xTickStep, int yOffset, int xOffset, int xLabelDivisor) {
    const int sf = req_.scaleFactor;
    const double ys = 300.0 / yRange;
    for (int i = 0; i <= yRange; ++i) {
      const int yi = Round(i * ys + 45);
      if (i % yTickStep == 0) Line(27, yi, 33, yi);
      if (i % yLabelStep == 0) {
        Text(10, Round(i * ys + 38), QString::number(yOffset + yRange - i));
        if (i != yRange) {
          for (int j = xOffset + 1; j <= xOffset + xRange; ++j) {
            const int u = Round((static_cast<double>(j - xOffset) * 530 / xRange + 30) * sf);
            const int v = Round((i * ys + 45) * sf);
            Dot(u, v);
          }
        }
      }
    }
    const double xs = 530.0 / xRange;
    for (int l = xOffset; l <= xOffset + xRange; ++l) {
      const int xl = Round((l - xOffset) * xs + 30);
      if (l % xTickStep == 0) Line(xl, PlotBaseline, xl, PlotBaseline + 3);
      if (l % xLabelStep == 0) {
        Text(Round((l - xOffset) * xs + 27), PlotBaseline + 7, QString::number(l / xLabelDivisor));
        Line(xl, PlotBaseline, xl, PlotBaseline + 6);
      }
    }
  }

  // ---- curves --------------------------------------------------------------

  // Growth standard: the engine's z-score or percentile curves; the
  // weight-for-age 15th/85th (and -1/+1 SD) curves are one deviation from the
  // median, derived from the 3rd and 97th percentiles.
  template <typename Y>
  void FillGrowthStandardRow(CurvePoint& row, const CurveBlock& c, Y y, bool derivedOneSd) const {
    const double sdLo = (c.p50 - c.p3) / kSdDivisor;
    const double sdHi = (c.p97 - c.p50) / kSdDivisor;
    if (percent_) {
      row.y_lo2 = y(c.p3);
      row.y_hi2 = y(c.p97);
    } else {
      row.y_m3 = y(c.sd_m3);
      row.y_lo2 = y(c.sd_m2);
      row.y_hi2 = y(c.sd_p2);
      row.y_p3 = y(c.sd_p3);
    }
    row.y_lo1 = derivedOneSd ? y(c.p50 - sdLo) : y(c.p15);
    row.y_med = y(c.p50);
    row.y_hi1 = derivedOneSd ? y(c.p50 + sdHi) : y(c.p85);
  }

  // NCHS: every curve from the median and the two half deviations.
  template <typename Y>
  void FillNchsRow(CurvePoint& row, const CurveBlock& c, Y y) const {
    const double sdLo = (c.p50 - c.p3) / kSdDivisor;
    const double sdHi = (c.p97 - c.p50) / kSdDivisor;
    if (percent_) {
      row.y_lo2 = y(c.p3);
      row.y_hi2 = y(c.p97);
    } else {
      row.y_m3 = y(c.p50 - 3 * sdLo);
      row.y_lo2 = y(c.p50 - 2 * sdLo);
      row.y_hi2 = y(c.p50 + 2 * sdHi);
      row.y_p3 = y(c.p50 + 3 * sdHi);
    }
    row.y_lo1 = y(c.p50 - sdLo);
    row.y_med = y(c.p50);
    row.y_hi1 = y(c.p50 + sdHi);
  }

  // Joins rows first..last; each curve gets its label at the last row.
  void Line_Fill(int first, int last) {
    static const QStringList kWithOneSd = {"WH", "WH_is", "WL", "WL_is", "BMI", "BMI_is"};
    const bool oneSd = kWithOneSd.contains(code_) || percent_;
    const bool threeSd = !percent_;
    out_.firstRow = first;
    out_.lastRow = last;
    const CurveTable& t = out_.table;
    for (int p = first; p < last; ++p) {
      const CurvePoint& a = t[p];
      const CurvePoint& b = t[p + 1];
      const bool atEnd = p + 1 == last;
      auto curve = [&](int32_t CurvePoint::*y, const QColor& color, int width, const char* zLabel,
                       const char* pLabel) {
        if (b.*y < kBelowPlot) Line(a.x, a.*y, b.x, b.*y, color, width);
        if (atEnd)
          Text(b.x + 10, b.*y - 10, QString::fromLatin1(percent_ ? pLabel : zLabel), color);
      };
      curve(&CurvePoint::y_med, kMedianGreen, 3, "Median", "50th");
      if (oneSd) {
        curve(&CurvePoint::y_lo1, kOneSdOrange, 2, "- 1 SD", "15th");
        curve(&CurvePoint::y_hi1, kOneSdOrange, 2, "+ 1 SD", "85th");
      }
      curve(&CurvePoint::y_lo2, kTwoSdRed, 2, "- 2 SD", " 3rd");
      curve(&CurvePoint::y_hi2, kTwoSdRed, 2, "+ 2 SD", "97th");
      if (threeSd) {
        curve(&CurvePoint::y_m3, Qt::black, 2, "- 3 SD", "");
        curve(&CurvePoint::y_p3, Qt::black, 2, "+ 3 SD", "");
      }
    }
  }

  // ---- the visit table -----------------------------------------------------

  // Days from the date of birth to the row's visit date; -1 when either
  // cannot be read.
  int VisitAge(int row) const {
    const std::optional<QDate> visit = ReadVisitDate(visits_->text(1, row));
    if (!visit || !birth_.isValid()) return -1;
    return static_cast<int>(birth_.daysTo(*visit));
  }
  char VisitOedema(int row) const {
    const QChar c = FirstChar(*visits_, 4, row);
    return c.isNull() ? 'n' : c.toLatin1();
  }
  char Measure(int row) const { return FirstChar(*visits_, 5, row).toLatin1(); }

  // From the assessment window, a measure in the current row overrides the
  // saved position.
  char ReplacedPosition() const {
    if (req_.activeModule == QLatin1String("ia") && req_.visits) {
      const QChar c = FirstChar(*visits_, 5, req_.visits->currentRow());
      if (!c.isNull()) return c.toLatin1();
    }
    return req_.saved.position;
  }

  // One plotted measurement of the growth standard: the track joins it to
  // the previous one when both are shown.
  void Place(int x, int y, bool shows, bool track) {
    ChartMark mark;
    mark.at = {x, y};
    mark.shown = shows;
    if (track && shows && previousShown_) {
      Line(previous_.x(), previous_.y(), x, y, Qt::black, 2);
      mark.joined = true;
    }
    if (shows)
      ZeichneRechteck(x, y);
    else
      OutOfRange();
    out_.marks.push_back(mark);
    previousShown_ = shows;
    previous_ = mark.at;
  }

  // ---- growth standard -----------------------------------------------------

  static int AgeX(double age) { return Round(age / kDaysPerMonth * 106 / 12) + 30; }
  static bool InPlot(int y) { return kTop < y && y < PlotBaseline; }

  void GrowthStandard() {
    Indicator ind;
    if (code_.contains(QLatin1String("WA")))
      ind = Indicator::WA;
    else if (code_.contains(QLatin1String("HA")))
      ind = Indicator::HA;
    else if (code_.contains(QLatin1String("WL")))
      ind = Indicator::WL;
    else if (code_.contains(QLatin1String("WH")))
      ind = Indicator::WH;
    else if (code_.contains(QLatin1String("BMI")))
      ind = Indicator::BMI;
    else
      return;

    const bool ageChart = ind == Indicator::WA || ind == Indicator::HA || ind == Indicator::BMI;
    if (ind == Indicator::HA || ind == Indicator::BMI) {
      // 24 months, where length turns into height.
      Line(242, 34, 242, 360, Qt::black, 1, Qt::DashDotLine);
    }

    const QPoint xCaption(kChartImageWidth - 30, kChartImageHeight - 20);
    CurveTable& t = out_.table;
    switch (ind) {
      case Indicator::WA: {
        Text(xCaption.x(), xCaption.y(), ChartText(842));
        Text(10, 18, "kg");
        Achsenskalierung(30, 5, 5, 60, 12, 1, 0, 0, 12);
        auto y = [](double v) { return 345 - Round(v * 300 / 30); };
        for (int i = 1; i <= 1827; ++i) {
          engine_.age_days = i;
          engine_.oedema = 'n';
          Run();
          t[i - 1].x = Round(i * 530.0 / 1827) + 30;
          FillGrowthStandardRow(t[i - 1], curves_.wa, y, true);
        }
        engine_.oedema = req_.saved.oedema;
        Line_Fill(0, 1826);
        break;
      }
      case Indicator::HA: {
        Text(xCaption.x(), xCaption.y(), ChartText(842));
        Text(10, 15, "cm");
        Achsenskalierung(85, 10, 5, 60, 12, 1, 40, 0, 12);
        auto y = [](double v) { return 345 - Round((v - 40) * 300 / 85); };
        for (int i = 1; i <= 1827; ++i) {
          engine_.age_days = i;
          Run();
          t[i - 1].x = Round(i * 530.0 / 1827) + 30;
          FillGrowthStandardRow(t[i - 1], curves_.ha, y, false);
        }
        Line_Fill(0, 1826);
        Text(120, 300, "Length");
        Text(385, 300, "Height");
        break;
      }
      case Indicator::WL: {
        Text(xCaption.x(), xCaption.y(), "cm");
        Text(10, 18, "kg");
        Achsenskalierung(25, 5, 5, 65, 10, 1, 0, 45, 1);
        auto y = [](double v) { return 345 - Round(v * 300 / 25); };
        for (int l = 45; l <= 110; ++l) {
          engine_.height_x1000 = l * 1000;
          engine_.position = 'l';
          engine_.age_days = 500;
          engine_.oedema = 'n';
          Run();
          t[l - 45].x = Round((l - 45) * 530.0 / 65) + 30;
          FillGrowthStandardRow(t[l - 45], curves_.wh, y, false);
        }
        engine_.oedema = req_.saved.oedema;
        engine_.position = req_.saved.position;
        Line_Fill(0, 65);
        break;
      }
      case Indicator::WH: {
        Text(xCaption.x(), xCaption.y(), "cm");
        Text(10, 18, "kg");
        Achsenskalierung(25, 5, 5, 55, 10, 1, 5, 65, 1);
        auto y = [](double v) { return 345 - Round((v - 5) * 300 / 25); };
        for (int h = 65; h <= 120; ++h) {
          engine_.height_x1000 = h * 1000;
          engine_.position = 'h';
          engine_.age_days = 1000;
          engine_.oedema = 'n';
          Run();
          t[h - 65].x = Round((h - 65) * 530.0 / 55) + 30;
          FillGrowthStandardRow(t[h - 65], curves_.wh, y, false);
        }
        engine_.oedema = req_.saved.oedema;
        engine_.position = req_.saved.position;
        Line_Fill(0, 55);
        break;
      }
      case Indicator::BMI: {
        Text(xCaption.x(), xCaption.y(), ChartText(842));
        Text(10, 15, "BMI");
        Achsenskalierung(15, 2, 1, 60, 12, 1, 9, 0, 12);
        auto y = [](double v) { return 345 - Round((v - 9) * 300 / 15); };
        for (int i = 1; i <= 1827; ++i) {
          engine_.age_days = i;
          engine_.oedema = 'n';
          Run();
          t[i - 1].x = Round(i * 530.0 / 1827) + 30;
          FillGrowthStandardRow(t[i - 1], curves_.bmi, y, false);
        }
        engine_.oedema = req_.saved.oedema;
        Line_Fill(0, 1826);
        Text(120, 300, "Length");
        Text(385, 300, "Height");
        break;
      }
    }

    // An unknown date of birth leaves the age charts without any point.
    if (ageChart && req_.saved.age_days < 0) return;
    if (code_.contains(QLatin1String("is")))
      GrowthStandardVisits(ind);
    else
      GrowthStandardOne(ind);
  }

  void GrowthStandardOne(Indicator ind) {
    const SavedInputs& s = req_.saved;
    const int age = s.age_days;
    const double kg = s.weight_g / 1000.0;
    const double cm = s.height_x1000 / 1000.0;
    switch (ind) {
      case Indicator::WA: {
        engine_.weight_g = s.weight_g;
        engine_.position = s.position;
        engine_.age_days = age;
        engine_.oedema = s.oedema;
        Run();
        const int x = AgeX(age);
        const int y = 345 - Round(kg * 300 / 30);
        Place(x, y, Computed(engine_.z_wa) && InPlot(y) && age < kAgeLimit && s.oedema != 'y',
              false);
        break;
      }
      case Indicator::HA: {
        const char position = ReplacedPosition();
        engine_.age_days = age;
        engine_.height_x1000 = s.height_x1000;
        engine_.position = position;
        Run();
        double h = cm;
        if (position == 'l' && age > 730) h -= kLengthHeightShift;
        if (position == 'h' && age < 731) h += kLengthHeightShift;
        const int x = AgeX(age);
        const int y = 345 - Round((h - 40) * 300 / 85);
        Place(x, y, Computed(engine_.z_ha) && InPlot(y) && age <= 1856, false);
        break;
      }
      case Indicator::WL:
      case Indicator::WH: {
        const char position = ReplacedPosition();
        engine_.weight_g = s.weight_g;
        engine_.height_x1000 = s.height_x1000;
        engine_.age_days = age;
        engine_.oedema = s.oedema;
        engine_.position = position;
        Run();
        int x, y;
        if (ind == Indicator::WL) {
          const double length = position == 'h' ? cm + kLengthHeightShift : cm;
          x = Round((length - 45) * 530 / 65) + 30;
          y = 345 - Round(kg * 300 / 25);
        } else {
          const double height = position == 'l' ? cm - kLengthHeightShift : cm;
          x = Round((height - 65) * 530 / 55) + 30;
          y = 345 - Round((kg - 5) * 300 / 25);
        }
        Place(x, y,
              Computed(engine_.z_wh) && InPlot(y) && 29 < x && x < 561 && age < kAgeLimit &&
                  s.oedema != 'y',
              false);
        break;
      }
      case Indicator::BMI: {
        engine_.weight_g = s.weight_g;
        engine_.height_x1000 = s.height_x1000;
        engine_.age_days = age;
        engine_.position = s.position;
        engine_.oedema = s.oedema;
        Run();
        const int x = Round(530.0 / 5 * (age / kDaysPerMonth) / 12) + 30;
        const int y = 345 - Round((engine_.bmi - 9) * 300 / 15);
        Place(x, y, Computed(engine_.z_bmi) && InPlot(y) && age < kAgeLimit && s.oedema != 'y',
              false);
        break;
      }
    }
  }

  // Every visit of the table, joined into a track that breaks wherever a
  // visit cannot be shown.
  void GrowthStandardVisits(Indicator ind) {
    const TextTable& t = *visits_;
    previousShown_ = false;
    for (int r = 1; r == 1 || !t.text(1, r).isEmpty(); ++r) {
      const int age = VisitAge(r);
      const double w = Cell(t, 3, r);
      const char oedema = VisitOedema(r);
      const char measure = Measure(r);
      // Length/height as it is plotted against age.
      auto ageAdjusted = [&](double h) {
        if (measure == 'l' && age > 730) return h - kLengthHeightShift;
        if (measure == 'h' && age < 731) return h + kLengthHeightShift;
        return h;
      };
      engine_.age_days = age;
      switch (ind) {
        case Indicator::WA: {
          engine_.weight_g = Thousandths(w);
          engine_.oedema = oedema;
          Run();
          const int x = AgeX(age);
          const int y = 345 - Round(w * 300 / 30);
          Place(x, y, Computed(engine_.z_wa) && InPlot(y) && age < kAgeLimit && oedema != 'y',
                true);
          break;
        }
        case Indicator::HA: {
          const double h = ageAdjusted(Cell(t, 6, r));
          engine_.height_x1000 = Thousandths(h);
          Run();
          const int x = AgeX(age);
          const int y = 345 - Round((h - 40) * 300 / 85);
          Place(x, y, Computed(engine_.z_ha) && InPlot(y) && age < kAgeLimit, true);
          break;
        }
        case Indicator::WL: {
          double length = Cell(t, 6, r);
          if (measure == 'h') length += kLengthHeightShift;
          engine_.weight_g = Thousandths(w);
          engine_.height_x1000 = Thousandths(length);
          Run();
          const int x = Round((length - 45) * 530 / 65) + 30;
          const int y = 345 - Round(w * 300 / 25);
          Place(x, y,
                Computed(engine_.z_wh) && InPlot(y) && 29 < x && x < 561 && age < kAgeLimit &&
                    oedema != 'y',
                true);
          break;
        }
        case Indicator::WH: {
          const double height = Cell(t, 6, r);
          engine_.weight_g = Thousandths(w);
          engine_.height_x1000 = Thousandths(height);
          engine_.position = 'h';
          Run();
          const double plotted = measure == 'l' ? height - kLengthHeightShift : height;
          const int x = Round((plotted - 65) * 530 / 55) + 30;
          const int y = 345 - Round((w - 5) * 300 / 25);
          Place(x, y,
                Computed(engine_.z_wh) && InPlot(y) && 29 < x && x < 561 && age < kAgeLimit &&
                    oedema != 'y',
                true);
          break;
        }
        case Indicator::BMI: {
          const double h = ageAdjusted(Cell(t, 6, r));
          const double bmi = w / ((h / 100) * (h / 100));
          engine_.weight_g = Thousandths(w);
          engine_.height_x1000 = Thousandths(h);
          Run();
          const int x = AgeX(age);
          const int y = 345 - Round((bmi - 9) * 300 / 15);
          Place(x, y, Computed(engine_.z_bmi) && InPlot(y) && age < kAgeLimit && oedema != 'y',
                true);
          break;
        }
      }
    }
  }

  // ---- NCHS 1977 -------------------------------------------------------------

  void Nchs() {
    static const QStringList kSingle = {"WA", "WA_percent", "HA", "HA_percent", "WH", "WH_percent"};
    static const QStringList kMultiple = {"WA_is",         "WA_is_percent", "HA_is",
                                          "HA_is_percent", "WH_is",         "WH_is_percent"};
    const auto indicatorOf = [](const QString& code) {
      if (code.startsWith(QLatin1String("WA"))) return Indicator::WA;
      if (code.startsWith(QLatin1String("HA"))) return Indicator::HA;
      return Indicator::WH;
    };
    if (kSingle.contains(code_))
      NchsSingle(indicatorOf(code_));
    else if (kMultiple.contains(code_))
      NchsVisits(indicatorOf(code_));
    // Any other code (weight-for-length, BMI) has only the frame.
  }

  // The y scale of a single-visit NCHS chart over 0..R (offset top).
  void NchsYScale(int range, int top, int labelStep, int labelX) {
    for (int i = 0; i <= range; ++i) {
      const int yi = Round(i * 300.0 / range + 45);
      if (i % 5 == 0) Line(27, yi, 33, yi);
      if (i % labelStep == 0) Text(labelX, Round(i * 300.0 / range + 38), QString::number(top - i));
    }
  }

  // Ticks crossing the axis.
  void NchsXTick(int x) { Line(x, PlotBaseline + 3, x, PlotBaseline - 3); }

  void NchsAgeXScale() {
    for (int k = 0; k <= 18; ++k) {
      NchsXTick(Round(k * 530.0 / 18 + 30));
      Text(Round(k * 530.0 / 18 + 27), PlotBaseline + 7, QString::number(k));
    }
  }

  void NchsSingle(Indicator ind) {
    const SavedInputs& s = req_.saved;
    const QPoint xCaption(kChartImageWidth - 30, kChartImageHeight - 20);
    CurveTable& t = out_.table;
    if (ind == Indicator::WA || ind == Indicator::HA) {
      const bool wa = ind == Indicator::WA;
      Text(xCaption.x(), xCaption.y(), ChartText(842));
      if (wa) {
        Text(10, 18, "kg");
        NchsYScale(90, 90, 10, 10);
      } else {
        Text(10, 15, "cm");
        NchsYScale(140, 190, 10, 7);
      }
      NchsAgeXScale();
      auto y = [wa](double v) {
        return wa ? 345 - Round(v * 300 / 90) : 345 - Round((v - 50) * 300 / 140);
      };
      // The reference curves do not depend on the child's oedema, but the
      // engine gives no weight curves for a child with oedema: step without.
      engine_.oedema = 'n';
      for (int m = 1; m <= 216; ++m) {
        engine_.age_days = m * kDaysPerMonth;
        Run();
        t[m - 1].x = Round(530.0 / 18 * m / 12) + 30;
        FillNchsRow(t[m - 1], wa ? curves_.wa : curves_.ha, y);
      }
      Line_Fill(0, 214);

      engine_.oedema = s.oedema;
      engine_.age_days = s.age_days;
      engine_.weight_g = s.weight_g;
      engine_.height_x1000 = s.height_x1000;
      Run();
      const int x = Round(530.0 / 18 * (s.age_days / kDaysPerMonth) / 12) + 30;
      const int py = wa ? 345 - Round(s.weight_g / 1000.0 * 300 / 90)
                        : 345 - Round((s.height_x1000 / 1000.0 - 50) * 300 / 140);
      Place(x, py, Computed(wa ? engine_.z_wa : engine_.z_ha), false);
      return;
    }

    // Weight-for-length/height over 50..145 cm (boys) or 50..137 cm (girls).
    Text(xCaption.x(), xCaption.y(), "cm");
    Text(10, 15, "kg");
    NchsYScale(45, 45, 5, 10);
    for (int l = 50; l <= 150; ++l) {
      if (l % 5 == 0) NchsXTick(Round(5.3 * (l - 49) + 25));
      if (l % 10 == 0) Text(Round(5.3 * (l - 49) + 20), PlotBaseline + 7, QString::number(l));
    }
    const int lmax = engine_.sex == 'm' ? 145 : 137;
    auto y = [](double v) { return 345 - Round(v * 300 / 45); };
    engine_.oedema = 'n';  // as above: curves whatever the child's oedema
    for (int l = 50; l <= lmax; ++l) {
      engine_.height_x1000 = l * 1000;
      // Below and above 24 months: the length and the height reference.
      engine_.age_days = l <= 85 ? 296 : 1000;
      Run();
      t[l - 50].x = Round((l - 50) * 5.3) + 30;
      FillNchsRow(t[l - 50], curves_.wh, y);
    }
    Line_Fill(0, lmax - 50);

    engine_.oedema = s.oedema;
    engine_.age_days = s.age_days;
    engine_.weight_g = s.weight_g;
    engine_.height_x1000 = s.height_x1000;
    Run();
    const int x = Round((s.height_x1000 / 1000.0 - 50) * 5.3) + 30;
    const int py = 345 - Round(s.weight_g / 1000.0 * 300 / 45);
    Place(x, py, Computed(engine_.z_wh), false);
  }

  // All usable visits on axes fitted to them.
  void NchsVisits(Indicator ind) {
    const TextTable& t = *visits_;
    const int zColumn = ind == Indicator::WA ? 12 : ind == Indicator::HA ? 13 : 14;
    const int valueColumn = ind == Indicator::HA ? 6 : 3;
    const bool byAge = ind != Indicator::WH;
    const CurveBlock& block = ind == Indicator::WA   ? curves_.wa
                              : ind == Indicator::HA ? curves_.ha
                                                     : curves_.wh;
    auto usable = [&](int r) {
      return !t.text(1, r).isEmpty() && std::fabs(Cell(t, zColumn, r)) <= 6;
    };
    int n = 0;
    while (usable(n + 1)) ++n;
    n = std::max(n, 1);

    // y bounds: the first and last visit, widened to 3 deviations of the
    // upper half around the median at their ages (or heights).
    double lo = Cell(t, valueColumn, 1);
    double hi = Cell(t, valueColumn, n);
    const int age1 = VisitAge(1);
    const int ageN = VisitAge(n);
    const double height1 = Cell(t, 6, 1);
    const double heightN = Cell(t, 6, n);
    engine_.age_days = age1;
    if (!byAge) engine_.height_x1000 = Thousandths(height1);
    Run();
    lo = std::min(lo, block.p50 - 3 * (block.p97 - block.p50) / kSdDivisor - 1);
    engine_.age_days = ageN;
    if (!byAge) engine_.height_x1000 = Thousandths(heightN);
    Run();
    hi = std::max(hi, block.p50 + 3 * (block.p97 - block.p50) / kSdDivisor + 1);

    int xlo, xhi;
    if (byAge) {
      xlo = Trunc(age1 / kDaysPerMonth) - 1;
      xhi = Trunc(ageN / kDaysPerMonth) + 1;
    } else {
      xlo = Trunc(height1) - 1;
      xhi = Trunc(heightN) + 1;
    }
    const int span = xhi - xlo;

    const QPoint xCaption(kChartImageWidth - 36, kChartImageHeight - 20);
    Text(xCaption.x(), xCaption.y(), byAge ? "months" : "cm");
    Text(10, 15, ind == Indicator::HA ? "cm" : "kg");

    const int l0 = Trunc(lo);
    const int l1 = Trunc(hi);
    const double ys = 300.0 / (l1 - l0 + 1);
    const int step = std::max(1, Trunc((hi - lo) / 16) + 1);
    // The multiples of step in l0 + 1 .. l1.
    const long long firstMultiple =
        static_cast<long long>(std::ceil(static_cast<double>(l0 + 1) / step)) * step;
    for (long long v = firstMultiple; v <= l1; v += step) {
      const int yv = Round(345 - (v - l0) * ys);
      Line(27, yv, 33, yv);
      Text(10, yv - 7, QString::number(v));
    }

    const double xs = 530.0 / span;
    const int kstep = Trunc(span / 25.0) + 1;
    for (int k = 1; k <= span; ++k) {
      if (k % kstep != 0) continue;
      NchsXTick(Round(k * xs + 30));
      Text(Round(k * xs + 27), PlotBaseline + 7, QString::number(xlo + k));
    }

    // The table holds the curve steps of at most kCurveTableRows values.
    const int steps = std::min(span, kCurveTableRows);
    auto y = [&](double v) { return Round(345 - ys * (v - l0)); };
    CurveTable& table = out_.table;
    const char childOedema = engine_.oedema;
    engine_.oedema = 'n';  // curves whatever the child's oedema
    // Steps where the reference has no value (a length below the table) are
    // left out of the curves rather than drawn from zero.
    int firstWithValues = -1;
    for (int k = 1; k <= steps; ++k) {
      if (byAge)
        engine_.age_days = (k + xlo) * kDaysPerMonth;
      else
        engine_.height_x1000 = (k + xlo) * 1000;
      Run();
      table[k - 1].x = Round(xs * k) + 30;
      FillNchsRow(table[k - 1], block, y);
      if (firstWithValues < 0 && block.p50 != 0) firstWithValues = k - 1;
    }
    Line_Fill(std::max(firstWithValues, 0), steps - 1);
    engine_.oedema = childOedema;

    // Every counted visit is plotted.
    QPoint previous;
    for (int r = 1; r <= n; ++r) {
      const double value = Cell(t, valueColumn, r);
      const int x = byAge ? Round(xs * (VisitAge(r) - xlo * kDaysPerMonth) / kDaysPerMonth) + 30
                          : Round((Cell(t, 6, r) - xlo) * xs) + 30;
      const int py = y(value);
      ZeichneRechteck(x, py);
      ChartMark mark;
      mark.at = {x, py};
      mark.shown = true;
      if (r > 1) {
        Line(previous.x(), previous.y(), x, py);
        mark.joined = true;
      }
      out_.marks.push_back(mark);
      previous = mark.at;
    }
  }

  const ChartRequest& req_;
  const QString code_;
  CalcRecordData& engine_;
  ReferenceCurvesData& curves_;
  const ReferenceTableData& table_;
  GrowthChart& out_;
  const bool percent_;
  TextTable noVisits_;
  const TextTable* visits_ = nullptr;
  QDate birth_;
  bool previousShown_ = false;
  QPoint previous_;
};

}  // namespace

GrowthChart BuildGrowthChart(const ChartRequest& request, CalcRecordData& engine,
                             ReferenceCurvesData& curves, const ReferenceTableData& table) {
  GrowthChart chart;
  chart.ops.reserve(16384);
  Builder(request, engine, curves, table, chart).Build();
  return chart;
}
