/*
 * Builds the calculator window with its two tabs and computes the indicators again whenever an
 * input on the first tab changes. The inputs go through fillMeasurement into the shared
 * CalcRecord, CalculateIndicators works on that, and the Results panel shows the outcome.
 * ChartCode has two uses: it names the chart to open, and while it holds kBusy it makes Recompute
 * and TypedDateChange return at once. The constructor sets this lock and the first FormActivate
 * releases it. Charts receive their choice through shared variables, which openChart sets before
 * it opens one. The second tab is laid out but disabled.
 */
#include "calc.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>

#include "Grafika_qor.h"
#include "clock.h"
#include "handover.h"
#include "indicators.h"
#include "language.h"
#include "regional.h"
#include "text.h"
#include "widgets/birth_date_box.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"
#include "widgets/indicator_panel.h"

namespace {

// The value of ChartCode that locks the window. It must differ from the codes openChart sets, or
// choosing that chart would block computing.
const QString kBusy = QStringLiteral("first");

// Language entries of the window's captions.
constexpr int kExaminationDayEntry = 822;
constexpr int kWeightForAgeEntry = 839;
constexpr int kHeightForAgeEntry = 840;
constexpr int kWeightForLengthEntry = 841;
constexpr int kBmiForAgeEntry = 1044;
constexpr int kSourceEntry = 1076;

// Columns of the result rows (pixels from the left of the page).
constexpr int kNameX = 8;
constexpr int kBarX = 150;
constexpr int kPercentileX = 304;
constexpr int kZScoreX = 350;
// A result row has to fit the 494 pixels of the tab control: the Graph button starts here and is
// 64 wide, so it ends at 460.
constexpr int kGraphX = 396;
constexpr int kFirstRowY = 228;
constexpr int kRowStep = 36;
// The basic page's indicator rows stand in a panel from here down.
constexpr int kPanelY = 224;

QLabel* MakeZLabel(QWidget* parent, const QString& name, int y) {
  auto* label = MakeLabel(parent, name, QString(), QRect(kZScoreX, y, 32, kPercentileBarHeight),
                          Qt::AlignCenter);
  // A QLabel paints its palette's background only with this set; without it a background colour
  // given through the palette would not show.
  label->setAutoFillBackground(true);
  return label;
}

QPushButton* MakeGraphButton(QWidget* parent, const QString& name, int y) {
  auto* button = new QPushButton(QStringLiteral("Graph"), parent);
  button->setObjectName(name);
  button->setGeometry(kGraphX, y - 4, 64, 25);
  return button;
}

PercentileBar* MakeBar(QWidget* parent, const QString& name, int y) {
  auto* bar = new PercentileBar(parent);
  bar->setObjectName(name);
  bar->move(kBarX, y);
  return bar;
}

// Serves both pages; the suffix keeps the object names apart. The headings stand 24 pixels above
// the first row, at 204, and the scale below the fourth, at 228 + 3 * 36 + 19 = 355, so another
// row would mean moving the scale.
void AddScaleAndHeadings(QWidget* page, const QString& suffix) {
  QFont bold = page->font();
  bold.setBold(true);
  const int headingY = kFirstRowY - 24;
  MakeLabel(page, "Label6" + suffix, "Results", QRect(kNameX, headingY, 100, 16))->setFont(bold);
  MakeLabel(page, "Label34" + suffix, "Percentile", QRect(kBarX, headingY, 190, 16),
            Qt::AlignRight | Qt::AlignVCenter)
      ->setFont(bold);
  MakeLabel(page, "Label54" + suffix, "z-score", QRect(kZScoreX - 10, headingY, 52, 16),
            Qt::AlignCenter)
      ->setFont(bold);
  MakeLabel(page, "Label46" + suffix, "0        25         50        75        100",
            QRect(kBarX - 2, kFirstRowY + 3 * kRowStep + 19, 170, 16));
}

}  // namespace

