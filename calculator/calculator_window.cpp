/*
 * Computes one child's growth indicators from a two-page form and passes the measurement to a
 * growth chart on request. An edit leads to Recompute, which writes the controls into the global
 * CalcRecord, runs the engine on it and shows the results on both pages. For dates, sex and the
 * two birth date check boxes the first page holds the master state: edits on the second page are
 * written there, and Recompute copies them back. The global ChartCode doubles as a busy flag that
 * makes handlers return early, and FormActivate has to clear it once before anything is computed.
 */
#include "calculator/calculator_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cmath>
#include <tuple>

#include "charts/chart_code.h"
#include "charts/growth_chart_window.h"
#include "common/clock.h"
#include "common/engine_inputs.h"
#include "common/handover.h"
#include "common/language_entries.h"
#include "common/regional.h"
#include "common/text.h"
#include "common/ui/form_captions.h"
#include "engine/indicators.h"
#include "ui_calculator_window.h"
#include "widgets/birth_date_box.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"
#include "widgets/indicator_panel.h"

namespace {

// The global chart code while the window is busy.
const QString kBusy = QStringLiteral("first");

// The indicators of the first page's rows.
constexpr Indicator kPanelIndicators[] = {Indicator::Waz, Indicator::Haz, Indicator::Whz,
                                          Indicator::Baz};

}  // namespace

// The counter lets instances nest: with two alive it runs 1, 2, 1, 0, and ChartCode changes at the
// first and last step alone, so an inner scope cannot end the busy state early.
CalculatorWindow::Filling::Filling(CalculatorWindow& window) : window_(window) {
  if (window_.filling_++ == 0) ChartCode = kBusy;
}

// ChartCode is left empty rather than restored, so whatever it held before a Recompute is gone
// afterwards.
CalculatorWindow::Filling::~Filling() {
  if (--window_.filling_ == 0) ChartCode.clear();
}

// Tests the global and not the counter, because the constructor sets the busy code while filling_
// is still 0.
bool CalculatorWindow::filling() const { return ChartCode == kBusy; }

CalculatorWindow::CalculatorWindow(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::CalculatorWindow>()) {
  ui_->setupUi(this);
  ApplyFormCaptions(this, "CalculatorWindow");
  // With CustomizeWindowHint the title bar gets just the listed elements, so there is no minimise
  // or maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  ActiveModule = "ac";
  // Busy until the first activation: nothing computes before.
  ChartCode = kBusy;
  ReferenceSelector = kReferenceGrowthStandard;

  setUpControls();
  connectControls();
  setUpAdditionalPage();
  connectAdditionalPage();
  // The designed size, or more where the form's layout needs it (another
  // language, a larger font).
  FixLaidOutSize(this);
  PlaceNewWindow(this);

  // The controls are connected by now, but the busy code makes their handlers return, so these
  // starting values cause no computation.
  const QDate today = Today();
  ui_->examdate->setDate(today);
  // Gives a starting age of 365 days, since fillMeasurement counts the days from this date to the
  // examination date, which is today.
  ui_->GroupBox1->picker()->setDate(today.addDays(-365));
  ui_->Weight->setValue(9);
  ui_->Height->setValue(73);
  // The bar takes a percentile, so 50 is the median. The bars are looked up by indicator, which
  // needs the rows registered in setUpControls.
  for (const Indicator indicator : kPanelIndicators) DrawSign(ui_->ResultRows->bar(indicator), 50);
  Recompute();  // nothing yet: the window is still busy
}

// Defined here because the unique_ptr must see the complete Ui::CalculatorWindow to delete it, and
// the header only declares that class.
CalculatorWindow::~CalculatorWindow() = default;

