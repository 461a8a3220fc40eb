/*
 * Turns a survey's statistics into the text of two reports and a TSV listing. For the standard
 * report, StandardReportStatistics first collects records in a fixed order,
 * StandardReportDesignEstimates adds estimates at the same indices, and StandardReportOf then
 * prints both while walking the records once from front to back. The order of the table list, of
 * the sex sets and of the records must therefore stay in step. The database report keeps no
 * records: each line runs its own passes over the sample, with the flag mode switched off.
 * FormatStatisticsTsv writes the same records unrounded.
 */
#include "survey/survey_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "common/cp1252.h"
#include "common/language_entries.h"
#include "common/survey_texts.h"
#include "common/text.h"

namespace {

// The footnote mark: it follows a report's title and opens the first footnote. U+00B9 exists in
// Windows-1252 as well, so the mark survives the conversion for the file.
constexpr QChar kSuperscriptOne(0xB9);

// Describes one table: what it counts, its label and its width. `longRow` gives five cut-offs
// instead of two. The pair of `indicator` and `wasting` identifies the table, since records carry
// both and StandardReportOf matches rows to tables by them.
struct TableSpec {
  Indicator indicator;
  std::optional<LangText> label;  // none: the arm circumference label
  bool longRow;
  std::optional<WastingIndicator> wasting = std::nullopt;  // then `indicator` is not read
};

// The arm circumference label is a SurveyText while `label` can hold only a LangText, so that one
// table leaves it empty and gets its text here.
QString LabelText(const TableSpec& shape) {
  return shape.label ? LangOr(*shape.label) : LangOr(SurveyText::ReportArmCircumference);
}

QString TableLabel(const TableSpec& shape) { return LabelText(shape) + QLatin1String(" (%)"); }

bool WithBmi(char reference) { return reference != kReferenceNchs; }

// The standard report's tables per set; BMI and arm circumference only with
// the growth standard (NCHS has neither).
std::vector<TableSpec> StandardTables(char reference) {
  // This order is also the order of the records. StandardReportStatistics and StandardReportOf
  // each build the list for themselves and must get the same one, so both need the same reference.
  std::vector<TableSpec> tables = {{Indicator::Whz, LangText::ReportWeightForLength, true},
                                   {Indicator::Haz, LangText::ReportLengthForAge, false},
                                   {Indicator::Waz, LangText::ReportWeightForAge, false}};
  // With the growth standard the list has 3 + 2 + 2 = 7 tables, with NCHS 3 + 2 = 5.
  if (WithBmi(reference)) {
    tables.push_back({Indicator::Baz, LangText::ReportBmiForAge, true});
    tables.push_back({Indicator::Muacz, std::nullopt, false});
  }
  // Fixed cut-offs in millimetres: under either reference.
  tables.push_back({Indicator::Whz, LangText::ReportMuac, false, WastingIndicator::Muac});
  // Indicator::Whz only fills the field in these two entries; `wasting` selects the figures.
  tables.push_back(
      {Indicator::Whz, LangText::ReportCombinedWasting, false, WastingIndicator::Combined});
  return tables;
}

// A mean MUAC of 12.78 cm keeps its hundredths; z-scores have three digits.
int MeanDigits(const TableSpec& table) { return table.wasting == WastingIndicator::Muac ? 4 : 3; }

// The last table of z-scores: the one whose weights the footnote names.
Indicator LastZScoreIndicator(const std::vector<TableSpec>& tables) {
  // With the growth standard this gives Muacz, with NCHS Waz, because the two wasting tables at
  // the end of the list are passed over.
  Indicator last = Indicator::Whz;
  for (const TableSpec& t : tables)
    if (!t.wasting) last = t.indicator;
  return last;
}

// Chooses the source of a table's figures: the wasting statistics read their own children, the
// others go through the sample's z-score pass. An empty `ages` adds no age limit of its own.
StatisticsResult TablePass(const SurveySample& sample, const TableSpec& table, SurveySet set,
                           std::optional<AgeRange> ages) {
  if (table.wasting) return WastingPass(sample, *table.wasting, set, ages);
  return sample.DeskripStatCont(table.indicator, set, ages);
}

// An age group's row of the table; MUAC and combined wasting take the
// group's part within 6 to 59 months, and none when it has no such part.
std::optional<AgeRange> AgeRow(const TableSpec& table, AgeRange group) {
  if (table.wasting) return WastingAgeGroup(group);
  return group;
}

// The database report's blocks, side by side.
std::vector<TableSpec> DatabaseBlocks(char reference) {
  // Weight-for-age must stay in this list, because AppendDatabaseRow counts a line's N in that
  // block. The last block decides whether the footnote on weights appears: Baz with the growth
  // standard, Whz with NCHS.
  std::vector<TableSpec> blocks = {{Indicator::Waz, LangText::ReportWeightForAge, false},
                                   {Indicator::Haz, LangText::ReportLengthForAge, false},
                                   {Indicator::Whz, LangText::ReportWeightForLength, true}};
  if (WithBmi(reference)) blocks.push_back({Indicator::Baz, LangText::ReportBmiForAge, true});
  return blocks;
}

// Bounds 6 and 11 give "6-11". The reports put the parentheses around an age group themselves; the
// TSV uses the bare form.
QString AgeLabel(AgeRange range) {
  return QString::number(range.lower) + QLatin1Char('-') + QString::number(range.upper);
}

// The range a "Total" row uses: length/height-for-age only the children of
// the age groups, every other indicator all ages.
std::optional<AgeRange> TotalAges(const TableSpec& table, const AgeGroups& groups) {
  if (!table.wasting && table.indicator == Indicator::Haz) return AllAgeGroups(groups);
  return std::nullopt;
}

// Writes two heading lines. The label stands in the third column, above the first cut-off, and
// each cut-off takes two columns, percentage and interval. A short z-score table is thus 2 + 2*2 +
// 2 = 8 columns wide and a long one 2 + 5*2 + 2 = 14; the rows below must fill the same columns.
void AppendTableHeading(QString& report, const QString& first, const TableSpec& shape,
                        bool percentSigns) {
  report += first + QLatin1String("\tN\t") + TableLabel(shape) + QLatin1Char('\n');
  const QString p = percentSigns ? QStringLiteral("% ") : QString();
  report += QLatin1String("\t\t");
  const char* const zHeadings[] = {"< -3SD", "< -2SD", "> +1SD", "> +2SD", "> +3SD"};
  const char* const muacHeadings[] = {"< 115 mm", "< 125 mm"};
  const QString combinedHeadings[] = {LangOr(SurveyText::ReportSevere),
                                      LangOr(SurveyText::ReportGlobal)};
  // The MUAC and combined headings hold two entries each, so a wasting table must keep `longRow`
  // false: that limits `i` to 0 and 1.
  const auto heading = [&](int i) {
    if (!shape.wasting) return QString::fromLatin1(zHeadings[i]);
    if (*shape.wasting == WastingIndicator::Muac) return QString::fromLatin1(muacHeadings[i]);
    return combinedHeadings[i];
  };
  // The tab at the end already opens the next cell, so the mean's heading can follow directly.
  const QString interval =
      QLatin1Char('\t') + LangOr(SurveyText::ReportInterval) + QLatin1Char('\t');
  QString line;
  for (int i = 0; i < (shape.longRow ? 5 : 2); ++i) line += p + heading(i) + interval;
  if (!shape.wasting) {
    line += LangOr(SurveyText::ReportMean) + QLatin1Char('\t') + LangOr(SurveyText::ReportSd);
  } else if (*shape.wasting == WastingIndicator::Muac) {
    line += LangOr(SurveyText::ReportMeanCm) + QLatin1Char('\t') + LangOr(SurveyText::ReportSdCm);
  } else {
    line.chop(1);  // no mean: the line ends with the last interval
  }
  report += line + QLatin1Char('\n');
}

// A footnote's line.
void AppendLine(QString& report, SurveyText text) { report += LangOr(text) + QLatin1Char('\n'); }

// What the MUAC and combined wasting tables count.
void AppendWastingFootnotes(QString& report) {
  AppendLine(report, SurveyText::ReportWastingCounts);
  AppendLine(report, SurveyText::ReportCombinedWastingDefinition);
}

// The defaults are what the database report uses: no wasting tables and no SMART flags. Callers
// add their design or sampling weight footnotes after these.
void AppendFootnotes(QString& report, char reference, bool flagMode, bool weighted,
                     double oedemaTotal, bool wastingTables = false, bool smartFlags = false) {
  report += kSuperscriptOne;
  report += QLatin1String(") ") +
            LangOr(SurveyText::ReportBasedOn)
                .arg(LangOr(reference == kReferenceNchs ? LangText::ReportNchs
                                                        : LangText::ReportGrowthStandard)) +
            QLatin1Char('\n');
  // `smartFlags` matters only in flag mode; without it the footnote says that all plausible values
  // count, whichever exclusion is set.
  if (flagMode && smartFlags)
    AppendLine(report, SurveyText::ReportSmartFlagsOnly);
  else
    AppendLine(report, flagMode ? SurveyText::ReportFlagZeroOnly : SurveyText::ReportAllPlausible);
  AppendLine(report, SurveyText::ReportOedemaInPercentages);
  AppendLine(report, SurveyText::ReportCutOffsInclude);
  if (wastingTables) AppendWastingFootnotes(report);
  if (weighted) AppendLine(report, SurveyText::ReportWeighted);
  report +=
      LangOr(SurveyText::ReportOedemaCount).arg(RoundedCount(oedemaTotal)) + QLatin1Char('\n');
}

// This array, kSexSetProgress and kSexSetTitles are read with the same index 0 to 2, so their
// entries must stay in the same order. The order also fixes the sequence of the records.
const SurveySet kSexSets[] = {SurveySet::All(), SurveySet::Boys(), SurveySet::Girls()};
constexpr SurveyText kSexSetProgress[] = {SurveyText::ReportProcessingAll,
                                          SurveyText::ReportProcessingMale,
                                          SurveyText::ReportProcessingFemale};
constexpr SurveyText kClusterProgress = SurveyText::ReportProcessingClusters;

constexpr SurveyText kSexSetTitles[] = {SurveyText::ReportSetAll, SurveyText::ReportSetMale,
                                        SurveyText::ReportSetFemale};
constexpr SurveyText kClusterSetTitle = SurveyText::ReportSetClusters;

// Calling an empty std::function throws, so a report without a progress callback passes over the
// caption here.
void Tell(const SurveyReportInput& input, SurveyText caption) {
  if (input.progress) input.progress(LangOr(caption));
}

// Database report: one line of all indicators side by side, empty cells
// where an indicator has no figure. `ages` is the row's age range, `hazAges`
// the one length/height-for-age uses. With `skipEmpty` a line without any
// child is left out.
void AppendDatabaseRow(QString& report, const QString& label, const SurveySample& sample,
                       SurveySet set, std::optional<AgeRange> ages, std::optional<AgeRange> hazAges,
                       bool skipEmpty) {
  // The line is put together apart from the report, because N stands before the blocks but is
  // known only after the weight-for-age block, and because `skipEmpty` may still drop the whole
  // line.
  QString line;
  bool anyChild = false;
  int n = 0;
  for (const TableSpec& block : DatabaseBlocks(sample.options().reference)) {
    const StatisticsResult r = sample.DeskripStatCont(
        block.indicator, set, block.indicator == Indicator::Haz ? hazAges : ages);
    // N: the children, whatever their sampling weights.
    if (block.indicator == Indicator::Waz)
      sample.ForEachCounted(block.indicator, sample.Members(set), ages,
                            [&](int, const StatisticsRow&, bool) { ++n; });
    // Any block with children keeps the line, not just the one that gives N. A cluster counted
    // only for length-for-age is therefore still printed, with N as 0.
    anyChild = anyChild || r.N() > 0;
    const double counts[] = {r.L3, r.L2, r.H1, r.H2, r.H3};
    // The tab is written even when the figure is not, so later blocks stay under their headings. A
    // long block fills 5 + 2 = 7 cells and a short one 2 + 2 = 4, the widths the heading in
    // DatabaseReportOf counts with.
    for (int i = 0; i < (block.longRow ? 5 : 2); ++i) {
      line += QLatin1Char('\t');
      if (r.N() > 0) line += FormatPercentage(r.N(), counts[i]);
    }
    line += QLatin1Char('\t');
    if (r.T > 0) line += FormatPadded(3, 2, r.mean);
    line += QLatin1Char('\t');
    if (r.T > 0) line += FormatPadded(3, 2, r.sd);
  }
  if (skipEmpty && !anyChild) return;
  report += label + QLatin1Char('\t') + QString::number(n) + line + QLatin1Char('\n');
}

}  // namespace

