// The search window: replaces the child list of an assessment window by the
// children that meet a few criteria.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "individual/archive_search.h"

namespace Ui {
class SearchWindow;
}

class AssessmentWindow;

class SearchWindow : public QWidget {
  Q_OBJECT

 public:
  // Frees itself when closed.
  explicit SearchWindow(AssessmentWindow* assessment);
  ~SearchWindow() override;

 private:
  // OK: the children that meet the criteria into the assessment window's
  // list, which loads the first of them when it is active again.
  void searchChildren();
  void restrictBirthToggled();
  SearchCriteria criteria() const;

  std::unique_ptr<Ui::SearchWindow> ui_;
  QPointer<AssessmentWindow> assessment_;
};
