#include "survey_charts/survey_charts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "common/language_entries.h"
#include "common/text.h"
#include "survey/survey_columns.h"
#include "survey/survey_rows.h"

namespace {

// The plot: x from 30 over 400 units, y from 310 up over 270 units to 40.
constexpr int kLeft = 30;
constexpr int kWidth = 400;
constexpr int kBottom = 310;
constexpr int kTop = 40;
constexpr int kHeight = 270;

const QColor kGreen{0, 128, 0};
const QColor kRed{255, 0, 0};
const QColor kBlue{0, 0, 255};

// The canvas' default size, before a caption sets another.
constexpr int kDefaultPointSize = 8;

int Trunc(double v) { return ChartTrunc(v); }

// A text that reads as a whole number, as a cluster number must.
std::optional<int> WholeNumber(QStringView text) {
  if (text.isEmpty()) return std::nullopt;
  const int value = StrToIntOrZero(text);
  if (value != 0) return value;
  // 0 is also what anything unreadable gives: accept only a written zero.
  int i = 0;
  while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
  if (i == text.size()) return std::nullopt;
  for (; i < text.size(); ++i)
    if (text[i] != QLatin1Char('0')) return std::nullopt;
  return 0;
}

// The plausible z-scores of column 13..16: lower limit <= z <= |upper
// limit|, from the variable list; none for any other column.
struct Plausible {
  double lower = 0;
  double upper = 0;
  bool Holds(double z) const { return lower <= z && z <= upper; }
};
std::optional<Plausible> PlausibleRange(const VariableList& variables, int column) {
  if (column < SurveyColumn::Whz || column > SurveyColumn::Baz) return std::nullopt;
  if (static_cast<size_t>(column) >= variables.size()) return std::nullopt;
  const VariableEntry& e = variables[static_cast<size_t>(column)];
  return Plausible{ParseReal(e.min), std::fabs(ParseReal(e.max))};
}

// The column whose header is `name` (exactly, or without regard to case).
int FindColumn(const TextTable& table, const QString& name, Qt::CaseSensitivity cs) {
  for (int c = 1; c < table.columnCount(); ++c)
    if (table.textView(c, 0).compare(name, cs) == 0) return c;
  return -1;
}

// The rows (as indices into the statistics' rows: table row - 1) of each
// cluster number; cells that are no whole number are in none.
std::map<int, std::vector<int>> ClusterMembers(const TextTable& table) {
  std::map<int, std::vector<int>> members;
  const int column = FindColumn(table, QStringLiteral("Cluster"), Qt::CaseInsensitive);
  if (column < 0) return members;
  for (int r = 1; r < table.rowCount(); ++r)
    if (const auto c = WholeNumber(table.textView(column, r))) members[*c].push_back(r - 1);
  return members;
}

std::vector<int> Keys(const std::map<int, std::vector<int>>& members) {
  std::vector<int> keys;
  keys.reserve(members.size());
  for (const auto& entry : members) keys.push_back(entry.first);
  return keys;
}

// The language row of an entry the catalog names.
constexpr LangText RowOfEntry(int entry) {
  for (const LanguageEntryRow& row : kLanguageEntryTable)
    if (row.entry == entry) return row.text;
  return LangText::Count;
}
static_assert([] {
  for (const IndicatorInfo& info : kIndicatorCatalog)
    if ((info.survey_chart_entry != 0 && RowOfEntry(info.survey_chart_entry) == LangText::Count) ||
        (info.survey_bars_entry != 0 && RowOfEntry(info.survey_bars_entry) == LangText::Count))
      return false;
  return true;
}());

// An indicator without a survey chart has no title.
QString Title(int entry) { return entry != 0 ? LangOr(RowOfEntry(entry)) : QString(); }

QString DistributionTitle(Indicator indicator) { return Title(Info(indicator).survey_chart_entry); }

QString BarTitle(Indicator indicator) { return Title(Info(indicator).survey_bars_entry); }

class Builder {
 public:
  Builder(const Survey& survey, const SurveyChartRequest& request, SurveyChart& out)
      : survey_(survey), table_(survey.table), request_(request), out_(out) {}

  void Run();