// The order of the records is a contract with StandardReportOf: by sex set, then table, then the
// total before the age groups; after that by table and rising cluster number. A change here needs
// the same change in the loops there.
std::vector<StatisticsRecord> StandardReportStatistics(
    const SurveySample& sample, const AgeGroups& groups,
    const std::function<void(const QString&)>& progress) {
  auto tell = [&](SurveyText caption) {
    if (progress) progress(LangOr(caption));
  };
  std::vector<StatisticsRecord> records;
  const std::vector<TableSpec> tables = StandardTables(sample.options().reference);
  for (int s = 0; s < 3; ++s) {
    const SurveySet& set = kSexSets[s];
    tell(kSexSetProgress[s]);
    for (const TableSpec& table : tables) {
      const std::optional<AgeRange> totalAges = TotalAges(table, groups);
      // Where the total has no age limit, the record gets an empty AgeRange as a filler, not as a
      // range to count by. StatisticsRecordAges works the real one out again.
      records.push_back({table.indicator, set, true, totalAges.value_or(AgeRange{}), table.longRow,
                         TablePass(sample, table, set, totalAges), table.wasting});
      for (const AgeRange& group : groups) {
        const std::optional<AgeRange> ages = AgeRow(table, group);
        // A group outside the wasting range gives no record, so a MUAC or combined table can have
        // fewer rows than the z-score tables beside it.
        if (!ages) continue;
        // The record keeps `*ages` rather than `group`, so that the printed label and the later
        // estimates use the range that was really counted.
        records.push_back({table.indicator, set, false, *ages, table.longRow,
                           TablePass(sample, table, set, ages), table.wasting});
      }
    }
  }
  tell(kClusterProgress);
  for (const TableSpec& table : tables) {
    // Numbering starts at 1; the row state reads an empty cluster cell as 0, which gets no row
    // here.
    for (int c = 1; c <= sample.LargestCluster(); ++c) {
      const SurveySet set = SurveySet::OfCluster(c);
      // A cluster row has no age limit, not even for length/height-for-age, whose total row is
      // limited to the age groups.
      const StatisticsResult r = TablePass(sample, table, set, std::nullopt);
      if (r.N() > 0)
        records.push_back({table.indicator, set, true, {}, table.longRow, r, table.wasting});
    }
  }
  return records;
}

