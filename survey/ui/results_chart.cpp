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

void CopyResultsChart(const SurveyChartView& view) { view.CopyToClipboard(); }
