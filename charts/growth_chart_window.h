// The growth chart window: one indicator of one child against the reference
// curves of the growth standard or the NCHS 1977 reference, for the
// measurement handed over by the opener or for every visit of the
// assessment window's visit table.
#pragma once

#include <QImage>
#include <QPointer>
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
// its owner may go first and is therefore only held through a QPointer.
// The layout is growth_chart_window.ui; this class holds the behaviour.
class GrowthChartWindow : public QWidget {
  Q_OBJECT

 public:
  // Reads the hand-over (ChartCode, ChartMode, ActiveModule, CalcRecord,
  // ReferenceSelector), draws the first chart and shows itself. `visits` is
  // the assessment window in "multi" mode, nullptr from the calculator; when
  // it is also a QObject the chart notices its end.
  explicit GrowthChartWindow(ChartVisitSource* visits = nullptr, QWidget* parent = nullptr);
  ~GrowthChartWindow() override;

  // Draws the whole chart for the current ChartCode onto the device; the
  // Print button as sender means the printer's scale. False when the device
  // cannot be painted on.
  bool DrawSign(QObject* sender, QPaintDevice* canvas);
  // Rebuilds ChartCode from the radio buttons and redraws.
  void RadioButton1Click();
  void PrintClick();
  void Clip_buttonClick();

  const QImage& image() const { return image_; }
  const SavedInputs& savedInputs() const { return saved_; }
  // What the last drawing placed (curves, the child's marks, messages).
  const GrowthChart& lastChart() const { return *chart_; }

 private:
  void FormCreate();
  // Room for every caption of the Indicator group.
  void layOutIndicatorGroup();
  // The four further indicators in one column, and room for them beside
  // the other groups.
  void layOutFurtherGroup();
  QRadioButton* indicatorButton(Indicator indicator, bool standing) const;
  // The opener's visit table while the opener is there.
  const ChartVisitSource* visits() const;

  std::unique_ptr<Ui::GrowthChartWindow> ui_;
  // The source and, when it is a QObject, the same object watched for its end.
  ChartVisitSource* visits_ = nullptr;
  QPointer<QObject> visitsOwner_;
  bool visitsWatched_ = false;
  SavedInputs saved_;
  QImage image_;
  std::unique_ptr<GrowthChart> chart_;
};

// Creates and shows a new chart window (deleted when closed) from the
// current hand-over values. The calculator passes no source; the assessment
// window passes itself.
GrowthChartWindow* OpenGrowthChart(ChartVisitSource* visits = nullptr);

// Where PrintClick draws. By default the system's default printer, and a PDF
// in the program folder, opened in the desktop's viewer, when there is none.
// Tests pass a device of their own (not owned), or nullptr for "no printer";
// std::nullopt restores the default.
void SetChartPrinterForTesting(std::optional<QPaintDevice*> device);

// Name of the PDF written when the machine has no printer.
inline constexpr const char* kChartPdfName = "growth_chart.pdf";
