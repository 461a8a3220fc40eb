/*
 * Computes weighted failure rates for motor milestones and lays them out as RTF text. Both
 * BuildMilestoneReport overloads fill two vectors indexed by table row, months and weights, and
 * pass them with the table to BuildReport. That walks the rows once per milestone, adding a
 * prevalence line to the report and the failing children to a separate listing, then once more for
 * the composite, and joins the listing at the end. The text leaves its outer RTF group open until
 * MilestoneReportFileBytes turns it into the bytes of a file.
 */
#include "survey/milestone_report.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/cp1252.h"
#include "common/language_entries.h"
#include "common/rtf.h"
#include "common/survey_texts.h"
#include "common/text.h"
#include "survey/survey_columns.h"
#include "survey/survey_rows.h"
#include "survey/survey_statistics.h"

namespace {

struct Milestone {
  int column;
  double windowEnd;  // months: from here on a child should have achieved it
};

// In report order; the titles are kMilestoneTitles in the same order.
constexpr std::array<Milestone, 6> kMilestones = {{{SurveyColumn::Sit, 9.4},
                                                   {SurveyColumn::StandWithAssistance, 11.7},
                                                   {SurveyColumn::Crawl, 13.9},
                                                   {SurveyColumn::WalkWithAssistance, 14.1},
                                                   {SurveyColumn::StandAlone, 17.4},
                                                   {SurveyColumn::WalkAlone, 18.0}}};
constexpr LangText kMilestoneTitles[] = {LangText::MilestoneTitle1, LangText::MilestoneTitle2,
                                         LangText::MilestoneTitle3, LangText::MilestoneTitle4,
                                         LangText::MilestoneTitle5, LangText::MilestoneTitle6};

// Inclusive upper age in months: a child of exactly 24 is still counted.
constexpr double kLastMonth = 24;

// A text of the report as RTF.
QString Rtf(SurveyText text) { return RtfEscape(LangOr(text)); }

// The first brace opens the group of the whole document and is not closed here. RTF font sizes
// count half points, so the title is 15 point and the text after it 12 point.
QString Header() {
  return QLatin1String(
             R"({\rtf1{\fonttbl{\f0\fnil Times New Roman;}{\f40\froman\fcharset162\fprq2 Times New Roman Tur;}})"
             R"(\paperw11906\paperh16838\pard\f0\fs30\b )") +
         Rtf(SurveyText::MilestoneReportTitle) + QLatin1String(R"( \b0\fs24\par\tql\tx3500 \par )");
}

QString ListingStart() {
  return QLatin1String(R"(\par\par\b )") + Rtf(SurveyText::MilestoneListing) +
         QLatin1String(R"( \b0\par\par\pard\tql\tx1500\tql\tx3000 )");
}

// A milestone code as entered: blanks around it do not matter, its first
// character decides. "0" and "2" are failures, "1" and "3" achievements,
// anything else not assessed.
enum class Code { NotAssessed, Achieved, Failed };

// Only spaces are skipped and only one character is read: " 1" and "10" are achieved, a blank cell
// or "x" is not assessed.
Code ReadCode(const QString& cell) {
  // The first character after leading blanks is the first of the trimmed text.
  qsizetype i = 0;
  while (i < cell.size() && cell[i] == QLatin1Char(' ')) ++i;
  if (i == cell.size()) return Code::NotAssessed;
  switch (cell[i].unicode()) {
    case '0':
    case '2':
      return Code::Failed;
    case '1':
    case '3':
      return Code::Achieved;
    default:
      return Code::NotAssessed;
  }
}

QString Percentage(double num, double den) { return FormatPadded(3, 1, num / den * 100); }

// The report, once the ages and weights of rows 1 .. rows - 1 are read
// (index = table row).
QString BuildReport(const TextTable& table, const std::vector<double>& months,
                    const std::vector<double>& weights) {
  using namespace SurveyColumn;
  // A table of no rows gives -1 here, so the loops from row 1 do not run.
  const int lastRow = table.rowCount() - 1;

  QString report = Header();
  report += Rtf(SurveyText::MilestonePrevalence);
  report += QLatin1String("\\par\\par ");
  // Filled in the same passes as the report but kept apart, because it follows after all the
  // prevalence lines.
  QString listing = ListingStart();
  const QString listingHeadings = Rtf(SurveyText::MilestoneRowHeading) + QLatin1Char('\t') +
                                  Rtf(SurveyText::MilestoneIdHeading) + QLatin1Char('\t') +
                                  Rtf(SurveyText::MilestoneAgeHeading) + QLatin1String(" \\par ");
  bool anyNotAssessed = false;

  for (size_t k = 0; k < kMilestones.size(); ++k) {
    const Milestone& milestone = kMilestones[k];
    const QString title = RtfEscape(LangOr(kMilestoneTitles[k]));
    double den = 0;
    double num = 0;
    QString block = QLatin1String("\\par ") + title + QLatin1String(": \\par ") + listingHeadings;
    for (int r = 1; r <= lastRow; ++r) {
      const double m = months[static_cast<size_t>(r)];
      // At 12 months a child is past the window of Sit (9.4) but not that of Crawl (13.9), so it
      // enters only the first of the two.
      if (m == MISSING_VALUE || m < milestone.windowEnd || m > kLastMonth) continue;
      const Code code = ReadCode(table.text(milestone.column, r));
      if (code == Code::NotAssessed) continue;
      const double w = weights[static_cast<size_t>(r)];
      // Both sums are of weights, not heads: assessed children of weight 1, 1 and 2, the last one
      // a failure, give 2/4 and 50 %.
      den += w;
      if (code == Code::Failed) {
        num += w;
        QString rowNumber = table.text(0, r);
        // The listing shows the text of column 0 and falls back on the table row when that is
        // empty.
        if (rowNumber.isEmpty()) rowNumber = QString::number(r);
        block += RtfEscape(rowNumber) + QLatin1Char('\t') + RtfEscape(table.text(Id, r)) +
                 QLatin1Char('\t') + RtfEscape(table.text(Months, r)) + QLatin1String(" \\par ");
      }
    }
    // The block already holds the title and headings, so it is added only when the failures carry
    // some weight.
    if (num != 0) listing += block;
    // Percentage divides by den, so a milestone with no assessed weight gets a text in place of
    // figures.
    if (den != 0) {
      report += title + QLatin1String(" (") + RoundedCount(num) + QLatin1Char('/') +
                RoundedCount(den) + QLatin1String("):\t") + Percentage(num, den) +
                QLatin1String("% ") + FormatConfidenceInterval(den, num) + QLatin1String("\\par ");
    } else {
      report += title + QLatin1String(" (") + Rtf(SurveyText::MilestoneNotAssessed) +
                QLatin1String(")\\par ");
      anyNotAssessed = true;
    }
  }

  // Composite: a child counts when assessed for at least one milestone whose
  // window has ended, and fails when any of those is a failure.
  double den = 0;
  double num = 0;
  for (int r = 1; r <= lastRow; ++r) {
    const double m = months[static_cast<size_t>(r)];
    if (m == MISSING_VALUE || m > kLastMonth) continue;
    // Counts milestones, not weight: the child enters the composite once with its own weight,
    // however many milestones it failed. A child younger than 9.4 months has passed no window,
    // stays at 0 and is left out.
    int assessed = 0;
    bool failed = false;
    for (const Milestone& milestone : kMilestones) {
      if (m < milestone.windowEnd) continue;
      const Code code = ReadCode(table.text(milestone.column, r));
      if (code == Code::NotAssessed) continue;
      ++assessed;
      failed = failed || code == Code::Failed;
    }
    if (assessed == 0) continue;
    den += weights[static_cast<size_t>(r)];
    if (failed) num += weights[static_cast<size_t>(r)];
  }
  if (den != 0) {
    report += QLatin1String("\\par ") + Rtf(SurveyText::MilestoneComposite) + QLatin1Char(' ') +
              RoundedCount(num) + QLatin1String(" / ") + RoundedCount(den) + QLatin1Char('\t') +
              Percentage(num, den) + QLatin1String("% ") + FormatConfidenceInterval(den, num) +
              QLatin1String("\\par ");
  }

  report += QLatin1String(" \\par ");
  // One note serves all the milestones marked as not assessed above.
  if (anyNotAssessed) {
    report += Rtf(SurveyText::MilestoneNotAssessedNote) + QLatin1String(" \\par ");
  }
  report += listing;
  report += QLatin1String("\\par\\pard\\par ");
  return report;
}

}  // namespace