std::vector<StatisticsRecord> StandardReportStatistics(const TextTable& table,
                                                       const SurveyReportInput& input) {
  return StandardReportStatistics(SurveySample(table, input.statistics), input.ageGroups);
}

// Gives back the age range a record was counted with, so that its estimates describe the same
// children as its counts.
std::optional<AgeRange> StatisticsRecordAges(const StatisticsRecord& record,
                                             const AgeGroups& groups) {
  // This test must come first: cluster records are marked `total` too, and would otherwise get the
  // age limit of the length/height-for-age total.
  if (record.set.kind == SurveySet::Kind::Cluster) return std::nullopt;
  if (record.total)
    return TotalAges({record.indicator, std::nullopt, record.longRow, record.wasting}, groups);
  return record.ages;
}

// The result runs parallel to `records`: entry i holds the estimates for record i, whatever order
// they were computed in.
std::vector<DesignEstimates> StandardReportDesignEstimates(
    const SurveySample& sample, const AgeGroups& groups,
    const std::vector<StatisticsRecord>& records, SurveyDesign design) {
  DesignEstimator estimator(sample, design);
  std::vector<DesignEstimates> out;
  // Every pass of an indicator over everybody, boys and girls in one sweep;
  // the age rows of one cluster in another.
  out.resize(records.size());
  // The distinct indicators in order of first appearance. Each record matches exactly one of them,
  // so each entry of `out` is filled once.
  std::vector<Indicator> indicators;
  for (const StatisticsRecord& r : records)
    if (std::find(indicators.begin(), indicators.end(), r.indicator) == indicators.end())
      indicators.push_back(r.indicator);
  for (const Indicator indicator : indicators) {
    std::vector<size_t> at;
    std::vector<DesignEstimator::PassSelection> passes;
    for (size_t i = 0; i < records.size(); ++i) {
      const StatisticsRecord& r = records[i];
      if (r.indicator != indicator) continue;
      // Wasting records carry Whz as their indicator and turn up in its round. They are taken out
      // before the sweep, which would estimate them as weight-for-height.
      if (r.wasting) {
        // MUAC and combined wasting read their own children.
        out[i] = estimator.EstimateWasting(*r.wasting, r.set, StatisticsRecordAges(r, groups));
        continue;
      }
      if (r.set.kind == SurveySet::Kind::Cluster) {
        out[i] = estimator.Estimate(indicator, r.set, StatisticsRecordAges(r, groups));
        continue;
      }
      // `at[p]` remembers which record pass p came from. With NCHS and two age groups, both
      // reaching into 6 to 59 months, a sex set has 5 * 3 = 15 records, so the Whz passes come
      // from records 0-2, 15-17 and 30-32.
      at.push_back(i);
      passes.push_back({r.set, StatisticsRecordAges(r, groups)});
    }
    const std::vector<DesignEstimates> found = estimator.EstimatePasses(indicator, passes);
    // Puts each estimate back at its record's place; in the example above, found[3] goes to
    // out[15]. This relies on EstimatePasses answering in the order of the passes.
    for (size_t p = 0; p < at.size(); ++p) out[at[p]] = found[p];
  }
  return out;
}

