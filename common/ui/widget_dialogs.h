// The dialog seam's widget side: Qt's message box, input dialog and file
// dialogs. Only the desktop program installs it; batch tools and the logic
// below the windows link no Qt Widgets.
#pragma once

#include "common/dialogs.h"

namespace Dialogs {

// Shows Qt's standard dialogs centred on the window they belong to: the
// active one, or the one the user worked in last when no window of the
// program is active. Without a QApplication it behaves like the default
// provider (standard error, refused).
class WidgetDialogs : public Provider {
 public:
  WidgetDialogs();
  Answer ask(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
  void inform(const QString& text, Icon icon, const QString& title) override;
  std::optional<QString> askText(const QString& title, const QString& prompt,
                                 const QString& initial) override;
  std::optional<QString> askOpenFileName(const QString& caption, const QString& dir,
                                         const QString& filter) override;
  std::optional<QString> askSaveFileName(const QString& caption, const QString& dir,
                                         const QString& filter) override;
};

// Starts following which window of the program was active last (done by
// every WidgetDialogs made while a QApplication runs).
void FollowActiveWindow();

// Installs one WidgetDialogs for the rest of the program's run.
void InstallWidgetDialogs();

}  // namespace Dialogs
