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
#include <algorithm>
#include <vector>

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
  if (request_.reference == kReferenceGrowthStandard) {
    ui_->RadioButton7->setText(LangOr(LangText::ChartWeightForHeight));
    ui_->RadioButton7->resize(kGrowthStandardWhWidth, ui_->RadioButton7->height());
  } else {
    ui_->RadioButton7->setText(LangOr(LangText::ChartWeightForLengthHeight));
    ui_->RadioButton7->resize(kNchsWhWidth, ui_->RadioButton7->height());
  }

  image_ = NewChartImage(1);
  DrawSign(this, &image_);

  PlaceNewWindow(this);
  show();

  if (request_.reference == kReferenceNchs) {
    ui_->RadioButton3->hide();
    ui_->RadioButton4->hide();
    ui_->GroupBox3->hide();  // the four further indicators are the growth standard's
    ui_->RadioButton7->move(4, ui_->RadioButton7->y());
  }
  layOutIndicatorGroup();
  layOutFurtherGroup();
  makeRoomForGroups();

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

void GrowthChartWindow::layOutIndicatorGroup() {
  // Each button keeps its place and width unless its caption needs more;
  // then it widens and the buttons right of it move on, and the group and
  // the two groups beside it make room.
  constexpr int kGap = 6;
  int right = 0;
  for (const auto& row :
       {std::initializer_list<QRadioButton*>{ui_->RadioButton3, ui_->RadioButton7,
                                             ui_->RadioButton4},
        std::initializer_list<QRadioButton*>{ui_->RadioButton2, ui_->RadioButton1}}) {
    int end = 0;
    for (QRadioButton* radio : row) {
      if (radio->isHidden()) continue;
      const int x = end == 0 ? radio->x() : std::max(radio->x(), end + kGap);
      const int width = std::max(radio->width(), radio->sizeHint().width());
      radio->setGeometry(x, radio->y(), width, radio->height());
      end = x + width;
    }
    right = std::max(right, end);
  }
  QGroupBox* group = ui_->GroupBox1;
  const int grow = right + kGap - group->width();
  if (grow <= 0) return;
  group->resize(group->width() + grow, group->height());
  for (QGroupBox* beside : {ui_->GroupBox2, ui_->GroupBox5})
    beside->move(beside->x() + grow, beside->y());
}

void GrowthChartWindow::layOutFurtherGroup() {
  QGroupBox* more = ui_->GroupBox3;
  if (more->isHidden()) return;
  constexpr int kGap = 6;
  constexpr int kMargin = 4;
  const std::initializer_list<QRadioButton*> radios = {ui_->RadioButtonHc, ui_->RadioButtonMuac,
                                                       ui_->RadioButtonTsf, ui_->RadioButtonSsf};
  // The width a group's captions need, from its left edge.
  auto needed = [](const QGroupBox* group) {
    int right = 0;
    for (const QRadioButton* radio : group->findChildren<QRadioButton*>())
      if (!radio->isHidden()) right = std::max(right, radio->x() + radio->sizeHint().width());
    return right + kMargin;
  };
  int width = 0;
  for (QRadioButton* radio : radios) width = std::max(width, kMargin + radio->sizeHint().width());
  width += kMargin;

  // Four lines need more height than the other groups have: the group
  // reaches up to the chart's box, as the Clipboard button does.
  const int top = ui_->ScrollBox1->geometry().bottom() + 2;
  const int bottom = ui_->GroupBox1->geometry().bottom();

  // The groups keep their places while all of them fit left of the
  // buttons; otherwise the Presentation and Points groups shrink to their
  // captions and all of them close up.
  const int limit = ui_->Clip_button->x() - kMargin;
  std::vector<QGroupBox*> row;
  for (QGroupBox* group : {ui_->GroupBox2, ui_->GroupBox5})
    if (!group->isHidden()) row.push_back(group);
  int x = std::max(more->x(), row.empty() ? 0 : row.back()->geometry().right() + 1 + kGap);
  if (x + width > limit) {
    x = ui_->GroupBox1->geometry().right() + 1 + kGap;
    for (QGroupBox* group : row) {
      for (QRadioButton* radio : group->findChildren<QRadioButton*>())
        radio->resize(radio->sizeHint().width(), radio->height());
      group->setGeometry(x, group->y(), std::min(group->width(), needed(group)), group->height());
      x = group->geometry().right() + 1 + kGap;
    }
  }
  more->setGeometry(x, top, width, bottom - top + 1);

  // Each line as high as its button asks, or as a quarter of the group
  // allows; what is left over goes between them.
  const QRect inside = more->contentsRect();
  const int count = static_cast<int>(radios.size());
  int lines = 0;
  for (QRadioButton* radio : radios)
    lines += std::min(radio->sizeHint().height(), inside.height() / count);
  const int spacing = std::max(0, (inside.height() - lines) / (count + 1));
  int y = inside.top() + spacing;
  for (QRadioButton* radio : radios) {
    const QSize hint = radio->sizeHint();
    const int height = std::min(hint.height(), inside.height() / count);
    radio->setGeometry(kMargin, y, hint.width(), height);
    y += height + spacing;
  }
}

void GrowthChartWindow::makeRoomForGroups() {
  // Where a longer language leaves the groups no room left of the buttons,
  // the buttons move right and the window widens with them.
  constexpr int kGap = 4;
  int right = 0;
  for (const QGroupBox* group : {ui_->GroupBox1, ui_->GroupBox2, ui_->GroupBox5, ui_->GroupBox3})
    if (!group->isHidden()) right = std::max(right, group->geometry().right() + 1);
  const int overflow = right + kGap - ui_->Clip_button->x();
  if (overflow <= 0) return;
  for (QPushButton* button : {ui_->Clip_button, ui_->Print, ui_->BitBtn1})
    button->move(button->x() + overflow, button->y());
  ui_->ScrollBox1->resize(ui_->ScrollBox1->width() + overflow, ui_->ScrollBox1->height());
  setFixedSize(width() + overflow, height());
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
