// The windows-of-achievement chart of the motor milestones: six bars over
// the age axis, coloured by the child's status at the visit shown in the
// milestones window, on screen, on the printer and on the clipboard.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "milestones/milestone_chart.h"

class QLabel;
class QPaintDevice;
class QPushButton;
namespace Ui {
class MilestoneChartWindow;
}

// Draws what it was given when it was opened and keeps it: it needs none
// of the windows it came from, which may close before it does.
class MilestoneChartWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MilestoneChartWindow(const MilestoneChartData& data, QWidget* parent = nullptr);
  ~MilestoneChartWindow() override;

  // The whole chart on the device; the Print button as sender means the
  // printer's scale. False when the device cannot be painted on.
  bool drawChart(QObject* sender, QPaintDevice* canvas);
  void onPrintClicked();
  void onClipboardClicked();

  const QImage& image() const { return image_; }
  const MilestoneChartData& data() const { return data_; }

 private:
  void showChart();

  const MilestoneChartData data_;
  std::unique_ptr<Ui::MilestoneChartWindow> ui_;
  QImage image_;
  QLabel* Image1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Print = nullptr;
};

// Creates and shows a chart window that frees itself when closed.
MilestoneChartWindow* OpenMilestoneChart(const MilestoneChartData& data);

// Where onPrintClicked draws: the default printer, or a PDF in the program
// folder, opened in the desktop's viewer, when there is none. Tests pass a
// device of their own (not owned) or nullptr for "no printer";
// std::nullopt restores the default.
void SetMilestonePrinterForTesting(std::optional<QPaintDevice*> device);

inline constexpr const char* kMilestonePdfName = "milestone_chart.pdf";
