/*
 * Shows a growth chart in a window of its own, lets the user switch indicator, presentation and
 * number of points, and sends the chart to a printer, a PDF or the clipboard. The opener's choice
 * arrives in globals such as ChartCode, ChartMode, ReferenceSelector and CalcRecord, which must be
 * set before the window is constructed. Each radio choice goes through RadioButton1Click, which
 * rebuilds ChartCode, and then DrawSign, which builds the chart from the globals and paints it.
 * Screen and print share DrawSign and differ in the canvas and the scale.
 */
#include "Grafika_qor.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QUrl>

#include "chart_painting.h"
#include "chart_source.h"
#include "dialogs.h"
#include "files.h"
#include "handover.h"
#include "help.h"
#include "indicators.h"
#include "reference_table.h"

namespace {

constexpr int kClientWidth = 683;
constexpr int kClientHeight = 500;
constexpr int kPrintScale = 7;

// Has three states: empty uses the machine's default printer, a device replaces it, and a held
// null pointer acts as a machine without a printer, which leads PrintClick to the PDF.
std::optional<QPaintDevice*> g_printerOverride;

// Coordinates are relative to the parent. Radio buttons with the same parent exclude each other,
// so the group box passed here also decides which buttons form one choice.
QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& text, int x, int y,
                        int width) {
  auto* radio = new QRadioButton(text, parent);
  radio->setObjectName(QString::fromLatin1(name));
  radio->setGeometry(x, y, width, 17);
  return radio;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& title, const QRect& rect) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(QString::fromLatin1(name));
  group->setGeometry(rect);
  return group;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(x, y, 80, 25);
  return button;
}

}  // namespace

// The device is not owned and has to outlive any printing done with it; passing an empty optional
// brings the default printer back.
void SetChartPrinterForTesting(std::optional<QPaintDevice*> device) { g_printerOverride = device; }

TGrafikmensor_qor::TGrafikmensor_qor(ChartVisitSource* visits, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      visits_(visits) {
  setObjectName(QStringLiteral("Grafikmensor_qor"));
  // The assessment window may close while its chart is still open.
  if (auto* owner = dynamic_cast<QObject*>(visits))
    connect(owner, &QObject::destroyed, this, [this] { visits_ = nullptr; });
  // The widgets must exist first, because FormCreate sets their texts and draws into Image.
  buildLayout();
  FormCreate();
}

TGrafikmensor_qor::~TGrafikmensor_qor() = default;

void TGrafikmensor_qor::buildLayout() {
  // All positions are fixed pixels in this area. The last button, for example, starts at 475 and
  // is 25 high, which ends exactly at the height of 500.
  setFixedSize(kClientWidth, kClientHeight);
  // The designed captions fit their buttons in an 8-point sans serif.
  setFont(QFont(QStringLiteral("Liberation Sans"), 8));

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setGeometry(0, 0, kClientWidth, 409);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setBackgroundRole(QPalette::Base);
  QPalette white = ScrollBox1->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Window, Qt::white);
  ScrollBox1->setPalette(white);
  // Created without a parent; the scroll area takes ownership in setWidget below.
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  content->setPalette(white);
  // The margins of 18 and 9 match the image's offset, so the whole image lies inside the scrolled
  // area.
  content->setFixedSize(18 + kChartImageWidth, 9 + kChartImageHeight);
  Image = new QLabel(content);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setGeometry(18, 9, kChartImageWidth, kChartImageHeight);
  ScrollBox1->setWidget(content);

  GroupBox1 = MakeGroup(this, "GroupBox1", QStringLiteral(" Indicator "), QRect(4, 424, 301, 73));
  RadioButton3 = MakeRadio(GroupBox1, "RadioButton3", "Weight-for-length", 4, 21, 104);
  RadioButton7 = MakeRadio(GroupBox1, "RadioButton7", "Weight-for-height", 110, 21, 104);
  RadioButton4 = MakeRadio(GroupBox1, "RadioButton4", "BMI-for-age", 216, 21, 82);
  RadioButton2 = MakeRadio(GroupBox1, "RadioButton2", "Length/height-for-age", 4, 45, 150);
  RadioButton1 = MakeRadio(GroupBox1, "RadioButton1", "Weight-for-age", 166, 45, 130);
  // The defaults are checked before FormCreate connects the buttons, so they start no redraw.
  RadioButton1->setChecked(true);

  GroupBox2 =
      MakeGroup(this, "GroupBox2", QStringLiteral(" Presentation "), QRect(312, 424, 103, 73));
  RadioButton5 = MakeRadio(GroupBox2, "RadioButton5", "z-scores", 8, 21, 90);
  RadioButton6 = MakeRadio(GroupBox2, "RadioButton6", "Percentiles", 8, 45, 90);
  RadioButton5->setChecked(true);

  GroupBox5 = MakeGroup(this, "GroupBox5", QStringLiteral("Points"), QRect(421, 424, 103, 73));
  g_op = MakeRadio(GroupBox5, "g_op", "One", 8, 21, 90);
  g_mp = MakeRadio(GroupBox5, "g_mp", "Multiple", 8, 45, 90);
  g_op->setChecked(true);

  Clip_button = MakeButton(this, "Clip_button", QStringLiteral("&Clipboard"), 592, 413);
  Print = MakeButton(this, "Print", QStringLiteral("&Print"), 592, 444);
  BitBtn1 = MakeButton(this, "BitBtn1", QStringLiteral("&Close"), 592, 475);
  connect(Clip_button, &QPushButton::clicked, this, &TGrafikmensor_qor::Clip_buttonClick);
  connect(Print, &QPushButton::clicked, this, &TGrafikmensor_qor::PrintClick);
  connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
}

