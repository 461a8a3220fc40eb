/*
 * Lets the user choose the growth reference, how child IDs are assigned and whether the geographic
 * page is shown. The constructor sets the controls from its argument and from Settings; after that
 * each click goes to one handler, which announces the choice by a signal. The ID and page choices
 * are also written to the settings file, while the reference goes only to ReferenceSelector.
 */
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
#include "common/ui/form_captions.h"
#include "engine/indicators.h"
#include "ui_assessment_options_window.h"
#include "widgets/form_kit.h"

AssessmentOptionsWindow::AssessmentOptionsWindow(char reference)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::AssessmentOptionsWindow>()) {
  setObjectName("Options_ia");
  // The window frees itself on closing, so a plain pointer to it dangles from then on.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  ui_->setupUi(this);
  ApplyFormCaptions(this, "AssessmentOptionsWindow");
  setWindowTitle(QStringLiteral("Options"));
  FixLaidOutSize(this);

  // The controls show the choices in force; nothing is acted on until the
  // user clicks.
  (reference == kReferenceNchs ? ui_->NchsReference : ui_->QorStandards)->setChecked(true);
  (Settings.automatic_child_id ? ui_->Automatic : ui_->Manual)->setChecked(true);
  ui_->GeographicLocation->setChecked(Settings.geographic_location_page);

  // The clicked signal comes only from the user and once per click; toggled would also fire for
  // the button being switched off.
  for (QRadioButton* radio : {ui_->QorStandards, ui_->NchsReference})
    connect(radio, &QRadioButton::clicked, this, &AssessmentOptionsWindow::chooseReference);
  for (QRadioButton* radio : {ui_->Automatic, ui_->Manual})
    connect(radio, &QRadioButton::clicked, this, &AssessmentOptionsWindow::chooseIdAssignment);
  connect(ui_->GeographicLocation, &QCheckBox::clicked, this,
          &AssessmentOptionsWindow::chooseGeographicPage);
  connect(ui_->CloseButton, &QPushButton::clicked, this, &QWidget::close);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

AssessmentOptionsWindow::~AssessmentOptionsWindow() = default;

void AssessmentOptionsWindow::chooseReference() {
  const char reference = ui_->QorStandards->isChecked() ? kReferenceGrowthStandard : kReferenceNchs;
  ReferenceSelector = reference;
  emit referenceChosen(reference);
}

// The signal goes out before Settings changes, so a directly connected receiver must use the
// argument; chooseGeographicPage() does it the other way round.
void AssessmentOptionsWindow::chooseIdAssignment() {
  const bool automatic = ui_->Automatic->isChecked();
  emit idAssignmentChosen(automatic);
  Settings.automatic_child_id = automatic;
  saveSettings();
}

void AssessmentOptionsWindow::chooseGeographicPage() {
  const bool shown = ui_->GeographicLocation->isChecked();
  Settings.geographic_location_page = shown;
  emit geographicPageChosen(shown);
  saveSettings();
}

// A failed write is reported and not passed on; the choice stays in Settings for the running
// program.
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