Tcalcf::Tcalcf(QWidget* parent) : QWidget(parent) {
  setObjectName("calcf");
  setWindowTitle("Anthropometric calculator");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(QFont("Liberation Sans", 8));
  setFixedSize(506, 507);
  // Without a screen the window stays at its default position.
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());

  ActiveModule = "ac";
  // Must come before the pages are built and filled. Setting the dates below emits dateChanged,
  // which is connected to Recompute by then, and the lock keeps that from computing with
  // half-filled fields.
  ChartCode = kBusy;
  ReferenceSelector = kReferenceGrowthStandard;

  Label5 = MakeLabel(this, "Label5", "Anthropometric calculator", QRect(12, 6, 482, 30));
  QFont heading("Liberation Sans", 16);
  heading.setBold(true);
  Label5->setFont(heading);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setGeometry(6, 40, 494, 461);
  auto* basic = new QWidget;
  basic->setObjectName("TabSheet1");
  auto* additional = new QWidget;
  additional->setObjectName("TabSheet2");
  PageControl1->addTab(basic, "Basic indicators");
  PageControl1->addTab(additional, "Additional indicators");
  buildBasicPage(basic);
  buildAdditionalPage(additional);

  const QDate today = Today();
  examdate->setDate(today);
  // The starting values describe a child about one year old, so the first computation has
  // plausible figures to work on.
  birthdate->setDate(today.addDays(-365));
  Weight->setValue(9);
  Height->setValue(73);
  for (const Indicator indicator : {Indicator::kWeightForAge, Indicator::kLengthForAge,
                                    Indicator::kWeightForLength, Indicator::kBmiForAge})
    DrawSign(Results->bar(indicator), 50);
  arrangeBirthDateFields();
  Recompute();  // nothing yet: the window is still busy
}

