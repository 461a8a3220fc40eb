// The archive window: the children moved out of daily use, to restore them
// to the child database or delete them for good. Opened by "Restore from
// archive" of an assessment window, whose child list it refills.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "individual/child_database.h"

namespace Ui {
class ArchiveWindow;
}

class AssessmentWindow;

class ArchiveWindow : public QWidget {
  Q_OBJECT

 public:
  // Frees itself when closed.
  explicit ArchiveWindow(AssessmentWindow* assessment);
  ~ArchiveWindow() override;

  // The selected children back into the child database; those whose key
  // it already holds stay in the archive.
  void restoreSelected();
  void deleteSelected();
  // The list anew from the archive file. Only when the window is shown, after
  // its own changes and after an assessment window archived children: a
  // refill on every activation would drop the selection while a question is
  // up.
  void refill();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QStringList selectedKeys() const;

  std::unique_ptr<Ui::ArchiveWindow> ui_;
  QPointer<AssessmentWindow> assessment_;
  ChildDatabase database_;
  bool shownOnce_ = false;
};
