// The individual assessment window: the stored children on the left, the
// child's basic data, parents and address on tab pages, the visit table
// with one row per visit, and the indicators of the current visit below.
// Everything typed stays in the controls; the child database is read when a
// child is chosen and written only by Save. The Save button's enabled state
// is the window's mark of unsaved changes.
#pragma once

#include <QDate>
#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>

#include "common/text_table.h"
#include "engine/indicators.h"
#include "individual/child_database.h"
#include "individual/ui/visit_table.h"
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

// A question about children names them (family name, first name, ID, as
// the child list shows them), one a line below the question; a long list
// ends with how many more there are.
QString NamingChildren(const QString& question, const QStringList& keys);

class AssessmentWindow : public QMainWindow {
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

  // --- Commands and handlers ---------------------------------------------------
  void FormActivate();
  void NeuePersonClick();
  // Loads the child of the selected line of the child list.
  void ListBox1Click();
  // True when the child was written.
  bool SavesubjectClick();
  void DeleteSubjectClick();
  void ListAllClick();
  void ExitClick();
  void Zeile_einfuegenClick();
  void DeleteRowClick();
  void SortString();
  // The current visit's indicators into the panel, then every row's.
  void WertMensorChange();
  void Indizes_berechnen();
  void birthdateChange();
  void DateBoxChange();
  void CheckBox1Click();
  void DOBunknownClick();
  void ParentalBmiChange(bool mother);
  void IdBoxExit();
  // The current cell of the visit table moved to (column, row) or was
  // clicked.
  void VisitCellEntered(int column, int row);
  // A Graph button of the indicator panels: the growth chart of the child's
  // visits for that line (0 weight-for-length/height, 1 length/height-for-
  // age, 2 weight-for-age, 3 BMI-for-age; on the right 4 arm circumference,
  // 5 head circumference, 6 triceps and 7 subscapular skinfold).
  void ChartClick(Indicator indicator);
  // The motor milestones window for the current visit.
  void MotorMilestones1Click();

  // Archive, search and options (archive_window.cpp, search_window.cpp,
  // assessment_options_window.cpp).
  void Archiveselectedchildren1Click();
  void RestoreFromArchiveClick();
  void SearchClick();
  void Options1Click();
  // The question of entry 848 (Yes, No, Cancel) when there are unsaved
  // changes, saving on Yes; false when the caller must stop.
  bool settleUnsavedTyping();
  // A hand-held button: "open_database", "questionaire", "userm" or
  // "connectivity" (assessment_exchange.cpp).
  void HandheldClick(const QString& command);
  // "Export children": every child of the child list, as stored.
  void Exportselectedchildren1Click();
  // "Print": the child on screen.
  void DruckenClick();

  // --- What the windows that work on this one use --------------------------------
  TextTable& visitTable() { return visits_; }
  const TextTable& visitTable() const { return visits_; }
  TextTable& noteTable() { return notes_; }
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
  // The mark of unsaved changes. Setting it marks the child changed only
  // while it differs from what was loaded or last saved; clearing it takes
  // the child on screen as the one loaded or saved.
  bool unsavedChanges() const;
  void setUnsavedChanges(bool changed);
  QListWidget* childList() const;
  QLineEdit* idBox() const;
  void showGeographicPage(bool shown);
  // The child as the controls show it, as Save stores it.
  ChildRecord childOnScreen() const;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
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
  bool settleUnsavedChanges(bool withCancel);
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
  void ReadChildPDA(const QByteArray& bytes, const QString& path);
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
  // Family name, first name and ID of the child the controls hold as it is
  // stored; nullopt for a new child. Saving it again replaces its own record.
  struct StoredIdentity {
    QString family_name;
    QString first_name;
    QString id;
    bool operator==(const StoredIdentity&) const = default;
  };
  std::optional<StoredIdentity> loaded_;
  // The birth date as the file holds it and the picker's date it gave:
  // while the picker keeps that date, Save stores the text as it was (in
  // another separator, or one this machine cannot read, it stays).
  QString loadedBirthText_;
  QDate loadedBirthDate_;
  // The child the window shows, as the child list names it; empty while
  // nothing names it yet.
  QString shownChildKey() const;
  // The note table's copy of every visit date.
  void showNoteDates();
  // What Save would store of the child as it was loaded, made or last saved.
  std::optional<ChildRecord> savedContent_;
  double motherBirthFraction_ = 0;
  double fatherBirthFraction_ = 0;
  int filling_ = 0;  // open Filling scopes
  bool shownOnce_ = false;
  bool activationPending_ = false;
  bool handheldRunning_ = false;  // the window waits for the hand-held program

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
