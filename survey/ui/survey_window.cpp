/*
 * Builds the nutritional survey window and keeps its table, variable list, indicators and
 * birth-date boxes in step. Edits in the grid reach the survey in doc_ through model_; signals of
 * the grid and the model then lead to recomputeCurrentRow, which computes the row and hands the
 * record to showRow. Two marks tell the program's own changes from the user's: setupMarker_
 * silences the birth-date handlers, and filling_ holds back handlers of the grid. defineGrid
 * clears the unsaved mark, so methods that refill the table through it set that mark afterwards.
 */
#include "survey/ui/survey_window.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/handover.h"
#include "common/language_entries.h"
#include "common/regional.h"
#include "common/ui/form_captions.h"
#include "survey/companions/survey_filter_window.h"
#include "survey/survey_columns.h"
#include "survey/survey_editing.h"
#include "survey/ui/results_chart.h"
#include "survey/ui/survey_grid.h"
#include "survey/ui/survey_window_parts.h"
#include "ui_survey_window.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"

using namespace SurveyColumn;
using SurveyWindowParts::kVariableFields;
using SurveyWindowParts::MoreTable;
using SurveyWindowParts::SurveyColumnWidth;

namespace {

// Long operations renew their progress caption only every so many rows.
constexpr int kCaptionProgressStep = 250;

const QColor kLightBlue(135, 206, 250);
int VariableColumnWidth(int column) {
  switch (column) {
    case 0:
      return 36;
    case 2:
      return 80;
    case 3:
      return 200;
    case 4:
      return 150;
    case 5:
    case 6:
      return 80;
    default:
      return 120;
  }
}

// The column definition of a table the window holds: headers, names,
// types and labels. The limits stay as the survey has them: every new,
// opened, imported or fetched survey got its reference's flag limits when
// it was made, the reference switch sets them and the user may edit them,
// so a filter or a switch must not put the growth standard's back.
void DefineColumnsKeepingLimits(Survey& survey) {
  // A shorter list grows to kVariableListSize and a longer one keeps its length, so no entry is
  // cut off. This has to come first because the loops below index the entries without a check.
  survey.variables.resize(std::max<size_t>(survey.variables.size(), kVariableListSize));
  std::vector<std::pair<QString, QString>> limits;
  // Entry 0 is left out, so the limits of column c lie at position c - 1: those of column 3 are
  // limits[2]. The second loop must count the same way.
  for (int c = 1; c <= kStandardCount; ++c)
    limits.emplace_back(survey.variables[static_cast<size_t>(c)].min,
                        survey.variables[static_cast<size_t>(c)].max);
  ApplyColumnDefinition(survey);
  for (int c = 1; c <= kStandardCount; ++c) {
    // A reference, not a copy: the tie below writes min and max straight into the survey's own
    // entry.
    VariableEntry& entry = survey.variables[static_cast<size_t>(c)];
    std::tie(entry.min, entry.max) = limits[static_cast<size_t>(c - 1)];
  }
}

// A failed save ends in a message instead of an exception, so that mayClose can still go on to
// settle the survey file.
void SaveSettingsOrTell() {
  try {
    SaveSettings();
  } catch (const std::exception& error) {
    Dialogs::Inform(QString::fromLocal8Bit(error.what()), Dialogs::Icon::Critical);
  }
}

}  // namespace

// The order of the steps matters. The models need their tables, and setUpControls hands the models
// to the grids. setUpControls also needs the widgets that setupUi makes. showRecentFiles needs the
// actions from buildMenus, and defineGrid ends up in setUnsaved, which switches the toolbar button
// made by buildToolBar.
SurveyWindow::SurveyWindow(QWidget* parent)
    : ProgramWindow(parent),
      ui_(std::make_unique<Ui::SurveyWindow>()),
      handheldTimeoutMs_(kHandheldTimeoutMs) {
  setObjectName("Mens_s_qorf");
  // Closing the window deletes it, so it has to be created with new, and a plain pointer to it
  // must not be used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  ActiveModule = "ns";

  NewSurvey(doc_, Today());
  model_ = new SurveyTableModel(&doc_.survey, this);
  // One more in each direction, so that the indexes kVariableFields and kVariableListSize are
  // themselves valid beside index 0.
  variableTable_ = TextTable(kVariableFields + 1, kVariableListSize + 1);
  variableModel_ = new TextTableModel(&variableTable_, this);

  buildMenus();
  buildToolBar();
  auto* central = new QWidget(this);
  ui_->setupUi(central);
  ApplyFormCaptions(central, "SurveyWindow");
  setCentralWidget(central);
  setUpControls();
  connectControls();
  resize(1180, 800);

  // The hand-held buttons only where the outside program is installed.
  const bool handheld = !FindHandheldProgram().isEmpty();
  for (QAction* action : handheld_) action->setVisible(handheld);

  files_.showRecentFiles();
  defineGrid();
  // While this is set the birth-date handlers return at once, so signals from the boxes write
  // nothing into the table before activate() has run.
  setupMarker_ = true;  // until the first activation
}

