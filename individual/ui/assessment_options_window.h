// The options of the individual assessment: the reference an assessment
// window assesses its visits against, how children's IDs are given, and the
// geographic-location page.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class AssessmentOptionsWindow;
}

class AssessmentOptionsWindow : public QWidget {
  Q_OBJECT

 public:
  // Frees itself when closed. Opening shows the choices in force (the
  // window's `reference`, the settings) and changes nothing.
  explicit AssessmentOptionsWindow(char reference);
  ~AssessmentOptionsWindow() override;

 signals:
  // What the assessment window that opened this one follows; the settings
  // are already saved.
  void referenceChosen(char reference);
  void idAssignmentChosen(bool automatic);
  void geographicPageChosen(bool shown);

 private:
  void chooseReference();
  void chooseIdAssignment();
  void chooseGeographicPage();
  // A settings file that cannot be written is told, not fatal: the choice
  // holds until the program ends.
  void saveSettings();

  std::unique_ptr<Ui::AssessmentOptionsWindow> ui_;
};