// Runs before connectControls and connectAdditionalPage, so the date set here reaches no handler.
void CalculatorWindow::setUpControls() {
  Ui::CalculatorWindow& ui = *ui_;
  for (QDateEdit* picker : {ui.examdate, ui.examdate_2}) SetUpDatePicker(picker);
  ui.examdate_2->setDate(Today());
  for (BirthDateBox* group : {ui.GroupBox1, ui.GroupBox1_2})
    group->arrangeFields(RegionalDateOrder);

  ui.Label2->setText(LangOr(LangText::ExaminationDay));
  ui.Label2_2->setText(LangOr(LangText::ExaminationDay));
  ui.Label1->setText(LangOr(LangText::GrowthStandardName));
  ui.Label13->setText(LangOr(LangText::GrowthStandardName));

  IndicatorPanel* rows = ui.ResultRows;
  rows->setRow(Indicator::Whz, {ui.Label41, ui.Image9, ui.Label51, ui.Label57, ui.gb3});
  rows->setRow(Indicator::Haz, {ui.Label40, ui.Image2, ui.Label50, ui.Label56, ui.gb2});
  rows->setRow(Indicator::Waz, {ui.Label39, ui.Image1, ui.Label49, ui.Label55, ui.gb1});
  rows->setRow(Indicator::Baz, {ui.Label23, ui.Image10, ui.Label27, ui.Label29, ui.gb4});
  rows->setBmiValue(ui.Label14);
  ui.Label41->setText(LangOr(LangText::WeightForLengthRow));
  ui.Label40->setText(LangOr(LangText::HeightForAgeRow));
  ui.Label39->setText(LangOr(LangText::WeightForAgeRow));
  ui.Label23->setText(LangOr(LangText::BmiForAgeRow));
}

void CalculatorWindow::connectControls() {
  Ui::CalculatorWindow& ui = *ui_;
  connect(ui.ResultRows, &IndicatorPanel::chartRequested, this, &CalculatorWindow::openChart);
  connect(ui.examdate, &QDateEdit::dateChanged, this, &CalculatorWindow::Recompute);
  connect(ui.GroupBox1->picker(), &QDateEdit::dateChanged, this, &CalculatorWindow::Recompute);
  connect(ui.Weight, &DecimalSpinField::changed, this, &CalculatorWindow::Recompute);
  connect(ui.Height, &DecimalSpinField::changed, this, &CalculatorWindow::Recompute);
  // setChecked does not emit clicked, so code that sets these buttons must call Recompute itself,
  // as the second page's handlers do.
  for (QRadioButton* radio :
       {ui.girl, ui.boy, ui.RadioButton1, ui.RadioButton2, ui.RadioButton3, ui.RadioButton4})
    connect(radio, &QRadioButton::clicked, this, &CalculatorWindow::Recompute);
  connect(ui.GroupBox1, &BirthDateBox::typedDateChanged, this, &CalculatorWindow::TypedDateChange);
  connect(ui.GroupBox1->estimatedBox(), &QCheckBox::clicked, this,
          &CalculatorWindow::CheckBox1Click);
  connect(ui.GroupBox1->unknownBox(), &QCheckBox::clicked, this,
          &CalculatorWindow::DOBunknownClick);
}

// Each activation recomputes, because CalcRecord and the other globals are shared and may hold
// another window's values by the time the user returns here.
bool CalculatorWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(event);
}

void CalculatorWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Where the window manager does not activate a new window, the first
  // computation must still happen.
  if (!shownOnce_) {
    // Set first, so later shows skip this branch and leave the recompute to the activation event.
    shownOnce_ = true;
    FormActivate();
  }
}

// The order matters: Recompute returns at once while ChartCode reads "first", so the code must be
// cleared before the call. On the first activation the date is split while the window still counts
// as busy.
void CalculatorWindow::FormActivate() {
  splitBirthdate();
  ChartCode.clear();
  Recompute();
}

void CalculatorWindow::splitBirthdate() { ui_->GroupBox1->splitDate(); }

// Leaves the oedema flag and the computed results in CalcRecord untouched; Recompute sets the flag
// itself after this call.
void CalculatorWindow::fillMeasurement() {
  const Ui::CalculatorWindow& ui = *ui_;
  CalcRecord.position = ui.RadioButton1->isChecked() ? 'l' : 'h';
  // An age of -1 stands for an unknown date of birth. Otherwise it is the number of days between
  // the two dates: born on 1 March and examined on 31 March gives 30.
  CalcRecord.age_days =
      ui.GroupBox1->unknownBox()->isChecked()
          ? -1.0
          : static_cast<double>(ui.GroupBox1->picker()->date().daysTo(ui.examdate->date()));
  CalcRecord.weight_g = EngineThousandths(ui.Weight->value());
  CalcRecord.height_x1000 = EngineThousandths(ui.Height->value());
  CalcRecord.sex = ui.girl->isChecked() ? 'w' : 'm';
  // The second page's inputs, in catalog order.
  const auto inputs = std::to_array<const DecimalSpinField*>(
      {ui.Measure1_2, ui.Measure2_2, ui.Measure3_2, ui.Measure4_2});
  // A measurement added to the catalog without an input here stops the build instead of reading
  // past the array.
  static_assert(std::tuple_size_v<decltype(inputs)> == kMeasurements.size());
  for (std::size_t k = 0; k < kMeasurements.size(); ++k)
    CalcRecord.measured[kMeasurements[k]] = EngineThousandths(inputs[k]->value());
}

