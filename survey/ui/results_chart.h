// The results page's chart for the survey window. Apart from the window's
// own file, since the statistics' indicator names clash with the indicator
// panel's: the window chooses by position.
#pragma once

#include "survey/survey_data.h"

class QWidget;
class SurveyChartView;

// The chart picture in place of `placeholder` (same parent, place and
// object name); the placeholder is deleted.
SurveyChartView* ReplaceWithChartView(QWidget* placeholder);

// The choices as the results page lists them.
enum class ResultsIndicator { Whz, Haz, Waz, Baz };
enum class ResultsGrouping { All, Sex, Cluster, Age };

// Builds and shows the chart (and its "too few children" messages).
void RedrawResultsChart(SurveyChartView& view, const Survey& survey, ResultsIndicator indicator,
                        ResultsGrouping grouping, char reference);

// The picture onto the clipboard, with its confirmation.
void CopyResultsChart(const SurveyChartView& view);
