// The search window: replaces the child list of an assessment window by the
// children that meet a few criteria.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "individual/archive_search.h"

namespace Ui {
class Tsearch_f;
}

class Tmens_cf_qor;

class Tsearch_f : public QWidget {
  Q_OBJECT

 public:
  // Frees itself when closed.
  explicit Tsearch_f(Tmens_cf_qor* assessment);
  ~Tsearch_f() override;

  // OK: the children that meet the criteria into the assessment window's
  // list, which loads the first of them when it is active again.
  void SearchChildren();
  void RestrictBirthClick();
  SearchCriteria criteria() const;

 private:
  std::unique_ptr<Ui::Tsearch_f> ui_;
  QPointer<Tmens_cf_qor> assessment_;
};
