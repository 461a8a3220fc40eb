#include "milestones/ui/milestones_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cmath>

#include "common/dialogs.h"
#include "common/language_entries.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "milestones/milestone_chart.h"
#include "milestones/ui/milestone_chart_window.h"
#include "milestones/ui/milestone_pictures.h"
#include "widgets/form_kit.h"

namespace {

const QColor kSilver(192, 192, 192);
const QColor kLightSkyBlue(135, 206, 250);

// Panel number and position of each milestone's panel.
struct PanelPlace {
  int number;
  QPoint at;
};
constexpr PanelPlace kPanelPlaces[kMilestoneCount] = {
    {1, {2, 40}}, {4, {2, 204}}, {3, {2, 368}}, {5, {402, 40}}, {7, {402, 204}}, {6, {402, 368}}};
constexpr QSize kPanelSize(391, 160);

constexpr LangText kTitles[kMilestoneCount] = {
    LangText::MilestoneTitle1, LangText::MilestoneTitle2, LangText::MilestoneTitle3,
    LangText::MilestoneTitle4, LangText::MilestoneTitle5, LangText::MilestoneTitle6};

LangText CriterionText(int number) {
  return static_cast<LangText>(static_cast<int>(LangText::MilestoneCriterion1) + number - 1);
}

QString Two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& text,
                     const QRect& geometry) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setGeometry(geometry);
  return box;
}

}  // namespace

