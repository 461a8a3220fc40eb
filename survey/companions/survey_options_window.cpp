#include "survey/companions/survey_options_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/language.h"
#include "common/language_entries.h"
#include "common/settings.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "survey/survey_data.h"
#include "survey/survey_rows.h"
#include "widgets/form_kit.h"

namespace {

QString Text(int entry, const char* fallback) { return LangOr(entry, fallback); }

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QRect& geometry) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setGeometry(geometry);
  return box;
}

}  // namespace

SurveyOptionsWindow::SurveyOptionsWindow(SurveyDocument& document, const ReferenceTableData* table,
                                         SurveyWindowHooks hooks, QWidget* parent,
                                         const AdditionalReferenceTableData* more)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      document_(document),
      table_(table),
      more_(more),
      hooks_(std::move(hooks)) {
  setObjectName("Options_as");
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  setFixedSize(464, 268);

  QGroupBox* fill = MakeGroup(this, "AutoFillGroup", {}, {8, 8, 240, 142});
  surveyDate_ = MakeCheck(fill, "a_surveyd", {12, 20, 220, 20});
  cluster_ = MakeCheck(fill, "a_cluster", {12, 44, 220, 20});
  team_ = MakeCheck(fill, "a_team", {12, 68, 220, 20});
  id_ = MakeCheck(fill, "a_ID", {12, 92, 220, 20});
  household_ = MakeCheck(fill, "a_HH", {12, 116, 220, 20});

  QGroupBox* reference =
      MakeGroup(this, "ReferenceGroup",
                QStringLiteral(" Select anthropometric standards/reference "), {8, 156, 240, 66});
  standard_ = MakeRadio(reference, "QorStandards", {}, {12, 20, 220, 20});
  nchs_ = MakeRadio(reference, "NchsReference", {}, {12, 42, 220, 20});

  QGroupBox* entering = MakeGroup(this, "EnteringGroup", {}, {256, 8, 200, 48});
  pullDown_ = MakeCheck(entering, "PullDown", {12, 20, 180, 20});

  QGroupBox* ages = MakeGroup(this, "AgeGroupsGroup", {}, {256, 62, 200, 160});
  for (int i = 0; i < 12; ++i) {
    const int row = i / 2;
    auto* edit = new QLineEdit(ages);
    edit->setObjectName(QStringLiteral("a%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    edit->setGeometry(i % 2 ? 112 : 32, 20 + row * 22, 56, 20);
    edit->setAlignment(Qt::AlignRight);
    bounds_[static_cast<size_t>(i)] = edit;
    if (i % 2 == 0)
      MakeLabel(ages, QStringLiteral("Dash%1").arg(row + 1), QStringLiteral("–"),
                {92, 20 + row * 22, 16, 20}, Qt::AlignCenter);
  }
  // The upper bounds of groups 1 to 5 follow from the next group's lower one.
  for (int i = 1; i <= 9; i += 2) bounds_[static_cast<size_t>(i)]->setEnabled(false);

  reset_ = new QPushButton(this);
  reset_->setObjectName("Button10");
  reset_->setGeometry(256, 230, 96, 28);
  close_ = new QPushButton(QStringLiteral("&Close"), this);
  close_->setObjectName("BitBtn1");
  close_->setGeometry(360, 230, 96, 28);

  FormCreate();

  for (int i = 0; i <= 10; i += 2)
    connect(bounds_[static_cast<size_t>(i)], &QLineEdit::textChanged, this,
            &SurveyOptionsWindow::a01Change);
  for (QRadioButton* radio : {standard_, nchs_})
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      if (on && !filling_) RadioButton11Click();
    });
  connect(reset_, &QPushButton::clicked, this, &SurveyOptionsWindow::Button10Click);
  connect(close_, &QPushButton::clicked, this, &SurveyOptionsWindow::BitBtn1Click);

  if (parent)
    move(parent->geometry().center() - rect().center());
  else if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

SurveyOptionsWindow::~SurveyOptionsWindow() = default;

void SurveyOptionsWindow::FormCreate() {
  setWindowTitle(Text(992, "Survey options"));
  findChild<QGroupBox*>("AutoFillGroup")->setTitle(Text(994, " Automatic fill out of "));
  surveyDate_->setText(Text(1000, "Survey date"));
  cluster_->setText(Text(1001, "Cluster"));
  team_->setText(Text(1002, "Team No."));
  id_->setText(Text(1003, "ID"));
  household_->setText(Text(1004, "Household No."));
  standard_->setText(QStringLiteral("QOR standards"));
  nchs_->setText(QStringLiteral("NCHS reference"));
  findChild<QGroupBox*>("EnteringGroup")->setTitle(Text(996, "Entering of Data"));
  pullDown_->setText(Text(1008, "with Pull Down Editors"));
  findChild<QGroupBox*>("AgeGroupsGroup")->setTitle(Text(999, " Age groups (months) "));
  reset_->setText(Text(1019, "Reset"));
  Options_New();
}

void SurveyOptionsWindow::Options_New() {
  filling_ = true;
  const SurveyOptions& o = document_.survey.options;
  surveyDate_->setChecked(o.auto_survey_date);
  cluster_->setChecked(o.auto_cluster);
  team_->setChecked(o.auto_team);
  id_->setChecked(o.auto_id);
  household_->setChecked(o.auto_household);
  pullDown_->setChecked(Settings.pull_down_editors);
  (document_.selector == kReferenceNchs ? nchs_ : standard_)->setChecked(true);
  for (size_t i = 0; i < bounds_.size(); ++i)
    bounds_[i]->setText(QString::number(o.age_group_bounds[i]));
  filling_ = false;
}

void SurveyOptionsWindow::a01Change() {
  for (size_t upper = 1; upper <= 9; upper += 2)
    bounds_[upper]->setText(QString::number(StrToIntOrZero(bounds_[upper + 1]->text()) - 1));
}

void SurveyOptionsWindow::RadioButton11Click() {
  const char selector = standard_->isChecked() ? kReferenceGrowthStandard : kReferenceNchs;
  if (selector == document_.selector) return;
  document_.selector = selector;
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

void SurveyOptionsWindow::BitBtn1Click() {
  SurveyOptions& o = document_.survey.options;
  o.auto_survey_date = surveyDate_->isChecked();
  o.auto_cluster = cluster_->isChecked();
  o.auto_team = team_->isChecked();
  o.auto_id = id_->isChecked();
  o.auto_household = household_->isChecked();
  for (size_t i = 0; i < bounds_.size(); ++i)
    o.age_group_bounds[i] = StrToIntOrZero(bounds_[i]->text());
  StoreSurveyOptions(o, Settings);
  Settings.pull_down_editors = pullDown_->isChecked();
  saveSettings(false);
  if (hooks_.markUnsaved) hooks_.markUnsaved();
  close();
}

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
