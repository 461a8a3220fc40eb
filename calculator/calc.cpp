#include "calc.h"
#include "birth_date_fields.h"

#include "Grafika_qor.h"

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
#include <array>
#include <cmath>

#include "clock.h"
#include "decimal_spin.h"
#include "handover.h"
#include "indicator_display.h"
#include "indicators.h"
#include "language.h"
#include "regional.h"
#include "text.h"

namespace {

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
constexpr int kBmiValueX = 114;
constexpr int kBarX = 150;
constexpr int kPercentileX = 304;
constexpr int kZScoreX = 350;
constexpr int kGraphX = 396;
constexpr int kFirstRowY = 228;
constexpr int kRowStep = 36;

// The entry's text, or the window's own caption while the language file
// has none.
QString Caption(int entry, const char* builtIn) {
  const QString text = Lang(entry);
  return text.isEmpty() ? QString::fromUtf8(builtIn) : text;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setAlignment(align);
  return label;
}

QRadioButton* MakeRadio(QWidget* parent, const QString& name, const QString& text,
                        const QRect& geometry, bool checked = false) {
  auto* radio = new QRadioButton(text, parent);
  radio->setObjectName(name);
  radio->setGeometry(geometry);
  radio->setChecked(checked);
  return radio;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& title,
                     const QRect& geometry) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(name);
  group->setGeometry(geometry);
  return group;
}

QDateEdit* MakeDatePicker(QWidget* parent, const QString& name, const QRect& geometry) {
  auto* picker = new QDateEdit(parent);
  picker->setObjectName(name);
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QtDateFormat(RegionalShortDateFormat));
  // Years below 100 are refused; the up-down of the year still goes to 0.
  picker->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
  picker->setGeometry(geometry);
  return picker;
}

struct DateFields {
  QLineEdit* day;
  QLineEdit* month;
  QLineEdit* year;
  UpDownButtons* dayUd;
  UpDownButtons* monthUd;
  UpDownButtons* yearUd;
};

constexpr int kDateFieldY = 22;
constexpr int kDateFieldHeight = 21;

// The typed date of birth, left to right in the regional order.
void ArrangeDateFields(const DateFields& f, const QString& order) {
  struct Place {
    QWidget* widget;
    int x;
    int width;
  };
  std::array<Place, 6> places{{{f.day, 5, 21},
                               {f.dayUd, 26, 13},
                               {f.month, 39, 21},
                               {f.monthUd, 60, 13},
                               {f.year, 73, 31},
                               {f.yearUd, 104, 13}}};
  if (order == QLatin1String("mdy")) {
    places = {{{f.month, 5, 21},
               {f.monthUd, 26, 13},
               {f.day, 39, 21},
               {f.dayUd, 60, 13},
               {f.year, 73, 31},
               {f.yearUd, 104, 13}}};
  } else if (order == QLatin1String("ymd")) {
    places = {{{f.year, 5, 30},
               {f.yearUd, 35, 13},
               {f.month, 48, 21},
               {f.monthUd, 69, 12},
               {f.day, 81, 21},
               {f.dayUd, 102, 13}}};
  }
  for (const Place& p : places) p.widget->setGeometry(p.x, kDateFieldY, p.width, kDateFieldHeight);
}

DateFields MakeDateFields(QGroupBox* group, const QString& suffix) {
  auto field = [&](const QString& name, int maximum) {
    auto* edit = new QLineEdit(group);
    edit->setObjectName(name + suffix);
    edit->setAlignment(Qt::AlignCenter);
    // The box is narrow: no margins, so that four digits fit.
    edit->setTextMargins(0, 0, 0, 0);
    edit->setStyleSheet("QLineEdit { padding: 0px; }");
    edit->setMaxLength(maximum > 99 ? 4 : 2);
    return edit;
  };
  DateFields f{};
  f.day = field("b_day", 31);
  f.month = field("b_month", 12);
  f.year = field("b_year", 2200);
  f.dayUd = new UpDownButtons(f.day, 1, 31, group);
  f.monthUd = new UpDownButtons(f.month, 1, 12, group);
  f.yearUd = new UpDownButtons(f.year, 0, 2200, group);
  f.dayUd->setObjectName("b_day_ud" + suffix);
  f.monthUd->setObjectName("b_month_ud" + suffix);
  f.yearUd->setObjectName("b_year_ud" + suffix);
  return f;
}