void Tcalcf::buildBasicPage(QWidget* page) {
  Label2 = MakeLabel(page, "Label2", LangOr(kExaminationDayEntry, "Examination day"),
                     QRect(8, 6, 150, 16));
  examdate = MakeDatePicker(page, "examdate", QRect(8, 23, 110, 22));

  GroupBox1 = new BirthDateBox(page);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(8, 54, 240, 124);
  GroupBox1->ageLabel()->setObjectName("Label7");
  GroupBox1->ageLabel()->setText("Age: 1 yr, 2 mo (14 mo)");
  // These members point at widgets inside GroupBox1, so that the handlers can reach them directly.
  b_day = GroupBox1->dayBox();
  birthdate = GroupBox1->picker();
  CheckBox1 = GroupBox1->estimatedBox();
  DOBunknown = GroupBox1->unknownBox();
  Label7 = GroupBox1->ageLabel();

  auto* sex = MakeGroup(page, "GroupBox2", "Sex", QRect(262, 4, 105, 60));
  girl = MakeRadio(sex, "girl", "Female", QRect(10, 18, 90, 18), true);
  boy = MakeRadio(sex, "boy", "Male", QRect(10, 37, 90, 18));
  auto* oedema = MakeGroup(page, "GroupBox4", "Oedema", QRect(375, 4, 105, 60));
  RadioButton3 = MakeRadio(oedema, "RadioButton3", "No", QRect(10, 18, 90, 18), true);
  RadioButton4 = MakeRadio(oedema, "RadioButton4", "Yes", QRect(10, 37, 90, 18));

  MakeLabel(page, "Label3", "Weight (kg)", QRect(262, 70, 105, 16));
  Weight = new DecimalSpinField(page);
  Weight->setObjectName("Weight");
  Weight->setGeometry(262, 87, 80, 22);
  MakeLabel(page, "Label4", "Length/height (cm)", QRect(375, 70, 110, 16));
  Height = new DecimalSpinField(page);
  Height->setObjectName("Height");
  Height->setGeometry(375, 87, 80, 22);

  auto* position =
      MakeGroup(page, "GroupBox3", "Measuring length/height", QRect(262, 118, 218, 60));
  RadioButton1 = MakeRadio(position, "RadioButton1", "Recumbent", QRect(10, 26, 100, 18), true);
  RadioButton2 = MakeRadio(position, "RadioButton2", "Standing", QRect(112, 26, 100, 18));

  auto* line = new QFrame(page);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(8, 186, 472, 2);

  AddScaleAndHeadings(page, QString());
  Results = new IndicatorPanel(page);
  Results->setObjectName("Results");
  // The panel's rows are placed relative to its own top: the first at 228 - 224 = 4, the others 36
  // apart at 40, 76 and 112. On the page that is 228, 264, 300 and 336, the same heights as on the
  // additional page.
  Results->setGeometry(0, kPanelY, 494, 134);
  Results->build({{{{Indicator::kWeightForLength, "Label41", "Image9", "Label51", "Label57", "gb3",
                     LangOr(kWeightForLengthEntry, "Weight/Height")},
                    {Indicator::kLengthForAge, "Label40", "Image2", "Label50", "Label56", "gb2",
                     LangOr(kHeightForAgeEntry, "Height/Age")},
                    {Indicator::kWeightForAge, "Label39", "Image1", "Label49", "Label55", "gb1",
                     LangOr(kWeightForAgeEntry, "Weight/Age")},
                    {Indicator::kBmiForAge, "Label23", "Image10", "Label27", "Label29", "gb4",
                     LangOr(kBmiForAgeEntry, "BMI for age")}}},
                  kFirstRowY - kPanelY,
                  kRowStep,
                  kNameX,
                  104,
                  104,
                  "Label14",
                  QString()});

  Label1 = MakeLabel(page, "Label1", LangOr(kSourceEntry, "QOR standards"), QRect(8, 408, 300, 16));

  // The numbers are those openChart expects, not the order on the page: weight for length stands
  // first but is chart 3.
  connect(Results, &IndicatorPanel::chartRequested, this, [this](Indicator indicator) {
    switch (indicator) {
      case Indicator::kWeightForAge:
        return openChart(1);
      case Indicator::kLengthForAge:
        return openChart(2);
      case Indicator::kWeightForLength:
        return openChart(3);
      case Indicator::kBmiForAge:
        return openChart(4);
    }
  });

  connect(examdate, &QDateEdit::dateChanged, this, &Tcalcf::Recompute);
  connect(birthdate, &QDateEdit::dateChanged, this, &Tcalcf::Recompute);
  connect(Weight, &DecimalSpinField::changed, this, &Tcalcf::Recompute);
  connect(Height, &DecimalSpinField::changed, this, &Tcalcf::Recompute);
  // The signal is clicked, not toggled: toggled would come twice for one choice, from the button
  // going off and from the one going on, and also when code sets a button.
  for (QRadioButton* radio : {girl, boy, RadioButton1, RadioButton2, RadioButton3, RadioButton4})
    connect(radio, &QRadioButton::clicked, this, &Tcalcf::Recompute);
  // Typed text has to become a date in the picker first, so this goes to TypedDateChange and not
  // straight to Recompute.
  connect(GroupBox1, &BirthDateBox::typedDateChanged, this, &Tcalcf::TypedDateChange);
  connect(CheckBox1, &QCheckBox::clicked, this, &Tcalcf::CheckBox1Click);
  connect(DOBunknown, &QCheckBox::clicked, this, &Tcalcf::DOBunknownClick);
}

