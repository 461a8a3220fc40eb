// The two prevalence reports of a survey (the standard tables with 95%
// confidence intervals, and the compact database report), and the same
// figures as tidy TSV for scripts.
//
// Reports are built from a survey table whose rows have been recomputed
// (z-scores and FLAG as the row computation writes them). The labels come
// from the language table.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "common/text_table.h"
#include "survey/survey_data.h"
#include "survey/survey_statistics.h"
#include "survey/wasting_statistics.h"

// What a report reads besides the table. For the database report the flag
// mode is always off ("Only with flag = 0" is unticked by that report).
struct SurveyReportInput {
  AgeGroups ageGroups = DefaultAgeGroups();
  StatisticsOptions statistics;
  // Told "Processing: All children", "Processing: Male children",
  // "Processing: Female children" and "Processing: Clusters" as the report
  // gets there (the window shows them in its caption).
  std::function<void(const QString&)> progress;
};

// The input as the survey window hands it over for `survey`: the file's age
// groups, the reference, the flag mode, and the plausible range of each
// z-score from its variable list entry.
SurveyReportInput SurveyReportInputFor(const Survey& survey, char reference, bool flagZeroOnly);

inline constexpr const char* kSurveyReportFileName = "Mensor_db.txt";

// The standard report: "Detailed tables with 95% confidence intervals".
QString BuildStandardReport(const TextTable& table, const SurveyReportInput& input);
// The database report titled "Kelvora", without intervals; flag mode off.
QString BuildDatabaseReport(const TextTable& table, const SurveyReportInput& input);

// The bytes of Mensor_db.txt for a report text: Windows-1252 and the final
// line end the spreadsheet export adds.
QByteArray SurveyReportFileBytes(const QString& report);
// Puts the report into ReportBuffer, writes Mensor_db.txt into the program
// folder and opens it in the spreadsheet program. False when it could not
// be written (the user has been told).
bool OpenSurveyReport(const QString& report);

// One figure set of the standard report: an indicator, a set of children
// and an age range (the total, or one age group).
struct StatisticsRecord {
  Indicator indicator = Indicator::Whz;
  SurveySet set;
  bool total = true;  // the "Total" row; otherwise `ages` is its age group
  AgeRange ages;
  bool longRow = false;  // also above +1, +2, +3 SD
  StatisticsResult result;
  std::optional<WastingIndicator> wasting{};  // MUAC or combined wasting, not `indicator`
};

// Every figure set the standard report shows, in report order: sets all,
// boys, girls by indicator and age; then by indicator every cluster with
// children. After the z-score tables of each set come MUAC and combined
// wasting (children of 6 to 59 months: their age rows are the age groups'
// parts within that range).
std::vector<StatisticsRecord> StandardReportStatistics(
    const SurveySample& sample, const AgeGroups& groups,
    const std::function<void(const QString&)>& progress = {});
std::vector<StatisticsRecord> StandardReportStatistics(const TextTable& table,
                                                       const SurveyReportInput& input);

// Tidy TSV: a header line, then one line per record with indicator, set
// ("all", "boys", "girls", "cluster:N"), age_group ("total" or
// "lower-upper"), the weighted sums, mean and sd, and proportion and
// interval bounds for each of L3, L2, H1, H2, H3. Unrounded ("%.10g", '.'
// always); what the report leaves out is an empty cell. Line feeds.
QString FormatStatisticsTsv(const std::vector<StatisticsRecord>& records);
