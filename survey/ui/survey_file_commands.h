// The survey window's file commands: New, Open, the recent-file list, Save
// and Save as, with the lock on the file the window has open and the name
// Save as proposes for a survey without a file.
#pragma once

#include <QString>
#include <array>

#include "common/file_lock.h"

class QAction;
class SurveyWindow;

class SurveyFileCommands {
 public:
  explicit SurveyFileCommands(SurveyWindow& window) : window_(window) {}
  SurveyFileCommands(const SurveyFileCommands&) = delete;
  SurveyFileCommands& operator=(const SurveyFileCommands&) = delete;

  void newSurvey();
  void openSurvey();
  // Entry k (0..3) of the recent-file list.
  void openRecent(int entry);
  // True when the survey was written.
  bool save();
  bool saveAs();
  // Asks the question of entry 848 with or without Cancel, saving on Yes;
  // false when the caller must stop.
  bool settle(bool withCancel);

  // The menu's recent-file entries, shown from the settings.
  void setRecentActions(const std::array<QAction*, 4>& actions) { recent_ = actions; }
  void showRecentFiles();
  // The survey is no longer a file's (import, hand-held fetch): its lock is
  // released and Save as proposes `proposedName`.
  void leaveFile(const QString& proposedName);

 private:
  // Open and the recent files: the file goes to the front of the list,
  // then it is read.
  void openListedFile(const QString& path);
  void openFile(const QString& path);
  // A table that was just made or read: the columns defined, the cursor on
  // its first row, nothing unsaved.
  void showFreshTable();
  bool writeSurvey();

  SurveyWindow& window_;
  FileLock fileLock_;     // the survey file the window has open, not read-only
  QString proposedName_;  // what Save as proposes for a survey without a file
  std::array<QAction*, 4> recent_{};
};
