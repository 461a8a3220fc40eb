/*
 * Shows the survey's options in a form and writes them back to the document and the program
 * settings. Options_New copies the document into the controls and BitBtn1Click copies the controls
 * back, so entries are dropped if the window is closed from its title bar. The reference radios
 * and Reset do not wait for that: they change the document at once, recompute it through
 * SwitchReference and call both hooks. filling_ keeps the radios from starting such a
 * recomputation while Options_New sets them.
 */
#include "survey/companions/survey_options_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/language.h"
#include "common/language_entries.h"
#include "common/settings.h"
#include "common/text.h"
#include "common/ui/form_captions.h"
#include "engine/indicators.h"
#include "survey/survey_data.h"
#include "survey/survey_rows.h"
#include "ui_survey_options_window.h"

namespace {

QString Text(int entry, const char* fallback) { return LangOr(entry, fallback); }

}  // namespace

SurveyOptionsWindow::SurveyOptionsWindow(SurveyDocument& document, const ReferenceTableData* table,
                                         SurveyWindowHooks hooks, QWidget* parent,
                                         const AdditionalReferenceTableData* more)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::SurveyOptionsWindow>()),
      document_(document),
      table_(table),
      more_(more),
      hooks_(std::move(hooks)) {
  ui_->setupUi(this);
  ApplyFormCaptions(this, "SurveyOptionsWindow");
  setAttribute(Qt::WA_DeleteOnClose);

  FormCreate();
  // As wide as it always was, as high as its groups need.
  const QSize needed = sizeHint();
  // 464 is the least width; wider contents widen the window, and the size is then fixed.
  setFixedSize(std::max(needed.width(), 464), needed.height());

  // The even indexes are the lower bounds of the six age groups. They are connected after
  // FormCreate, so the first filling does not run a01Change and the stored upper bounds appear
  // unchanged.
  for (size_t i = 0; i <= 10; i += 2)
    connect(bound(i), &QLineEdit::textChanged, this, &SurveyOptionsWindow::a01Change);
  // A change of choice toggles two radios, one off and one on. Reacting to the one switched on
  // makes the handler run once per change.
  for (QRadioButton* radio : {ui_->QorStandards, ui_->NchsReference})
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      if (on && !filling_) RadioButton11Click();
    });
  connect(ui_->Button10, &QPushButton::clicked, this, &SurveyOptionsWindow::Button10Click);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &SurveyOptionsWindow::BitBtn1Click);

  if (parent)
    move(parent->geometry().center() - rect().center());
  else if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

SurveyOptionsWindow::~SurveyOptionsWindow() = default;

void SurveyOptionsWindow::FormCreate() {
  setWindowTitle(Text(992, "Survey options"));
  ui_->AutoFillGroup->setTitle(Text(994, " Automatic fill out of "));
  ui_->a_surveyd->setText(Text(1000, "Survey date"));
  ui_->a_cluster->setText(Text(1001, "Cluster"));
  ui_->a_team->setText(Text(1002, "Team No."));
  ui_->a_ID->setText(Text(1003, "ID"));
  ui_->a_HH->setText(Text(1004, "Household No."));
  ui_->EnteringGroup->setTitle(Text(996, "Entering of Data"));
  ui_->PullDown->setText(Text(1008, "with Pull Down Editors"));
  ui_->AgeGroupsGroup->setTitle(Text(999, " Age groups (months) "));
  ui_->Button10->setText(Text(1019, "Reset"));
  Options_New();
}

void SurveyOptionsWindow::Options_New() {
  // This holds back the reference radios but not a01Change. On a refill after Reset, a lower bound
  // whose text changes still rewrites the upper bounds while the loop runs.
  filling_ = true;
  const SurveyOptions& o = document_.survey.options;
  ui_->a_surveyd->setChecked(o.auto_survey_date);
  ui_->a_cluster->setChecked(o.auto_cluster);
  ui_->a_team->setChecked(o.auto_team);
  ui_->a_ID->setChecked(o.auto_id);
  ui_->a_HH->setChecked(o.auto_household);
  ui_->PullDown->setChecked(Settings.pull_down_editors);
  (document_.selector == kReferenceNchs ? ui_->NchsReference : ui_->QorStandards)->setChecked(true);
  for (size_t i = 0; i < o.age_group_bounds.size(); ++i)
    bound(i)->setText(QString::number(o.age_group_bounds[i]));
  (o.flagExclusion == FlagExclusion::Smart ? ui_->ExcludeSmart : ui_->ExcludeFixed)
      ->setChecked(true);
  (o.intervals == IntervalDesign::SimpleRandom ? ui_->IntervalsSimpleRandom : ui_->IntervalsCluster)
      ->setChecked(true);
  filling_ = false;
}