namespace {

// Both are defined further down; the unnamed namespaces of one source file are the same namespace,
// so these declarations match.
QString StandardReportOf(const SurveySample& sample, const SurveyReportInput& input);
QString DatabaseReportOf(const SurveySample& sample, const SurveyReportInput& input);

// Works on a copy, so the caller's input keeps its flag mode. DatabaseReportOf passes a plain
// false to its footnotes to match.
StatisticsOptions DatabaseOptions(const SurveyReportInput& input) {
  StatisticsOptions options = input.statistics;
  options.flagZeroOnly = false;
  return options;
}

}  // namespace

QString BuildStandardReport(const TextTable& table, const SurveyReportInput& input) {
  return StandardReportOf(SurveySample(table, input.statistics), input);
}

QString BuildStandardReport(const Survey& survey, const SurveyReportInput& input) {
  return StandardReportOf(SurveySample(survey, input.statistics), input);
}

QString BuildDatabaseReport(const TextTable& table, const SurveyReportInput& input) {
  return DatabaseReportOf(SurveySample(table, DatabaseOptions(input)), input);
}

QString BuildDatabaseReport(const Survey& survey, const SurveyReportInput& input) {
  return DatabaseReportOf(SurveySample(survey, DatabaseOptions(input)), input);
}

namespace {

// Computes all records and estimates first, then prints. The sample must have been made with
// `input.statistics`: the records follow the sample's reference, while the table list and the
// footnotes follow the input's.
QString StandardReportOf(const SurveySample& sample, const SurveyReportInput& input) {
  const std::vector<StatisticsRecord> records =
      StandardReportStatistics(sample, input.ageGroups, input.progress);
  const char reference = input.statistics.reference;
  const std::vector<TableSpec> tables = StandardTables(reference);
  // A pass with fewer than two clusters has no cluster-sample interval: it
  // is taken as a simple random sample.
  const std::vector<DesignEstimates> chosen =
      StandardReportDesignEstimates(sample, input.ageGroups, records, input.design);
  DesignEstimator simple(sample, SurveyDesign::SimpleRandom);
  // Picks the estimates to print for record i. A cluster's own row covers a single cluster, so
  // under the cluster design it takes the simple random path; that estimate is computed only for
  // the rows that need it.
  auto estimates = [&](size_t i) {
    if (input.design == SurveyDesign::SimpleRandom || chosen[i].clusters() >= 2) return chosen[i];
    const StatisticsRecord& r = records[i];
    const std::optional<AgeRange> ages = StatisticsRecordAges(r, input.ageGroups);
    return r.wasting ? simple.EstimateWasting(*r.wasting, r.set, ages)
                     : simple.Estimate(r.indicator, r.set, ages);
  };

  QString report;
  report.reserve(16384);
  report += LangOr(SurveyText::ReportDetailedTitle);
  report += kSuperscriptOne;
  report += QLatin1String("\n\n");

  // One cursor for both the sex sets and the clusters; it only moves forward. If a record does not
  // fit the table being printed, the cursor stays on it, and the tables after it show a heading
  // without rows until one fits.
  size_t next = 0;
  auto belongs = [&](SurveySet::Kind kind, const SurveySet& set, const TableSpec& shape) {
    if (next >= records.size()) return false;
    const StatisticsRecord& r = records[next];
    // Both fields are needed: the weight-for-height, MUAC and combined tables share Indicator::Whz
    // and differ only in `wasting`.
    if (r.indicator != shape.indicator || r.wasting != shape.wasting) return false;
    // A cluster table takes clusters of any number, so only the kind is compared and `set` is
    // ignored; a sex set must match as a whole.
    return kind == SurveySet::Kind::Cluster ? r.set.kind == kind : r.set == set;
  };

  for (int s = 0; s < 3; ++s) {
    if (s > 0) report += QLatin1Char('\n');
    AppendLine(report, kSexSetTitles[s]);
    for (const TableSpec& shape : tables) {
      AppendTableHeading(report, LangOr(SurveyText::ReportAgeGroups), shape, true);
      while (belongs(kSexSets[s].kind, kSexSets[s], shape)) {
        // The same index serves the record and its estimates, so it is kept before the cursor
        // moves on.
        const size_t i = next++;
        const StatisticsRecord& r = records[i];
        const QString label = r.total ? LangOr(SurveyText::ReportTotalRow)
                                      : QLatin1Char('(') + AgeLabel(r.ages) + QLatin1Char(')');
        const DesignEstimates e = estimates(i);
        AppendDesignStatisticsRow(report, label, shape.longRow, r.result, e, MeanDigits(shape));
        // The design effects stand only under the total row, and come from the same estimates as
        // the intervals above them.
        if (r.total) AppendDesignEffectRow(report, e);
      }
      report += QLatin1Char('\n');
    }
  }

  report += QLatin1Char('\n');
  AppendLine(report, kClusterSetTitle);
  for (const TableSpec& shape : tables) {
    AppendTableHeading(report, LangOr(SurveyText::ReportCluster), shape, false);
    while (belongs(SurveySet::Kind::Cluster, {}, shape)) {
      const size_t i = next++;
      const StatisticsRecord& r = records[i];
      // Cluster records are marked `total` as well, but get neither the "Total" label nor a design
      // effect row.
      AppendDesignStatisticsRow(report, QString::number(r.set.cluster), shape.longRow, r.result,
                                estimates(i), MeanDigits(shape));
    }
    report += QLatin1Char('\n');
  }

  AppendFootnotes(report, reference, input.statistics.flagZeroOnly,
                  sample.Weighted(LastZScoreIndicator(tables)), sample.OedemaTotal(), true,
                  input.statistics.exclusion == FlagExclusion::Smart);
  report += DesignFootnotes(input.design, simple.TableClusters());
  return report;
}

// Builds the report line by line straight from the sample. Each line runs one statistics pass per
// block, three with NCHS and four with the growth standard.
QString DatabaseReportOf(const SurveySample& sample, const SurveyReportInput& input) {
  const StatisticsOptions& options = sample.options();
  const char reference = options.reference;
  const std::vector<TableSpec> blocks = DatabaseBlocks(reference);
  const AgeGroups& groups = input.ageGroups;

  QString report;
  report.reserve(8192);
  report += LangOr(SurveyText::ReportDatabaseTitle);
  report += kSuperscriptOne;
  report += QLatin1String("\n\n");
  for (const SurveyText line :
       {SurveyText::ReportCountry, SurveyText::ReportReference,
        SurveyText::ReportAdministrativeLevel, SurveyText::ReportSurveyMonth})
    AppendLine(report, line);
  report += QLatin1Char('\n');

  // Writes both heading lines in one loop: the labels go straight into the report, while the
  // cut-offs gather in `second` until the first line is finished.
  auto heading = [&](bool clusterMode) {
    report += LangOr(clusterMode ? SurveyText::ReportCluster : SurveyText::ReportAgeGroups);
    report += QLatin1String("\tN");
    QString second = QStringLiteral("\t");
    for (size_t b = 0; b < blocks.size(); ++b) {
      const TableSpec& shape = blocks[b];
      // Each label stands above the first cell of its block.
      const int previousCells = b == 0 ? 1 : (blocks[b - 1].longRow ? 7 : 4);
      // The tabs step over the block before: 7 cells if it was long, 4 if short. The labels thus
      // stand in columns 3, 7 and 11, and with the growth standard also in 18.
      report += QString(previousCells, QLatin1Char('\t'));
      report += LabelText(shape) + QLatin1String(" %");
      second += QLatin1Char('\t');
      second += shape.longRow ? QLatin1String("% < -3SD\t% < -2SD\t% > +1SD\t% > +2SD\t% > +3SD\t")
                              : QLatin1String("% < -3SD\t% < -2SD\t");
      second += LangOr(SurveyText::ReportMean) + QLatin1Char('\t') + LangOr(SurveyText::ReportSd);
    }
    report += QLatin1Char('\n') + second + QLatin1Char('\n');
  };

  for (int s = 0; s < 3; ++s) {
    Tell(input, kSexSetProgress[s]);
    AppendLine(report, kSexSetTitles[s]);
    heading(false);
    // The label names the whole span of the age groups, but only length/height-for-age is limited
    // to it; the other indicators count all ages.
    AppendDatabaseRow(report,
                      LangOr(SurveyText::ReportTotalAges).arg(AgeLabel(AllAgeGroups(groups))),
                      sample, kSexSets[s], std::nullopt, AllAgeGroups(groups), false);
    for (const AgeRange& group : groups) {
      AppendDatabaseRow(report, QLatin1Char('(') + AgeLabel(group) + QLatin1Char(')'), sample,
                        kSexSets[s], group, group, false);
    }
    report += QLatin1Char('\n');
  }
  Tell(input, kClusterProgress);
  report += QLatin1Char('\n');
  AppendLine(report, kClusterSetTitle);
  heading(true);
  // Tries each possible cluster number and relies on `skipEmpty` to leave out the unused ones.
  for (int c = 1; c <= kMaxCluster; ++c) {
    AppendDatabaseRow(report, QString::number(c), sample, SurveySet::OfCluster(c), std::nullopt,
                      std::nullopt, true);
  }
  report += QLatin1Char('\n');

  AppendFootnotes(report, reference, false, sample.Weighted(blocks.back().indicator),
                  sample.OedemaTotal());
  report += SamplingWeightFootnote();
  return report;
}

}  // namespace

