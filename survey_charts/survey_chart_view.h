// The results page's chart picture: the survey's distribution or bar chart
// painted into an image of 449 x 345 (times a scale), and its copy to the
// clipboard.
//
// How the survey window uses it: put a SurveyChartView where the form has
// its 449 x 345 picture. drawResultsChart (any grouping or indicator
// choice, and on showing the results page) calls
//   view->Redraw(survey, {indicator, grouping, reference});
// with the window's Survey as it is (the table needs no copy or recoding:
// the charts read "m"/"1" and "f"/"2" alike and change nothing).
// Redraw shows the "too few children" message itself, through the dialog
// seam, once for each curve that has too few values. copyChart
// calls view->CopyToClipboard(), which copies the picture and shows the
// confirmation text. Without the widget, DrawSurveyChart gives the picture
// at any scale.
#pragma once

#include <QImage>
#include <QWidget>

#include "survey_charts/survey_charts.h"

// The chart's commands played on a white image of 449 x 345 x scale.
QImage PaintSurveyChart(const SurveyChart& chart, int scaleFactor = 1);
QImage DrawSurveyChart(const Survey& survey, const SurveyChartRequest& request,
                       int scaleFactor = 1);

// Puts the picture on the clipboard and tells the user so (text 838).
void CopySurveyChartToClipboard(const QImage& image);

class SurveyChartView : public QWidget {
  Q_OBJECT

 public:
  explicit SurveyChartView(QWidget* parent = nullptr);

  // Builds and paints the chart; shows the message when there were too few
  // children. Returns the chart's figures.
  const SurveyChart& Redraw(const Survey& survey, const SurveyChartRequest& request);
  void CopyToClipboard() const;

  const QImage& image() const { return image_; }
  const SurveyChart& chart() const { return chart_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SurveyChart chart_;
  QImage image_;
};