void CalculatorWindow::Recompute() {
  if (filling()) return;
  fillMeasurement();
  CalcRecord.oedema = ui_->RadioButton4->isChecked() ? 'y' : 'n';
  // The selector is global and another window may have changed it, so it is set again before each
  // computation.
  ReferenceSelector = kReferenceGrowthStandard;
  CalculateIndicators();

  IndicatorPanel* rows = ui_->ResultRows;
  rows->show(CalcRecord);
  showAdditionalRows();

  // From here on the window writes its own controls. Without the guard a copied date would run the
  // second page's handlers as if the user had edited it.
  const Filling filling(*this);
  splitBirthdate();
  copyInputsToAdditionalPage();
  AgeLabel(ui_->GroupBox1->ageLabel(), rows->bmiValue(), rows->caption(Indicator::Haz),
           rows->caption(Indicator::Whz));
}

// A typed text that yields no date changes nothing: the calendar and the last results stay.
void CalculatorWindow::TypedDateChange() {
  if (filling()) return;
  const std::optional<QDate> date = ui_->GroupBox1->readTypedDate();
  if (!date) return;
  {
    // The calendar's dateChanged would start a Recompute of its own, so it is silenced here. The
    // scope must close before the explicit call below, which would otherwise return at its guard.
    // That call also covers a typed date equal to the calendar's, for which no signal comes.
    const Filling filling(*this);
    ui_->GroupBox1->picker()->setDate(*date);
  }
  Recompute();
}

void CalculatorWindow::setBirthControlsEnabled(bool enabled) {
  ui_->GroupBox1->setDateControlsEnabled(enabled);
}

// Estimated and unknown exclude each other, so ticking this box clears the other one. The day box
// is set after the group's date controls, so its own state is the one that remains.
void CalculatorWindow::CheckBox1Click() {
  BirthDateBox* group = ui_->GroupBox1;
  if (group->estimatedBox()->isChecked()) {
    if (group->unknownBox()->isChecked()) {
      group->unknownBox()->setChecked(false);
      setBirthControlsEnabled(true);
    }
    group->dayBox()->setEnabled(false);
  } else {
    group->dayBox()->setEnabled(true);
  }
  TypedDateChange();
}

// Goes straight to Recompute, since ticking the box changes the age to -1 whatever date is
// entered.
void CalculatorWindow::DOBunknownClick() {
  BirthDateBox* group = ui_->GroupBox1;
  if (group->unknownBox()->isChecked()) {
    group->estimatedBox()->setChecked(false);
    setBirthControlsEnabled(false);
  } else {
    setBirthControlsEnabled(true);
  }
  Recompute();
}

void CalculatorWindow::openChart(Indicator indicator) {
  // Read again from the controls, because another window may have overwritten CalcRecord since the
  // last Recompute.
  fillMeasurement();
  ChartRequest request;
  // The second argument is true for position 'h' and false for 'l', so the same indicator can lead
  // to a different chart code depending on how the child was measured.
  request.code = IndicatorCode(indicator, CalcRecord.position != 'l');
  request.mode = "calc";
  // This window always works against the growth standard, whatever another
  // window chose since.
  request.reference = kReferenceGrowthStandard;
  request.activeModule = "ac";
  request.record = CalcRecord;
  OpenGrowthChart(request);
}

void CalculatorWindow::setUpAdditionalPage() {
  Ui::CalculatorWindow& ui = *ui_;
  // The page was a placeholder in the form; everything on it works now.
  for (QWidget* w : ui.TabSheet2->findChildren<QWidget*>()) w->setEnabled(true);
  ui.Label2_2->setText(LangOr(LangText::ExaminationDay));
  for (PercentileBar* bar : {ui.Bar1_2, ui.Bar2_2, ui.Bar3_2, ui.Bar4_2}) DrawSign(bar, 50);
}