QByteArray SurveyReportFileBytes(const QString& report) {
  return ToCp1252(report) + QByteArrayLiteral("\r\n");
}

namespace {

// Writes up to ten significant digits without trailing zeros and with a point whatever the locale:
// a third becomes 0.3333333333. The longest form, such as -1.234567891e-308, has 17 characters, so
// the buffer cannot run out and the error code needs no check.
void AppendNumber(QString& line, double value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, 10);
  line += QLatin1String(buffer.data(), result.ptr - buffer.data());
}

// Gives the set's name without a number; FormatStatisticsTsv adds ":N" for a cluster.
const char* SetName(const SurveySet& set) {
  switch (set.kind) {
    case SurveySet::Kind::All:
      return "all";
    case SurveySet::Kind::Boys:
      return "boys";
    case SurveySet::Kind::Girls:
      return "girls";
    case SurveySet::Kind::Cluster:
      break;
  }
  return "cluster";
}

}  // namespace

// `designs` may be null; otherwise it must hold an entry for each record at the same index.
// Without the design columns a line has 6 + 5 + 2 + 15 = 28 cells, and each record fills them all,
// if need be with empty ones, so scripts can count on the positions.
QString FormatStatisticsTsv(const std::vector<StatisticsRecord>& records,
                            const std::vector<DesignEstimates>* designs) {
  const char* const countNames[] = {"L3", "L2", "H1", "H2", "H3"};
  QString out = QStringLiteral("indicator\tset\tage_group\tN\tT\tE");
  for (const char* name : countNames) out += QLatin1Char('\t') + QLatin1String(name);
  out += QLatin1String("\tmean\tsd");
  for (const char* name : countNames) {
    for (const char* prefix : {"p_", "lo_", "hi_"}) {
      out += QLatin1Char('\t') + QLatin1String(prefix) + QLatin1String(name);
    }
  }
  if (designs) out += DesignColumnsHeader();
  out += QLatin1Char('\n');

  for (size_t index = 0; index < records.size(); ++index) {
    const StatisticsRecord& record = records[index];
    const StatisticsResult& r = record.result;
    const double n = r.N();
    const int shown = record.longRow ? 5 : 2;
    // The order must match `countNames`. The two lower cut-offs come first, so a short row shows
    // simply the first two entries.
    const double counts[] = {r.L3, r.L2, r.H1, r.H2, r.H3};

    out += QLatin1String(record.wasting ? WastingIndicatorName(*record.wasting)
                                        : IndicatorName(record.indicator));
    out += QLatin1Char('\t');
    out += QLatin1String(SetName(record.set));
    if (record.set.kind == SurveySet::Kind::Cluster) {
      out += QLatin1Char(':') + QString::number(record.set.cluster);
    }
    out += QLatin1Char('\t');
    // Cluster records are marked `total`, so their age group reads "total" too.
    out += record.total ? QStringLiteral("total") : AgeLabel(record.ages);
    for (const double v : {n, r.T, r.E}) {
      out += QLatin1Char('\t');
      AppendNumber(out, v);
    }
    for (int i = 0; i < 5; ++i) {
      out += QLatin1Char('\t');
      if (i < shown) AppendNumber(out, counts[i]);
    }
    for (const double v : {r.mean, r.sd}) {
      out += QLatin1Char('\t');
      // Without a mean both cells stay empty, so a missing figure cannot be mistaken for a mean of
      // 0.
      if (r.T > 0 && r.hasMean) AppendNumber(out, v);
    }
    for (int i = 0; i < 5; ++i) {
      // No interval is computed for a record without children or for a cut-off its table does not
      // show; the three cells are still written, but empty.
      const bool show = i < shown && n > 0;
      const ConfidenceInterval ci =
          show ? ComputeConfidenceInterval(n, counts[i]) : ConfidenceInterval{};
      for (const double v : {ci.p, ci.lower, ci.upper}) {
        out += QLatin1Char('\t');
        if (show) AppendNumber(out, v);
      }
    }
    if (designs) AppendDesignColumns(out, (*designs)[index], record.longRow);
    out += QLatin1Char('\n');
  }
  return out;
}