SurveyWindow::~SurveyWindow() {
  // The grids show the tables, which are members: they go first.
  delete ui_->PageControl1;
  // Both models point into members that are gone before the QObject base deletes its children, so
  // they cannot be left to their parent. Deleting them here also takes them off the parent's list,
  // so they are not deleted twice.
  delete model_;
  delete variableModel_;
}

SurveyGrid* SurveyWindow::grid() const { return ui_->PG; }

namespace SurveyWindowParts {

int SurveyColumnWidth(int column) {
  switch (column) {
    case 0:
      return 36;
    case SurveyDate:
    case BirthDate:
      return 70;
    case Cluster:
    case Team:
      return 37;
    case Id:
    case Household:
      return 30;
    case Sex:
      return 40;
    case Months:
      return 55;
    case Weight:
    case Oedema:
    case Measure:
    case Height:
    case WeightFactor:
      return 52;
    default:
      // Columns without a case of their own: up to kStandardCount they get 47, the user's columns
      // after that get 64.
      return column <= kStandardCount ? 47 : 64;
  }
}

QString DescribeProblems(const std::vector<SurveyProblem>& problems) {
  QString text = LangOr(LangText::SurveyFileProblems);
  // At most 12 problems are written out, so that the message stays readable. With 15 problems, 12
  // lines are followed by one that counts the other 3; with exactly 12 that last line is left out.
  const size_t listed = std::min<size_t>(problems.size(), 12);
  for (size_t k = 0; k < listed; ++k)
    text += u'\n' + LangOr(LangText::ProblemLine).arg(problems[k].line).arg(problems[k].text);
  if (problems.size() > listed)
    text += u'\n' + LangOr(LangText::MoreProblems).arg(problems.size() - listed);
  return text;
}

// Null means that the additional table has not been loaded; reference() passes the pointer on as
// it is.
const AdditionalReferenceTableData* MoreTable() {
  return AdditionalReferenceTableLoaded() ? &AdditionalReferenceTable : nullptr;
}

}  // namespace SurveyWindowParts

// Put together anew on each call, so a changed selector, or an additional table loaded in the
// meantime, counts from the next computation on. It points to the shared tables and does not copy
// them.
SurveyReference SurveyWindow::reference() const {
  return {doc_.selector, &ReferenceTable, MoreTable()};
}

// --- Building the window ---------------------------------------------------------------

void SurveyWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  // Returns the action so that the caller can add a shortcut or keep it. An empty handler leaves
  // the action unconnected. With the window as context, the connection ends when the window does.
  auto add = [this](QMenu* menu, const char* name, const QString& text, bool enabled,
                    const std::function<void()>& handler = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setEnabled(enabled);
    if (handler) connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QMenu* files = bar->addMenu(LangOr(LangText::SurveyFilesMenu));
  files->setObjectName("FilesMenu");
  add(files, "actionNew", LangOr(LangText::SurveyMenuNew), true, [this] {
    files_.newSurvey();
  })->setShortcut(QKeySequence::New);
  add(files, "actionOpen", LangOr(LangText::SurveyMenuOpen), true, [this] {
    files_.openSurvey();
  })->setShortcut(QKeySequence::Open);
  actionSave_ =
      add(files, "actionSave", LangOr(LangText::SurveyMenuSave), true, [this] { files_.save(); });
  actionSave_->setShortcut(QKeySequence::Save);
  add(files, "actionSaveAs", LangOr(LangText::SurveyMenuSaveAs), true, [this] { files_.saveAs(); });
  add(files, "actionImport", LangOr(LangText::SurveyMenuImport), true, [this] { importSurvey(); });
  add(files, "actionExit", LangOr(LangText::SurveyMenuExit), true, [this] { exitWindow(); });
  files->addSeparator();
  std::array<QAction*, 4> recent{};
  for (int k = 0; k < 4; ++k) {
    // The entries start without a text. Each handler holds its own copy of k, so it opens its own
    // file, while the object names count from 1: k = 0 becomes actionRecent1.
    recent[static_cast<size_t>(k)] =
        add(files, "", QString(), true, [this, k] { files_.openRecent(k); });
    recent[static_cast<size_t>(k)]->setObjectName(QStringLiteral("actionRecent%1").arg(k + 1));
  }
  // files_ must have these actions before the constructor calls showRecentFiles().
  files_.setRecentActions(recent);

  QMenu* extras = bar->addMenu(LangOr(LangText::SurveyExtrasMenu));
  extras->setObjectName("ExtrasMenu");
  add(extras, "actionQuestionnaire", LangOr(LangText::SurveyMenuQuestionnaire), true,
      [this] { writeQuestionnaire(); });
  add(extras, "actionCopyToExcel", LangOr(LangText::SurveyCopyToExcel), true,
      [this] { copyToSpreadsheet(); });
  QAction* copy =
      add(extras, "actionCopy", LangOr(LangText::SurveyCopy), true, [this] { copyCells(); });
  copy->setShortcut(QKeySequence::Copy);
  QAction* paste =
      add(extras, "actionPaste", LangOr(LangText::SurveyPaste), true, [this] { pasteRows(); });
  paste->setShortcut(QKeySequence::Paste);
  add(extras, "actionReport", LangOr(LangText::SurveyMenuReport), true,
      [this] { writeReport(false); });
  add(extras, "actionMilestoneReport", LangOr(LangText::SurveyMilestoneReport), true,
      [this] { reportMilestones(); });
  add(extras, "actionOptions", LangOr(LangText::SurveyMenuOptions), true,
      [this] { openOptions(); });
  GiveMnemonics(bar);
}

