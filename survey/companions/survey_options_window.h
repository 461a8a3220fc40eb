// The survey options: automatic fill-out of new rows, the pull-down editors,
// the age groups, the reference the survey is computed against, which flags
// the evaluation of "Only with flag = 0" leaves out, and the sample the
// confidence intervals assume.
#pragma once

#include <QWidget>
#include <memory>

#include "engine/reference_table.h"
#include "survey/companions/survey_hooks.h"
#include "survey/survey_file.h"

class QLineEdit;

namespace Ui {
class SurveyOptionsWindow;
}

class SurveyOptionsWindow : public QWidget {
  Q_OBJECT

 public:
  // Works on the survey window's document, which outlives it (the survey
  // window is its parent). Opening sets the controls and changes nothing.
  // Frees itself when closed.
  SurveyOptionsWindow(SurveyDocument& document, const ReferenceTableData* table,
                      SurveyWindowHooks hooks, QWidget* parent = nullptr,
                      const AdditionalReferenceTableData* more = nullptr);
  ~SurveyOptionsWindow() override;

  void FormCreate();
  // The controls show the survey's options, the pull-down setting and the
  // survey's reference.
  void Options_New();
  // The upper bounds a02 .. a10 follow the next group's lower bound.
  void a01Change();
  // The reference chosen: flag limits and every row computed anew at once.
  void RadioButton11Click();
  void Button10Click();  // Reset
  void BitBtn1Click();   // Close: the options stored

 private:
  // A settings file that cannot be written is told, not fatal: the options
  // hold in memory and travel with the survey file.
  void saveSettings(bool createDefaults);
  QLineEdit* bound(size_t index) const;

  std::unique_ptr<Ui::SurveyOptionsWindow> ui_;
  SurveyDocument& document_;
  const ReferenceTableData* table_;
  const AdditionalReferenceTableData* more_;  // null: the four further indicators stay as read
  SurveyWindowHooks hooks_;
  bool filling_ = false;  // controls being set by Options_New
};
