/*
 * Shows one visit at a time in six milestone panels and writes the ticks back to the host's visit
 * table. Building the controls comes first, then filling the visit list, which loads the current
 * visit. A pick in the list stores the shown visit before it loads the next, and closing stores it
 * once more; a confirmed reset writes straight away. The row in MilestoneVisitRow ties these steps
 * together: it names where the boxes came from and where they go, and 0 turns storing and charting
 * off.
 */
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
#include <algorithm>
#include <cmath>

#include "common/dialogs.h"
#include "common/language_entries.h"
#include "common/text.h"
#include "common/ui/form_captions.h"
#include "engine/indicators.h"
#include "milestones/milestone_chart.h"
#include "milestones/ui/milestone_chart_window.h"
#include "milestones/ui/milestone_pictures.h"
#include "ui_milestones_window.h"
#include "widgets/form_kit.h"

namespace {

const QColor kSilver(192, 192, 192);
const QColor kLightSkyBlue(135, 206, 250);

// Panel number of each milestone's panel.
constexpr int kPanelNumbers[kMilestoneCount] = {1, 4, 3, 5, 7, 6};

constexpr LangText kTitles[kMilestoneCount] = {
    LangText::MilestoneTitle1, LangText::MilestoneTitle2, LangText::MilestoneTitle3,
    LangText::MilestoneTitle4, LangText::MilestoneTitle5, LangText::MilestoneTitle6};

// Relies on the criterion entries of LangText being consecutive: number 1 gives
// MilestoneCriterion1 itself, number 3 the entry two after it.
LangText CriterionText(int number) {
  return static_cast<LangText>(static_cast<int>(LangText::MilestoneCriterion1) + number - 1);
}

// Pads to two digits, so 4 becomes "04", as the object names in the form are written.
QString Two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

MilestonesWindow::MilestonesWindow(MilestoneVisitHost* host, QWidget* window)
    : QWidget(window, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      window_(window),
      host_(host),
      ui_(std::make_unique<Ui::MilestonesWindow>()) {
  setWindowModality(Qt::WindowModal);
  buildControls();
  fillVisitList();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

MilestonesWindow::~MilestonesWindow() = default;

// The QPointer turns null when the assessment window is destroyed, which is the only sign that the
// raw host_ pointer may no longer be used. Callers therefore fetch the host through here and test
// it.
MilestoneVisitHost* MilestonesWindow::host() const { return window_.isNull() ? nullptr : host_; }

void MilestonesWindow::buildControls() {
  ui_->setupUi(this);
  ApplyFormCaptions(this, "MilestonesWindow");
  ComboBox1 = ui_->ComboBox1;
  Label4 = ui_->Label4;
  ui_->Label97->setText(LangOr(LangText::MilestonesHeading));
  Paint(Label4, kLightSkyBlue);
  ui_->BitBtn2->setText(LangOr(LangText::MilestonesGraph));
  ui_->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  connect(ui_->BitBtn2, &QPushButton::clicked, this, [this] { openChart(); });
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &QWidget::close);

  for (int k = 1; k <= kMilestoneCount; ++k) {
    // Panel numbers do not follow milestone order: milestone 2 sits in Panel4. The widgets inside
    // are named by milestone, so only this lookup needs the table.
    auto* frame = findChild<QFrame*>(QStringLiteral("Panel%1").arg(kPanelNumbers[k - 1]));
    Paint(frame, kSilver);
    // Disabled texts stay readable on the silver.
    QPalette greyed = frame->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
      greyed.setColor(QPalette::Disabled, role, QColor(100, 100, 100));
    frame->setPalette(greyed);

    Panel& panel = panels_[k - 1];
    frame->findChild<QLabel*>("titel" + Two(k))->setText(LangOr(kTitles[k - 1]));
    panel.assessed = frame->findChild<QCheckBox*>("ca" + Two(k));
    panel.observed = frame->findChild<QCheckBox*>("co" + Two(k));
    panel.reset = frame->findChild<QPushButton*>("rb" + Two(k));
    // As small as the designed 45 x 18 while the caption fits it.
    const QFontMetrics metrics = panel.reset->fontMetrics();
    // A caption 30 pixels wide needs 40 and gets the minimum of 45; one of 50 gets 60.
    panel.reset->setFixedSize(std::max(45, metrics.horizontalAdvance(panel.reset->text()) + 10),
                              std::max(18, metrics.height() + 4));
    // Readable although disabled: the silver panel would swallow the
    // disabled grey.
    QPalette result = panel.observed->palette();
    result.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    result.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::black);
    result.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    panel.observed->setPalette(result);

    auto* picture = frame->findChild<QLabel*>("Image" + Two(k));
    picture->setPixmap(MilestonePicture(k, picture->minimumSize()));

    const MilestoneInfo& info = kMilestones[k - 1];
    for (int i = 0; i < info.criteria; ++i) {
      // Criteria are numbered through all milestones, not afresh in each: a first criterion of 4
      // with three criteria would use mm04 to mm06 and the matching boxes.
      const int number = info.firstCriterion + i;
      auto* memo = frame->findChild<QLabel*>("mm" + Two(number));
      memo->setText(LangOr(CriterionText(number)));
      Paint(memo, Qt::white);
      auto* box = frame->findChild<QCheckBox*>("mc" + Two(number));
      panel.criteria.push_back(box);
      connect(box, &QCheckBox::clicked, this, [this, k] { onCriterionClicked(k); });
    }
    // Clicks only: the window's own ticking runs no handler.
    connect(panel.assessed, &QCheckBox::clicked, this, [this, k] { onAssessedClicked(k); });
    connect(panel.reset, &QPushButton::clicked, this, [this, k] { onResetClicked(k); });
  }
  // A pick stores the shown visit before the picked one is loaded.
  connect(ComboBox1, &QComboBox::activated, this, [this] {
    // The combo box has already moved to the new entry here, so storing goes by MilestoneVisitRow,
    // which still names the old visit. The activated signal comes from user picks only, so
    // setCurrentIndex elsewhere does not re-enter this.
    storeShownVisit();
    showPickedVisit();
  });
  FixLaidOutSize(this);
}

void MilestonesWindow::fillVisitList() {
  MilestoneVisitHost* h = host();
  if (!h) return;
  listed_ = ListVisits(h->visitTable());
  for (const QString& date : listed_.dates) ComboBox1->addItem(date);
  // Runs before a visit is loaded, so that the boxes show the cells as they stand after filling.
  if (ForwardFill(h->visitTable(), listed_)) h->milestonesChanged();
  if (const std::optional<int> entry = listed_.entryOf(h->currentRow())) {
    ComboBox1->setCurrentIndex(*entry);
    showPickedVisit();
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

void MilestonesWindow::storeShownVisit() {
  MilestoneVisitHost* h = host();
  if (MilestoneVisitRow == 0 || !h) return;
  if (StoreVisit(h->visitTable(), listed_, MilestoneVisitRow, shownStates()))
    h->milestonesChanged();
}

void MilestonesWindow::showAge(double days) {
  // Cuts to a tenth instead of rounding: 23.96 months shows as 23.9, not as 24.0.
  Label4->setText(FormatPadded(3, 1, std::trunc(days / kDaysPerMonth * 10) / 10));
}

// Restores the list entry, the age label and the age in CalcRecord. The boxes need no reloading,
// because a pick is refused before they are touched.
void MilestonesWindow::showShownVisit() {
  if (MilestoneVisitRow == 0) return;
  if (const std::optional<int> entry = listed_.entryOf(MilestoneVisitRow)) {
    ComboBox1->setCurrentIndex(*entry);
  }
  showAge(shownAgeDays_);
  CalcRecord.age_days = shownAgeDays_;
}

void MilestonesWindow::showPickedVisit() {
  MilestoneVisitHost* h = host();
  const int entry = ComboBox1->currentIndex();
  // Combo entries and listed_.rows run in parallel, so the index serves both; it is -1 when
  // nothing is selected.
  if (!h || entry < 0 || entry >= static_cast<int>(listed_.rows.size())) return;
  const int row = listed_.rows[static_cast<size_t>(entry)];
  const TextTable& visits = h->visitTable();
  const std::optional<double> age = VisitAgeDays(visits, row, h->birthDate());
  if (!age) {
    Dialogs::Inform(LangOr(LangText::InvalidDate).arg(listed_.dates[static_cast<size_t>(entry)]),
                    Dialogs::Icon::Critical);
    showShownVisit();
    return;
  }
  CalcRecord.age_days = *age;
  showAge(*age);
  // Exactly the limit is still accepted. The label already shows the picked age while the message
  // is up.
  if (*age / kDaysPerMonth > kMilestoneMonthsLimit) {
    Dialogs::Inform(LangOr(LangText::MilestoneVisitTooOld), Dialogs::Icon::Information);
    showShownVisit();
    return;
  }

  // The pick is accepted from here on. Row and age change together, since showShownVisit later
  // falls back on both.
  MilestoneVisitRow = row;
  shownAgeDays_ = *age;
  LoadingGuard = true;
  disableAllCriteria();
  const MilestoneStates stored = StatesOfRow(visits, row);
  for (int k = 0; k < kMilestoneCount; ++k) {
    Panel& panel = panels_[k];
    const bool observed = stored[k].observed;
    panel.assessed->setChecked(stored[k].assessed);
    panel.assessed->setEnabled(!observed);
    // Single criteria are not loaded one by one: all are ticked for an observed milestone and none
    // otherwise, so a partly ticked set does not survive a change of visit.
    for (QCheckBox* box : panel.criteria) box->setChecked(observed);
    panel.observed->setChecked(observed);
    panel.reset->setEnabled(observed);
  }
  LoadingGuard = false;
}

void MilestonesWindow::onAssessedClicked(int k) {
  if (LoadingGuard) return;
  for (QCheckBox* box : panels_[k - 1].criteria) box->setEnabled(true);
}

// Asks only once the last criterion of the milestone is ticked. A yes locks the panel until it is
// reset; a no leaves the criteria ticked and enabled, so unticking and ticking one asks again. The
// table is not written here.
void MilestonesWindow::onCriterionClicked(int k) {
  if (LoadingGuard) return;
  Panel& panel = panels_[k - 1];
  for (const QCheckBox* box : panel.criteria)
    if (!box->isChecked()) return;
  if (Dialogs::Ask(LangOr(LangText::MilestoneConfirm), Dialogs::Buttons::YesNo) ==
      Dialogs::Answer::Yes) {
    // Locks the criteria of all six milestones, not just this one; a click on an assessed box
    // opens its own panel's again.
    disableAllCriteria();
    panel.observed->setChecked(true);
    panel.assessed->setChecked(true);
    panel.assessed->setEnabled(false);
    panel.reset->setEnabled(true);
  } else {
    panel.observed->setChecked(false);
  }
}

void MilestonesWindow::disableAllCriteria() {
  for (Panel& panel : panels_)
    for (QCheckBox* box : panel.criteria) box->setEnabled(false);
}

void MilestonesWindow::onResetClicked(int k) {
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
  // Unlike ticks, which wait for storeShownVisit, a reset goes to the table at once.
  // ResetMilestone takes the milestone number counted from 1.
  if (MilestoneVisitRow != 0 && h && ResetMilestone(h->visitTable(), k, MilestoneVisitRow))
    h->milestonesChanged();
}

MilestoneChartWindow* MilestonesWindow::openChart() {
  MilestoneVisitHost* h = host();
  if (MilestoneVisitRow == 0 || !h) return nullptr;
  // The box states are passed beside the table because ticks made since loading are not stored
  // yet.
  const MilestoneChartData snapshot =
      SnapshotMilestoneChart(h->visitTable(), MilestoneVisitRow, h->birthDate(), shownStates());
  CalcRecord.age_days = snapshot.ageDays;
  return OpenMilestoneChart(snapshot);
}

void MilestonesWindow::closeEvent(QCloseEvent* event) {
  storeShownVisit();
  event->accept();
}

MilestonesWindow* OpenMotorMilestones(MilestoneVisitHost* host, QWidget* window) {
  const TextTable& visits = host->visitTable();
  const int row = host->currentRow();
  // An unknown age becomes -1, so the test for negative ages below refuses it too; age 0 passes.
  const double age = VisitAgeDays(visits, row, host->birthDate()).value_or(-1);
  if (age / kDaysPerMonth > kMilestoneMonthsLimit || age < 0 || !ListVisits(visits).entryOf(row)) {
    Dialogs::Inform(LangOr(LangText::MilestoneAgeRefused), Dialogs::Icon::Information);
    return nullptr;
  }
  auto* form = new MilestonesWindow(host, window);
  // The returned pointer is valid only until the window is closed.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return form;
}