void SurveyWindow::buildToolBar() {
  QToolBar* tools = addToolBar(LangOr(LangText::ToolBarTitle));
  tools->setObjectName("ToolBar");
  tools->setMovable(false);
  tools->setIconSize(QSize(20, 20));
  QStyle* s = style();
  auto add = [this, tools](const char* name, const QString& hint, const QIcon& icon,
                           const std::function<void()>& handler) {
    QAction* action = tools->addAction(icon, hint);
    action->setObjectName(name);
    action->setToolTip(hint);
    if (handler) connect(action, &QAction::triggered, this, handler);
    return action;
  };
  add("toolNew", LangOr(LangText::SurveyToolNew), s->standardIcon(QStyle::SP_FileIcon),
      [this] { files_.newSurvey(); });
  add("toolOpen", LangOr(LangText::SurveyToolOpen), s->standardIcon(QStyle::SP_DialogOpenButton),
      [this] { files_.openSurvey(); });
  // Kept in a member because setUnsaved greys the button out while there is nothing to save.
  toolSave_ = add("toolSave", LangOr(LangText::SurveyToolSave),
                  s->standardIcon(QStyle::SP_DialogSaveButton), [this] { files_.save(); });
  add("toolExcel", LangOr(LangText::SurveyCopyToExcel),
      s->standardIcon(QStyle::SP_FileDialogDetailedView), [this] { copyToSpreadsheet(); });
  add("toolCopy", LangOr(LangText::SurveyCopy), s->standardIcon(QStyle::SP_FileLinkIcon),
      [this] { copyCells(); });
  add("toolPaste", LangOr(LangText::SurveyPaste), s->standardIcon(QStyle::SP_ArrowDown),
      [this] { pasteRows(); });
  add("toolReport", LangOr(LangText::SurveyToolReport),
      s->standardIcon(QStyle::SP_FileDialogInfoView), [this] { writeReport(false); });
  tools->addSeparator();
  // hints, commands and handheld_ are read with the same index k, so a button added, removed or
  // moved has to change in all three.
  const LangText hints[] = {LangText::HandheldOpenDatabase,   LangText::HandheldSaveDatabase,
                            LangText::HandheldDatabaseBackup, LangText::HandheldQuestionnaireMaker,
                            LangText::HandheldUserManagement, LangText::HandheldDatabaseConnection};
  // "Save PDA Database" and "PDA Database Backup" have no command.
  const char* commands[] = {"open_database", nullptr, nullptr,
                            "questionaire",  "userm", "connectivity"};
  for (size_t k = 0; k < handheld_.size(); ++k) {
    handheld_[k] = tools->addAction(s->standardIcon(QStyle::SP_DriveFDIcon), LangOr(hints[k]));
    handheld_[k]->setObjectName(QStringLiteral("Handheld%1").arg(k + 1));
    // A button without a command stays grey and unconnected. The constructor still shows or hides
    // it together with the others.
    if (commands[k] == nullptr) {
      handheld_[k]->setEnabled(false);
      continue;
    }
    const QString command = QString::fromLatin1(commands[k]);
    connect(handheld_[k], &QAction::triggered, this, [this, command] { startHandheld(command); });
  }
}

