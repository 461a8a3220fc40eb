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

namespace {

std::optional<QPaintDevice*> g_printerOverride;

const QString kCaption = QStringLiteral("Graph Motor Milestones");

}  // namespace

void SetMilestonePrinterForTesting(std::optional<QPaintDevice*> device) {
  g_printerOverride = device;
}

MilestoneChartWindow::MilestoneChartWindow(const MilestoneChartData& data, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      data_(data) {
  setObjectName("MMform");
  setWindowTitle(kCaption);
  setFixedSize(667, 540);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(20, 8, kMilestoneImageWidth, kMilestoneImageHeight);
  Button1 = new QPushButton(this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(396, 481, 75, 25);
  Print = new QPushButton(this);
  Print->setObjectName("Print");
  Print->setGeometry(481, 481, 80, 25);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName("BitBtn1");
  close->setGeometry(569, 481, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &MilestoneChartWindow::Button1Click);
  connect(Print, &QPushButton::clicked, this, &MilestoneChartWindow::PrintClick);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  FormCreate();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

MilestoneChartWindow::~MilestoneChartWindow() = default;

void MilestoneChartWindow::FormCreate() {
  image_ = NewMilestoneImage(1);
  DrawSign(this, &image_);
  Button1->setText(LangOr(LangText::ChartClipboard));
  Print->setText(LangOr(LangText::ChartPrint));
}

bool MilestoneChartWindow::DrawSign(QObject* sender, QPaintDevice* canvas) {
  ScaleFactor = sender == Print ? kMilestonePrintScale : 1;
  QPainter painter;
  if (!painter.begin(canvas)) return false;
  PaintMilestoneChart(BuildMilestoneChart(data_), painter, ScaleFactor);
  painter.end();
  if (canvas == &image_) Image1->setPixmap(QPixmap::fromImage(image_));
  return true;
}

void MilestoneChartWindow::PrintClick() {
  const ChartPrintResult printed =
      PrintChartPage(kCaption, QString::fromLatin1(kMilestonePdfName), g_printerOverride,
                     [this](QPaintDevice* device) { return DrawSign(Print, device); });
  if (printed.outcome == ChartPrintResult::Outcome::Printed) return;
  if (printed.outcome == ChartPrintResult::Outcome::PdfFailed) {
    Dialogs::Inform(QStringLiteral("Cannot write %1.").arg(printed.pdfPath),
                    Dialogs::Icon::Warning);
    return;
  }
  // No printer on this machine: the page went into a PDF for the viewer.
  OpenUrl(QUrl::fromLocalFile(printed.pdfPath));
}

void MilestoneChartWindow::Button1Click() {
  QGuiApplication::clipboard()->setImage(image_);
  Dialogs::Inform(LangOr(LangText::ChartCopied), Dialogs::Icon::Information);
}

MilestoneChartWindow* OpenMilestoneChart(const MilestoneChartData& data) {
  auto* chart = new MilestoneChartWindow(data);
  chart->setAttribute(Qt::WA_DeleteOnClose);
  chart->show();
  return chart;
}
