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
class TArchive_f;
}

class Tmens_cf_qor;

class TArchive_f : public QWidget {
  Q_OBJECT

 public:
  // Frees itself when closed.
  explicit TArchive_f(Tmens_cf_qor* assessment);
  ~TArchive_f() override;

  void RestoreClick();
  void DeleteClick();
  void CloseClick();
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

  std::unique_ptr<Ui::TArchive_f> ui_;
  QPointer<Tmens_cf_qor> assessment_;
  ChildDatabase database_;
  bool shownOnce_ = false;
};
