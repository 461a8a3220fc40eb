// The individual assessment window: the stored children on the left, the
// child's basic data, parents and address on tab pages, the visit table
// with one row per visit, and the indicators of the current visit below.
// Everything typed stays in the controls; the child database is read when a
// child is chosen and written only by Save. The Save button's enabled state
// shows the mark of unsaved changes that its ChildSession keeps.
#pragma once

#include <QDate>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

#include "common/text_table.h"
#include "engine/indicators.h"
#include "individual/child_database.h"
#include "individual/child_session.h"
#include "individual/visit_table.h"
#include "widgets/program_window.h"
#include "widgets/text_grid.h"

namespace Ui {
class AssessmentWindow;
}

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;

class AssessmentWindow : public ProgramWindow {
  Q_OBJECT

 public:
  // Frees itself when closed.
  explicit AssessmentWindow(QWidget* parent = nullptr);
  ~AssessmentWindow() override;

  // True while the controls are filled from a stored child or from the
  // engine's record: no recomputation then.
  bool LoadingChild = false;
  // True while the window writes the date-of-birth boxes itself; also tells
  // the next activation not to mark the child as changed.
  bool FillMarker = false;
  // The search window filled the child list with its result.
  bool SearchResultPending = false;
  // The reference this window assesses against, chosen in its options
  // window; it goes into ReferenceSelector before each engine call, since
  // other windows reset that one.
  char Reference = kReferenceGrowthStandard;

  void onActivated() override;
  void newChild();
  // Loads the child of the selected line of the child list.
  void loadSelectedChild();
  // True when the child was written.
  bool saveChild();
  void listAllChildren();
  // The current visit's indicators into the panel, then every row's.
  void showCurrentVisit();
  void computeIndicators();
  void openOptions();
  // The question of entry 848 (Yes, No, Cancel) when there are unsaved
  // changes, saving on Yes; false when the caller must stop.
  bool settleUnsavedChanges() { return settle(true); }
  // The search window's result: the children of `keys` into the child
  // list, the first of them loaded when the window is active again.
  void takeSearchResult(const QStringList& keys);

  // --- What the windows that work on this one use --------------------------------
  TextTable& visitTable() { return visits_; }
  const TextTable& visitTable() const { return visits_; }
  const TextTable& noteTable() const { return notes_; }
  // Shows the tables again after they were changed directly.
  void visitTableChanged();
  int currentVisitRow() const;
  int currentVisitColumn() const;
  // Moves the current cell without the copying and recomputing of a move
  // by the user.
  void setCurrentVisitCell(int column, int row);
  // The date of the date-of-birth picker.
  QDate birthDate() const;
  bool birthDateUnknown() const;
  // The mark of unsaved changes (ChildSession's), shown by the Save
  // button's enabled state.
  bool unsavedChanges() const { return session_.changed(); }
  void setUnsavedChanges(bool changed);
  QListWidget* childList() const;

