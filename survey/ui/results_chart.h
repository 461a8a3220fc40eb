// The results page's chart for the survey window.
#pragma once

class QWidget;
class SurveyChartView;

// The chart picture in place of `placeholder` (same parent, place in the
// layout and object name); the placeholder is deleted.
SurveyChartView* ReplaceWithChartView(QWidget* placeholder);

// The picture onto the clipboard, with its confirmation.
void CopyResultsChart(const SurveyChartView& view);
