#include "survey/ui/results_chart.h"

#include <QWidget>

#include "survey_charts/survey_chart_view.h"

SurveyChartView* ReplaceWithChartView(QWidget* placeholder) {
  auto* view = new SurveyChartView(placeholder->parentWidget());
  view->move(placeholder->pos());
  view->setObjectName(placeholder->objectName());
  view->show();
  delete placeholder;
  return view;
}

void RedrawResultsChart(SurveyChartView& view, const Survey& survey, ResultsIndicator indicator,
                        ResultsGrouping grouping, char reference) {
  SurveyChartRequest request;
  switch (indicator) {
    case ResultsIndicator::Whz:
      request.indicator = Indicator::Whz;
      break;
    case ResultsIndicator::Haz:
      request.indicator = Indicator::Haz;
      break;
    case ResultsIndicator::Waz:
      request.indicator = Indicator::Waz;
      break;
    case ResultsIndicator::Baz:
      request.indicator = Indicator::Baz;
      break;
  }
  switch (grouping) {
    case ResultsGrouping::All:
      request.grouping = SurveyChartGrouping::All;
      break;
    case ResultsGrouping::Sex:
      request.grouping = SurveyChartGrouping::Sex;
      break;
    case ResultsGrouping::Cluster:
      request.grouping = SurveyChartGrouping::Cluster;
      break;
    case ResultsGrouping::Age:
      request.grouping = SurveyChartGrouping::Age;
      break;
  }
  request.reference = reference;
  view.Redraw(survey, request);
}

void CopyResultsChart(const SurveyChartView& view) { view.CopyToClipboard(); }