void SurveyWindow::setUpControls() {
  Ui::SurveyWindow& u = *ui_;
  u.Headline->setText(LangOr(LangText::SurveyHeadline));
  u.PageControl1->setTabText(0, LangOr(LangText::SurveyDataPage));
  u.PageControl1->setTabText(1, LangOr(LangText::SurveyResultsPage));
  u.PageControl2->setTabText(0, LangOr(LangText::SurveyDataTab));
  u.PageControl2->setTabText(1, LangOr(LangText::SurveyVariableTab));
  u.PercentileCaption->setText(LangOr(LangText::SurveyPercentileCaption));
  u.ColumnBox->setTitle(QLatin1Char(' ') + LangOr(LangText::SurveyColumnBox) + QLatin1Char(' '));
  u.GoToBox->setTitle(LangOr(LangText::SurveyGoToBox));
  u.GraphsBox->setTitle(QLatin1Char(' ') + LangOr(LangText::SurveyGraphsBox) + QLatin1Char(' '));
  u.Button1->setText(LangOr(LangText::SurveyAddVariable));
  u.Button2->setText(LangOr(LangText::SurveyDeleteVariable));
  u.SortButton->setText(LangOr(LangText::SurveySort));
  u.NewData->setText(LangOr(LangText::SurveyNewRow));
  u.Button5->setText(LangOr(LangText::SurveyInsertRow));
  u.deleteb->setText(LangOr(LangText::SurveyDeleteRow));
  u.buttonFilter->setText(LangOr(LangText::SurveyFilterButton));
  u.ResultsHeadline->setText(LangOr(LangText::SurveyResultsHeadline));
  u.RadioButtonAll->setText(LangOr(LangText::SurveyGroupAll));
  u.RadioButtonSex->setText(LangOr(LangText::SurveyGroupSex));
  u.RadioButtonCluster->setText(LangOr(LangText::SurveyGroupCluster));
  u.RadioButtonAge->setText(LangOr(LangText::SurveyGroupAge));
  u.RadioButton3->setText(LangOr(LangText::SurveyChoiceWeightForHeight));
  u.RadioButton4->setText(LangOr(LangText::SurveyChoiceHeightForAge));
  u.RadioButton5->setText(LangOr(LangText::ChartWeightForAge));
  u.RadioButton6->setText(LangOr(LangText::ChartBmiForAge));
  u.ClipboardButton->setText(LangOr(LangText::SurveyClipboard));
  u.StandardTable->setText(LangOr(LangText::SurveyStandardTable));
  u.DatabaseReport->setText(LangOr(LangText::SurveyDatabaseReport));

  // Ties each indicator to its own widgets, so that showRow can hand one record to Indicators and
  // leave the filling to it.
  u.Indicators->setRow(Indicator::Whz, {u.WhCaption, u.WhBar, u.WhPercentile, u.WhZ, nullptr});
  u.Indicators->setRow(Indicator::Haz, {u.HaCaption, u.HaBar, u.HaPercentile, u.HaZ, nullptr});
  u.Indicators->setRow(Indicator::Waz, {u.WaCaption, u.WaBar, u.WaPercentile, u.WaZ, nullptr});
  u.Indicators->setRow(Indicator::Baz, {u.BmiCaption, u.BmiBar, u.BmiPercentile, u.BmiZ, nullptr});
  u.Indicators->setBmiValue(u.BmiValue);
  u.WhCaption->setText(LangOr(LangText::SurveyWeightForHeightRow));
  u.HaCaption->setText(LangOr(LangText::SurveyHeightForAgeRow));
  u.WaCaption->setText(LangOr(LangText::ChartWeightForAge));
  u.BmiCaption->setText(LangOr(LangText::ChartBmiForAge));
  for (PercentileBar* bar : {u.WhBar, u.HaBar, u.WaBar, u.BmiBar}) DrawSign(bar, 50);
  Paint(u.BmiValue, kLightBlue);

  u.BirthGroup->arrangeFields(RegionalDateOrder);
  u.BirthGroup->unknownBox()->hide();
  Paint(u.BirthGroup->ageLabel(), kLightBlue);

  // The placeholder of the form gives way to the chart view. Its pointer in ui_ is cleared, since
  // u refers to the same object, so that later code reaches the chart through chart_ alone.
  chart_ = ReplaceWithChartView(u.chartPicture);
  u.chartPicture = nullptr;
  for (QRadioButton* choice :
       {u.RadioButtonAll, u.RadioButtonSex, u.RadioButtonCluster, u.RadioButtonAge, u.RadioButton3,
        u.RadioButton4, u.RadioButton5, u.RadioButton6})
    choice->setEnabled(true);
  u.ClipboardButton->setEnabled(true);
  u.buttonFilter->setEnabled(true);

  u.PG->setTextModel(model_, SurveyColumnWidth);
  u.PG->verticalHeader()->setDefaultSectionSize(24);
  // The headers of the current row and column stand out.
  u.PG->enterMove = [this](int column, int row) { return enterMove(column, row); };
  u.vsg->setTextModel(variableModel_, VariableColumnWidth);
}

