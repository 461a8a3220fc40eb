#include "common/ui/widget_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace Dialogs {

namespace {

// Qt's dialogs need a QApplication; without one the default provider answers.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QWidget* Parent() { return QApplication::activeWindow(); }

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

void InstallWidgetDialogs() {
  static WidgetDialogs dialogs;
  SetProvider(&dialogs);
}

}  // namespace Dialogs
