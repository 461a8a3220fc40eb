/*
 * Grades the quality of survey data by eight statistical items and adds their penalties to a
 * score. ReadChildren turns the table into Child records, CheckPlausibility sorts pointers to them
 * into groups, and Check computes the items, the score and the spread of cases over clusters for
 * one group. The item functions map a value to a grade and penalty; the p values among them rest
 * on the chi-square tail, which is built on the incomplete gamma function. Two writers use the
 * results: FormatPlausibilityTsv for scripts and BuildPlausibilityReport for readers. An item's
 * position in the array is its identity throughout, so names, labels and computations must keep
 * one order.
 */
#include "survey/plausibility.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "common/survey_texts.h"
#include "common/text.h"
#include "survey/smart_flags.h"
#include "survey/survey_columns.h"
#include "survey/survey_data.h"

namespace {

// Relative tolerance at which both expansions stop. It is finer than the spacing of doubles next
// to 1, so the fraction stops only once its step is exactly 1.
constexpr double kEpsilon = 1e-16;
// Ends an expansion that never meets the tolerance; the value reached by then is used.
constexpr int kMaxIterations = 100000;

// a^x e^-x / Γ(a), the factor both expansions share.
double GammaFactor(double a, double x) { return std::exp(a * std::log(x) - x - std::lgamma(a)); }

// P(a, x) by its power series; converges fast for x < a + 1.
double LowerBySeries(double a, double x) {
  // Term n is x^n / (a (a+1) .. (a+n)), each made from the one before. For a = 1 and x = 1 the
  // terms 1, 1/2, 1/6 and so on sum to 1.718, and times the factor 0.368 that gives 0.632.
  double term = 1.0 / a;
  double sum = term;
  for (int n = 1; n < kMaxIterations; ++n) {
    term *= x / (a + n);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * kEpsilon) break;
  }
  return sum * GammaFactor(a, x);
}

// Q(a, x) by its continued fraction (modified Lentz); for x >= a + 1.
double UpperByFraction(double a, double x) {
  // Takes the place of a denominator that comes out near zero; it is small enough not to disturb
  // the result, and its reciprocal still fits a double.
  constexpr double kTiny = std::numeric_limits<double>::min() / kEpsilon;
  double b = x + 1.0 - a;
  double c = 1.0 / kTiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < kMaxIterations; ++i) {
    // Numerator i of the fraction; its denominator b grows by 2 from one level to the next.
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double step = d * c;
    // d runs through the denominators and c through the numerators, so their product is the ratio
    // of two successive approximations. When it reaches 1 the fraction has settled.
    h *= step;
    if (std::fabs(step - 1.0) < kEpsilon) break;
  }
  return h * GammaFactor(a, x);
}

// The grade picks both the class and the penalty, so it must be 0..3 and the values of
// PlausibilityClass must run from best to worst like the penalties.
PlausibilityItem Graded(double value, int grade, const std::array<int, 4>& penalties) {
  return {value, static_cast<PlausibilityClass>(grade), penalties[static_cast<size_t>(grade)]};
}

// Grade 0..3 of a value by three upper limits: below the first is 0.
int GradeBelow(double value, double first, double second, double third) {
  // The limits are exclusive: a value equal to the first one already has grade 1. NaN fails all
  // three comparisons and gets grade 3.
  if (value < first) return 0;
  if (value < second) return 1;
  if (value < third) return 2;
  return 3;
}

// The cells of one table row that the checks need, parsed once and shared by all groupings. An
// empty optional or a sex of 0 means the cell gave no usable value, and the child is then left out
// of the counts that need it.
struct Child {
  double months = MISSING_VALUE;
  std::optional<double> whz;
  bool flagged = false;
  uint8_t sex = 0;  // 1 boy, 2 girl
  QString team;
  QString cluster;
  std::optional<int> weightDigit;
  std::optional<int> heightDigit;
};

