#include "charts/growth_chart_window.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QUrl>

#include "charts/chart_code.h"
#include "charts/chart_painting.h"
#include "charts/chart_printing.h"
#include "charts/chart_source.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/help.h"
#include "common/language_entries.h"
#include "common/ui/form_captions.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "ui_growth_chart_window.h"
#include "widgets/form_kit.h"

namespace {

constexpr int kPrintScale = 7;

std::optional<QPaintDevice*> g_printerOverride;

// The weight-for-height button's width for its two captions.
constexpr int kGrowthStandardWhWidth = 104;
constexpr int kNchsWhWidth = 140;

}  // namespace

void SetChartPrinterForTesting(std::optional<QPaintDevice*> device) { g_printerOverride = device; }

GrowthChartWindow::GrowthChartWindow(const ChartRequest& request, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::GrowthChartWindow>()),
      request_(request) {
  request_.saved = TakeSavedInputs(request_.record);
  // The assessment window may close while its chart is still open.
  if (const auto* owner = dynamic_cast<const QObject*>(request_.visits))
    connect(owner, &QObject::destroyed, this, [this] { request_.visits = nullptr; });
  ui_->setupUi(this);
  ApplyFormCaptions(this, "GrowthChartWindow");
  ui_->ScrollBox1->setBackgroundRole(QPalette::Base);
  connect(ui_->Clip_button, &QPushButton::clicked, this, &GrowthChartWindow::Clip_buttonClick);
  connect(ui_->Print, &QPushButton::clicked, this, &GrowthChartWindow::PrintClick);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &QWidget::close);
  FormCreate();
}

GrowthChartWindow::~GrowthChartWindow() = default;

void GrowthChartWindow::FormCreate() {
  setWindowTitle(LangOr(LangText::ChartCaption));
  // The calculator has one measurement only.
  if (request_.mode == QLatin1String("calc")) ui_->GroupBox5->hide();

  ui_->Print->setText(LangOr(LangText::ChartPrint));
  ui_->Clip_button->setText(LangOr(LangText::ChartClipboard));
  ui_->GroupBox5->setTitle(LangOr(LangText::ChartPoints));
  ui_->RadioButton1->setText(LangOr(LangText::ChartWeightForAge));
  ui_->RadioButton2->setText(LangOr(LangText::ChartLengthHeightForAge));
  ui_->RadioButton3->setText(LangOr(LangText::ChartWeightForLength));
  ui_->RadioButton4->setText(LangOr(LangText::ChartBmiForAge));
  // The weight-for-height button keeps its designed width for either
  // caption, more where a caption needs it (the form's layout).
  if (request_.reference == kReferenceGrowthStandard) {
    ui_->RadioButton7->setText(LangOr(LangText::ChartWeightForHeight));
    ui_->RadioButton7->setMinimumWidth(kGrowthStandardWhWidth);
  } else {
    ui_->RadioButton7->setText(LangOr(LangText::ChartWeightForLengthHeight));
    ui_->RadioButton7->setMinimumWidth(kNchsWhWidth);
  }
  // A hidden Points group keeps its room, so that the groups beside it stay
  // where they are designed, unless the window would have to widen for it.
  const auto keepPointsRoom = [this](bool keep) {
    QSizePolicy points = ui_->GroupBox5->sizePolicy();
    points.setRetainSizeWhenHidden(keep);
    ui_->GroupBox5->setSizePolicy(points);
  };
  keepPointsRoom(true);

  // Under the NCHS reference the weight-for-height button takes the place
  // of the hidden weight-for-length one (the layout closes up).
  if (request_.reference == kReferenceNchs) {
    ui_->RadioButton3->hide();
    ui_->RadioButton4->hide();
    ui_->GroupBox3->hide();  // the four further indicators are the growth standard's
  }

  image_ = NewChartImage(1);
  DrawSign(this, &image_);

  // A longer language widens the window rather than cutting a caption.
  const QSize designed = size();
  FixLaidOutSize(this);
  if (ui_->GroupBox5->isHidden() && width() > designed.width()) {
    keepPointsRoom(false);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(designed);
    FixLaidOutSize(this);
  }
  PlaceNewWindow(this);
  show();

  // Every radio button rebuilds the code; selecting the opener's indicator
  // below therefore redraws for every code but "WA".
  // The indicators of both groups are one choice.
  auto* indicators = new QButtonGroup(this);
  for (QRadioButton* radio : {ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3,
                              ui_->RadioButton4, ui_->RadioButton7, ui_->RadioButtonHc,
                              ui_->RadioButtonMuac, ui_->RadioButtonTsf, ui_->RadioButtonSsf})
    indicators->addButton(radio);
  for (QRadioButton* radio :
       {ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3, ui_->RadioButton4,
        ui_->RadioButton7, ui_->RadioButtonHc, ui_->RadioButtonMuac, ui_->RadioButtonTsf,
        ui_->RadioButtonSsf, ui_->RadioButton5, ui_->RadioButton6, ui_->g_op, ui_->g_mp}) {
    connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) RadioButton1Click();
    });
  }
  if (const std::optional<ParsedChartCode> code = ParsedChartCode::Parse(request_.code))
    indicatorButton(code->indicator, code->standing)->setChecked(true);
}