// Any setting other than simple random is reported with the cluster design.
SurveyDesign ReportDesign(IntervalDesign intervals) {
  return intervals == IntervalDesign::SimpleRandom ? SurveyDesign::SimpleRandom
                                                   : SurveyDesign::Cluster;
}

// Leaves `progress` empty; a caller that wants the captions sets it afterwards.
SurveyReportInput SurveyReportInputFor(const Survey& survey, char reference, bool flagZeroOnly) {
  SurveyReportInput input;
  input.ageGroups = AgeGroupsFromBounds(survey.options.age_group_bounds);
  input.statistics.reference = reference;
  input.statistics.flagZeroOnly = flagZeroOnly;
  input.statistics.exclusion = survey.options.flagExclusion;
  input.design = ReportDesign(survey.options.intervals);
  // The defaults must be in place before the loop, which overwrites only the indicators that have
  // an entry in the variable list.
  input.statistics.limits = DefaultZScoreLimits(reference);
  for (const Indicator k : kSurveyIndicators) {
    const auto entry = static_cast<size_t>(IndicatorColumn(k));
    // A column's number is also its index in the variable list; a shorter list leaves the default
    // limits of the columns beyond its end.
    if (entry >= survey.variables.size()) continue;
    const VariableEntry& e = survey.variables[entry];
    input.statistics.limits[k] = {ParseReal(e.min), ParseReal(e.max)};
  }
  return input;
}
