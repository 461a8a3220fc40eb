/*
 * Runs a modal dialog for the hand-held user name and password. The result travels through shared
 * variables: accept fills HandheldUser and HandheldPassword, reject empties HandheldCommand, and
 * AskHandheldUserData returns only which of the two happened.
 */
#include "common/ui/pw.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "common/handover.h"
#include "ui_pw.h"

Tpassword::Tpassword(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::Tpassword>()) {
  ui_->setupUi(this);
  // One '*' per character, whatever the style would draw instead.
  ui_->Password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  ui_->Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  connect(ui_->Buttons, &QDialogButtonBox::accepted, this, &Tpassword::accept);
  connect(ui_->Buttons, &QDialogButtonBox::rejected, this, &Tpassword::reject);
  setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

Tpassword::~Tpassword() = default;

void Tpassword::accept() {
  HandheldUser = ui_->User->text();
  HandheldPassword = ui_->Password->text();
  QDialog::accept();
}

void Tpassword::reject() {
  HandheldCommand.clear();
  QDialog::reject();
}

QLineEdit* Tpassword::userEdit() const { return ui_->User; }

QLineEdit* Tpassword::passwordEdit() const { return ui_->Password; }

bool AskHandheldUserData(QWidget* parent) {
  Tpassword dialog(parent);
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // The constructor has already fixed the size, so width and height are valid before the dialog
    // is shown. A dialog of 320 by 140 starts 160 left of and 70 above the centre.
    dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
  }
  return dialog.exec() == QDialog::Accepted;
}
