/*
 * Gives the main windows their shared handling of activation, closing and hand-held commands. A
 * flag set for the length of a command makes the close handler refuse while the command's wait is
 * still on the stack.
 */
#include "widgets/program_window.h"

#include <QCloseEvent>
#include <QScopedValueRollback>

#include "common/dialogs.h"
#include "widgets/form_kit.h"

std::optional<HandheldRun> ProgramWindow::runHandheld(const QString& command,
                                                      const HandheldSide& side,
                                                      const std::function<bool()>& askUserData,
                                                      int timeoutMs) {
  std::optional<HandheldRun> run;
  {
    // The inner block ends the waiting state and resets the flag before the message box below
    // opens.
    const QScopedValueRollback<bool> running(handheldRunning_, true);
    WaitingState waiting(this, HandheldWaitingCaption(windowTitle()));
    run = RunHandheldCommand(
        command, side,
        [&waiting, &askUserData] {
          waiting.pause();
          const bool given = askUserData();
          waiting.resume();
          return given;
        },
        timeoutMs);
  }
  // A message after a successful run is shown as a warning, after a failed one as critical; a
  // cancelled run shows nothing.
  if (run && !run->message.isEmpty())
    Dialogs::Inform(run->message,
                    run->succeeded() ? Dialogs::Icon::Warning : Dialogs::Icon::Critical);
  return run;
}

bool ProgramWindow::event(QEvent* event) {
  if (IsReturnFromProgramWindow(this, event, activationPending_)) onActivated();
  return QMainWindow::event(event);
}

void ProgramWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shownOnce_) {
    // Set before the call, so a show event arriving during onActivated does not run it a second
    // time.
    shownOnce_ = true;
    onActivated();
  }
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
  // The wait for the hand-held program runs inside one of the window's
  // handlers.
  if (handheldRunning_ || !mayClose()) {
    event->ignore();
    return;
  }
  event->accept();
}