// Lays out the second tab with nothing connected. Apart from Label13 its widgets are kept in no
// member and can be found only by object name, which the suffix keeps distinct from the names on
// the first page.
void Tcalcf::buildAdditionalPage(QWidget* page) {
  const QString suffix = QStringLiteral("_2");
  MakeLabel(page, "Label2" + suffix, LangOr(kExaminationDayEntry, "Examination day"),
            QRect(8, 6, 150, 16));
  MakeDatePicker(page, "examdate" + suffix, QRect(8, 23, 110, 22))->setDate(Today());

  auto* group = new BirthDateBox(page);
  group->setObjectName("GroupBox1" + suffix);
  group->setGeometry(8, 54, 240, 124);
  group->setNameSuffix(suffix);
  group->arrangeFields(RegionalDateOrder);
  group->ageLabel()->hide();

  auto* sex = MakeGroup(page, "GroupBox2" + suffix, "Sex", QRect(262, 4, 105, 60));
  MakeRadio(sex, "girl" + suffix, "Female", QRect(10, 18, 90, 18), true);
  MakeRadio(sex, "boy" + suffix, "Male", QRect(10, 37, 90, 18));

  const char* inputs[] = {"MUAC (cm)", "Head circumference (cm)", "Triceps skinfold (mm)",
                          "Subscapular skinfold (mm)"};
  for (int k = 0; k < 4; ++k) {
    // The fields stand at 72, 99, 126 and 153; the last ends at 175, just above the note at 186.
    const int y = 72 + 27 * k;
    MakeLabel(page, QStringLiteral("Input%1").arg(k + 1) + suffix, inputs[k],
              QRect(262, y + 2, 140, 16));
    auto* field = new DecimalSpinField(page);
    field->setObjectName(QStringLiteral("Measure%1").arg(k + 1) + suffix);
    field->setGeometry(405, y, 75, 22);
  }

  auto* note = MakeLabel(page, "Label8" + suffix,
                         "The following QOR child growth standards are not yet available",
                         QRect(8, 186, 472, 16));
  QFont bold = note->font();
  bold.setBold(true);
  note->setFont(bold);

  AddScaleAndHeadings(page, suffix);
  const char* rows[] = {"MUAC-for-age", "Head circumference-for-age", "Triceps skinfold-for-age",
                        "Subscapular skinfold-for-age"};
  for (int k = 0; k < 4; ++k) {
    const int y = kFirstRowY + kRowStep * k;
    const QString n = QString::number(k + 1);
    // Names of these indicators are long; they run into the BMI value column,
    // which this page does not have.
    auto* nameLabel = MakeLabel(page, "Name" + n + suffix, rows[k],
                                QRect(kNameX, y - 1, kBarX - kNameX - 2, kPercentileBarHeight + 2));
    nameLabel->setWordWrap(false);
    MakeBar(page, "Bar" + n + suffix, y);
    MakeLabel(page, "Percentile" + n + suffix, QString(),
              QRect(kPercentileX, y, 40, kPercentileBarHeight));
    MakeZLabel(page, "ZScore" + n + suffix, y);
    MakeGraphButton(page, "Graph" + n + suffix, y);
  }
  Label13 =
      MakeLabel(page, "Label13", LangOr(kSourceEntry, "QOR standards"), QRect(8, 408, 300, 16));

  // Nothing on this page computes yet; only the note saying so stays
  // bright.
  for (QWidget* child : page->findChildren<QWidget*>())
    if (child != note) child->setEnabled(false);
}

// Uses the date order known at the time of the call, so a later change of RegionalDateOrder shows
// only after another call.
void Tcalcf::arrangeBirthDateFields() { GroupBox1->arrangeFields(RegionalDateOrder); }

// Each activation computes again, because CalcRecord and ReferenceSelector are shared and may have
// been changed while another window was in front. The event still goes on to QWidget for its
// normal handling.
bool Tcalcf::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(event);
}

void Tcalcf::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Where the window manager does not activate a new window, the first
  // computation must still happen.
  if (!shownOnce_) {
    shownOnce_ = true;
    FormActivate();
  }
}

// The order matters on the first call: the boxes are filled while the constructor's lock still
// holds, then the lock is released, and only then can Recompute get past its first line.
void Tcalcf::FormActivate() {
  splitBirthdate();
  ChartCode.clear();
  Recompute();
}

void Tcalcf::splitBirthdate() { GroupBox1->splitDate(); }

// Copies the inputs into CalcRecord for both Recompute and openChart. Oedema is not among them;
// Recompute sets it itself.
void Tcalcf::fillMeasurement() {
  CalcRecord.position = RadioButton1->isChecked() ? 'l' : 'h';
  // An unknown date of birth is passed on as -1; otherwise the age is the days from birth to
  // examination, 14 for a child born on 1 March and examined on 15 March.
  CalcRecord.age_days = DOBunknown->isChecked()
                            ? -1.0
                            : static_cast<double>(birthdate->date().daysTo(examdate->date()));
  // Weight goes in as whole grams and height as thousandths of a centimetre: 9 kg becomes 9000 and
  // 73 cm becomes 73000. Rounding comes before the cast because a cast alone cuts off the fraction
  // and could lose a unit when the product falls just below a whole number.
  CalcRecord.weight_g = static_cast<int32_t>(RoundHalfEven(Weight->value() * 1000));
  CalcRecord.height_x1000 = static_cast<int32_t>(RoundHalfEven(Height->value() * 1000));
  CalcRecord.sex = girl->isChecked() ? 'w' : 'm';
}