 protected:
  bool mayClose() override { return settle(true); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void deleteChild();
  void exitWindow();
  void insertVisitRow();
  void deleteVisitRow();
  void sortVisitsByDate();
  void birthPickerChanged();
  void birthBoxesChanged();
  void estimatedBirthToggled();
  void unknownBirthToggled();
  void showParentalBmi(bool mother);
  void checkTypedId();
  // The current cell of the visit table moved to (column, row) or was
  // clicked.
  void visitCellEntered(int column, int row);
  // A Graph button of the indicator panels: the growth chart of the child's
  // visits for that indicator.
  void openGrowthChart(Indicator indicator);
  // The motor milestones window for the current visit.
  void openMotorMilestones();
  // "Archive selected": the selected child, or every child of a search
  // result, into the archive.
  void archiveListedChildren();
  void openArchive();
  void openSearch();
  void applyReference(char reference);
  void applyIdAssignment(bool automatic);
  void showGeographicPage(bool shown);
  // A hand-held button: "open_database", "questionaire", "userm" or
  // "connectivity" (assessment_exchange.cpp).
  void runHandheldCommand(const QString& command);
  // "Export children": every child of the child list, as stored.
  void exportListedChildren();
  // "Print": the child on screen.
  void printChild();

  void buildMenus();
  void buildToolBar();
  // What the form cannot hold: language texts, colours, regional formats,
  // the rows of the indicator panel, the tables' models, the connections.
  void setUpControls();
  void setUpTables();
  void connectControls();
  void watchTabPageEdits();

  // Asks the question of entry 848 when there are unsaved changes and saves
  // on Yes. False when the caller must stop: the user cancelled, or the
  // child could not be saved (its typing is kept).
  bool settle(bool withCancel);
  // Open grid editors hand their text to the tables.
  void commitEditing();
  void fillFromChild(const ChildRecord& child);
  // Before a save: the user's leave to replace a stored child other than the
  // one on screen, and to write characters the file cannot hold.
  bool confirmReplacing(const ChildRecord& child);
  bool confirmUnstorableCharacters(const ChildRecord& child);
  // A clinical note in a row without visit date, weight and length/height
  // belongs to no visit, and the file keeps visits only.
  bool confirmNotesWithoutVisit();
  // After a save: the child as the file now holds it.
  void showStoredChild(const ChildRecord& saved);
  // The child as the controls show it, as Save stores it.
  ChildRecord childOnScreen() const;
  // Row 1 and the date of birth from the engine's record; the weight with
  // `weightDecimals` decimals.
  void fillFirstRowFromEngine(int weightDecimals);
  void setBirthDate(const QDate& date);
  void splitBirthdateIntoBoxes();
  void setBirthControlsEnabled(bool enabled);
  void refillChildList();
  VisitContext visitContext() const;
  void showIndicators();
  // The child the hand-held program wrote (child.tmp at `path`) into the
  // window, unsaved.
  void readHandheldChild(const QByteArray& bytes, const QString& path);
  void showHandheldChild(const ChildRecord& child);

  // While the window writes its own controls and moves its own current
  // cell: what the handlers would take for the user's doing (a change to
  // save, a move that copies from the row above, the scroll bar and the
  // note table following) is not done. Nests.
  class Filling {
   public:
    explicit Filling(AssessmentWindow& window) : window_(window) { ++window_.filling_; }
    ~Filling() { --window_.filling_; }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

   private:
    AssessmentWindow& window_;
  };
  bool filling() const { return filling_ > 0; }

  // Direct changes of both tables, shown when the outermost scope closes,
  // inside a filling scope.
  class TablesEdit {
   public:
    explicit TablesEdit(AssessmentWindow& window);

   private:
    Filling filling_;  // outlives the model scopes, which show the changes
    TextTableModel::EditScope visits_;
    TextTableModel::EditScope notes_;
  };
  double parentSerial(const QDateEdit* picker, double fraction) const;
  void setParentSerial(QDateEdit* picker, double serial, double* fraction);

  ChildDatabase database_;
  TextTable visits_;
  TextTable notes_;
  TextTableModel* visitModel_ = nullptr;
  TextTableModel* noteModel_ = nullptr;
  // Which stored child is on screen, its birth text, the unsaved mark.
  ChildSession session_;
  // The child the window shows, as the child list names it; empty while
  // nothing names it yet.
  QString shownChildKey() const;
  // The note table's copy of every visit date.
  void showNoteDates();
  double motherBirthFraction_ = 0;
  double fatherBirthFraction_ = 0;
  int filling_ = 0;  // open Filling scopes

  // Commands.
  QAction* NewSubject = nullptr;
  QAction* SaveSubject = nullptr;  // enabled: unsaved changes
  QAction* InsertRow = nullptr;
  QAction* DeleteRow = nullptr;
  QAction* DeleteSubject = nullptr;
  QAction* PrintChild = nullptr;
  std::array<QAction*, 6> handheld_{};

  // The form's controls (assessment_window.ui), and the date-of-birth group's.
  std::unique_ptr<Ui::AssessmentWindow> ui_;
  QLineEdit* b_day = nullptr;
  QDateEdit* birthdate = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "Estimated birthday"
  QCheckBox* DOBunknown = nullptr;
  QLabel* AgeText = nullptr;
  std::array<QLineEdit*, 9> address_{};  // street .. country

  // What an open growth chart reads from this window (made on first use).
  QObject* chartSource_ = nullptr;
  // What an open motor milestones window works on (made on first use).
  QObject* milestoneHost_ = nullptr;
};
