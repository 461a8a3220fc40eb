// The options of the individual assessment: the reference an assessment
// window assesses its visits against, how children's IDs are given, and the
// geographic-location page.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace Ui {
class AssessmentOptionsWindow;
}

class AssessmentWindow;

class AssessmentOptionsWindow : public QWidget {
  Q_OBJECT

 public:
  // Frees itself when closed. Opening sets the controls and changes
  // nothing.
  explicit AssessmentOptionsWindow(AssessmentWindow* assessment);
  ~AssessmentOptionsWindow() override;

  void ReferenceClick();
  void IdAssignmentClick();
  void GeographicLocationClick();

 private:
  // A settings file that cannot be written is told, not fatal: the choice
  // holds until the program ends.
  void saveSettings();

  std::unique_ptr<Ui::AssessmentOptionsWindow> ui_;
  QPointer<AssessmentWindow> assessment_;
};