// Turns the MISSING_VALUE marker into an empty optional, so that it cannot slip into a sum as a
// number.
std::optional<double> Number(QStringView text) {
  if (text.isEmpty()) return std::nullopt;
  const double v = ParseReal(text);
  if (v == MISSING_VALUE) return std::nullopt;
  return v;
}

std::vector<Child> ReadChildren(const TextTable& table) {
  using namespace SurveyColumn;
  // The mean comes from the whole table before any grouping, so a child is flagged or not
  // regardless of the team or cluster it is checked in.
  const std::optional<double> whzMean = ComputeSmartMeans(table)[Indicator::Whz];
  std::vector<Child> children;
  for (int r = 1; r < table.rowCount(); ++r) {
    if (!IsSurveyRow(table, r)) continue;
    Child c;
    c.months = Number(table.textView(Months, r)).value_or(MISSING_VALUE);
    // Children outside the age range are dropped here and so do not count in n either.
    if (!InSmartAgeRange(c.months)) continue;
    c.whz = Number(table.textView(Whz, r));
    c.flagged = c.whz && IsSmartFlag(*c.whz, whzMean);
    const QStringView sex = table.textView(Sex, r).trimmed();
    // The comparison is exact; any other text leaves the sex at 0, and the child counts as neither
    // boy nor girl.
    if (sex == QLatin1String("m") || sex == QLatin1String("1")) c.sex = 1;
    if (sex == QLatin1String("f") || sex == QLatin1String("2")) c.sex = 2;
    c.team = table.textView(Team, r).trimmed().toString();
    c.cluster = table.textView(Cluster, r).trimmed().toString();
    c.weightDigit = FinalDigit(table.textView(Weight, r));
    c.heightDigit = FinalDigit(table.textView(Height, r));
    children.push_back(std::move(c));
  }
  return children;
}

// Whole numbers in their order, then other texts.
bool GroupBefore(const QString& a, const QString& b) {
  // "2" comes before "10", and both before "A". "1" and "01" are equal as numbers, so the text
  // decides between them and they remain two groups.
  bool aNumber = false, bNumber = false;
  const long long x = a.toLongLong(&aNumber);
  const long long y = b.toLongLong(&bNumber);
  if (aNumber != bNumber) return aNumber;
  if (aNumber && x != y) return x < y;
  return a < b;
}

