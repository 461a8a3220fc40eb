/*
 * Shows the milestone chart from its snapshot and hands it to the clipboard or a printer. The
 * constructor draws it once into image_, which feeds both the label and the clipboard. Printing
 * does not enlarge that picture: drawChart runs again on the printing device at the print scale.
 * The sender passed to drawChart selects the scale.
 */
#include "milestones/ui/milestone_chart_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <memory>

#include "charts/chart_printing.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/help.h"
#include "common/language_entries.h"
#include "common/ui/form_captions.h"
#include "ui_milestone_chart_window.h"
#include "widgets/form_kit.h"

namespace {

// An empty optional means no override, which differs from an override holding a null pointer.
std::optional<QPaintDevice*> g_printerOverride;

}  // namespace

void SetMilestonePrinterForTesting(std::optional<QPaintDevice*> device) {
  g_printerOverride = device;
}

MilestoneChartWindow::MilestoneChartWindow(const MilestoneChartData& data, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      data_(data),
      ui_(std::make_unique<Ui::MilestoneChartWindow>()) {
  ui_->setupUi(this);
  ApplyFormCaptions(this, "MilestoneChartWindow");
  // These must be set before showChart, which writes to the buttons and the label and compares the
  // sender with Print.
  Image1 = ui_->Image1;
  Button1 = ui_->Button1;
  Print = ui_->Print;
  connect(Button1, &QPushButton::clicked, this, &MilestoneChartWindow::onClipboardClicked);
  connect(Print, &QPushButton::clicked, this, &MilestoneChartWindow::onPrintClicked);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &QWidget::close);
  showChart();
  FixLaidOutSize(this);
  // Centring uses half the window's size, so it comes after the picture and the layout are
  // settled.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

MilestoneChartWindow::~MilestoneChartWindow() = default;

void MilestoneChartWindow::showChart() {
  image_ = NewMilestoneImage(1);
  drawChart(this, &image_);
  Button1->setText(LangOr(LangText::ChartClipboard));
  Print->setText(LangOr(LangText::ChartPrint));
}

bool MilestoneChartWindow::drawChart(QObject* sender, QPaintDevice* canvas) {
  ScaleFactor = sender == Print ? kMilestonePrintScale : 1;
  QPainter painter;
  if (!painter.begin(canvas)) return false;
  PaintMilestoneChart(BuildMilestoneChart(data_), painter, ScaleFactor);
  // Painting must end before the image is turned into a pixmap. The label is refreshed only for
  // the window's own image, so printing leaves the screen as it was.
  painter.end();
  if (canvas == &image_) Image1->setPixmap(QPixmap::fromImage(image_));
  return true;
}

void MilestoneChartWindow::onPrintClicked() {
  const ChartPrintResult printed =
      PrintChartPage(windowTitle(), QString::fromLatin1(kMilestonePdfName), g_printerOverride,
                     [this](QPaintDevice* device) { return drawChart(Print, device); });
  if (printed.outcome == ChartPrintResult::Outcome::Printed) return;
  if (printed.outcome == ChartPrintResult::Outcome::PdfFailed) {
    Dialogs::Inform(LangOr(LangText::CannotWrite).arg(printed.pdfPath), Dialogs::Icon::Warning);
    return;
  }
  // No printer on this machine: the page went into a PDF for the viewer.
  OpenUrl(QUrl::fromLocalFile(printed.pdfPath));
}

void MilestoneChartWindow::onClipboardClicked() {
  QGuiApplication::clipboard()->setImage(image_);
  Dialogs::Inform(LangOr(LangText::ChartCopied), Dialogs::Icon::Information);
}

// The window has no parent and deletes itself when closed, so the returned pointer is valid only
// until then and the caller must not delete it afterwards.
MilestoneChartWindow* OpenMilestoneChart(const MilestoneChartData& data) {
  auto* chart = new MilestoneChartWindow(data);
  chart->setAttribute(Qt::WA_DeleteOnClose);
  chart->show();
  return chart;
}