 private:
  // Drawing on the canvas, whose font size carries from one call to the next.
  void Line(int x1, int y1, int x2, int y2, const QColor& color = Qt::black, int width = 1) {
    ChartOp& op = out_.ops.emplace_back();
    op.kind = ChartOp::Kind::Line;
    op.a = {x1, y1};
    op.b = {x2, y2};
    op.color = color;
    op.width = width;
  }
  void Text(int x, int y, const QString& text) {
    ChartOp& op = out_.ops.emplace_back();
    op.kind = ChartOp::Kind::Text;
    op.a = {x, y};
    op.text = text;
    op.pointSize = pointSize_;
    op.bold = bold_;
  }
  // Brush only: the corner b's row and column stay as they are.
  void FillRect(int x1, int y1, int x2, int y2, const QColor& color) {
    ChartOp& op = out_.ops.emplace_back();
    op.kind = ChartOp::Kind::Rect;
    op.a = {x1, y1};
    op.b = {x2, y2};
    op.fill = color;
    op.outline = false;
  }
  void Rectangle(int x1, int y1, int x2, int y2, const QColor& pen, const QColor& brush) {
    FillRect(x1, y1, x2, y2, brush);
    out_.ops.back().outline = true;
    out_.ops.back().color = pen;
  }
  void Ellipse(int x1, int y1, int x2, int y2, const QColor& pen, const QColor& brush) {
    Rectangle(x1, y1, x2, y2, pen, brush);
    out_.ops.back().kind = ChartOp::Kind::Ellipse;
  }
  void Font(int pointSize, bool bold) {
    pointSize_ = pointSize;
    bold_ = bold;
  }

  void Achsenskalierung(double xmin, double xmax, double ymin, double ymax);
  // The bar charts' y scale: labels at whole multiples of a round step, so
  // that zero is always among them when the range holds it.
  void RoundYScale(double ymin, double ymax);
  // A curve's segment, cut where it leaves the plot at the top: a peak
  // higher than the axis must not run through the title and captions.
  void PlotLine(QPoint a, QPoint b, const QColor& color, int width);
  void Achsenbeschriftung(const QString& title, const QString& yCaption, const QString& xSource,
                          const std::vector<double>* weights);

  // Rows 1 .. rows - 1 of the girls (sex 2), the boys (1) or everybody (0).
  void GrafikZeichnenAll(const QString& title, const QString& columnName, int sex);
  void GrafikZeichnenDiscret(const QString& title, const QString& columnName,
                             const QString& description);