// Works in two circles of children: those with a WHZ enter the flag, sex, age and digit items, and
// those of them not flagged also enter the SD, the shape items and the dispersion. Children
// without a WHZ count only in n and missingWhz.
PlausibilityResult Check(const QString& name, const std::vector<const Child*>& group) {
  PlausibilityResult result;
  result.group = name;
  result.n = static_cast<int>(group.size());
  int boys = 0, girls = 0, young = 0;
  std::array<int, 10> weightDigits{}, heightDigits{};
  std::vector<double> kept;
  std::map<QString, int> casesByCluster;
  for (const Child* c : group) {
    if (!c->whz) continue;
    ++result.evaluated;
    if (c->flagged) ++result.flagged;
    if (c->sex == 1) ++boys;
    if (c->sex == 2) ++girls;
    if (c->months < 30) ++young;
    // The digit is used as an index, which holds because FinalDigit returns 0..9.
    if (c->weightDigit) ++weightDigits[static_cast<size_t>(*c->weightDigit)];
    if (c->heightDigit) ++heightDigits[static_cast<size_t>(*c->heightDigit)];
    if (c->flagged) continue;
    kept.push_back(*c->whz);
    // Adding 0 for a child that is no case still creates the cluster's entry. Without it clusters
    // free of cases would be missing from the mean and the variance below.
    if (!c->cluster.isEmpty()) casesByCluster[c->cluster] += *c->whz < -2 ? 1 : 0;
  }
  auto& items = result.items;
  const auto none = [] { return PlausibilityItem{}; };
  items[0] = result.evaluated > 0 ? FlaggedItem(result.flagged, result.evaluated) : none();
  items[1] = boys + girls > 0 ? RatioItem(ProportionTestP(boys, boys + girls, 0.5)) : none();
  // An expected ratio of 0.85 younger to 1 older child makes the share of the younger 0.85 / 1.85,
  // about 0.459.
  items[2] = result.evaluated > 0 ? RatioItem(ProportionTestP(young, result.evaluated, 0.85 / 1.85))
                                  : none();
  const std::optional<double> dpsWeight = DigitPreferenceScore(weightDigits);
  const std::optional<double> dpsHeight = DigitPreferenceScore(heightDigits);
  items[3] = dpsWeight ? DigitPreferenceItem(*dpsWeight) : none();
  items[4] = dpsHeight ? DigitPreferenceItem(*dpsHeight) : none();

  const auto n = static_cast<double>(kept.size());
  // The SD divides by n - 1, so it needs two values; with fewer, items 5 to 7 stay without a
  // value.
  if (kept.size() >= 2) {
    double mean = 0;
    for (double z : kept) mean += z;
    mean /= n;
    double s2 = 0, s3 = 0, s4 = 0;
    for (double z : kept) {
      const double d = z - mean;
      s2 += d * d;
      s3 += d * d * d;
      s4 += d * d * d * d;
    }
    items[5] = SdItem(std::sqrt(s2 / (n - 1)));
    // When all values are equal s2 is 0, and both shape formulas would divide by it.
    if (s2 > 0) {
      // Skewness and kurtosis use moments divided by n, unlike the SD. For -1, -1 and 2 the sums
      // are s2 = 6, s3 = 6 and s4 = 18, giving 0.71 here and 3 * 18 / 36 - 3 = -1.5 below, where
      // the 3 taken off puts a normal distribution at 0.
      items[6] = ShapeItem(std::sqrt(n) * s3 / std::pow(s2, 1.5));
      items[7] = ShapeItem(n * s4 / (s2 * s2) - 3);
    }
  }
  // An item without a value adds nothing, so a score is comparable only between groups with the
  // same items filled. With all eight at their worst it is 90.
  for (const PlausibilityItem& item : items)
    if (item.value) result.score += item.penalty;
  result.scoreClass = ScoreClass(result.score);
  if (result.n > 0) result.missingWhz = double(result.n - result.evaluated) / result.n;

  const auto clusters = static_cast<double>(casesByCluster.size());
  double total = 0;
  for (const auto& [cluster, cases] : casesByCluster) total += cases;
  // The variance needs two clusters and the index divides by the mean, so there must be at least
  // one case.
  if (clusters >= 2 && total > 0) {
    const double mean = total / clusters;
    double squares = 0;
    for (const auto& [cluster, cases] : casesByCluster) squares += (cases - mean) * (cases - mean);
    const double variance = squares / (clusters - 1);
    // Variance over mean is about 1 when cases fall at random and larger when they gather in a few
    // clusters. With 0, 1 and 5 cases the mean is 2, the squares sum to 14 and the variance is 7,
    // so the index is 3.5; 14 / 2 = 7 on 2 degrees of freedom gives p = 0.030.
    result.dispersionIndex = variance / mean;
    result.dispersionP = ChiSquareUpperTail(squares / mean, clusters - 1);
  }
  return result;
}

// Seventeen significant digits let a reader recover the exact double.
QString Tsv(double v) { return QString::number(v, 'g', 17); }

QString Regional(double v, int decimals) {
  return ToRegionalDecimal(QString::number(v, 'f', decimals));
}

}  // namespace

double RegularizedGammaQ(double a, double x) {
  if (x <= 0) return 1.0;
  // Infinity must be caught before the expansions, where the shared factor would become infinity
  // minus infinity.
  if (std::isinf(x)) return 0.0;
  // Each expansion is used where it converges quickly. The series gives the lower part, hence the
  // difference from 1.
  if (x < a + 1.0) return 1.0 - LowerBySeries(a, x);
  return UpperByFraction(a, x);
}

// A chi-square value of 3.84 on 1 degree of freedom becomes Q(0.5, 1.92), about 0.05.
double ChiSquareUpperTail(double x, double df) { return RegularizedGammaQ(df / 2, x / 2); }

