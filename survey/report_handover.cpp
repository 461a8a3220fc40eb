// Handing the survey reports to the spreadsheet program and the word
// processor: the only part of the survey logic that can show a message, so
// it lives apart from what the batch tool links.
#include "common/dialogs.h"
#include "common/reports.h"
#include "survey/milestone_report.h"
#include "survey/survey_report.h"

namespace {

void AskToClose(const QString& text) { Dialogs::Inform(text, Dialogs::Icon::Information); }

bool Show(const ReportOutcome& outcome) {
  if (!outcome.error.isEmpty()) Dialogs::Inform(outcome.error, Dialogs::Icon::Critical);
  if (!outcome.notice.isEmpty()) Dialogs::Inform(outcome.notice, Dialogs::Icon::Information);
  return outcome.written;
}

}  // namespace

bool OpenSurveyReport(const QString& report) {
  ReportBuffer = report;
  return Show(OpenInExcel(QString::fromLatin1(kSurveyReportFileName), AskToClose));
}

bool OpenMilestoneReport(const QString& report) {
  ReportBuffer = report;
  return Show(OpenInWordProcessor(QString::fromLatin1(kMilestoneReportFileName), AskToClose));
}