void SurveyWindow::connectControls() {
  Ui::SurveyWindow& u = *ui_;
  // Moving to another cell brings the panels to that row. While filling_ is above 0 the program
  // itself moves the cell, as in showFreshTable, and shows the row on its own afterwards.
  connect(u.PG, &TextGrid::cellEntered, this, [this] {
    if (filling_ == 0) recomputeCurrentRow();
  });
  connect(u.PG, &SurveyGrid::cellTyped, this, [this](int column, int row, const QString& text) {
    // The row follows what is being typed; the editor keeps its text.
    if (table().text(column, row) != text) {
      model_->setText(column, row, text);
      markUnsaved();
    }
    recomputeCurrentRow();
  });
  connect(u.PG, &SurveyGrid::cellCommitted, this, [this](int column, int row) {
    if (filling_ > 0) return;
    // Row 0 holds the headings. A text in a user column without a heading asks for a name, while
    // emptying a cell there asks for nothing. The question waits for the finished cell, so it does
    // not break into the typing after the first key.
    if (column >= kFirstUserColumn && table().text(column, 0).isEmpty() &&
        !table().text(column, row).isEmpty()) {
      nameTypedColumn(column, row);
    }
  });
  connect(model_, &TextTableModel::cellsEdited, this, [this] {
    if (filling_ > 0) return;
    markUnsaved();
    recomputeCurrentRow();
  });
  // Typed, pasted or filled in: a value wider than its column widens it.
  // Only the changed cells are looked at, so a keystroke costs the same in
  // any table.
  connect(model_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            // The table's column serves as x and its row as y. A QRect made from two corners
            // includes both, so a single cell is 1 by 1 and right() and bottom() later give back
            // the last column and row.
            const QRect cells(
                QPoint(TextTableModel::tableColumn(topLeft), TextTableModel::tableRow(topLeft)),
                QPoint(TextTableModel::tableColumn(bottomRight),
                       TextTableModel::tableRow(bottomRight)));
            // A null rectangle means that nothing is waiting. If column 2, row 5 and column 4, row
            // 7 change before the timer fires, they unite to columns 2 to 4 and rows 5 to 7: some
            // unchanged cells are measured too, but the fitting runs once.
            fitCells_ = fitCells_.isNull() ? cells : fitCells_.united(cells);
            if (fitPending_) return;
            fitPending_ = true;
            QTimer::singleShot(0, this, [this] {
              // The flag and the rectangle are reset before the fitting, so that a change arriving
              // during it starts a new round instead of being wiped out afterwards.
              fitPending_ = false;
              const QRect r = fitCells_;
              fitCells_ = QRect();
              fitColumnsTo(r.left(), r.top(), r.right(), r.bottom());
            });
          });
  connect(variableModel_, &TextTableModel::cellsEdited, this, [this] {
    const int row = ui_->vsg->currentTableRow();
    const QString type = variableTable_.text(2, row);
    // Only the exact single letters are completed; other texts stay as typed. The full words match
    // none of the three letters, so running this again on a completed cell changes nothing.
    const char* full = type == u"n"   ? "numeric"
                       : type == u"c" ? "character"
                       : type == u"d" ? "date"
                                      : nullptr;
    if (full != nullptr) variableModel_->setText(2, row, QString::fromLatin1(full));
    markUnsaved();
  });

  connect(u.NewData, &QPushButton::clicked, this, &SurveyWindow::newRow);
  connect(u.Button5, &QPushButton::clicked, this, &SurveyWindow::insertRow);
  connect(u.deleteb, &QPushButton::clicked, this, &SurveyWindow::deleteRow);
  connect(u.Button6, &QPushButton::clicked, this, &SurveyWindow::goToFirstRow);
  connect(u.Button8, &QPushButton::clicked, this, &SurveyWindow::goToLastRow);
  connect(u.Button3, &QPushButton::clicked, this, &SurveyWindow::goToId);
  connect(u.Button1, &QPushButton::clicked, this, &SurveyWindow::addVariable);
  connect(u.Button2, &QPushButton::clicked, this, &SurveyWindow::deleteVariable);
  connect(u.SortButton, &QPushButton::clicked, this, &SurveyWindow::sortRows);
  connect(u.buttonFilter, &QPushButton::clicked, this, &SurveyWindow::onFilterClicked);
  // A lambda, because clicked carries a bool of its own that would otherwise reach writeReport in
  // place of the value chosen here.
  connect(u.StandardTable, &QPushButton::clicked, this, [this] { writeReport(false); });
  connect(u.DatabaseReport, &QPushButton::clicked, this, [this] { writeReport(true); });
  connect(u.BitBtn2, &QPushButton::clicked, this, &SurveyWindow::reportMilestones);
  connect(u.PlausibilityCheck, &QPushButton::clicked, this, &SurveyWindow::checkPlausibility);

  connect(u.PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 1) {
      enterVariableView();
    } else {
      leaveVariableView();
    }
  });
  connect(u.PageControl1, &QTabWidget::currentChanged, this, &SurveyWindow::onPageChanged);
  // clicked comes only from the button that was pressed. toggled would also come from the button
  // losing the choice, and the chart would be drawn twice.
  for (QRadioButton* choice :
       {u.RadioButtonAll, u.RadioButtonSex, u.RadioButtonCluster, u.RadioButtonAge, u.RadioButton3,
        u.RadioButton4, u.RadioButton5, u.RadioButton6})
    connect(choice, &QRadioButton::clicked, this, &SurveyWindow::drawResultsChart);
  connect(u.ClipboardButton, &QPushButton::clicked, this, &SurveyWindow::copyChart);

  BirthDateBox* box = u.BirthGroup;
  connect(box, &BirthDateBox::typedDateChanged, this, &SurveyWindow::onBirthFieldsTyped);
  connect(box->picker(), &QDateEdit::dateChanged, this, &SurveyWindow::onBirthDatePicked);
  // clicked is not sent by setChecked, so showBirthDate can set the box for a row without this
  // handler taking it for the user's choice.
  connect(box->estimatedBox(), &QCheckBox::clicked, this, [this] { onEstimatedClicked(true); });
}

// --- Events ----------------------------------------------------------------------------------

void SurveyWindow::exitWindow() { close(); }

// The settings are saved first, and a failure there does not hold up the closing; only the answer
// of settle decides whether the window may close.
bool SurveyWindow::mayClose() {
  SaveSettingsOrTell();
  return files_.settle(true);
}

void SurveyWindow::activate() {
  // Coming back to the window is no save: the mark of unsaved changes stays.
  if (ui_->PageControl1->currentIndex() == 0 && ui_->PageControl2->currentIndex() == 0)
    grid()->setFocus();
  setupMarker_ = false;
}

