// The survey's motor-milestone report (Mensor_MM.rtf): for each of the six
// milestones the prevalence of failure among the children old enough to
// have achieved it (from the end of its window of achievement up to 24
// months), the composite of all six, and the list of non-achievers.
#pragma once

#include <QByteArray>
#include <QString>

#include "common/rtf.h"  // RtfEscape, for the texts the report inserts
#include "common/text_table.h"
#include "survey/survey_data.h"

inline constexpr const char* kMilestoneReportFileName = "Mensor_MM.rtf";

// The report as RTF text without its final closing brace (the form
// ReportBuffer holds), from the survey table's rows 1 .. rowCount() - 1.
// Titles come from the language table.
QString BuildMilestoneReport(const TextTable& table);
// The same from a survey: ages and weights from the rows' current state
// (the texts of a row changed since its check), the same report.
QString BuildMilestoneReport(const Survey& survey);

// The bytes of Mensor_MM.rtf: the text in Windows-1252 with the closing
// brace and line end the word-processor hand-over adds.
QByteArray MilestoneReportFileBytes(const QString& report);
// Puts the report into ReportBuffer, writes Mensor_MM.rtf into the program
// folder and opens it in the word processor. False when it could not be
// written (the user has been told).
bool OpenMilestoneReport(const QString& report);
