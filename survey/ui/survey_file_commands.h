// The survey window's file commands: New, Open, the recent-file list, Save
// and Save as, with the lock on the file the window has open and the name
// Save as proposes for a survey without a file.
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "common/file_lock.h"

class QAction;
class SurveyFilter;
struct SurveyDocument;

class SurveyFileCommands {
 public:
  // What the commands need of the window they work for, besides its
  // document and filter.
  class Window {
   public:
    // Open editors hand their text over.
    virtual void commitEditing() = 0;
    virtual bool unsaved() const = 0;
    // The data page with its data tab in front (before a file is changed).
    virtual void showDataEntry() = 0;
    // Runs `change`, which replaces or rewrites the document's table, as one
    // change of the whole table on screen.
    virtual void changeTable(const std::function<void()>& change) = 0;
    // A table that was just made or read: the columns defined, the cursor
    // on its first row, nothing unsaved.
    virtual void showFreshTable() = 0;
    // The survey was written: nothing unsaved, the Filter button and the
    // caption renewed.
    virtual void showSaved() = 0;
    virtual void showCaption() = 0;
    // Shows `text` and the row in the caption while rows are read.
    virtual std::function<void(int row)> captionProgress(const QString& text) = 0;

   protected:
    virtual ~Window() = default;
  };

  SurveyFileCommands(Window& window, SurveyDocument& document, SurveyFilter& filter)
      : window_(window), doc_(document), filter_(filter) {}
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
  bool writeSurvey();

  Window& window_;
  SurveyDocument& doc_;
  SurveyFilter& filter_;
  FileLock fileLock_;     // the survey file the window has open, not read-only
  QString proposedName_;  // what Save as proposes for a survey without a file
  std::array<QAction*, 4> recent_{};
};