// --- The column definition, caption and current row -----------------------------------------

void SurveyWindow::defineGrid() {
  {
    // Declared before the edit and so destroyed after it: whatever the end of the table edit sets
    // off still runs with the birth-date handlers silenced. Both scopes end before the columns are
    // fitted and the row is shown.
    const QScopedValueRollback<bool> setup(setupMarker_, true);
    const TableEdit edit(*this);
    DefineColumnsKeepingLimits(doc_.survey);
    NumberSurveyRows(doc_.survey.table);
    checkAllRows();
  }
  fitColumns();
  showBirthDate(grid()->currentTableRow());
  // The mark is cleared whatever it was before. A caller whose survey has unsaved changes must set
  // it again afterwards, as surveyReplaced and adoptNewSurvey do.
  setUnsaved(false);
  showCaption();
  ui_->buttonFilter->setText(FilterButtonText(doc_));
  ui_->ReferenceLabel->setText(LangOr(LangText::SurveyResultsBefore) + QLatin1Char(' ') +
                               (doc_.selector == kReferenceNchs
                                    ? LangOr(LangText::NchsName)
                                    : LangOr(LangText::GrowthStandardName)));
}

void SurveyWindow::checkAllRows() {
  // The progress texts replace the window title, so showCaption has to follow to put the usual one
  // back.
  Coloring(doc_.survey, doc_.selector, captionProgress(LangOr(LangText::SurveyCheckingRow)));
  showCaption();
}

// Every few hundred rows.
std::function<void(int row)> SurveyWindow::captionProgress(const QString& text) {
  // The text is captured as a copy because the returned function outlives the parameter. The title
  // is renewed at rows 1, 250, 500 and so on, since setting it for each row would slow a long run.
  return [this, text](int row) {
    if (row == 1 || row % kCaptionProgressStep == 0) setWindowTitle(text + QString::number(row));
  };
}

void SurveyWindow::showCaption() {
  setWindowTitle(QStringLiteral("Nutritional Survey %1 (%2 records)")
                     .arg(doc_.fileName)
                     .arg(RecordCount(table())));
}

void SurveyWindow::recomputeCurrentRow() {
  const int row = grid()->currentTableRow();
  // Row 0 holds the headings, and a row past the end can no longer be computed; both are left
  // alone.
  if (row < 1 || row >= table().rowCount()) return;
  // Only a change of the row is a change of the survey: moving through the
  // table and recomputing what is there marks nothing.
  QStringList before;
  before.reserve(table().columnCount());
  // Starts at column 1, so the old text of column c is before[c - 1] in the comparison below.
  for (int c = 1; c < table().columnCount(); ++c) before << table().text(c, row);
  CalcRecordData record;
  {
    // The inner block ends the row edit before showRow brings the panels up to date.
    const RowEdit edit(*this, row);
    record = ComputeCurrentRow(doc_.survey, row, reference());
  }
  showRow(row, record);
  // A key the user typed is already in the table when the old texts are taken, so this finds only
  // what the computation itself altered. That is why the typing handlers mark their own changes.
  for (int c = 1; c < table().columnCount(); ++c) {
    if (table().textView(c, row) != before[c - 1]) {
      markUnsaved();
      break;
    }
  }
}

void SurveyWindow::showRow(int row, const CalcRecordData& record) {
  // The labels read the engine's shared record; the date of birth there is
  // the birth-date boxes'.
  const CalcRecordData before = CalcRecord;
  // The shared record and the selector have to be set before AgeLabel, which is handed no record.
  // showBirthDate comes last because it falls back on the date of birth kept here.
  CalcRecord = record;
  CalcRecord.birth_year = before.birth_year;
  CalcRecord.birth_month = before.birth_month;
  CalcRecord.birth_day = before.birth_day;
  ReferenceSelector = doc_.selector;
  ui_->Indicators->show(record);
  AgeLabel(ui_->BirthGroup->ageLabel(), ui_->BmiValue, ui_->HaCaption, ui_->WhCaption);
  showBirthDate(row);
}

void SurveyWindow::showBirthDate(int row) {
  // Setting the picker and the boxes sends the same signals as the user's typing. Without the
  // mark, merely showing a row would write a date into the table.
  const QScopedValueRollback<bool> setup(setupMarker_, true);
  BirthDateBox* box = ui_->BirthGroup;
  const bool estimated = table().text(EstimatedBirthDate, row) == u"y";
  box->estimatedBox()->setChecked(estimated);
  box->dayBox()->setEnabled(!estimated);
  // A row without a readable date of birth shows the engine's.
  const std::optional<QDate> born = ParseRegionalDate(table().text(BirthDate, row));
  const QDate date =
      born ? *born : QDate(CalcRecord.birth_year, CalcRecord.birth_month, CalcRecord.birth_day);
  // The shared record may hold no real date, such as year, month and day all 0, which QDate
  // reports as invalid. Such a date, or one outside the picker's range, is not set, and the boxes
  // keep what they showed.
  if (date.isValid() && date >= box->picker()->minimumDate() &&
      date <= box->picker()->maximumDate()) {
    box->picker()->setDate(date);
    box->splitDate();
  }
}