  const Survey& survey_;
  const TextTable& table_;
  const SurveyChartRequest& request_;
  SurveyChart& out_;
  int pointSize_ = kDefaultPointSize;
  bool bold_ = false;
  // The green of the reference legend is on the picture: the next
  // distribution is the second curve of the "Sex" chart.
  bool referenceLegend_ = false;
  std::map<int, std::vector<int>> clusters_;
};

// The first candidate step that cuts the range into more than 5 and at
// most 12 parts; 0 when none does.
double ScaleStep(double range) {
  for (const double step : {1.0, 2.0, 5.0, 10.0, 20.0}) {
    const double q = range / step;
    if (q > 5 && q <= 12) return step;
  }
  return 0;
}

int ScaleDecimals(double range) { return range > 10 ? 0 : range > 1 ? 1 : 2; }

void Builder::Achsenskalierung(double xmin, double xmax, double ymin, double ymax) {
  const double sx = std::fabs(xmax - xmin);
  if (sx > 1e-9) {
    const double xs = kWidth / sx;
    if (const double step = ScaleStep(sx); step > 0) {
      const double q = sx / step;
      const double k = std::trunc(std::fabs(xmin) / step + 1);
      const double first = xmin >= 0 ? k * step : -step * (k - 2);
      const double offset = xs * (first - xmin);
      for (int w = 0; w <= Trunc(q); ++w) {
        const int x = Trunc(w * xs * step + kLeft + offset);
        Line(x, 315, x, 306);
        Text(Trunc(w * xs * step + 12 + offset), 317, FormatPadded(5, 0, first + w * step));
      }
    } else {
      for (int i = 0; i < 10; ++i) {
        const double r = i * sx / 10;
        const int x = Trunc(r * xs + kLeft);
        Line(x, 315, x, 306);
        if (sx != 1) Text(Trunc(r * xs + 12), 317, FormatPadded(5, ScaleDecimals(sx), xmin + r));
      }
    }
  }
  const double sy = std::fabs(ymax - ymin);
  if (sy > 1e-9) {
    const double ys = kHeight / sy;
    if (const double step = ScaleStep(sy); step > 0) {
      const double q = sy / step;
      const double k = std::trunc(std::fabs(ymin) / step + 1);
      const double first = ymin >= 0 ? k * step : -step * (k - 2);
      const double upper = std::trunc(q) * step + first;
      const double offset = (ymax - upper) * ys;
      for (int w = 1; w <= Trunc(q); ++w) {
        const int y = Trunc(w * ys * step + kTop + offset);
        Line(27, y, 33, y);
        Text(3, Trunc(w * ys * step + 34 + offset), FormatPadded(5, 0, upper - w * step));
      }
    } else {
      for (int i = 0; i < 9; ++i) {
        const double r = i * sy / 9;
        const int y = Trunc(r * ys + kTop);
        Line(27, y, 33, y);
        if (sy != 1) Text(3, Trunc(r * ys + 34), FormatPadded(5, ScaleDecimals(sy), ymax - r));
      }
    }
  }
}

// The smallest step of 1, 2 or 5 times a power of ten that cuts the range
// into at most 10 parts.
double RoundStep(double range) {
  double unit = std::pow(10.0, std::floor(std::log10(range)) - 1);
  for (;; unit *= 10)
    for (const double m : {1.0, 2.0, 5.0})
      if (range / (m * unit) <= 10 + 1e-9) return m * unit;
}

void Builder::RoundYScale(double ymin, double ymax) {
  const double range = ymax - ymin;
  if (!(range > 1e-9)) return;
  const double step = RoundStep(range);
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  const double ys = kHeight / range;
  const auto first = static_cast<long long>(std::ceil(ymin / step - 1e-9));
  const auto last = static_cast<long long>(std::floor(ymax / step + 1e-9));
  for (long long k = last; k >= first; --k) {
    const double v = static_cast<double>(k) * step;
    const int y = Trunc(kTop + (ymax - v) * ys);
    Line(27, y, 33, y);
    Text(3, y - 6, FormatPadded(5, decimals, k == 0 ? 0.0 : v));
  }
}

void Builder::PlotLine(QPoint a, QPoint b, const QColor& color, int width) {
  if (a.y() < kTop && b.y() < kTop) return;
  auto cut = [](QPoint& above, const QPoint& inside) {
    if (above.y() >= kTop) return;
    const double t =
        static_cast<double>(inside.y() - kTop) / static_cast<double>(inside.y() - above.y());
    above = {Trunc(inside.x() + t * (above.x() - inside.x()) + 0.5), kTop};
  };
  cut(a, b);
  cut(b, a);
  Line(a.x(), a.y(), b.x(), b.y(), color, width);
}

void Builder::Achsenbeschriftung(const QString& title, const QString& yCaption,
                                 const QString& xSource, const std::vector<double>* weights) {
  FillRect(2, 2, 448, 35, Qt::white);
  FillRect(31, 2, 60, 54, Qt::white);
  FillRect(2, 331, 448, 344, Qt::white);
  Font(12, true);
  Text(Trunc((459 - title.size() * 7.65) / 2), 10, title);
  Font(9, false);
  if (weights && !weights->empty()) {
    double n = 0;
    for (const double w : *weights) n += w;
    Text(35, 28, QStringLiteral("(n = %1)").arg(RoundedCount(n)));
  }
  Text(10, 15, yCaption);
  const qsizetype blank = xSource.indexOf(QLatin1Char(' '));
  const QString xCaption = blank < 0 ? xSource : xSource.left(blank + 1);
  Text(225 - 2 * static_cast<int>(xCaption.size()), 329, xCaption);
}

void Builder::GrafikZeichnenAll(const QString& title, const QString& columnName, int sex) {
  DistributionFigures& fig = out_.curves.emplace_back();
  fig.set = sex == 2   ? QStringLiteral("girls")
            : sex == 1 ? QStringLiteral("boys")
                       : QStringLiteral("all");
  const int column = FindColumn(table_, columnName, Qt::CaseSensitive);
  const int sexColumn = FindColumn(table_, QStringLiteral("Sex"), Qt::CaseSensitive);
  const int weightColumn = SurveyColumn::WeightFactor;

  // Every plausible value with the weight of its first 7 characters of
  // "Wt factor": in the caption a number >= 0 counts as itself, in the
  // density one > 0; anything else counts 1. A large survey holds far more
  // values than a 16-bit count.
  std::vector<double> z;
  std::vector<double> weights;  // the caption's
  std::vector<double> w;        // the density's
  // The limits of ValidSG6, read once.
  if (const std::optional<Plausible> range = PlausibleRange(survey_.variables, column)) {
    // A row's current state holds its sex and z-score when the headers name
    // the standard columns, and its weight when "Wt factor" is no longer
    // than what is read of it.
    const int k = RowStateZIndex(column);
    const bool typed = k >= 0 && sexColumn == SurveyColumn::Sex;
    for (int r = 1; r < table_.rowCount(); ++r) {
      const SurveyRowState* state = typed ? CurrentRowState(survey_, r) : nullptr;
      if (sex != 0) {
        int rowSex = 0;
        if (state != nullptr) {
          rowSex = state->sex;
        } else {
          const QStringView s = table_.textView(sexColumn, r);
          rowSex = (s == u"m" || s == u"1") ? 1 : (s == u"f" || s == u"2") ? 2 : 0;
        }
        if (rowSex != sex) continue;
      }
      const double v = state != nullptr ? RowStateZ(*state, table_, r, k)
                                        : ParseReal(table_.textView(column, r));
      if (v == MISSING_VALUE || !range->Holds(v)) continue;
      z.push_back(v);
      const QStringView factor = table_.textView(weightColumn, r);
      const double weight =
          state != nullptr && factor.size() <= 7 ? state->weightFactor : ParseReal(factor.left(7));
      weights.push_back(weight != MISSING_VALUE && weight >= 0 ? weight : 1);
      w.push_back(weight > 0 ? weight : 1);
    }
  }
  fig.n = static_cast<int>(z.size());
  for (const double v : weights) fig.weightedN += v;
  if (fig.n < kDistributionMinimum) {
    ++out_.tooFewMessages;
    return;
  }
  fig.drawn = true;

  Achsenskalierung(-5, 5, 0, 45);
  Achsenbeschriftung(title, QStringLiteral("% children"), QStringLiteral("Z-score "), &weights);

  const double n = fig.n;
  double sum = 0;
  for (const double v : z) sum += v;
  fig.mean = sum / n;
  double squares = 0;
  for (const double v : z) squares += (v - fig.mean) * (v - fig.mean);
  fig.sd = std::sqrt(squares / (n - 1));
  fig.h = 0.9 * fig.sd / std::pow(n, 0.2);
  double total = 0;
  for (const double v : w) total += v;
  fig.densityWeight = total;
  fig.step = 10 / std::min(total, 50.0);

  QColor pen = kRed;
  if (referenceLegend_) {
    Text(35, 28, QString(18, QLatin1Char(' ')));
    Font(8, false);
    FillRect(340, 60, 355, 63, kBlue);
    FillRect(340, 80, 355, 83, kRed);
    Text(358, 55, QStringLiteral("male"));
    Text(358, 75, QStringLiteral("female"));
    pen = kBlue;
  }
  FillRect(340, 40, 355, 43, kGreen);
  referenceLegend_ = true;
  Font(8, false);
  Text(358, 35,
       LangOr(request_.reference == kReferenceNchs ? LangText::NchsName
                                                   : LangText::GrowthStandardName));

  // No spread, no bandwidth: the estimate would divide by zero.
  if (fig.h > 1e-9) {
    const double root5 = std::sqrt(5.0);
    const double scale = 1 / (total * fig.h);
    // Sorted, so that each step adds only the values within its kernel's
    // reach (a little more, the kernel itself decides).
    std::vector<std::pair<double, double>> sorted(z.size());
    for (size_t j = 0; j < z.size(); ++j) sorted[j] = {z[j], w[j]};
    std::sort(sorted.begin(), sorted.end());
    const double reach = root5 * fig.h * (1 + 1e-6);
    QPoint previous;
    for (int i = 0;; ++i) {
      const double x = -5 + i * fig.step;
      if (x > 5 + 1e-9) break;
      double d = 0;
      auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair{x - reach, 0.0});
      for (; it != sorted.end() && it->first <= x + reach; ++it) {
        const double u = (x - it->first) / fig.h;
        if (std::fabs(u) < root5) d += it->second * 0.75 * (1 - 0.2 * u * u) / root5;
      }
      DensityPoint p;
      p.x = x;
      p.density = d * scale;
      const QPoint exact{Trunc((x * 100 + 500) * 0.4) + 29, kBottom - Trunc(p.density * 600)};
      p.at = {exact.x(), std::clamp(exact.y(), 0, kSurveyChartHeight - 1)};
      if (!fig.points.empty()) PlotLine(previous, exact, pen, 3);
      previous = exact;
      fig.points.push_back(p);
    }
  }