MilestonesWindow::MilestonesWindow(MilestoneVisitHost* host, QWidget* window)
    : QWidget(window, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      window_(window),
      host_(host) {
  setObjectName("MotorMS");
  setWindowModality(Qt::WindowModal);
  setFixedSize(802, 561);
  buildControls();
  FormCreate();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

MilestonesWindow::~MilestonesWindow() = default;

MilestoneVisitHost* MilestonesWindow::host() const { return window_.isNull() ? nullptr : host_; }

void MilestonesWindow::buildControls() {
  setWindowTitle(QStringLiteral("Motor milestones"));
  QFont small = font();
  small.setPointSize(8);
  QLabel* heading =
      MakeLabel(this, "Label97", LangOr(LangText::MilestonesHeading), QRect(8, 8, 160, 22));
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  MakeLabel(this, "Label5", QStringLiteral("Examination Date"), QRect(172, 8, 118, 22));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setGeometry(292, 7, 110, 24);
  MakeLabel(this, "Label3", QStringLiteral("Age"), QRect(414, 8, 26, 22));
  Label4 = MakeLabel(this, "Label4", {}, QRect(442, 9, 40, 20), Qt::AlignCenter);
  Paint(Label4, kLightSkyBlue);
  MakeLabel(this, "Label2", QStringLiteral("Months"), QRect(488, 8, 60, 22));

  auto* graph = new QPushButton(LangOr(LangText::MilestonesGraph), this);
  graph->setObjectName("BitBtn2");
  graph->setGeometry(603, 3, 110, 32);
  auto* close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                QStringLiteral("&Close"), this);
  close->setObjectName("BitBtn1");
  close->setGeometry(717, 3, 80, 32);
  connect(graph, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  for (int k = 1; k <= kMilestoneCount; ++k) {
    const PanelPlace& place = kPanelPlaces[k - 1];
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel%1").arg(place.number));
    frame->setGeometry(QRect(place.at, kPanelSize));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    Paint(frame, kSilver);
    // Disabled texts stay readable on the silver.
    QPalette greyed = frame->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
      greyed.setColor(QPalette::Disabled, role, QColor(100, 100, 100));
    frame->setPalette(greyed);

    Panel& panel = panels_[k - 1];
    QLabel* title = MakeLabel(frame, qPrintable("titel" + Two(k)), LangOr(kTitles[k - 1]),
                              QRect(6, 2, 192, 20));
    title->setFont(bold);
    panel.assessed =
        MakeCheck(frame, "ca" + Two(k), QStringLiteral("Assessed"), QRect(200, 1, 70, 22));
    panel.observed =
        MakeCheck(frame, "co" + Two(k), QStringLiteral("Observed"), QRect(270, 1, 72, 22));
    panel.observed->setEnabled(false);  // shows the result only
    // Readable although disabled: the silver panel would swallow the
    // disabled grey.
    QPalette result = panel.observed->palette();
    result.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    result.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::black);
    result.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    panel.observed->setPalette(result);
    panel.assessed->setFont(small);
    panel.observed->setFont(small);
    panel.reset = new QPushButton(QStringLiteral("Reset"), frame);
    panel.reset->setObjectName("rb" + Two(k));
    panel.reset->setGeometry(342, 3, 45, 18);
    panel.reset->setEnabled(false);

    auto* picture = new QLabel(frame);
    picture->setObjectName("Image" + Two(k));
    picture->setGeometry(5, 26, 76, 128);
    picture->setPixmap(MilestonePicture(k, picture->size()));

    const MilestoneInfo& info = kMilestones[k - 1];
    const int rowHeight = 130 / info.criteria;
    for (int i = 0; i < info.criteria; ++i) {
      const int number = info.firstCriterion + i;
      const int y = 25 + i * rowHeight;
      QLabel* memo = MakeLabel(frame, qPrintable("mm" + Two(number)), LangOr(CriterionText(number)),
                               QRect(86, y, 272, rowHeight - 3), Qt::AlignLeft | Qt::AlignTop);
      memo->setWordWrap(true);
      memo->setFont(small);
      memo->setMargin(2);
      Paint(memo, Qt::white);
      QCheckBox* box = MakeCheck(frame, "mc" + Two(number), {},
                                 QRect(364, y + (rowHeight - 3) / 2 - 10, 22, 20));
      box->setEnabled(false);
      panel.criteria.push_back(box);
      connect(box, &QCheckBox::clicked, this, [this, k] { mcClick(k); });
    }
    // Clicks only: the window's own ticking runs no handler.
    connect(panel.assessed, &QCheckBox::clicked, this, [this, k] { caClick(k); });
    connect(panel.reset, &QPushButton::clicked, this, [this, k] { rbClick(k); });
  }
  // A pick stores the shown visit before the picked one is loaded.
  connect(ComboBox1, &QComboBox::activated, this, [this] {
    ComboBox1Click();
    ComboBox1Change();
  });
}

void MilestonesWindow::FormCreate() {
  MilestoneVisitHost* h = host();
  if (!h) return;
  listed_ = ListVisits(h->visitTable());
  for (const QString& date : listed_.dates) ComboBox1->addItem(date);
  if (ForwardFill(h->visitTable(), listed_)) h->milestonesChanged();
  if (const std::optional<int> entry = listed_.entryOf(h->currentRow())) {
    ComboBox1->setCurrentIndex(*entry);
    ComboBox1Change();
  }
}

MilestoneStates MilestonesWindow::shownStates() const {
  MilestoneStates states;
  for (int k = 0; k < kMilestoneCount; ++k) {
    states[k].assessed = panels_[k].assessed->isChecked();
    states[k].observed = panels_[k].observed->isChecked();
  }
  return states;
}

void MilestonesWindow::ComboBox1Click() {
  MilestoneVisitHost* h = host();
  if (MilestoneVisitRow == 0 || !h) return;
  if (StoreVisit(h->visitTable(), listed_, MilestoneVisitRow, shownStates()))
    h->milestonesChanged();
}

void MilestonesWindow::showAge(double days) {
  Label4->setText(FormatPadded(3, 1, std::trunc(days / kDaysPerMonth * 10) / 10));
}

void MilestonesWindow::showShownVisit() {
  if (MilestoneVisitRow == 0) return;
  if (const std::optional<int> entry = listed_.entryOf(MilestoneVisitRow)) {
    ComboBox1->setCurrentIndex(*entry);
  }
  showAge(shownAgeDays_);
  CalcRecord.age_days = shownAgeDays_;
}

void MilestonesWindow::ComboBox1Change() {
  MilestoneVisitHost* h = host();
  const int entry = ComboBox1->currentIndex();
  if (!h || entry < 0 || entry >= static_cast<int>(listed_.rows.size())) return;
  const int row = listed_.rows[static_cast<size_t>(entry)];
  const TextTable& visits = h->visitTable();
  const std::optional<double> age = VisitAgeDays(visits, row, h->birthDate());
  if (!age) {
    Dialogs::Inform(QStringLiteral("\"%1\" is not a valid date.")
                        .arg(listed_.dates[static_cast<size_t>(entry)]),
                    Dialogs::Icon::Critical);
    showShownVisit();
    return;
  }
  CalcRecord.age_days = *age;
  showAge(*age);
  if (*age / kDaysPerMonth > kMilestoneMonthsLimit) {
    Dialogs::Inform(LangOr(LangText::MilestoneVisitTooOld), Dialogs::Icon::Information);
    showShownVisit();
    return;
  }

  MilestoneVisitRow = row;
  shownAgeDays_ = *age;
  LoadingGuard = true;
  mcdisable();
  const MilestoneStates stored = StatesOfRow(visits, row);
  for (int k = 0; k < kMilestoneCount; ++k) {
    Panel& panel = panels_[k];
    const bool observed = stored[k].observed;
    panel.assessed->setChecked(stored[k].assessed);
    panel.assessed->setEnabled(!observed);
    for (QCheckBox* box : panel.criteria) box->setChecked(observed);
    panel.observed->setChecked(observed);
    panel.reset->setEnabled(observed);
  }
  LoadingGuard = false;
}

void MilestonesWindow::caClick(int k) {
  if (LoadingGuard) return;
  for (QCheckBox* box : panels_[k - 1].criteria) box->setEnabled(true);
}

void MilestonesWindow::mcClick(int k) {
  if (LoadingGuard) return;
  Panel& panel = panels_[k - 1];
  for (const QCheckBox* box : panel.criteria)
    if (!box->isChecked()) return;
  if (Dialogs::Ask(LangOr(LangText::MilestoneConfirm), Dialogs::Buttons::YesNo) ==
      Dialogs::Answer::Yes) {
    mcdisable();
    panel.observed->setChecked(true);
    panel.assessed->setChecked(true);
    panel.assessed->setEnabled(false);
    panel.reset->setEnabled(true);
  } else {
    panel.observed->setChecked(false);
  }
}

void MilestonesWindow::mcdisable() {
  for (Panel& panel : panels_)
    for (QCheckBox* box : panel.criteria) box->setEnabled(false);
}

void MilestonesWindow::rbClick(int k) {
  if (Dialogs::Ask(LangOr(LangText::MilestoneResetQuestion), Dialogs::Buttons::YesNo) !=
      Dialogs::Answer::Yes)
    return;
  Panel& panel = panels_[k - 1];
  panel.observed->setChecked(false);
  for (QCheckBox* box : panel.criteria) {
    box->setChecked(false);
    box->setEnabled(false);
  }
  panel.assessed->setEnabled(true);
  panel.assessed->setChecked(false);
  MilestoneVisitHost* h = host();
  if (MilestoneVisitRow != 0 && h && ResetMilestone(h->visitTable(), k, MilestoneVisitRow))
    h->milestonesChanged();
}

MilestoneChartWindow* MilestonesWindow::Button1Click() {
  MilestoneVisitHost* h = host();
  if (MilestoneVisitRow == 0 || !h) return nullptr;
  const MilestoneChartData snapshot =
      SnapshotMilestoneChart(h->visitTable(), MilestoneVisitRow, h->birthDate(), shownStates());
  CalcRecord.age_days = snapshot.ageDays;
  return OpenMilestoneChart(snapshot);
}

void MilestonesWindow::closeEvent(QCloseEvent* event) {
  ComboBox1Click();
  event->accept();
}

MilestonesWindow* OpenMotorMilestones(MilestoneVisitHost* host, QWidget* window) {
  const TextTable& visits = host->visitTable();
  const int row = host->currentRow();
  const double age = VisitAgeDays(visits, row, host->birthDate()).value_or(-1);
  if (age / kDaysPerMonth > kMilestoneMonthsLimit || age < 0 || !ListVisits(visits).entryOf(row)) {
    Dialogs::Inform(LangOr(LangText::MilestoneAgeRefused), Dialogs::Icon::Information);
    return nullptr;
  }
  auto* form = new MilestonesWindow(host, window);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return form;
}
