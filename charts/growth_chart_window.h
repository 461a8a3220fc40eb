// The growth chart window: one indicator of one child against the reference
// curves of the growth standard or the NCHS 1977 reference, for the
// measurement handed over by the opener or for every visit of the
// assessment window's visit table.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

#include "charts/growth_curves.h"

class ChartVisitSource;
class QPaintDevice;
class QRadioButton;
namespace Ui {
class GrowthChartWindow;
}

// Lifetime: like every window opened from another, the chart is created
// with new by its opener (OpenGrowthChart) and deletes itself when closed;
// its owner may go first and is therefore forgotten when it ends.
// The layout is growth_chart_window.ui; this class holds the behaviour.
class GrowthChartWindow : public QWidget {
  Q_OBJECT

 public:
  // Draws the first chart of the request and shows itself. The request's
  // visits are the assessment window's in "multi" mode, nullptr from the
  // calculator; when they are also a QObject the chart notices its end.
  explicit GrowthChartWindow(const ChartRequest& request, QWidget* parent = nullptr);
  ~GrowthChartWindow() override;

  // Draws the whole chart for the current code onto the device; the
  // Print button as sender means the printer's scale. False when the device
  // cannot be painted on.
  bool DrawSign(QObject* sender, QPaintDevice* canvas);
  // Rebuilds the code (and ChartCode) from the radio buttons and redraws.
  void RadioButton1Click();
  void PrintClick();
  void Clip_buttonClick();

  const QImage& image() const { return image_; }
  const SavedInputs& savedInputs() const { return request_.saved; }
  const ChartRequest& request() const { return request_; }
  // What the last drawing placed (curves, the child's marks, messages).
  const GrowthChart& lastChart() const { return *chart_; }

 private:
  void FormCreate();
  QRadioButton* indicatorButton(Indicator indicator, bool standing) const;

  std::unique_ptr<Ui::GrowthChartWindow> ui_;
  // Its visits are emptied when their owner ends.
  ChartRequest request_;
  QImage image_;
  std::unique_ptr<GrowthChart> chart_;
};

// Creates and shows a new chart window (deleted when closed) for the
// request, after handing it over through the shared globals as well
// (ChartCode, ChartMode, ActiveModule, ReferenceSelector, CalcRecord).
GrowthChartWindow* OpenGrowthChart(const ChartRequest& request);

// Where PrintClick draws. By default the system's default printer, and a PDF
// in the program folder, opened in the desktop's viewer, when there is none.
// Tests pass a device of their own (not owned), or nullptr for "no printer";
// std::nullopt restores the default.
void SetChartPrinterForTesting(std::optional<QPaintDevice*> device);

// Name of the PDF written when the machine has no printer.
inline constexpr const char* kChartPdfName = "growth_chart.pdf";
