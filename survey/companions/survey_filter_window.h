// The filter window: shows only the rows of the survey whose chosen
// variable meets the conditions typed, and brings the full table back.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "engine/reference_table.h"
#include "survey/companions/survey_hooks.h"
#include "survey/survey_file.h"
#include "survey/survey_filter.h"

class QLineEdit;
namespace Ui {
class SurveyFilterWindow;
}

// The Filter button's caption for the document's filter state.
QString FilterButtonText(const SurveyDocument& document);

class SurveyFilterWindow : public QWidget {
  Q_OBJECT

 public:
  // Works on the survey window's document and filter, which outlive it
  // (the survey window is its parent). `currentColumn` is preselected.
  // Frees itself when closed.
  SurveyFilterWindow(SurveyDocument& document, SurveyFilter& filter, int currentColumn,
                     const ReferenceTableData* table, SurveyWindowHooks hooks,
                     QWidget* parent = nullptr, const AdditionalReferenceTableData* more = nullptr);
  ~SurveyFilterWindow() override;

  // OK: the rows meeting the conditions replace the table.
  void onOkClicked();
  // "Remove Filter": the full table comes back.
  void onRemoveFilterClicked();

 private:
  // Captions, the variable list, and whether "Remove Filter" can be used.
  void showCaptionsAndVariables();
  FilterConditions conditions() const;

  std::unique_ptr<Ui::SurveyFilterWindow> ui_;

  SurveyDocument& document_;
  SurveyFilter& filter_;
  const ReferenceTableData* table_;
  const AdditionalReferenceTableData* more_;  // null: the four further indicators stay as read
  SurveyWindowHooks hooks_;
  int currentColumn_;

  std::array<QLineEdit*, 3> equal_{};
  std::array<QLineEdit*, 3> notEqual_{};
};