void SurveyWindow::setUnsaved(bool unsaved) {
  unsaved_ = unsaved;
  toolSave_->setEnabled(unsaved);
}

void SurveyWindow::markUnsaved() {
  // A row New row filled is the user's once anything in it changed.
  ForgetChangedAutoFills(doc_.survey);
  setUnsaved(true);
}

// Takes up a table that was exchanged underneath the window. defineGrid clears the unsaved mark,
// so the earlier state is remembered and put back at the end.
void SurveyWindow::surveyReplaced() {
  const bool was = unsaved_;
  defineGrid();
  showCurrentRow();
  setUnsaved(was);
}

void SurveyWindow::showCurrentRow() {
  // A counter instead of a flag, so that nested scopes add up and the inner one does not end the
  // silence of the outer one.
  const QScopedValueRollback<int> quiet(filling_, filling_ + 1);
  // Without a current row the first record is shown. Unlike recomputeCurrentRow, this method
  // compares nothing and does not mark the survey as changed itself.
  const int row = std::max(grid()->currentTableRow(), 1);
  if (row >= table().rowCount()) return;
  CalcRecordData record;
  {
    const RowEdit edit(*this, row);
    record = ComputeCurrentRow(doc_.survey, row, reference());
  }
  showRow(row, record);
}

void SurveyWindow::adoptNewSurvey(Survey survey, const QString& proposedName,
                                  const QString& progressText) {
  {
    const TableEdit edit(*this);
    doc_.survey = std::move(survey);
    doc_.fileName.clear();
    doc_.filterActive = false;
    // The filter belonged to the table just replaced, so its state must not carry over to the new
    // rows.
    filter_.forget();
    ReferenceSelector = doc_.selector;
    // This needs the new survey in doc_ already, as reference() reads the selector from there. An
    // empty progress text passes an empty function, and the title is left alone during the run.
    RecalculateAll(
        doc_.survey, reference(),
        progressText.isEmpty() ? std::function<void(int)>() : captionProgress(progressText));
  }
  files_.leaveFile(proposedName);
  defineGrid();
  grid()->setCurrentCell(1, 1);
  // Comes last because defineGrid has just cleared the mark; the adopted survey still has to be
  // saved.
  setUnsaved(true);
}

void SurveyWindow::showDataEntry() {
  ui_->PageControl1->setCurrentIndex(0);
  ui_->PageControl2->setCurrentIndex(0);
}

void SurveyWindow::changeTable(const std::function<void()>& change) {
  // Lets other code change the table within one edit scope. The scope also ends when the change
  // throws, because the edit is destroyed on the way out.
  const TableEdit edit(*this);
  change();
}

void SurveyWindow::showFreshTable() {
  defineGrid();
  {
    // Moving to the first cell would otherwise compute the row through cellEntered; showCurrentRow
    // does it once, after the move.
    const QScopedValueRollback<int> quiet(filling_, filling_ + 1);
    grid()->setCurrentCell(SurveyDate, 1);
  }
  showCurrentRow();
  setUnsaved(false);
}

void SurveyWindow::showSaved() {
  setUnsaved(false);
  ui_->buttonFilter->setText(FilterButtonText(doc_));
  showCaption();
}

// The variable view's edits go into the variable list.
void SurveyWindow::commitEditing() {
  // Open editors hand over their texts first, so that leaveVariableView finds the last typed entry
  // in the variable table.
  grid()->commitEditing();
  ui_->vsg->commitEditing();
  if (inVariableView_) leaveVariableView();
}

// --- Typing ----------------------------------------------------------------------------------

bool SurveyWindow::enterMove(int column, int row) {
  TextTable& t = table();
  // Height and Whz end a record. The next row counts as filled when it has a survey date or a sex,
  // and its date cell is entered then; otherwise newRow() provides the row.
  if (column == Height || column == Whz) {
    if (row + 1 < t.rowCount() &&
        (!t.text(SurveyDate, row + 1).isEmpty() || !t.text(Sex, row + 1).isEmpty())) {
      grid()->setCurrentCell(SurveyDate, row + 1);
    } else {
      newRow();
    }
    return true;
  }
  if (column == SurveyDate) {
    {
      // The edit ends before the current cell moves. The call may add rows, so the row count is
      // read again below.
      const TableEdit edit(*this);
      EnsureRowsAfterDates(t);
    }
    // Only for a row not followed by a dated one, the place where new records are entered: the
    // cell goes to the first empty column. If columns 1 to 3 of row 5 are filled and row 6 has no
    // date, it goes to column 4 of row 5. In other cases false leaves the move to the grid.
    if (row + 1 < t.rowCount() && t.text(SurveyDate, row + 1).isEmpty()) {
      for (int c = 1; c < t.columnCount(); ++c) {
        if (t.text(c, row).isEmpty()) {
          grid()->setCurrentCell(c, row);
          return true;
        }
      }
    }
  }
  return false;
}

