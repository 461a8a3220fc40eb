// What the program's two main windows (the assessment and the survey
// window) do alike: they show anew on their first showing and on every
// return from another of the program's windows, stay open while they wait
// for the hand-held program or while the user keeps unsaved work, and run
// the hand-held program's commands.
#pragma once

#include <QMainWindow>
#include <functional>
#include <optional>

#include "common/handheld.h"

class ProgramWindow : public QMainWindow {
 public:
  explicit ProgramWindow(QWidget* parent = nullptr) : QMainWindow(parent) {}

  // The first showing, or a return from another window of the program.
  virtual void onActivated() = 0;

 protected:
  // Asked when the window is to close, unless it waits for the hand-held
  // program; false keeps it open.
  virtual bool mayClose() = 0;

  // A hand-held button: runs the command under the window's waiting state,
  // which pauses while `askUserData` asks for the user data, and shows the
  // program's message. nullopt when the user data were cancelled: nothing
  // started.
  std::optional<HandheldRun> runHandheld(const QString& command, const HandheldSide& side,
                                         const std::function<bool()>& askUserData,
                                         int timeoutMs = kHandheldTimeoutMs);

  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool shownOnce_ = false;
  bool activationPending_ = false;
  bool handheldRunning_ = false;  // the window waits for the hand-held program
};