double ProportionTestP(int x, int n, double p) {
  const double expected = n * p;
  const double distance = std::fabs(x - expected);
  // Capped at the distance, so a count within 0.5 of the expected one gives a statistic of 0 and p
  // = 1 instead of being pushed past it.
  const double correction = std::min(0.5, distance);
  const double statistic = (distance - correction) * (distance - correction) / (expected * (1 - p));
  return ChiSquareUpperTail(statistic, 1);
}

// 0 when the ten digits are equally frequent, 100 when a single digit takes all. With 100 values
// on one digit chi-square is 900, and 900 / (100 * 9) is 1.
std::optional<double> DigitPreferenceScore(const std::array<int, 10>& counts) {
  double n = 0;
  for (int c : counts) n += c;
  if (n <= 0) return std::nullopt;
  const double expected = n / 10;
  double chiSquare = 0;
  for (int c : counts) chiSquare += (c - expected) * (c - expected) / expected;
  // The inner 100 scales the score, the outer pair rounds it to two decimals; the grade is taken
  // from the rounded score.
  return std::round(100 * std::sqrt(chiSquare / (n * 9)) * 100) / 100;
}

// Takes the first decimal, not the last character: "12.4" and "12.45" give 4. A number without
// decimals, such as "12", counts as 0, and text that is no number gives nothing.
std::optional<int> FinalDigit(QStringView text) {
  const QStringView number = text.trimmed();
  if (!Number(number)) return std::nullopt;
  // An absent sign has index -1, so the larger index is that of the point or comma present.
  const qsizetype point = std::max(number.indexOf(QLatin1Char('.')), number.indexOf(u','));
  if (point < 0 || point + 1 >= number.size() || !number[point + 1].isDigit()) return 0;
  return number[point + 1].digitValue();
}

const char* PlausibilityClassName(PlausibilityClass c) {
  switch (c) {
    case PlausibilityClass::Excellent:
      return "Excellent";
    case PlausibilityClass::Good:
      return "Good";
    case PlausibilityClass::Acceptable:
      return "Acceptable";
    case PlausibilityClass::Problematic:
      break;
  }
  return "Problematic";
}

PlausibilityItem FlaggedItem(int flagged, int evaluated) {
  // In whole numbers: 2.5 %, 5 % and 7.5 % are 1/40, 2/40 and 3/40.
  const long long f40 = 40LL * flagged;
  // Comparing products avoids rounding at the limits: of 1000 evaluated, 25 flagged give 1000 <=
  // 1000 and grade 0, while 26 give 1040 and grade 1. The caller makes sure that evaluated is not
  // 0.
  const int grade = f40 <= evaluated         ? 0
                    : f40 <= 2LL * evaluated ? 1
                    : f40 <= 3LL * evaluated ? 2
                                             : 3;
  return Graded(double(flagged) / evaluated, grade, {0, 5, 10, 20});
}

// A small p is the bad side here. The limits belong to the worse grade, so p = 0.05 has grade 2.
PlausibilityItem RatioItem(double p) {
  const int grade = p > 0.1 ? 0 : p > 0.05 ? 1 : p > 0.001 ? 2 : 3;
  return Graded(p, grade, {0, 2, 4, 10});
}

PlausibilityItem DigitPreferenceItem(double dps) {
  return Graded(dps, GradeBelow(dps, 8, 12, 20), {0, 2, 4, 10});
}

PlausibilityItem SdItem(double sd) {
  // Open intervals around 1: (0.9, 1.1), (0.85, 1.15), (0.8, 1.2).
  const auto inside = [sd](double low, double high) { return low < sd && sd < high; };
  // The intervals are nested, so the narrowest must be tested first: an SD of 0.87 misses the
  // first, fits the second and costs 5.
  const int grade = inside(0.9, 1.1) ? 0 : inside(0.85, 1.15) ? 1 : inside(0.8, 1.2) ? 2 : 3;
  return Graded(sd, grade, {0, 5, 10, 20});
}

