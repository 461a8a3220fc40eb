#include "app/main_menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/pictures.h"
#include "calculator/calculator_window.h"
#include "common/handover.h"
#include "common/help.h"
#include "common/ui/form_captions.h"
#include "individual/ui/assessment_window.h"
#include "survey/ui/survey_window.h"
#include "ui_main_menu.h"
#include "widgets/form_kit.h"

namespace {

const QColor kTitleColour(20, 127, 184);

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

QString MainMenu::WebAddress() { return QStringLiteral("www.mensor2005.example.org"); }

MainMenu::MainMenu(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::MainMenu>()) {
  ui_->setupUi(this);
  ApplyFormCaptions(this, "MainMenu");
  setWindowTitle(QString());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  ui_->Image3->setPixmap(LogoPicture(64, false));
  ui_->Image2->setPixmap(LogoPicture(64, false));
  ui_->Image1->setPixmap(GrowthIllustration(233, 129));
  ui_->Calculator->setIcon(CalculatorIcon());
  ui_->Indassess->setIcon(ChildIcon());
  ui_->survey->setIcon(SurveyIcon());
  ui_->about->setIcon(AboutIcon());
  // Set when the window is created, as the design time colour may differ.
  SetTextColour(ui_->Label1, kTitleColour);
  SetTextColour(ui_->Label14, kTitleColour);
  ChartMode.clear();

  connect(ui_->Calculator, &QPushButton::clicked, this, &MainMenu::openCalculator);
  connect(ui_->Indassess, &QPushButton::clicked, this, &MainMenu::openAssessment);
  connect(ui_->survey, &QPushButton::clicked, this, &MainMenu::openSurvey);
  connect(ui_->about, &QPushButton::clicked, this, &MainMenu::showAbout);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &MainMenu::hideAbout);

  QLabel* link = ui_->Label8;
  link->setText(WebAddress());
  SetTextColour(link, Qt::blue);
  link->installEventFilter(this);

  // The About panel lies over the buttons until asked for.
  ui_->Panel1->hide();
  // The designed size, or wider where a longer caption of the language
  // file needs it; the icons are set by now.
  FixLaidOutSize(this);
  CentreOnScreen(this);
}

MainMenu::~MainMenu() = default;

void MainMenu::openCalculator() {
  auto* window = new CalculatorWindow();
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
}

void MainMenu::openAssessment() {
  auto* window = new AssessmentWindow();
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
}

void MainMenu::openSurvey() {
  auto* window = new SurveyWindow();
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->showMaximized();
}

void MainMenu::showAbout() {
  // Centred, so that it still covers the buttons of a menu that a longer
  // language file made wider than designed (at the designed width this is
  // where the form puts it).
  ui_->Panel1->move((width() - ui_->Panel1->width()) / 2, ui_->Panel1->y());
  ui_->Panel1->show();
  ui_->Panel1->raise();
}

void MainMenu::hideAbout() { ui_->Panel1->hide(); }

void MainMenu::openWebsite() { OpenUrl(QUrl("http://" + ui_->Label8->text())); }

bool MainMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->Label8 && event->type() == QEvent::MouseButtonRelease) {
    openWebsite();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MainMenu::keyPressEvent(QKeyEvent* event) {
  // The calculator button is the window's cancel button.
  if (event->key() == Qt::Key_Escape) {
    ui_->Calculator->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MainMenu::closeEvent(QCloseEvent* event) {
  // Closing the main menu ends the program: every other window is asked to
  // close first, and one that refuses (unsaved work) keeps the program open.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == this || !window->isVisible()) continue;
    if (!window->close()) {
      event->ignore();
      return;
    }
  }
  event->accept();
  emit menuClosed();
}
