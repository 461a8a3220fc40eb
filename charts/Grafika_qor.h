// The growth chart window: one indicator of one child against the reference
// curves of the growth standard or the NCHS 1977 reference, for the
// measurement handed over by the opener or for every visit of the
// assessment window's visit table.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

#include "growth_curves.h"

class ChartVisitSource;
class QGroupBox;
class QLabel;
class QPaintDevice;
class QPushButton;
class QRadioButton;
class QScrollArea;

class TGrafikmensor_qor : public QWidget {
  Q_OBJECT

 public:
  // Reads the hand-over (ChartCode, ChartMode, ActiveModule, CalcRecord,
  // ReferenceSelector), draws the first chart and shows itself. `visits` is
  // the assessment window in "multi" mode, nullptr from the calculator; when
  // it is also a QObject the chart notices its end.
  explicit TGrafikmensor_qor(ChartVisitSource* visits = nullptr, QWidget* parent = nullptr);
  ~TGrafikmensor_qor() override;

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
  void buildLayout();

  ChartVisitSource* visits_ = nullptr;
  SavedInputs saved_;
  QImage image_;
  std::unique_ptr<GrowthChart> chart_;

  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QRadioButton* RadioButton7 = nullptr;
  QRadioButton* RadioButton4 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* RadioButton5 = nullptr;
  QRadioButton* RadioButton6 = nullptr;
  QGroupBox* GroupBox5 = nullptr;
  QRadioButton* g_op = nullptr;
  QRadioButton* g_mp = nullptr;
  QPushButton* Clip_button = nullptr;
  QPushButton* Print = nullptr;
  QPushButton* BitBtn1 = nullptr;
};

// Creates and shows a new chart window (deleted when closed) from the
// current hand-over values. The calculator passes no source; the assessment
// window passes itself.
TGrafikmensor_qor* OpenGrowthChart(ChartVisitSource* visits = nullptr);

// Where PrintClick draws. By default the system's default printer, and a PDF
// in the program folder, opened in the desktop's viewer, when there is none.
// Tests pass a device of their own (not owned), or nullptr for "no printer";
// std::nullopt restores the default.
void SetChartPrinterForTesting(std::optional<QPaintDevice*> device);

// Name of the PDF written when the machine has no printer.
inline constexpr const char* kChartPdfName = "growth_chart.pdf";