// Only the size of the departure counts: -0.5 and 0.5 both get grade 2 and a penalty of 3.
PlausibilityItem ShapeItem(double value) {
  return Graded(value, GradeBelow(std::fabs(value), 0.2, 0.4, 0.6), {0, 1, 3, 5});
}

PlausibilityClass ScoreClass(int score) {
  if (score <= 9) return PlausibilityClass::Excellent;
  if (score <= 14) return PlausibilityClass::Good;
  if (score <= 24) return PlausibilityClass::Acceptable;
  return PlausibilityClass::Problematic;
}

// In the order in which Check fills the items; the names become column headings of the
// tab-separated output.
const std::array<const char*, kPlausibilityItemCount> kPlausibilityItemNames = {
    "flagged_p",  "sex_ratio_p", "age_ratio_p", "dps_weight",
    "dps_height", "sd",          "skewness",    "kurtosis"};

// The groups hold pointers into children, which therefore must not change until the last Check is
// done. Grouping by All returns exactly one result even for an empty table, while the other
// groupings return none when there are no children.
std::vector<PlausibilityResult> CheckPlausibility(const TextTable& table, PlausibilityGrouping by) {
  const std::vector<Child> children = ReadChildren(table);
  if (by == PlausibilityGrouping::All) {
    std::vector<const Child*> all;
    for (const Child& c : children) all.push_back(&c);
    return {Check(QStringLiteral("all"), all)};
  }
  const bool team = by == PlausibilityGrouping::Team;
  std::map<QString, std::vector<const Child*>, decltype(&GroupBefore)> groups(&GroupBefore);
  // Children with no team or cluster entered form a group of their own under the empty key.
  for (const Child& c : children) groups[team ? c.team : c.cluster].push_back(&c);
  std::vector<PlausibilityResult> results;
  const QString prefix = team ? QStringLiteral("team:") : QStringLiteral("cluster:");
  for (const auto& [key, members] : groups) results.push_back(Check(prefix + key, members));
  return results;
}

QString FormatPlausibilityTsv(const std::vector<PlausibilityResult>& results) {
  QString out = QStringLiteral("group\tn\tevaluated\tflagged");
  for (const char* item : kPlausibilityItemNames)
    out += QStringLiteral("\t%1\t%1_class\t%1_penalty").arg(QLatin1String(item));
  out += QStringLiteral("\tscore\tscore_class\tmissing_whz_p\tdispersion_index\tdispersion_p\n");
  // An absent value still writes its tab, so that the columns after it stay in place.
  const auto optional = [&out](const std::optional<double>& v) {
    out += QLatin1Char('\t');
    if (v) out += Tsv(*v);
  };
  for (const PlausibilityResult& r : results) {
    out += QStringLiteral("%1\t%2\t%3\t%4").arg(r.group).arg(r.n).arg(r.evaluated).arg(r.flagged);
    for (const PlausibilityItem& item : r.items) {
      if (item.value)
        out += QStringLiteral("\t%1\t%2\t%3")
                   .arg(Tsv(*item.value), QLatin1String(PlausibilityClassName(item.grade)))
                   .arg(item.penalty);
      else
        out += QStringLiteral("\t\t\t");
    }
    out += QStringLiteral("\t%1\t%2")
               .arg(r.score)
               .arg(QLatin1String(PlausibilityClassName(r.scoreClass)));
    optional(r.missingWhz);
    optional(r.dispersionIndex);
    optional(r.dispersionP);
    out += QLatin1Char('\n');
  }
  return out;
}

namespace {

// The class as the report shows it; the tab-separated output keeps the
// English word, which scripts read.
QString ShownClassName(PlausibilityClass c) {
  switch (c) {
    case PlausibilityClass::Excellent:
      return LangOr(SurveyText::PlausibilityExcellent);
    case PlausibilityClass::Good:
      return LangOr(SurveyText::PlausibilityGood);
    case PlausibilityClass::Acceptable:
      return LangOr(SurveyText::PlausibilityAcceptable);
    case PlausibilityClass::Problematic:
      break;
  }
  return LangOr(SurveyText::PlausibilityProblematic);
}

}  // namespace