// Each upper bound at indexes 1 to 9 becomes the next group's lower bound less one: 18 typed as a
// lower bound puts 17 before it, and a text read as 0 puts -1. The last upper bound, index 11, has
// no next group and stays as typed. The upper edits are not connected to this slot, so setting
// them does not call it again.
void SurveyOptionsWindow::a01Change() {
  for (size_t upper = 1; upper <= 9; upper += 2)
    bound(upper)->setText(QString::number(StrToIntOrZero(bound(upper + 1)->text()) - 1));
}

void SurveyOptionsWindow::RadioButton11Click() {
  const char selector = ui_->QorStandards->isChecked() ? kReferenceGrowthStandard : kReferenceNchs;
  // The rows are already computed against this reference, so the recomputation and the unsaved
  // mark are spared.
  if (selector == document_.selector) return;
  document_.selector = selector;
  // The global selector is set along with the document's, here and in Button10Click; the two must
  // stay in step.
  ReferenceSelector = selector;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  SwitchReference(document_.survey, {selector, table_, more_});
  QGuiApplication::restoreOverrideCursor();
  // The computed columns are stored with the survey.
  if (hooks_.markUnsaved) hooks_.markUnsaved();
  if (hooks_.tableChanged) hooks_.tableChanged();
}

void SurveyOptionsWindow::Button10Click() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Comes first because the next line takes the survey's options from Settings. If the file cannot
  // be written, the user is told and the reset goes on.
  saveSettings(true);
  document_.survey.options = SurveyOptionsFrom(Settings);
  // The defaults include the growth standard: every row is computed against
  // it, so that no row keeps a value of the other reference.
  document_.selector = kReferenceGrowthStandard;
  ReferenceSelector = kReferenceGrowthStandard;
  SwitchReference(document_.survey, {kReferenceGrowthStandard, table_, more_});
  QGuiApplication::restoreOverrideCursor();
  Options_New();
  if (hooks_.markUnsaved) hooks_.markUnsaved();
  if (hooks_.tableChanged) hooks_.tableChanged();
}

// Stores the options in the document, in Settings and in the settings file, in that order. The
// reference is not read here, since its radios have already taken effect. The survey is marked
// unsaved without comparing old and new values, so closing with nothing altered marks it too.
void SurveyOptionsWindow::BitBtn1Click() {
  SurveyOptions& o = document_.survey.options;
  o.auto_survey_date = ui_->a_surveyd->isChecked();
  o.auto_cluster = ui_->a_cluster->isChecked();
  o.auto_team = ui_->a_team->isChecked();
  o.auto_id = ui_->a_ID->isChecked();
  o.auto_household = ui_->a_HH->isChecked();
  for (size_t i = 0; i < o.age_group_bounds.size(); ++i)
    o.age_group_bounds[i] = StrToIntOrZero(bound(i)->text());
  o.flagExclusion =
      ui_->ExcludeSmart->isChecked() ? FlagExclusion::Smart : FlagExclusion::FixedLimits;
  o.intervals = ui_->IntervalsSimpleRandom->isChecked() ? IntervalDesign::SimpleRandom
                                                        : IntervalDesign::Cluster;
  StoreSurveyOptions(o, Settings);
  // This choice is no part of SurveyOptions, so it goes into Settings directly, before they are
  // saved.
  Settings.pull_down_editors = ui_->PullDown->isChecked();
  saveSettings(false);
  if (hooks_.markUnsaved) hooks_.markUnsaved();
  close();
}

// Even indexes are lower bounds and odd ones upper bounds. The index is not checked and must be 0
// to 11.
QLineEdit* SurveyOptionsWindow::bound(size_t index) const {
  QLineEdit* const bounds[] = {ui_->a01, ui_->a02, ui_->a03, ui_->a04, ui_->a05, ui_->a06,
                               ui_->a07, ui_->a08, ui_->a09, ui_->a10, ui_->a11, ui_->a12};
  return bounds[index];
}

// Catches IoError alone; another exception passes on to the caller. BitBtn1Click has filled the
// document and Settings before it calls this, so a failed write does not undo them.
void SurveyOptionsWindow::saveSettings(bool createDefaults) {
  try {
    if (createDefaults)
      CreateDefaultSettings();
    else
      SaveSettings();
  } catch (const IoError& e) {
    Dialogs::Inform(LangOr(LangText::SurveyOptionsNotSaved) + QStringLiteral("\n\n") +
                        QString::fromStdString(e.what()) + QStringLiteral("\n\n") +
                        LangOr(LangText::SurveyOptionsKept),
                    Dialogs::Icon::Critical);
  }
}