void CalculatorWindow::connectAdditionalPage() {
  Ui::CalculatorWindow& ui = *ui_;
  // The edit goes to the first page's control, whose own signal starts the Recompute that copies
  // the state back. During that copy filling() is true, which keeps the copy from counting as a
  // new edit.
  connect(ui.examdate_2, &QDateEdit::dateChanged, this, [this](QDate date) {
    if (!filling()) ui_->examdate->setDate(date);
  });
  connect(ui.GroupBox1_2->picker(), &QDateEdit::dateChanged, this, [this](QDate date) {
    if (!filling()) ui_->GroupBox1->picker()->setDate(date);
  });
  connect(ui.GroupBox1_2, &BirthDateBox::typedDateChanged, this, [this] {
    if (filling()) return;
    const std::optional<QDate> date = ui_->GroupBox1_2->readTypedDate();
    if (date) ui_->GroupBox1->picker()->setDate(*date);
  });
  // Setting the first page's box emits no clicked signal, so its handler is called directly. The
  // same holds for the unknown box and the sex buttons below.
  connect(ui.GroupBox1_2->estimatedBox(), &QCheckBox::clicked, this, [this](bool checked) {
    ui_->GroupBox1->estimatedBox()->setChecked(checked);
    CheckBox1Click();
  });
  connect(ui.GroupBox1_2->unknownBox(), &QCheckBox::clicked, this, [this](bool checked) {
    ui_->GroupBox1->unknownBox()->setChecked(checked);
    DOBunknownClick();
  });
  connect(ui.girl_2, &QRadioButton::clicked, this, [this] {
    ui_->girl->setChecked(true);
    Recompute();
  });
  connect(ui.boy_2, &QRadioButton::clicked, this, [this] {
    ui_->boy->setChecked(true);
    Recompute();
  });
  // These fields have no twin on the first page; fillMeasurement reads them directly, so they need
  // no copying in either direction.
  for (DecimalSpinField* field : {ui.Measure1_2, ui.Measure2_2, ui.Measure3_2, ui.Measure4_2})
    connect(field, &DecimalSpinField::changed, this, &CalculatorWindow::Recompute);
  const std::pair<QPushButton*, Indicator> graphs[] = {{ui.Graph1_2, Indicator::Muacz},
                                                       {ui.Graph2_2, Indicator::Hcz},
                                                       {ui.Graph3_2, Indicator::Tsfz},
                                                       {ui.Graph4_2, Indicator::Ssfz}};
  // The indicator is captured by value because the array is local and gone by the time a button is
  // clicked.
  for (const auto& [graph, indicator] : graphs)
    connect(graph, &QPushButton::clicked, this, [this, i = indicator] { openChart(i); });
}

// Called while filling: the copies raise no handler.
void CalculatorWindow::copyInputsToAdditionalPage() {
  Ui::CalculatorWindow& ui = *ui_;
  ui.examdate_2->setDate(ui.examdate->date());
  BirthDateBox* first = ui.GroupBox1;
  BirthDateBox* copy = ui.GroupBox1_2;
  copy->picker()->setDate(first->picker()->date());
  copy->splitDate();
  copy->estimatedBox()->setChecked(first->estimatedBox()->isChecked());
  copy->unknownBox()->setChecked(first->unknownBox()->isChecked());
  // The day box comes last because it can be disabled on its own, when the date is estimated,
  // while the other date controls stay enabled.
  copy->setDateControlsEnabled(!first->unknownBox()->isChecked());
  copy->dayBox()->setEnabled(first->dayBox()->isEnabled());
  ui.girl_2->setChecked(ui.girl->isChecked());
  ui.boy_2->setChecked(ui.boy->isChecked());
}

void CalculatorWindow::showAdditionalRows() {
  const Ui::CalculatorWindow& ui = *ui_;
  const struct {
    Indicator indicator;
    PercentileBar* bar;
    QLabel* percentileText;
    QLabel* zText;
  } rows[] = {
      {Indicator::Muacz, ui.Bar1_2, ui.Percentile1_2, ui.ZScore1_2},
      {Indicator::Hcz, ui.Bar2_2, ui.Percentile2_2, ui.ZScore2_2},
      {Indicator::Tsfz, ui.Bar3_2, ui.Percentile3_2, ui.ZScore3_2},
      {Indicator::Ssfz, ui.Bar4_2, ui.Percentile4_2, ui.ZScore4_2},
  };
  for (const auto& row : rows) {
    const double z = CalcRecord.z[row.indicator];
    const double percentile = CalcRecord.pct[row.indicator];
    DrawSign(row.bar, percentile);
    LabelColor(row.zText, row.bar, z);
    // Beyond 3 in either direction no percentile is printed: a z of -3.2 shows "NA", while exactly
    // 3 still shows the number. The bar and the z label are updated in both cases.
    row.percentileText->setText(std::fabs(z) > 3 ? QStringLiteral("NA")
                                                 : FormatPadded(3, 1, percentile));
  }
}
