/*
 * Builds a fixed-size menu window by hand from absolute positions, without a form file. Clicks on
 * its buttons reach slots that open a new window or show the About panel, a child frame laid over
 * the buttons. The link label has no click signal of its own, so its mouse release travels through
 * the event filter to the slot that opens the address. Escape is turned into a click on the
 * calculator button. Closing the window asks the other visible top-level windows first, and the
 * closing signal goes out only if none of them refuses.
 */
#include "intro.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "calc.h"
#include "mens_c_qor.h"
#include "handover.h"
#include "help.h"
#include "pictures.h"

namespace {

const QColor kTitleColour(20, 127, 184);

// The parent owns the label, and the geometry is in the parent's coordinates, so labels made on
// Panel1_ are placed relative to the panel and hide with it.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                  const QFont& font = QFont(), Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setFont(font);
  label->setAlignment(align);
  return label;
}

QFont Font(const QString& family, int points, bool bold = false) {
  QFont font(family, points);
  font.setBold(bold);
  return font;
}

// Changes one role in a copy of the label's palette and sets the copy back, so the other colours
// stay as they were.
void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

QString Tintrof::WebAddress() { return QStringLiteral("www.mensor2005.example.org"); }

Tintrof::Tintrof(QWidget* parent) : QWidget(parent) {
  setObjectName("introf");
  setWindowTitle(QString());
  // CustomizeWindowHint switches off the default title bar hints, so only those listed are asked
  // for; minimise and maximise are left out.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(489, 507);
  setAutoFillBackground(true);
  // This white palette is used again below for Panel1_.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);

  auto* image3 = new QLabel(this);
  image3->setObjectName("Image3");
  image3->setGeometry(16, 12, 64, 64);
  image3->setPixmap(LogoPicture(64, false));
  auto* image2 = new QLabel(this);
  image2->setObjectName("Image2");
  image2->setGeometry(409, 12, 64, 64);
  image2->setPixmap(LogoPicture(64, false));

  const QFont titleFont = Font("Arial Narrow", 21, true);
  Label1_ = MakeLabel(this, "Label1", "QOR", QRect(90, 8, 309, 36), titleFont, Qt::AlignCenter);
  Label14_ = MakeLabel(this, "Label14", "Mensor 2005", QRect(90, 42, 309, 36), titleFont,
                       Qt::AlignCenter);
  // Set when the window is created, as the design time colour may differ.
  SetTextColour(Label1_, kTitleColour);
  SetTextColour(Label14_, kTitleColour);
  ChartMode.clear();

  // Only the vertical position differs between the buttons. They are 46 high and 54 apart, which
  // leaves gaps of 8, and 70 + 349 leaves 70 on the right of the 489 wide window.
  auto makeButton = [this](const QString& name, const QString& caption, const QIcon& icon, int y) {
    auto* button = new QPushButton(icon, caption, this);
    button->setObjectName(name);
    button->setGeometry(70, y, 349, 46);
    button->setIconSize(QSize(32, 32));
    button->setFont(Font("Arial", 13, true));
    button->setStyleSheet("text-align: left; padding-left: 14px;");
    return button;
  };
  Calculator_ = makeButton("Calculator", "Anthropometric calculator     ", CalculatorIcon(), 92);
  Indassess_ = makeButton("Indassess", "Individual assessment", ChildIcon(), 146);
  survey_ = makeButton("survey", "Nutritional survey (cross-sectional)", SurveyIcon(), 200);
  about_ = makeButton("about", "About", AboutIcon(), 254);
  // The survey window arrives with its own work; until then its button says so.
  survey_->setEnabled(false);
  connect(Calculator_, &QPushButton::clicked, this, &Tintrof::CalculatorClick);
  connect(Indassess_, &QPushButton::clicked, this, &Tintrof::IndassessClick);
  connect(survey_, &QPushButton::clicked, this, &Tintrof::surveyClick);
  connect(about_, &QPushButton::clicked, this, &Tintrof::aboutClick);

  auto* image1 = new QLabel(this);
  image1->setObjectName("Image1");
  image1->setGeometry(128, 314, 233, 129);
  image1->setPixmap(GrowthIllustration(233, 129));
  image1->setScaledContents(true);

  MakeLabel(this, "Betaversion", "Beta version (Feb 17th, 2006)", QRect(0, 466, 489, 24), QFont(),
            Qt::AlignCenter);

  // The About panel, over the buttons.
  Panel1_ = new QFrame(this);
  Panel1_->setObjectName("Panel1");
  // From 84 to 456 the panel covers the buttons (92 to 300) and the picture (314 to 443), but
  // leaves the titles, which end at 78, and the line at 466 in view.
  Panel1_->setGeometry(8, 84, 473, 372);
  // A child widget does not paint its own background by default; without this the buttons would
  // show through the panel.
  Panel1_->setAutoFillBackground(true);
  Panel1_->setPalette(palette);
  Panel1_->setFrameShape(QFrame::StyledPanel);
  const QFont aboutFont = Font("Times New Roman", 15);
  const char* lines[] = {"QOR Mensor 2005 is a software developed for the global application of the",
                         "QOR Child Growth Standards in monitoring growth and motor development",
                         "in individuals and populations."};
  auto* text = MakeLabel(Panel1_, "Label2",
                         // One paragraph: at this size the three lines wrap anyway.
                         QString("%1 %2 %3").arg(lines[0], lines[1], lines[2]),
                         QRect(10, 10, 453, 120), aboutFont, Qt::AlignLeft | Qt::AlignTop);
  text->setWordWrap(true);
  MakeLabel(Panel1_, "Label3", "For more information, please contact:", QRect(10, 140, 453, 26),
            Font("Times New Roman", 13));
  MakeLabel(Panel1_, "Label4",
            "The MENSOR-2005 project team\nmensor-team@mensor2005.example.org",
            QRect(24, 166, 439, 56), Font("Times New Roman", 13), Qt::AlignLeft | Qt::AlignTop);
  auto* go = MakeLabel(Panel1_, "Label7", "Or go to the website: ", QRect(10, 236, 180, 26),
                       Font("Times New Roman", 13));
  // Shrinks the label to its text so that its width can place the link right behind it. If the
  // width is 150, the link starts at 160 and is 303 wide; its right edge stays at 463 for any
  // width. This has to happen before Label8_ is made.
  go->adjustSize();
  Label8_ = MakeLabel(Panel1_, "Label8", WebAddress(),
                      QRect(10 + go->width(), 236, 453 - go->width(), 26),
                      Font("Times New Roman", 13));
  QFont linkFont = Label8_->font();
  linkFont.setUnderline(true);
  Label8_->setFont(linkFont);
  SetTextColour(Label8_, Qt::blue);
  Label8_->setCursor(Qt::PointingHandCursor);
  Label8_->installEventFilter(this);
  // adjustSize() also changed the height; 26 is set again so that both labels centre their text on
  // the same line.
  go->setGeometry(10, 236, go->width(), 26);

  auto* back = new QPushButton("Back to main page", Panel1_);
  back->setObjectName("BitBtn1");
  back->setGeometry(156, 310, 160, 36);
  connect(back, &QPushButton::clicked, this, &Tintrof::BitBtn1Click);
  // An explicit hide is needed, as child widgets otherwise appear together with their parent.
  Panel1_->hide();
}