// Ages and weights are read once; every milestone passes over them.
QString BuildMilestoneReport(const TextTable& table) {
  using namespace SurveyColumn;
  // A negative count would turn into a huge size in the casts below.
  const int rows = std::max(table.rowCount(), 0);
  // Entry 0 is not read by BuildReport; it is there to keep the index equal to the table row.
  std::vector<double> months(static_cast<size_t>(rows), MISSING_VALUE);
  std::vector<double> weights(months.size(), 1.0);
  for (int r = 1; r < rows; ++r) {
    months[static_cast<size_t>(r)] = ParseReal(table.text(Months, r));
    weights[static_cast<size_t>(r)] = ChildWeight(table.text(WeightFactor, r));
  }
  return BuildReport(table, months, weights);
}

QString BuildMilestoneReport(const Survey& survey) {
  using namespace SurveyColumn;
  const TextTable& table = survey.table;
  const int rows = std::max(table.rowCount(), 0);
  std::vector<double> months(static_cast<size_t>(rows), MISSING_VALUE);
  std::vector<double> weights(months.size(), 1.0);
  for (int r = 1; r < rows; ++r) {
    const auto i = static_cast<size_t>(r);
    // A row without a current state is read from its cell texts, just as the other overload reads
    // every row.
    if (const SurveyRowState* state = CurrentRowState(survey, r)) {
      months[i] = state->months;
      const double w = state->weightFactor;
      // A missing or negative factor counts as weight 1, while 0 is kept and adds nothing to the
      // sums.
      weights[i] = w != MISSING_VALUE && w >= 0 ? w : 1.0;
    } else {
      months[i] = ParseReal(table.text(Months, r));
      weights[i] = ChildWeight(table.text(WeightFactor, r));
    }
  }
  return BuildReport(table, months, weights);
}

// The added brace ends the group that Header opened, so this is applied once, to a finished
// report.
QByteArray MilestoneReportFileBytes(const QString& report) {
  return ToCp1252(report) + QByteArrayLiteral("}\r\n");
}
