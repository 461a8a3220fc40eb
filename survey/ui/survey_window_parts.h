// What the survey window's source files share among themselves; not for
// other code.
#pragma once

#include <QString>
#include <vector>

#include "engine/reference_table.h"
#include "survey/survey_file.h"

namespace SurveyWindowParts {

// The fields of an entry of the variable view.
constexpr int kVariableFields = 6;

// Pixel width of a table column.
int SurveyColumnWidth(int column);

// The problems of a survey file as one message, the first dozen listed.
QString DescribeProblems(const std::vector<SurveyProblem>& problems);

// The table of the four further indicators, when its file was loaded.
const AdditionalReferenceTableData* MoreTable();

}  // namespace SurveyWindowParts