  for (int i = -500; i <= 500; ++i) {
    const double zi = i / 100.0;
    const double phi = std::pow(2.718281828, -zi * zi / 2) / std::sqrt(6.283185308);
    const int x = Trunc((i + 500) * 0.4);
    const int y = Trunc(phi * 600);
    Ellipse(x + 27, 308 - y, x + 31, 312 - y, kGreen, kGreen);
  }
}

void Builder::GrafikZeichnenDiscret(const QString& title, const QString& columnName,
                                    const QString& description) {
  const qsizetype blank = description.indexOf(QLatin1Char(' '));
  const QString categoryName = blank < 0 ? description : description.left(blank);
  Achsenbeschriftung(title, columnName, description, nullptr);
  const int categoryColumn = FindColumn(table_, categoryName, Qt::CaseInsensitive);
  const int zColumn = FindColumn(table_, columnName, Qt::CaseSensitive);
  if (categoryColumn < 0 || zColumn < 0) return;

  StatisticsOptions options;
  options.reference = request_.reference;
  options.limits = DefaultZScoreLimits(request_.reference);
  for (const Indicator k : kSurveyIndicators) {
    const auto entry = static_cast<size_t>(IndicatorColumn(k));
    if (entry < survey_.variables.size())
      options.limits[k] = {ParseReal(survey_.variables[entry].min),
                           ParseReal(survey_.variables[entry].max)};
  }
  const SurveySample sample(survey_, options);

  std::vector<BarFigures>& bars = out_.bars;
  auto add = [&](const QString& label, const StatisticsResult& r) {
    BarFigures& bar = bars.emplace_back();
    bar.label = label;
    bar.n = static_cast<int>(RoundHalfEven(r.N()));
    bar.mean = r.mean;
    bar.sd = r.sd;
  };
  if (request_.grouping == SurveyChartGrouping::Cluster) {
    // Members by the cell's own number; a cell that is no whole number is
    // in no bar (it must not become a bar of everybody).
    for (const auto& [cluster, rows] : clusters_) {
      if (static_cast<int>(bars.size()) == kMaxChartCategories) break;
      add(QString::number(cluster), sample.DeskripStatCont(request_.indicator, rows, std::nullopt));
    }
  } else {
    for (const AgeRange& g : AgeGroupsFromBounds(survey_.options.age_group_bounds))
      add(QStringLiteral("%1-%2").arg(g.lower).arg(g.upper),
          sample.DeskripStatCont(request_.indicator, SurveySet::All(), g));
  }
  const int k = static_cast<int>(bars.size());
  if (k == 0) return;

  const double e = static_cast<double>(kWidth) / k;
  // Up to 20 categories the bars leave 20 - k units between them; beyond,
  // they would overlap their neighbours, so they keep one unit free.
  const double width = k <= 20 ? e - 20 + k : e - 1;
  double plus = 0, minus = 0;
  bool negative = false;
  for (const BarFigures& b : bars) {
    if (b.mean >= 0) {
      plus = std::max(plus, b.mean + b.sd);
    } else {
      negative = true;
      minus = std::max(minus, std::fabs(b.mean) + b.sd);
    }
  }
  const double total = plus + minus;
  if (negative ? total <= 1e-7 : plus <= 1e-7) return;
  int base = kBottom;
  if (negative) {
    Line(10, kBottom, 439, kBottom, Qt::white);
    base = Trunc(plus * kHeight / total) + kTop;
    Line(10, base, 439, base);
  }
  for (int r = 1; r <= k; ++r) {
    BarFigures& b = bars[static_cast<size_t>(r - 1)];
    b.drawn = true;
    b.left = Trunc((400.0 * r - 400) / k + 35);
    b.right = Trunc(width + b.left);
    const int centre = Trunc(width / 2 + b.left);
    b.base = base;
    if (!negative) {
      b.top = Trunc(kBottom - kHeight / plus * b.mean);
      b.whiskerEnd = Trunc(kBottom - kHeight / plus * (b.mean + b.sd));
    } else if (b.mean >= 0) {
      b.top = Trunc(base - b.mean * kHeight / total);
      b.whiskerEnd = Trunc(base - kHeight / total * (b.mean + b.sd));
    } else {
      b.top = Trunc(std::fabs(b.mean) * kHeight / total + base);
      b.whiskerEnd = Trunc((std::fabs(b.mean) + b.sd) * kHeight / total + base);
    }
    Rectangle(b.left, base, b.right, b.top, Qt::black, kRed);
    Line(centre, b.top, centre, b.whiskerEnd);
    Line(centre - 5, b.whiskerEnd, centre + 5, b.whiskerEnd);
    const bool hidden =
        negative ? b.label.contains(QLatin1String("-99")) : b.label == QLatin1String("-99999");
    if (!hidden) Text(Trunc(centre - 2.0 * b.label.size()), 317, b.label);
    if (b.n > 0) {
      const int y = !negative || b.mean > 0 ? b.whiskerEnd + 2 : b.whiskerEnd - 17;
      if (k <= 20) {
        Text(centre + 3, y, QStringLiteral("n=%1").arg(b.n));
      } else {
        // "n=..." beside the whisker is wider than a narrow slot and its white
        // background would cut into the neighbours' bars: the bare count,
        // centred over the whisker, without a background.
        const QString count = QString::number(b.n);
        Text(Trunc(centre - 2.0 * count.size()), y, count);
        out_.ops.back().opaque = false;
      }
    }
  }
  RoundYScale(negative ? -minus : 0, plus);
}