QRadioButton* GrowthChartWindow::indicatorButton(Indicator indicator, bool standing) const {
  switch (indicator) {
    case Indicator::Waz:
      return ui_->RadioButton1;
    case Indicator::Haz:
      return ui_->RadioButton2;
    case Indicator::Whz:
      return standing ? ui_->RadioButton7 : ui_->RadioButton3;
    case Indicator::Baz:
      return ui_->RadioButton4;
    case Indicator::Hcz:
      return ui_->RadioButtonHc;
    case Indicator::Muacz:
      return ui_->RadioButtonMuac;
    case Indicator::Tsfz:
      return ui_->RadioButtonTsf;
    case Indicator::Ssfz:
      return ui_->RadioButtonSsf;
  }
  return ui_->RadioButton1;
}

void GrowthChartWindow::RadioButton1Click() {
  ParsedChartCode code;
  code.percent = ui_->RadioButton6->isChecked();
  code.multiple = ui_->g_mp->isChecked();
  if (code.multiple) {
    ChartMode = QStringLiteral("_is");
  } else {
    RestoreSavedInputs(request_.saved, CalcRecord);
    ChartMode.clear();
  }
  for (const Indicator indicator : kIndicators) {
    if (indicatorButton(indicator, false)->isChecked()) {
      code.indicator = indicator;
      break;
    }
    if (indicatorButton(indicator, true)->isChecked()) {
      code.indicator = indicator;
      code.standing = true;
      break;
    }
  }
  request_.code = code.text();
  ChartCode = request_.code;
  DrawSign(this, &image_);
}

bool GrowthChartWindow::DrawSign(QObject* sender, QPaintDevice* canvas) {
  ScaleFactor = sender == ui_->Print ? kPrintScale : 1;
  request_.scaleFactor = ScaleFactor;
  // The engine's record is shared: another window may have computed
  // another child since.
  CalcRecord.sex = request_.record.sex;
  auto chart = std::make_unique<GrowthChart>(BuildGrowthChart(
      request_, CalcRecord, ReferenceCurves, ReferenceTable, &AdditionalReferenceTable));

  QPainter painter;
  if (!painter.begin(canvas)) return false;
  PaintGrowthChart(*chart, painter, ScaleFactor);
  painter.end();
  chart_ = std::move(chart);
  if (canvas == &image_) ui_->Image->setPixmap(QPixmap::fromImage(image_));
  return true;
}

void GrowthChartWindow::PrintClick() {
  const ChartPrintResult printed = PrintChartPage(
      LangOr(LangText::ChartCaption), QString::fromLatin1(kChartPdfName), g_printerOverride,
      [this](QPaintDevice* device) { return DrawSign(ui_->Print, device); });
  if (printed.outcome == ChartPrintResult::Outcome::Printed) return;
  const QString& path = printed.pdfPath;
  if (printed.outcome == ChartPrintResult::Outcome::PdfFailed) {
    Dialogs::Inform(LangOr(LangText::CannotWrite).arg(path), Dialogs::Icon::Warning);
    return;
  }
  // Written without a word, the user would look for a page at the printer.
  const QString where = QDir::toNativeSeparators(path);
  if (OpenUrl(QUrl::fromLocalFile(path))) {
    Dialogs::Inform(LangOr(LangText::ChartPrintedToPdf).arg(where), Dialogs::Icon::Information);
  } else {
    Dialogs::Inform(LangOr(LangText::ChartPdfNoViewer).arg(where), Dialogs::Icon::Information);
  }
}

void GrowthChartWindow::Clip_buttonClick() {
  QGuiApplication::clipboard()->setImage(image_);
  Dialogs::Inform(LangOr(LangText::ChartCopied), Dialogs::Icon::Information);
}

GrowthChartWindow* OpenGrowthChart(const ChartRequest& request) {
  ChartCode = request.code;
  ChartMode = request.mode;
  ActiveModule = request.activeModule;
  ReferenceSelector = request.reference;
  CalcRecord = request.record;
  auto* chart = new GrowthChartWindow(request);
  chart->setAttribute(Qt::WA_DeleteOnClose);
  return chart;
}
