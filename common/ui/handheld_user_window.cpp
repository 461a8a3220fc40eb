/*
 * Asks for the hand-held program's user name and password in a modal dialog. AskHandheldUserData
 * builds the dialog, centres it and runs it; the constructor routes the button box to accept,
 * which stores both texts in the shared variables, or to reject, which clears the pending command.
 */
#include "common/ui/handheld_user_window.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "common/handover.h"
#include "common/ui/form_captions.h"
#include "ui_handheld_user_window.h"

HandheldUserWindow::HandheldUserWindow(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::HandheldUserWindow>()) {
  ui_->setupUi(this);
  ApplyFormCaptions(this, "HandheldUserWindow");
  // One '*' per character, whatever the style would draw instead.
  ui_->Password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  ui_->Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  connect(ui_->Buttons, &QDialogButtonBox::accepted, this, &HandheldUserWindow::accept);
  connect(ui_->Buttons, &QDialogButtonBox::rejected, this, &HandheldUserWindow::reject);
  // Comes after the captions and the button text, since both affect the size hint. The width is at
  // least 320: a hint of 250 by 140 gives 320 by 140, one of 400 by 140 stays.
  setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

HandheldUserWindow::~HandheldUserWindow() = default;

void HandheldUserWindow::accept() {
  HandheldUser = ui_->User->text();
  HandheldPassword = ui_->Password->text();
  QDialog::accept();
}

void HandheldUserWindow::reject() {
  HandheldCommand.clear();
  QDialog::reject();
}

QLineEdit* HandheldUserWindow::userEdit() const { return ui_->User; }

QLineEdit* HandheldUserWindow::passwordEdit() const { return ui_->Password; }

bool AskHandheldUserData(QWidget* parent) {
  HandheldUserWindow dialog(parent);
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
  }
  return dialog.exec() == QDialog::Accepted;
}