void TGrafikmensor_qor::FormCreate() {
  // Taken before anything is redrawn, because RadioButton1Click later writes these inputs back
  // into CalcRecord.
  saved_ = TakeSavedInputs(CalcRecord);

  setWindowTitle(ChartText(843));
  // The calculator has one measurement only.
  if (ChartMode == QLatin1String("calc")) GroupBox5->hide();

  Print->setText(ChartText(844));
  Clip_button->setText(ChartText(989));
  GroupBox5->setTitle(ChartText(1045));
  RadioButton1->setText(ChartText(839));
  RadioButton2->setText(ChartText(885));
  RadioButton3->setText(ChartText(841));
  RadioButton4->setText(ChartText(1044));
  if (ReferenceSelector == kReferenceGrowthStandard) {
    RadioButton7->setText(ChartText(887));
    RadioButton7->resize(104, RadioButton7->height());
  } else {
    RadioButton7->setText(ChartText(886));
    RadioButton7->resize(140, RadioButton7->height());
  }

  // One image at scale 1 serves all redraws on screen and the clipboard.
  image_ = NewChartImage(1);
  // Draws the opener's code as it came. For a "WA" code this picture stays, because RadioButton1
  // is already checked and emits no signal below.
  DrawSign(this, &image_);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();

  if (ReferenceSelector == kReferenceNchs) {
    RadioButton3->hide();
    RadioButton4->hide();
    // Takes the place of the hidden RadioButton3: from 4 with a width of 140 it ends at 144.
    RadioButton7->move(4, RadioButton7->y());
  }

  // Every radio button rebuilds the code; selecting the opener's indicator
  // below therefore redraws for every code but "WA".
  for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton7,
                              RadioButton5, RadioButton6, g_op, g_mp}) {
    // A switch emits toggled twice, once for the button that goes off and once for the one that
    // goes on; reacting to the second alone gives one redraw.
    connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) RadioButton1Click();
    });
  }
  if (ChartCode.contains(QLatin1String("WL")))
    RadioButton3->setChecked(true);
  else if (ChartCode.contains(QLatin1String("WH")))
    RadioButton7->setChecked(true);
  else if (ChartCode.contains(QLatin1String("HA")))
    RadioButton2->setChecked(true);
  else if (ChartCode.contains(QLatin1String("WA")))
    RadioButton1->setChecked(true);
  else if (ChartCode.contains(QLatin1String("BMI")))
    RadioButton4->setChecked(true);
}