QString BuildPlausibilityReport(const TextTable& table) {
  // Must follow the order of the items in Check, since label and item are paired by index.
  static constexpr SurveyText kLabels[kPlausibilityItemCount] = {
      SurveyText::PlausibilityFlaggedData,  SurveyText::PlausibilitySexRatio,
      SurveyText::PlausibilityAgeRatio,     SurveyText::PlausibilityWeightDigits,
      SurveyText::PlausibilityHeightDigits, SurveyText::PlausibilitySd,
      SurveyText::PlausibilitySkewness,     SurveyText::PlausibilityKurtosis};
  QString out = LangOr(SurveyText::PlausibilityTitle) + QStringLiteral("\n\n");
  auto appendResult = [&out](const PlausibilityResult& r, const QString& title) {
    const auto labelled = [&out](SurveyText label, const QString& value) {
      out += LangOr(label) + QLatin1Char('\t') + value + QLatin1Char('\n');
    };
    out += title + QLatin1Char('\n');
    labelled(SurveyText::PlausibilityChildren, QString::number(r.n));
    labelled(SurveyText::PlausibilityEvaluated, QString::number(r.evaluated));
    labelled(SurveyText::PlausibilityFlagged, QString::number(r.flagged));
    out += LangOr(SurveyText::PlausibilityItemHeading) + QLatin1Char('\t') +
           LangOr(SurveyText::PlausibilityValueHeading) + QLatin1Char('\t') +
           LangOr(SurveyText::PlausibilityClassHeading) + QLatin1Char('\t') +
           LangOr(SurveyText::PlausibilityPenaltyHeading) + QLatin1Char('\n');
    for (int i = 0; i < kPlausibilityItemCount; ++i) {
      const PlausibilityItem& item = r.items[static_cast<size_t>(i)];
      out += LangOr(kLabels[i]);
      if (item.value) {
        // Item 0 is stored as a share and shown as a percentage: 0.025 becomes 2.5. Items 1 and 2
        // are p values and get a third decimal, as their limits go down to 0.001.
        const double shown = i == 0 ? *item.value * 100 : *item.value;
        const int decimals = i == 1 || i == 2 ? 3 : 2;
        out += QLatin1Char('\t') + Regional(shown, decimals) + QLatin1Char('\t') +
               ShownClassName(item.grade) + QLatin1Char('\t') + QString::number(item.penalty);
      }
      out += QLatin1Char('\n');
    }
    labelled(SurveyText::PlausibilityOverallScore,
             QString::number(r.score) + QLatin1Char('\t') + ShownClassName(r.scoreClass));
    if (r.missingWhz)
      labelled(SurveyText::PlausibilityWithoutWhz, Regional(*r.missingWhz * 100, 1));
    // Check sets the index and its p together, so testing the one covers the other.
    if (r.dispersionIndex)
      labelled(SurveyText::PlausibilityDispersion,
               Regional(*r.dispersionIndex, 2) + QLatin1Char('\t') +
                   LangOr(SurveyText::PlausibilityDispersionP).arg(Regional(*r.dispersionP, 3)));
    out += QLatin1Char('\n');
  };
  appendResult(CheckPlausibility(table, PlausibilityGrouping::All).front(),
               LangOr(SurveyText::PlausibilityAllChildren));
  const std::vector<PlausibilityResult> teams =
      CheckPlausibility(table, PlausibilityGrouping::Team);
  // A single team would contain all the children and only repeat the block above.
  if (teams.size() > 1)
    for (const PlausibilityResult& r : teams)
      appendResult(r, LangOr(SurveyText::PlausibilityTeam).arg(r.group.mid(5)));
  out += LangOr(SurveyText::PlausibilityFootnote) + QLatin1Char('\n');
  return out;
}