void SurveyWindow::nameTypedColumn(int column, int row) {
  const std::optional<QString> typed = Dialogs::AskText(LangOr(LangText::SurveyNewVariable),
                                                        LangOr(LangText::SurveyNewVariablePrompt));
  // A cancelled question and an unusable name both end as an empty name, and the typed cell is
  // emptied.
  const QString name = typed ? VariableName(typed->trimmed()) : QString();
  // Opened only after the question is answered, so that the table is not held in an edit while the
  // dialog waits.
  const TableEdit edit(*this);
  if (name.isEmpty()) {
    // Cells of a column without a name could never be saved.
    table().setText(column, row, QString());
    return;
  }
  // The answer is the column that now carries the name; the width and the move below follow it and
  // not the column typed into. Without a positive number neither is done.
  const int named = NameSurveyColumn(doc_.survey, column, name);
  if (named > 0) {
    // The grid's sections count from 0 and leave out the table's column 0, so table column 20 is
    // section 19.
    grid()->setColumnWidth(named - 1, SurveyColumnWidth(named));
    // Queued, so that it runs after the key that finished the cell has been dealt with; a move
    // made at once could be followed by the grid's own move for Enter or Tab.
    QMetaObject::invokeMethod(
        this, [this, named, row] { grid()->setCurrentCell(named, row); }, Qt::QueuedConnection);
  }
  markUnsaved();
}

// --- The date of birth ----------------------------------------------------------------------

void SurveyWindow::onBirthFieldsTyped() {
  if (setupMarker_) return;
  BirthDateBox* box = ui_->BirthGroup;
  bool dayOk = false, monthOk = false, yearOk = false;
  int day = box->dayBox()->text().trimmed().toInt(&dayOk);
  const int month = box->monthBox()->text().trimmed().toInt(&monthOk);
  const int year = box->yearBox()->text().trimmed().toInt(&yearOk);
  // Half-typed fields are no error: as long as one is not a number, or the month or year is out of
  // range, nothing is written and the table keeps its date.
  if (!dayOk || !monthOk || !yearOk || month < 1 || month > 12 || year < 0 || year > 2200) return;
  const int maximum = DaysInMonth(month, year);
  box->dayButtons()->setMaximum(maximum);
  // A day too large for the month is cut to its last day: 31 with month 4 becomes 30. The mark is
  // needed because setting the text would call this handler again from within.
  if (day > maximum) {
    day = maximum;
    const QScopedValueRollback<bool> setup(setupMarker_, true);
    box->dayBox()->setText(QString::number(day));
  }
  if (day < 1) return;
  // Kept in the shared record because showRow carries its date of birth over from there when it
  // takes in a new record.
  CalcRecord.birth_year = static_cast<uint16_t>(year);
  CalcRecord.birth_month = static_cast<uint16_t>(month);
  CalcRecord.birth_day = static_cast<uint16_t>(day);
  const QString text = FormatRegionalDate(year, month, day);
  if (text.isEmpty()) return;
  const int row = grid()->currentTableRow();
  // An editor still open on the row has to hand over its text first; if it sat on the date of
  // birth, it would later overwrite the date set here.
  grid()->commitEditing();
  model_->setText(BirthDate, row, text);
  // Without a survey date there is nothing to measure an age against, so the row is only marked as
  // changed.
  if (!table().text(SurveyDate, row).isEmpty()) {
    recomputeCurrentRow();
  } else {
    markUnsaved();
  }
}

void SurveyWindow::onBirthDatePicked() {
  if (setupMarker_) return;
  {
    // splitDate fills several boxes, and each would call the typing handler with a mixture of old
    // and new parts. Going from 31 January to 15 February, a month set first would cut the day to
    // 28. So the boxes are filled silently and the handler runs once afterwards.
    const QScopedValueRollback<bool> setup(setupMarker_, true);
    ui_->BirthGroup->splitDate();
  }
  onBirthFieldsTyped();
}

void SurveyWindow::onEstimatedClicked(bool byUser) {
  if (setupMarker_) return;
  BirthDateBox* box = ui_->BirthGroup;
  const int row = grid()->currentTableRow();
  grid()->commitEditing();
  const bool ticked = box->estimatedBox()->isChecked();
  box->dayBox()->setEnabled(!ticked);
  // Only "y" counts as estimated when showBirthDate reads the cell back; removing the tick empties
  // it.
  model_->setText(EstimatedBirthDate, row, ticked ? QStringLiteral("y") : QString());
  markUnsaved();
  if (ticked && byUser) {
    const int month = box->monthBox()->text().trimmed().toInt();
    const int year = box->yearBox()->text().trimmed().toInt();
    // An empty or unreadable month gives 0 from toInt. The tick stays in the table then, but no
    // day is filled in.
    if (month < 1 || month > 12) return;
    const int day = EstimatedBirthDay(DaysInMonth(month, year));
    {
      // The day is set silently, and onBirthFieldsTyped is called once the mark is back, since it
      // would return at once while the mark is set.
      const QScopedValueRollback<bool> setup(setupMarker_, true);
      box->dayBox()->setText(QString::number(day));
    }
    onBirthFieldsTyped();
  }
}