// Serves all nine radio buttons by reading the full state of the three groups. The parts are
// joined in a fixed order: height-for-age with multiple points as percentiles becomes
// "HA_is_percent", and weight-for-age with one point as z-scores is plain "WA".
void TGrafikmensor_qor::RadioButton1Click() {
  const QString suffix = RadioButton6->isChecked() ? QStringLiteral("_percent") : QString();
  if (g_mp->isChecked()) {
    ChartMode = QStringLiteral("_is");
  } else {
    // Going back to one point returns the inputs saved in FormCreate to CalcRecord, so the chart
    // is drawn from the opener's measurement.
    RestoreSavedInputs(saved_, CalcRecord);
    ChartMode.clear();
  }
  QString indicator;
  if (RadioButton1->isChecked())
    indicator = QStringLiteral("WA");
  else if (RadioButton2->isChecked())
    indicator = QStringLiteral("HA");
  else if (RadioButton3->isChecked())
    indicator = QStringLiteral("WL");
  else if (RadioButton4->isChecked())
    indicator = QStringLiteral("BMI");
  else if (RadioButton7->isChecked())
    indicator = QStringLiteral("WH");
  ChartCode = indicator + ChartMode + suffix;
  DrawSign(this, &image_);
}

// The sender only selects the scale: the Print button gives 7, anything else 1. ChartCode must be
// up to date before the call.
bool TGrafikmensor_qor::DrawSign(QObject* sender, QPaintDevice* canvas) {
  ScaleFactor = sender == Print ? kPrintScale : 1;
  ChartRequest request;
  request.code = ChartCode;
  request.reference = ReferenceSelector;
  request.activeModule = ActiveModule;
  request.saved = saved_;
  request.scaleFactor = ScaleFactor;
  request.visits = visits_;
  auto chart = std::make_unique<GrowthChart>(
      BuildGrowthChart(request, CalcRecord, ReferenceCurves, ReferenceTable));

  QPainter painter;
  // Fails when the device cannot be opened, such as a PDF in a folder that is not writable. The
  // previous chart and the picture on screen then stay, as chart_ is replaced only after painting.
  if (!painter.begin(canvas)) return false;
  PaintGrowthChart(*chart, painter, ScaleFactor);
  painter.end();
  chart_ = std::move(chart);
  // The label shows a copy of the image, so it has to be refreshed after each redraw; printing
  // leaves it alone.
  if (canvas == &image_) Image->setPixmap(QPixmap::fromImage(image_));
  return true;
}

void TGrafikmensor_qor::PrintClick() {
  QPaintDevice* device = nullptr;
  // Declared outside the branch so that the printer lives until DrawSign has finished with the raw
  // pointer.
  std::unique_ptr<QPrinter> printer;
  if (g_printerOverride) {
    device = *g_printerOverride;
  } else if (const QPrinterInfo info = QPrinterInfo::defaultPrinter(); !info.isNull()) {
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(ChartText(843));
    device = printer.get();
  }
  if (device) {
    DrawSign(Print, device);
    return;
  }

  // No printer on this machine: the page goes into a PDF for the viewer.
  const QString path = ProgramDirectory + QString::fromLatin1(kChartPdfName);
  bool written = false;
  {
    // The inner block destroys the writer, and so closes the file, before the viewer opens it.
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // A4 is 210 by 297 mm, so these margins leave 200 by 287 mm, about 4724 by 6780 dots at 600
    // per inch.
    pdf.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    pdf.setTitle(ChartText(843));
    written = DrawSign(Print, &pdf);
  }
  if (!written) {
    Dialogs::Inform(QStringLiteral("Cannot write %1.").arg(path), Dialogs::Icon::Warning);
    return;
  }
  OpenUrl(QUrl::fromLocalFile(path));
}

void TGrafikmensor_qor::Clip_buttonClick() {
  // Copies the picture as last drawn for the screen, at scale 1 even after a print.
  QGuiApplication::clipboard()->setImage(image_);
  Dialogs::Inform(ChartText(838), Dialogs::Icon::Information);
}

// The constructor already shows the window, so the caller need not. The window deletes itself when
// closed, which makes the returned pointer invalid from then on; the caller must not delete it
// after that.
TGrafikmensor_qor* OpenGrowthChart(ChartVisitSource* visits) {
  auto* chart = new TGrafikmensor_qor(visits);
  chart->setAttribute(Qt::WA_DeleteOnClose);
  return chart;
}