// Runs the whole path from the fields to the display, or does nothing while the window is locked.
// CalculateIndicators takes no arguments, so CalcRecord and ReferenceSelector must be complete
// before it is called.
void Tcalcf::Recompute() {
  if (ChartCode == kBusy) return;
  fillMeasurement();
  CalcRecord.oedema = RadioButton4->isChecked() ? 'y' : 'n';
  ReferenceSelector = kReferenceGrowthStandard;
  CalculateIndicators();

  Results->show(CalcRecord);

  // Locked while the birth date boxes are rewritten, so that a change they report is ignored by
  // TypedDateChange and does not lead back here. Afterwards ChartCode is emptied, not restored, so
  // an earlier chart code is lost.
  ChartCode = kBusy;
  splitBirthdate();
  AgeLabel(Label7, Results->bmiValue(), Results->caption(Indicator::kLengthForAge),
           Results->caption(Indicator::kWeightForLength));
  ChartCode.clear();
}

void Tcalcf::TypedDateChange() {
  if (ChartCode == kBusy) return;
  const std::optional<QDate> date = GroupBox1->readTypedDate();
  // An incomplete or impossible entry leaves the picker and the results as they were until the
  // text makes a date again.
  if (!date) return;
  {
    // Without the blocker the picker's dateChanged would start a Recompute of its own. The block
    // ends before the call below, which therefore runs exactly once, even when the date is the
    // same as before.
    const QSignalBlocker quiet(birthdate);
    birthdate->setDate(*date);
  }
  Recompute();
}

void Tcalcf::setBirthControlsEnabled(bool enabled) { GroupBox1->setDateControlsEnabled(enabled); }

// An estimated and an unknown birthday exclude each other, so ticking this one clears the other.
// That setChecked emits no clicked signal, so DOBunknownClick does not run and the controls are
// enabled here instead.
void Tcalcf::CheckBox1Click() {
  if (CheckBox1->isChecked()) {
    if (DOBunknown->isChecked()) {
      DOBunknown->setChecked(false);
      setBirthControlsEnabled(true);
    }
    // Comes after the controls are enabled, so that the day box ends up disabled: an estimated day
    // is not typed.
    b_day->setEnabled(false);
  } else {
    b_day->setEnabled(true);
  }
  // Reads the boxes again under the new setting, which a plain Recompute would not do.
  TypedDateChange();
}

// Computes directly, without reading the typed date, since an unknown birthday needs none.
void Tcalcf::DOBunknownClick() {
  if (DOBunknown->isChecked()) {
    CheckBox1->setChecked(false);
    setBirthControlsEnabled(false);
  } else {
    setBirthControlsEnabled(true);
  }
  Recompute();
}

void Tcalcf::openChart(int which) {
  // Another window may have written to CalcRecord since the last computation, so this child's
  // values are put back before the chart opens.
  fillMeasurement();
  switch (which) {
    case 1:
      ChartCode = "WA";
      break;
    case 2:
      ChartCode = "HA";
      break;
    case 3:
      // The same button leads to two charts: WL for a child measured lying, WH for one measured
      // standing.
      ChartCode = CalcRecord.position == 'l' ? "WL" : "WH";
      break;
    case 4:
      ChartCode = "BMI";
      break;
    default:
      // An unknown number opens nothing and leaves the chart settings alone.
      return;
  }
  // OpenGrowthChart takes no arguments, so these shared variables have to be set before the call.
  ChartMode = "calc";
  // This window always works against the growth standard, whatever another
  // window chose since.
  ReferenceSelector = kReferenceGrowthStandard;
  ActiveModule = "ac";
  OpenGrowthChart();
}
