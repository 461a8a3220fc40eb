// The survey options: automatic fill-out of new rows, the pull-down editors,
// the age groups, and the reference the survey is computed against.
#pragma once

#include <QWidget>
#include <array>

#include "engine/reference_table.h"
#include "survey/companions/survey_hooks.h"
#include "survey/survey_file.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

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

  SurveyDocument& document_;
  const ReferenceTableData* table_;
  const AdditionalReferenceTableData* more_;  // null: the four further indicators stay as read
  SurveyWindowHooks hooks_;
  bool filling_ = false;  // controls being set by Options_New

  QCheckBox* surveyDate_ = nullptr;
  QCheckBox* cluster_ = nullptr;
  QCheckBox* team_ = nullptr;
  QCheckBox* id_ = nullptr;
  QCheckBox* household_ = nullptr;
  QRadioButton* standard_ = nullptr;
  QRadioButton* nchs_ = nullptr;
  QCheckBox* pullDown_ = nullptr;
  std::array<QLineEdit*, 12> bounds_{};
  QPushButton* reset_ = nullptr;
  QPushButton* close_ = nullptr;
};
