// The survey window: the survey table in a spreadsheet grid with the
// variable view beside it, the indicators of the current row, the
// date-of-birth editors, the row and variable commands, the file commands
// and the results page with the reports. The window owns its survey, its
// file name and its reference; the shared reference selector is set only
// for each call of the engine. Its mark of unsaved changes is its own flag.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "common/text_table.h"
#include "survey/companions/survey_hooks.h"
#include "survey/survey_file.h"
#include "survey/survey_filter.h"
#include "survey/survey_rows.h"
#include "survey/ui/survey_file_commands.h"
#include "widgets/program_window.h"
#include "widgets/text_grid.h"

namespace Ui {
class SurveyWindow;
}

class QAction;
class SurveyChartView;
class SurveyGrid;

class SurveyWindow : public ProgramWindow, private SurveyFileCommands::Window {
  Q_OBJECT

 public:
  // Frees itself when closed.
  explicit SurveyWindow(QWidget* parent = nullptr);
  ~SurveyWindow() override;

  // --- For the windows that work on this one --------------------------------------
  // The window's own survey, file name, filter flag and reference choice.
  SurveyDocument& document() { return doc_; }
  // After the table was replaced or changed from outside: the column
  // definition, the grid, the caption and the current row shown anew.
  void surveyReplaced();
  // Marks the survey as changed; an auto-filled row whose cells changed is
  // a record from then on.
  void markUnsaved();
  bool unsaved() const override { return unsaved_; }
  // Asks whether to save unsaved changes (Yes, No, Cancel) and saves on
  // Yes. False when the user cancelled or the save did not happen.
  bool settleUnsaved() { return files_.settle(true); }
  // A new survey without a file (import, hand-held fetch): unsaved; Save as
  // proposes `proposedName`. With `progressText`, the caption shows it and
  // the row while the rows are computed.
  void adoptNewSurvey(Survey survey, const QString& proposedName, const QString& progressText = {});
  // The reference this window computes against.
  SurveyReference reference() const;

  SurveyGrid* grid() const;
  TextTable& table() { return doc_.survey.table; }

  // New, Open, the recent files, Save and Save as.
  SurveyFileCommands& files() { return files_; }
  // The standard report (`database` false) or the database report.
  void writeReport(bool database);

  // How long the hand-held program may run (shorter in tests).
  void setHandheldTimeout(int milliseconds) { handheldTimeoutMs_ = milliseconds; }
  const SurveyFilter& filter() const { return filter_; }
  SurveyChartView* chartView() const { return chart_; }

 protected:
  void onActivated() override { activate(); }
  bool mayClose() override;

 private:
  // --- What the file commands call ------------------------------------------------
  void commitEditing() override;
  void showDataEntry() override;
  void changeTable(const std::function<void()>& change) override;
  void showFreshTable() override;
  void showSaved() override;
  void showCaption() override;
  std::function<void(int row)> captionProgress(const QString& text) override;

  // --- The window's own commands and handlers, reached through its controls --------
  void activate();
  void defineGrid();
  // Every row checked (the caption shows "Checking row: " and the row), then
  // the caption renewed.
  void checkAllRows();
  // Every column of the table as wide as its values need, never narrower
  // than its standard width (from the standard width, or from its width
  // now, which it then only grows from).
  void fitColumns(bool fromStandard = true);
  // Widens the columns that the cells of a rectangle no longer fit.
  void fitColumnsTo(int left, int top, int right, int bottom);
  void fitColumns(bool fromStandard, int left, int top, int right, int bottom);
  // Recomputes and shows the current row; marks the survey changed.
  void recomputeCurrentRow();
  void exitWindow();
  void copyToSpreadsheet();
  void writeQuestionnaire();
  void reportMilestones();
  // The plausibility check of the anthropometry, to the spreadsheet.
  void checkPlausibility();
  void newRow();
  void insertRow();
  void deleteRow();
  void goToFirstRow();
  void goToLastRow();
  void goToId();
  void addVariable();
  void deleteVariable();
  void sortRows();
  void pasteRows();
  void copyCells();
  void onBirthFieldsTyped();
  void onBirthDatePicked();
  void onEstimatedClicked(bool byUser);
  // The results page: shown with weight-for-height drawn; any grouping or
  // indicator choice draws anew; the picture onto the clipboard.
  void onPageChanged(int index);
  void drawResultsChart();
  void copyChart();
  // The filter window and the options window, each on this window's survey.
  void onFilterClicked();
  void openOptions();
  // Import EPI Info File: a .rec, .dbf or .csv file through the mapping
  // window into a new, unsaved survey.
  void importSurvey();
  // A hand-held button: "open_database", "questionaire", "userm" or
  // "connectivity". Open PDA Database reads the program's export into a
  // new, unnamed survey.
  void startHandheld(const QString& command);

  void buildMenus();
  void buildToolBar();
  void setUpControls();
  void connectControls();

  void setUnsaved(bool unsaved);
  // The engine's record of the current row into the panel and the labels.
  void showRow(int row, const CalcRecordData& record);
  // The current row computed and shown, as a change of nobody's.
  void showCurrentRow();
  // The current row's birth date into the date-of-birth boxes.
  void showBirthDate(int row);
  // A cell of a column without a name got text: the name is asked for.
  void nameTypedColumn(int column, int row);
  void enterVariableView();
  void leaveVariableView();
  // Enter or Tab in the grid; true when the current cell was moved here.
  bool enterMove(int column, int row);
  // The hand-held program's export read into a new survey.
  void readHandheldSurvey(const QByteArray& bytes, const QString& path);

  // Changes made to the table directly, shown when the scope closes.
  class TableEdit {
   public:
    explicit TableEdit(SurveyWindow& window) : window_(window), scope_(*window.model_) {
      ++window_.filling_;
    }
    ~TableEdit() { --window_.filling_; }
    TableEdit(const TableEdit&) = delete;
    TableEdit& operator=(const TableEdit&) = delete;

   private:
    SurveyWindow& window_;
    TextTableModel::EditScope scope_;
  };

  // A recomputation of one row: only its changed cells are shown again.
  class RowEdit {
   public:
    RowEdit(SurveyWindow& window, int row) : window_(window), scope_(*window.model_, row) {
      ++window_.filling_;
    }
    ~RowEdit() { --window_.filling_; }
    RowEdit(const RowEdit&) = delete;
    RowEdit& operator=(const RowEdit&) = delete;

   private:
    SurveyWindow& window_;
    TextTableModel::RowScope scope_;
  };

  // The window's hooks for its companions.
  SurveyWindowHooks companionHooks();

  SurveyDocument doc_;
  SurveyFilter filter_;  // keeps the full table while a filter is active
  SurveyFileCommands files_{*this, doc_, filter_};
  bool unsaved_ = false;
  bool setupMarker_ = true;
  int filling_ = 0;
  bool fitPending_ = false;  // a fitting of the columns is on its way
  QRect fitCells_;           // the cells it looks at (x column, y row)
  bool inVariableView_ = false;

  TextTableModel* model_ = nullptr;
  TextTable variableTable_;
  TextTableModel* variableModel_ = nullptr;

  std::unique_ptr<Ui::SurveyWindow> ui_;
  SurveyChartView* chart_ = nullptr;  // in place of the form's picture
  QAction* actionSave_ = nullptr;     // the menu's
  QAction* toolSave_ = nullptr;       // the tool bar's, enabled while unsaved
  std::array<QAction*, 6> handheld_{};
  int handheldTimeoutMs_;
};