// Each click makes a further window. It has no parent, so it is a top-level window that
// closeEvent() can find.
void Tintrof::CalculatorClick() {
  auto* window = new Tcalcf();
  // Without this attribute closing would only hide the window, and nothing here keeps a pointer to
  // free it later.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
}

void Tintrof::IndassessClick() {
  auto* window = new Tmens_cf_qor();  // frees itself when closed
  window->show();
}

void Tintrof::surveyClick() {}

void Tintrof::aboutClick() {
  Panel1_->show();
  Panel1_->raise();
}

void Tintrof::BitBtn1Click() { Panel1_->hide(); }

// The address is read back from the label, so the label's text must stay a bare host name without
// a scheme.
void Tintrof::Label8Click() { OpenUrl(QUrl("http://" + Label8_->text())); }

// Returning true consumes the release; every other event goes on to the base class.
bool Tintrof::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label8_ && event->type() == QEvent::MouseButtonRelease) {
    Label8Click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void Tintrof::keyPressEvent(QKeyEvent* event) {
  // The calculator button is the window's cancel button.
  if (event->key() == Qt::Key_Escape) {
    // click() needs the button enabled but not uncovered, so Escape also works while the About
    // panel is up.
    Calculator_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Tintrof::closeEvent(QCloseEvent* event) {
  // Closing the main menu ends the program: every other window is asked to
  // close first, and one that refuses (unsaved work) keeps the program open.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Hidden windows are not asked. If the second of three visible windows refuses, the first
    // stays closed, the third is never asked and menuClosed() is not emitted.
    if (window == this || !window->isVisible()) continue;
    if (!window->close()) {
      event->ignore();
      return;
    }
  }
  event->accept();
  emit menuClosed();
}
