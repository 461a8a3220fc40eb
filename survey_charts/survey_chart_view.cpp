/*
 * Turns a survey chart's drawing commands into an image, and shows or copies that image. The
 * widget keeps the last chart and its picture, so repainting and copying never rebuild the chart;
 * only Redraw replaces them.
 */
#include "survey_charts/survey_chart_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "charts/chart_painting.h"
#include "common/dialogs.h"
#include "common/language_entries.h"

QImage PaintSurveyChart(const SurveyChart& chart, int scaleFactor) {
  QImage image = NewChartImage(QSize(kSurveyChartWidth, kSurveyChartHeight), scaleFactor);
  QPainter painter(&image);
  // The image and the painting must get the same scale factor, or the drawing would not fit its
  // canvas.
  PaintChart(chart.ops, painter, scaleFactor);
  return image;
}

QImage DrawSurveyChart(const Survey& survey, const SurveyChartRequest& request, int scaleFactor) {
  return PaintSurveyChart(BuildSurveyChart(survey, request), scaleFactor);
}

void CopySurveyChartToClipboard(const QImage& image) {
  QGuiApplication::clipboard()->setImage(image);
  Dialogs::Inform(LangOr(LangText::ChartCopied));
}

SurveyChartView::SurveyChartView(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSurveyChartWidth, kSurveyChartHeight);
  // Gives paintEvent a picture to draw before the first Redraw.
  image_ = NewChartImage(QSize(kSurveyChartWidth, kSurveyChartHeight), 1);
}

// The returned reference is to the widget's own chart, which the next Redraw overwrites.
const SurveyChart& SurveyChartView::Redraw(const Survey& survey,
                                           const SurveyChartRequest& request) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  chart_ = BuildSurveyChart(survey, request);
  image_ = PaintSurveyChart(chart_, 1);
  // Restored before the messages below, so that no dialog opens under the wait cursor.
  QGuiApplication::restoreOverrideCursor();
  update();
  for (int i = 0; i < chart_.tooFewMessages; ++i)
    Dialogs::Inform(LangOr(LangText::SurveyChartTooFew));
  return chart_;
}

void SurveyChartView::CopyToClipboard() const { CopySurveyChartToClipboard(image_); }

void SurveyChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}