void SetTextIfChanged(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

QLabel* MakeZLabel(QWidget* parent, const QString& name, int y) {
  auto* label = MakeLabel(parent, name, QString(), QRect(kZScoreX, y, 32, kPercentileBarHeight),
                          Qt::AlignCenter);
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

QString QtDateFormat(const QString& strftimePattern) {
  QString format;
  bool day = false;
  bool month = false;
  bool year = false;
  for (qsizetype i = 0; i < strftimePattern.size(); ++i) {
    const QChar c = strftimePattern[i];
    if (c == QLatin1Char('%') && i + 1 < strftimePattern.size()) {
      switch (strftimePattern[++i].toLatin1()) {
        case 'd':
          format += "dd", day = true;
          break;
        case 'e':
          format += "d", day = true;
          break;
        case 'm':
          format += "MM", month = true;
          break;
        case 'b':
        case 'h':
          format += "MMM", month = true;
          break;
        case 'B':
          format += "MMMM", month = true;
          break;
        case 'Y':
          format += "yyyy", year = true;
          break;
        case 'y':
          format += "yy", year = true;
          break;
        case 'a':
          format += "ddd";
          break;
        case 'A':
          format += "dddd";
          break;
        case '%':
          format += '%';
          break;
        default:
          break;  // nothing a date picker can show
      }
    } else if (c.isLetter()) {
      format += QLatin1Char('\'') + c + QLatin1Char('\'');
    } else if (c == QLatin1Char('\'')) {
      format += "''";
    } else {
      format += c;
    }
  }
  if (!(day && month && year)) return QStringLiteral("yyyy-MM-dd");
  return format;
}

Tcalcf::Tcalcf(QWidget* parent) : QWidget(parent) {
  setObjectName("calcf");
  setWindowTitle("Anthropometric calculator");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(QFont("Liberation Sans", 8));
  setFixedSize(506, 507);
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());

  ActiveModule = "ac";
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
  birthdate->setDate(today.addDays(-365));
  Weight->setValue(9);
  Height->setValue(73);
  for (PercentileBar* bar : {Image1, Image2, Image9, Image10}) DrawSign(bar, 50);
  arrangeBirthDateFields();
  Recompute();  // nothing yet: the window is still busy
}

void Tcalcf::buildBasicPage(QWidget* page) {
  Label2 = MakeLabel(page, "Label2", Caption(kExaminationDayEntry, "Examination day"),
                     QRect(8, 6, 150, 16));
  examdate = MakeDatePicker(page, "examdate", QRect(8, 23, 110, 22));

  GroupBox1 = MakeGroup(page, "GroupBox1", " Date of birth ", QRect(8, 54, 240, 124));
  const DateFields fields = MakeDateFields(GroupBox1, QString());
  b_day = fields.day;
  b_month = fields.month;
  b_year = fields.year;
  b_day_ud = fields.dayUd;
  b_month_ud = fields.monthUd;
  b_year_ud = fields.yearUd;
  birthdate = MakeDatePicker(GroupBox1, "birthdate", QRect(124, kDateFieldY, 17, kDateFieldHeight));
  // Only the drop-down button shows; the date itself is in the fields.
  birthdate->setButtonSymbols(QAbstractSpinBox::NoButtons);
  CheckBox1 = new QCheckBox("Estimated birthday", GroupBox1);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(5, 50, 225, 18);
  DOBunknown = new QCheckBox("Date of birth unknown", GroupBox1);
  DOBunknown->setObjectName("DOBunknown");
  DOBunknown->setGeometry(5, 71, 225, 18);
  Label7 = MakeLabel(GroupBox1, "Label7", "Age: 1 yr, 2 mo (14 mo)", QRect(5, 96, 125, 17));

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
  const int y0 = kFirstRowY;
  const int y1 = y0 + kRowStep;
  const int y2 = y1 + kRowStep;
  const int y3 = y2 + kRowStep;
  const QRect name(kNameX, 0, kBmiValueX - kNameX - 2, kPercentileBarHeight);
  const QRect percentile(kPercentileX, 0, 40, kPercentileBarHeight);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  Label41 = MakeLabel(page, "Label41", Caption(kWeightForLengthEntry, "Weight/Height"),
                      name.translated(0, y0));
  Image9 = MakeBar(page, "Image9", y0);
  Label51 = MakeLabel(page, "Label51", QString(), percentile.translated(0, y0), right);
  Label57 = MakeZLabel(page, "Label57", y0);
  auto* gb3 = MakeGraphButton(page, "gb3", y0);
  Label40 =
      MakeLabel(page, "Label40", Caption(kHeightForAgeEntry, "Height/Age"), name.translated(0, y1));
  Image2 = MakeBar(page, "Image2", y1);
  Label50 = MakeLabel(page, "Label50", QString(), percentile.translated(0, y1), right);
  Label56 = MakeZLabel(page, "Label56", y1);
  auto* gb2 = MakeGraphButton(page, "gb2", y1);
  Label39 =
      MakeLabel(page, "Label39", Caption(kWeightForAgeEntry, "Weight/Age"), name.translated(0, y2));
  Image1 = MakeBar(page, "Image1", y2);
  Label49 = MakeLabel(page, "Label49", QString(), percentile.translated(0, y2), right);
  Label55 = MakeZLabel(page, "Label55", y2);
  auto* gb1 = MakeGraphButton(page, "gb1", y2);
  Label23 = MakeLabel(page, "Label23", Caption(kBmiForAgeEntry, "BMI for age"),
                      QRect(kNameX, y3, kBmiValueX - kNameX - 2, kPercentileBarHeight));
  Label14 = MakeLabel(page, "Label14", QString(), QRect(kBmiValueX, y3, 30, kPercentileBarHeight),
                      Qt::AlignCenter);
  Image10 = MakeBar(page, "Image10", y3);
  Label27 = MakeLabel(page, "Label27", QString(), percentile.translated(0, y3), right);
  Label29 = MakeZLabel(page, "Label29", y3);
  auto* gb4 = MakeGraphButton(page, "gb4", y3);

  Label1 =
      MakeLabel(page, "Label1", Caption(kSourceEntry, "QOR standards"), QRect(8, 408, 300, 16));

  const std::array<QPushButton*, 4> graphs{gb1, gb2, gb3, gb4};
  for (size_t k = 0; k < graphs.size(); ++k) {
    connect(graphs[k], &QPushButton::clicked, this,
            [this, k] { openChart(static_cast<int>(k) + 1); });
  }

  connect(examdate, &QDateEdit::dateChanged, this, &Tcalcf::Recompute);
  connect(birthdate, &QDateEdit::dateChanged, this, &Tcalcf::Recompute);
  connect(Weight, &DecimalSpinField::changed, this, &Tcalcf::Recompute);
  connect(Height, &DecimalSpinField::changed, this, &Tcalcf::Recompute);
  for (QRadioButton* radio : {girl, boy, RadioButton1, RadioButton2, RadioButton3, RadioButton4})
    connect(radio, &QRadioButton::clicked, this, &Tcalcf::Recompute);
  for (QLineEdit* field : {b_day, b_month, b_year})
    connect(field, &QLineEdit::textChanged, this, &Tcalcf::TypedDateChange);
  connect(CheckBox1, &QCheckBox::clicked, this, &Tcalcf::CheckBox1Click);
  connect(DOBunknown, &QCheckBox::clicked, this, &Tcalcf::DOBunknownClick);
}

void Tcalcf::buildAdditionalPage(QWidget* page) {
  const QString suffix = QStringLiteral("_2");
  MakeLabel(page, "Label2" + suffix, Caption(kExaminationDayEntry, "Examination day"),
            QRect(8, 6, 150, 16));
  MakeDatePicker(page, "examdate" + suffix, QRect(8, 23, 110, 22))->setDate(Today());

  auto* group = MakeGroup(page, "GroupBox1" + suffix, " Date of birth ", QRect(8, 54, 240, 124));
  const DateFields fields = MakeDateFields(group, suffix);
  ArrangeDateFields(fields, RegionalDateOrder);
  auto* picker =
      MakeDatePicker(group, "birthdate" + suffix, QRect(124, kDateFieldY, 17, kDateFieldHeight));
  picker->setButtonSymbols(QAbstractSpinBox::NoButtons);
  (new QCheckBox("Estimated birthday", group))->setGeometry(5, 50, 225, 18);
  (new QCheckBox("Date of birth unknown", group))->setGeometry(5, 71, 225, 18);

  auto* sex = MakeGroup(page, "GroupBox2" + suffix, "Sex", QRect(262, 4, 105, 60));
  MakeRadio(sex, "girl" + suffix, "Female", QRect(10, 18, 90, 18), true);
  MakeRadio(sex, "boy" + suffix, "Male", QRect(10, 37, 90, 18));

  const char* inputs[] = {"MUAC (cm)", "Head circumference (cm)", "Triceps skinfold (mm)",
                          "Subscapular skinfold (mm)"};
  for (int k = 0; k < 4; ++k) {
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
      MakeLabel(page, "Label13", Caption(kSourceEntry, "QOR standards"), QRect(8, 408, 300, 16));

  // Nothing on this page computes yet; only the note saying so stays
  // bright.
  for (QWidget* child : page->findChildren<QWidget*>())
    if (child != note) child->setEnabled(false);
}

void Tcalcf::arrangeBirthDateFields() {
  ArrangeDateFields({b_day, b_month, b_year, b_day_ud, b_month_ud, b_year_ud}, RegionalDateOrder);
}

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

void Tcalcf::FormActivate() {
  splitBirthdate();
  ChartCode.clear();
  Recompute();
}

void Tcalcf::splitBirthdate() {
  const QDate date = birthdate->date();
  SetTextIfChanged(b_year, QString::number(date.year()));
  SetTextIfChanged(b_month, QString::number(date.month()));
  SetTextIfChanged(b_day, QString::number(date.day()));
}

void Tcalcf::fillMeasurement() {
  CalcRecord.position = RadioButton1->isChecked() ? 'l' : 'h';
  CalcRecord.age_days = DOBunknown->isChecked()
                            ? -1.0
                            : static_cast<double>(birthdate->date().daysTo(examdate->date()));
  CalcRecord.weight_g = static_cast<int32_t>(RoundHalfEven(Weight->value() * 1000));
  CalcRecord.height_x1000 = static_cast<int32_t>(RoundHalfEven(Height->value() * 1000));
  CalcRecord.sex = girl->isChecked() ? 'w' : 'm';
}

void Tcalcf::Recompute() {
  if (ChartCode == kBusy) return;
  fillMeasurement();
  CalcRecord.oedema = RadioButton4->isChecked() ? 'y' : 'n';
  ReferenceSelector = kReferenceGrowthStandard;
  CalculateIndicators();

  struct Row {
    PercentileBar* bar;
    QLabel* z;
    QLabel* percentile;
    double zScore;
    double percentileValue;
  };
  const Row rows[] = {
      {Image1, Label55, Label49, CalcRecord.z_wa, CalcRecord.pct_wa},
      {Image2, Label56, Label50, CalcRecord.z_ha, CalcRecord.pct_ha},
      {Image9, Label57, Label51, CalcRecord.z_wh, CalcRecord.pct_wh},
      {Image10, Label29, Label27, CalcRecord.z_bmi, CalcRecord.pct_bmi},
  };
  for (const Row& row : rows) {
    DrawSign(row.bar, row.percentileValue);
    LabelColor(row.z, row.bar, row.zScore);
  }
  for (const Row& row : rows) {
    row.percentile->setText(std::fabs(row.zScore) > 3 ? QStringLiteral("NA")
                                                      : FormatPadded(3, 1, row.percentileValue));
  }

  ChartCode = kBusy;
  splitBirthdate();
  AgeLabel(Label7, Label14, Label40, Label41);
  ChartCode.clear();
}

void Tcalcf::TypedDateChange() {
  if (ChartCode == kBusy) return;
  std::optional<QDate> date;
  {
    const QSignalBlocker quiet(b_day);
    date = ReadTypedBirthDate(b_day, b_month, b_year, b_day_ud, CheckBox1->isChecked(), birthdate);
  }
  if (!date) return;
  {
    const QSignalBlocker quiet(birthdate);
    birthdate->setDate(*date);
  }
  Recompute();
}

void Tcalcf::setBirthControlsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{b_day, b_day_ud, b_month, b_month_ud, b_year,
                                                    b_year_ud, birthdate})
    w->setEnabled(enabled);
}

void Tcalcf::CheckBox1Click() {
  if (CheckBox1->isChecked()) {
    if (DOBunknown->isChecked()) {
      DOBunknown->setChecked(false);
      setBirthControlsEnabled(true);
    }
    b_day->setEnabled(false);
  } else {
    b_day->setEnabled(true);
  }
  TypedDateChange();
}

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
  fillMeasurement();
  switch (which) {
    case 1:
      ChartCode = "WA";
      break;
    case 2:
      ChartCode = "HA";
      break;
    case 3:
      ChartCode = CalcRecord.position == 'l' ? "WL" : "WH";
      break;
    case 4:
      ChartCode = "BMI";
      break;
    default:
      return;
  }
  ChartMode = "calc";
  // This window always works against the growth standard, whatever another
  // window chose since.
  ReferenceSelector = kReferenceGrowthStandard;
  ActiveModule = "ac";
  OpenGrowthChart();
}
