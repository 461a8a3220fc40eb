// Handing the survey reports to the spreadsheet program and the word
// processor: the only part of the survey logic that can show a message, so
// it lives apart from what the batch tool links.
#include "milestone_report.h"
#include "reports.h"
#include "survey_report.h"

bool OpenSurveyReport(const QString& report) {
  ReportBuffer = report;
  return OpenInExcel(QString::fromLatin1(kSurveyReportFileName));
}

bool OpenMilestoneReport(const QString& report) {
  ReportBuffer = report;
  return OpenInWordProcessor(QString::fromLatin1(kMilestoneReportFileName));
}
