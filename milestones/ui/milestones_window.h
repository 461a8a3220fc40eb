// The motor milestones window: one visit of a child under two years at a
// time, six milestones with their criteria, stored as "y"/"n" into the
// milestone columns of the assessment window's visit table.
#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "common/text_table.h"
#include "milestones/milestone_visits.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class MilestoneChartWindow;
namespace Ui {
class MilestonesWindow;
}

// What the milestones window reads and writes in the window that opened it.
class MilestoneVisitHost {
 public:
  virtual ~MilestoneVisitHost() = default;
  virtual TextTable& visitTable() = 0;
  virtual int currentRow() const = 0;
  // The date of birth; invalid when it is unknown.
  virtual QDate birthDate() const = 0;
  // Milestone cells were written: show the table again, update the counts
  // of column 11 and mark the child as changed.
  virtual void milestonesChanged() = 0;
};

class MilestonesWindow : public QWidget {
  Q_OBJECT

 public:
  // `host` belongs to `window`, the assessment window, to which this one is
  // modal; both are only used while `window` exists. The current row must
  // be listed (OpenMotorMilestones checks).
  MilestonesWindow(MilestoneVisitHost* host, QWidget* window);
  ~MilestonesWindow() override;

  // The visit-table row the boxes show and are stored into; 0 = none yet.
  int MilestoneVisitRow = 0;
  // Set while the boxes are loaded from the table.
  bool LoadingGuard = false;

  // Stores the shown visit (a pick in the list, and closing).
  void storeShownVisit();
  // Loads the picked visit into the boxes.
  void showPickedVisit();
  void onAssessedClicked(int k);
  void onCriterionClicked(int k);
  void disableAllCriteria();
  void onResetClicked(int k);
  // Opens the chart of the shown visit; nullptr when no visit is shown.
  MilestoneChartWindow* openChart();

  // The boxes of the six milestones as they are on screen.
  MilestoneStates shownStates() const;
  const ListedVisits& listedVisits() const { return listed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Panel {
    QCheckBox* assessed = nullptr;
    QCheckBox* observed = nullptr;
    QPushButton* reset = nullptr;
    std::vector<QCheckBox*> criteria;
  };
  void buildControls();
  void fillVisitList();
  // The host while its window is there.
  MilestoneVisitHost* host() const;
  // Back to the visit that stays shown after a refused pick.
  void showShownVisit();
  void showAge(double days);

  QPointer<QWidget> window_;
  MilestoneVisitHost* host_;
  std::unique_ptr<Ui::MilestonesWindow> ui_;
  ListedVisits listed_;
  double shownAgeDays_ = -1;
  std::array<Panel, kMilestoneCount> panels_;
  QComboBox* ComboBox1 = nullptr;
  QLabel* Label4 = nullptr;
};

// The "Motor milestones" command of the assessment window: refuses with
// the message of entry 881 a current visit whose age is unknown, negative
// or over 24 months, or that the visit list does not hold; otherwise opens
// the window modal to `window` (it frees itself when closed).
MilestonesWindow* OpenMotorMilestones(MilestoneVisitHost* host, QWidget* window);