void Builder::Run() {
  // The results page's own part: the white picture and the two axes.
  ChartOp& fill = out_.ops.emplace_back();
  fill.kind = ChartOp::Kind::Fill;
  fill.a = {kSurveyChartWidth, kSurveyChartHeight};
  Line(30, 30, 30, 330);
  Line(10, 310, 439, 310);

  const QString column = QString::fromLatin1(IndicatorName(request_.indicator));
  switch (request_.grouping) {
    case SurveyChartGrouping::All:
      GrafikZeichnenAll(DistributionTitle(request_.indicator), column, 0);
      break;
    case SurveyChartGrouping::Sex:
      GrafikZeichnenAll(DistributionTitle(request_.indicator), column, 2);
      GrafikZeichnenAll(DistributionTitle(request_.indicator), column, 1);
      break;
    case SurveyChartGrouping::Cluster:
      clusters_ = ClusterMembers(table_);
      out_.categoryText = ClusterCategoryText(Keys(clusters_));
      GrafikZeichnenDiscret(BarTitle(request_.indicator), column, out_.categoryText);
      break;
    case SurveyChartGrouping::Age:
      out_.categoryText = AgeCategoryText(survey_.options);
      GrafikZeichnenDiscret(BarTitle(request_.indicator), column, out_.categoryText);
      break;
  }
}

}  // namespace

SurveyChart BuildSurveyChart(const Survey& survey, const SurveyChartRequest& request) {
  SurveyChart chart;
  Builder(survey, request, chart).Run();
  return chart;
}

bool ValidSG6(const VariableList& variables, int column, double z) {
  const std::optional<Plausible> range = PlausibleRange(variables, column);
  return range && range->Holds(z);
}

QString ClusterCategoryText(const std::vector<int>& clusters) {
  QString text = QStringLiteral("CLUSTER {");
  for (const int c : clusters) text += QStringLiteral("%1] %1 ; ").arg(c);
  return text + QLatin1Char('}');
}

QString AgeCategoryText(const SurveyOptions& options) {
  QString text = QStringLiteral("Months {");
  for (size_t j = 1; j < options.age_group_bounds.size(); j += 2)
    if (options.age_group_bounds[j] > 0)
      text += QString::number(options.age_group_bounds[j]) + QLatin1Char(';');
  return text + QLatin1Char('}');
}

std::vector<int> ChartClusters(const TextTable& table) { return Keys(ClusterMembers(table)); }
