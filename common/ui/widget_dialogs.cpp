#include "common/ui/widget_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace Dialogs {

namespace {

// Qt's dialogs need a QApplication; without one the default provider answers.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The program window the user worked in last. While another program is in
// front (the hand-held program has just ended, say) no window of ours is
// active, yet a message still belongs to that one.
QPointer<QWidget>& LastActiveWindow() {
  static QPointer<QWidget> window;
  return window;
}

void Remember(QWidget* window) {
  // A dialog is not what the next dialog belongs to: its window is.
  if (window != nullptr && qobject_cast<QDialog*>(window) == nullptr) LastActiveWindow() = window;
}

}  // namespace

void FollowActiveWindow() {
  static QPointer<QCoreApplication> followed;
  if (qApp == nullptr || followed == qApp) return;
  followed = qApp;
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
    if (now != nullptr) Remember(now->window());
  });
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp,
                   [] { Remember(QApplication::activeWindow()); });
  Remember(QApplication::activeWindow());
}

namespace {

// The window a dialog belongs to, on which it is centred: the active one,
// else the one in front of a modal dialog, else the one last active.
QWidget* Parent() {
  FollowActiveWindow();
  if (QWidget* active = QApplication::activeWindow()) return active;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* last = LastActiveWindow(); last != nullptr && last->isVisible()) return last;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow() && !(w->windowFlags() & Qt::Popup) &&
        qobject_cast<QDialog*>(w) == nullptr)
      return w;
  return nullptr;
}

QString TitleOr(const QString& title) {
  return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

QMessageBox::Icon BoxIcon(Icon icon) {
  switch (icon) {
    case Icon::Information:
      return QMessageBox::Information;
    case Icon::Warning:
      return QMessageBox::Warning;
    case Icon::Critical:
      return QMessageBox::Critical;
    case Icon::Question:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return QMessageBox::Ok;
    case Buttons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoSafe:
      return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

}  // namespace

Answer WidgetDialogs::ask(const QString& text, Buttons buttons, Icon icon, const QString& title) {
  if (!HaveWidgets()) return DefaultProvider().ask(text, buttons, icon, title);
  QMessageBox box(BoxIcon(icon), TitleOr(title), text, BoxButtons(buttons), Parent());
  if (buttons == Buttons::YesNoSafe) box.setDefaultButton(QMessageBox::No);
  switch (box.exec()) {
    case QMessageBox::Ok:
      return Answer::Ok;
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return RefusingAnswer(buttons);
  }
}

void WidgetDialogs::inform(const QString& text, Icon icon, const QString& title) {
  ask(text, Buttons::Ok, icon, title);
}

std::optional<QString> WidgetDialogs::askText(const QString& title, const QString& prompt,
                                              const QString& initial) {
  if (!HaveWidgets()) return DefaultProvider().askText(title, prompt, initial);
  bool ok = false;
  const QString text =
      QInputDialog::getText(Parent(), TitleOr(title), prompt, QLineEdit::Normal, initial, &ok);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<QString> WidgetDialogs::askOpenFileName(const QString& caption, const QString& dir,
                                                      const QString& filter) {
  if (!HaveWidgets()) return DefaultProvider().askOpenFileName(caption, dir, filter);
  const QString name = QFileDialog::getOpenFileName(Parent(), caption, dir, filter);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> WidgetDialogs::askSaveFileName(const QString& caption, const QString& dir,
                                                      const QString& filter) {
  if (!HaveWidgets()) return DefaultProvider().askSaveFileName(caption, dir, filter);
  const QString name = QFileDialog::getSaveFileName(Parent(), caption, dir, filter);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

WidgetDialogs::WidgetDialogs() {
  if (HaveWidgets()) FollowActiveWindow();
}

void InstallWidgetDialogs() {
  static WidgetDialogs dialogs;
  SetProvider(&dialogs);
}

}  // namespace Dialogs
