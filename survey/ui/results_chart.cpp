/*
 * Puts a chart view where a placeholder widget stood and hands the copy command on to that view.
 */
#include "survey/ui/results_chart.h"

#include <QLayout>
#include <QLayoutItem>
#include <QWidget>

#include "survey_charts/survey_chart_view.h"

// The placeholder must have a parent widget, and its pointer is no longer valid afterwards.
SurveyChartView* ReplaceWithChartView(QWidget* placeholder) {
  auto* view = new SurveyChartView(placeholder->parentWidget());
  view->setObjectName(placeholder->objectName());
  // In the placeholder's place in the page's layout, or where it stood.
  QLayout* layout = placeholder->parentWidget()->layout();
  // replaceWidget hands over the placeholder's old layout item, which must be deleted here.
  if (QLayoutItem* old = layout != nullptr ? layout->replaceWidget(placeholder, view) : nullptr)
    delete old;
  else
    view->move(placeholder->pos());
  view->show();
  delete placeholder;
  return view;
}

void CopyResultsChart(const SurveyChartView& view) { view.CopyToClipboard(); }
