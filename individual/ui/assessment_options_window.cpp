#include "individual/ui/assessment_options_window.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/language_entries.h"
#include "common/settings.h"
#include "engine/indicators.h"
#include "individual/ui/assessment_window.h"
#include "ui_assessment_options_window.h"
#include "widgets/form_kit.h"

void AssessmentWindow::Options1Click() {
  auto* options = new AssessmentOptionsWindow(this);
  options->show();
}

AssessmentOptionsWindow::AssessmentOptionsWindow(AssessmentWindow* assessment)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::AssessmentOptionsWindow>()),
      assessment_(assessment) {
  setObjectName("Options_ia");
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  ui_->setupUi(this);
  setWindowTitle(QStringLiteral("Options"));
  FixLaidOutSize(this);

  // The controls show the choices in force; nothing is acted on until the
  // user clicks.
  const char reference = assessment_ ? assessment_->Reference : ReferenceSelector;
  (reference == kReferenceNchs ? ui_->NchsReference : ui_->QorStandards)->setChecked(true);
  (Settings.automatic_child_id ? ui_->Automatic : ui_->Manual)->setChecked(true);
  ui_->GeographicLocation->setChecked(Settings.geographic_location_page);

  for (QRadioButton* radio : {ui_->QorStandards, ui_->NchsReference})
    connect(radio, &QRadioButton::clicked, this, &AssessmentOptionsWindow::ReferenceClick);
  for (QRadioButton* radio : {ui_->Automatic, ui_->Manual})
    connect(radio, &QRadioButton::clicked, this, &AssessmentOptionsWindow::IdAssignmentClick);
  connect(ui_->GeographicLocation, &QCheckBox::clicked, this,
          &AssessmentOptionsWindow::GeographicLocationClick);
  connect(ui_->CloseButton, &QPushButton::clicked, this, &QWidget::close);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

AssessmentOptionsWindow::~AssessmentOptionsWindow() = default;

void AssessmentOptionsWindow::ReferenceClick() {
  const char reference = ui_->QorStandards->isChecked() ? kReferenceGrowthStandard : kReferenceNchs;
  ReferenceSelector = reference;
  if (!assessment_) return;
  assessment_->Reference = reference;
  assessment_->WertMensorChange();
}

void AssessmentOptionsWindow::IdAssignmentClick() {
  const bool automatic = ui_->Automatic->isChecked();
  // The ID box keeps its text; the next new child gets an automatic ID.
  if (assessment_) assessment_->idBox()->setEnabled(!automatic);
  Settings.automatic_child_id = automatic;
  saveSettings();
}

void AssessmentOptionsWindow::GeographicLocationClick() {
  const bool shown = ui_->GeographicLocation->isChecked();
  Settings.geographic_location_page = shown;
  if (assessment_) assessment_->showGeographicPage(shown);
  saveSettings();
}

void AssessmentOptionsWindow::saveSettings() {
  try {
    SaveSettings();
  } catch (const IoError& e) {
    Dialogs::Inform(LangOr(LangText::OptionsNotSaved) + QStringLiteral("\n\n") +
                        QString::fromStdString(e.what()) + QStringLiteral("\n\n") +
                        LangOr(LangText::OptionsApplyUntilClosed),
                    Dialogs::Icon::Critical);
  }
}
