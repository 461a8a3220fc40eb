// The hand-held program in window tests: the stand-in (fixtures/standin.sh)
// installed as EpiHandyCmd in a program folder, and a user who answers the
// user-data window.
#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/ui/handheld_user_window.h"
#include "fixtures/standin.h"
#include "gui_support.h"

namespace handheld_test {

// The stand-in as `folder` + name.
inline bool InstallStandIn(const QString& folder, const QString& name = "EpiHandyCmd") {
  return standin::InstallAs(folder + name);
}

// What the user did in the user-data window, once it was shown.
struct UserDataAnswer {
  int shown = 0;
  QString title;
  QString headline;
  QString passwordShown;  // the password box's text as displayed
  QRect geometry;
};

// From now on, every time the user-data window opens, the user types the
// texts (one key at a time) and presses OK, or Cancel. `screenshot` names
// the picture taken after typing.
class UserDataUser {
 public:
  UserDataUser(QString user, QString password, bool ok, QString screenshot = {})
      : user_(std::move(user)),
        password_(std::move(password)),
        ok_(ok),
        screenshot_(std::move(screenshot)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
    timer_.start();
  }
  const UserDataAnswer& seen() const { return seen_; }

 private:
  void answer() {
    auto* dialog = qobject_cast<HandheldUserWindow*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog == answered_) return;
    answered_ = dialog;
    ++seen_.shown;
    seen_.title = dialog->windowTitle();
    if (auto* headline = dialog->findChild<QLabel*>("Headline")) seen_.headline = headline->text();
    seen_.geometry = dialog->frameGeometry();
    QTest::keyClicks(dialog->userEdit(), user_);
    QTest::keyClicks(dialog->passwordEdit(), password_);
    seen_.passwordShown = dialog->passwordEdit()->displayText();
    if (!screenshot_.isEmpty()) SaveScreenshot(dialog, screenshot_);
    auto* buttons = dialog->findChild<QDialogButtonBox*>("Buttons");
    if (buttons == nullptr) {
      dialog->reject();
      return;
    }
    buttons->button(ok_ ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
  }

  QString user_;
  QString password_;
  bool ok_;
  QString screenshot_;
  QTimer timer_;
  QPointer<HandheldUserWindow> answered_;
  UserDataAnswer seen_;
};

}  // namespace handheld_test
