#include "survey/ui/survey_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <array>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/cp1252.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/handheld.h"
#include "common/handover.h"
#include "common/language.h"
#include "common/language_entries.h"
#include "common/regional.h"
#include "common/reports.h"
#include "common/settings.h"
#include "common/text.h"
#include "common/ui/handheld_user_window.h"
#include "engine/reference_table.h"
#include "survey/companions/survey_filter_window.h"
#include "survey/companions/survey_options_window.h"
#include "survey/import_ui/import_mapping_window.h"
#include "survey/milestone_report.h"
#include "survey/plausibility.h"
#include "survey/survey_columns.h"
#include "survey/survey_editing.h"
#include "survey/survey_import.h"
#include "survey/survey_report.h"
#include "survey/ui/results_chart.h"
#include "survey/ui/survey_grid.h"
#include "survey_charts/survey_chart_view.h"
#include "ui_survey_window.h"
#include "widgets/birth_date_box.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"
#include "widgets/indicator_panel.h"

using namespace SurveyColumn;

namespace {

// Long operations renew their progress caption only every so many rows.
constexpr int kCaptionProgressStep = 250;

const QColor kLightBlue(135, 206, 250);
constexpr const char* kSurveyFilter = "Surveydata (*.qns)";
constexpr const char* kOpenFilter = "Surveydata (*.qns *.xml)";
constexpr const char* kImportFilter =
    "Epi Info, dBase and CSV files (*.rec *.REC *.Rec *.dbf *.DBF *.Dbf *.csv *.CSV *.tsv "
    "*.txt);;All files (*)";
constexpr const char* kExportFileName = "Mensor_NS.txt";
constexpr const char* kQuestionnaireForm = "data_form_anthropometric_survey_qor.rtf";
constexpr const char* kQuestionnaireFileName = "questionnaire.rtf";

// Pixel width of a table column.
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
      return column <= kStandardCount ? 47 : 64;
  }
}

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

constexpr int kVariableFields = 6;

void AskToClose(const QString& text) { Dialogs::Inform(text, Dialogs::Icon::Information); }

bool ShowOutcome(const ReportOutcome& outcome) {
  if (!outcome.error.isEmpty()) Dialogs::Inform(outcome.error, Dialogs::Icon::Critical);
  if (!outcome.notice.isEmpty()) Dialogs::Inform(outcome.notice, Dialogs::Icon::Information);
  return outcome.written;
}

QString DescribeProblems(const std::vector<SurveyProblem>& problems) {
  QString text = LangOr(LangText::SurveyFileProblems);
  const size_t listed = std::min<size_t>(problems.size(), 12);
  for (size_t k = 0; k < listed; ++k)
    text += u'\n' + LangOr(LangText::ProblemLine).arg(problems[k].line).arg(problems[k].text);
  if (problems.size() > listed)
    text += u'\n' + LangOr(LangText::MoreProblems).arg(problems.size() - listed);
  return text;
}

QString* RecentSetting(int entry) {
  QString* names[] = {&Settings.recent_survey_1, &Settings.recent_survey_2,
                      &Settings.recent_survey_3, &Settings.recent_survey_4};
  return names[entry];
}

std::array<QString, 4> RecentFiles() {
  return {Settings.recent_survey_1, Settings.recent_survey_2, Settings.recent_survey_3,
          Settings.recent_survey_4};
}

void StoreRecentFiles(const std::array<QString, 4>& names) {
  for (int k = 0; k < 4; ++k) *RecentSetting(k) = names[static_cast<size_t>(k)];
}

// The column definition of a table the window holds: headers, names,
// types and labels. The limits stay as the survey has them: every new,
// opened, imported or fetched survey got its reference's flag limits when
// it was made, the reference switch sets them and the user may edit them,
// so a filter or a switch must not put the growth standard's back.
void DefineColumnsKeepingLimits(Survey& survey) {
  survey.variables.resize(std::max<size_t>(survey.variables.size(), kVariableListSize));
  std::vector<std::pair<QString, QString>> limits;
  for (int c = 1; c <= kStandardCount; ++c)
    limits.emplace_back(survey.variables[static_cast<size_t>(c)].min,
                        survey.variables[static_cast<size_t>(c)].max);
  ApplyColumnDefinition(survey);
  for (int c = 1; c <= kStandardCount; ++c) {
    VariableEntry& entry = survey.variables[static_cast<size_t>(c)];
    std::tie(entry.min, entry.max) = limits[static_cast<size_t>(c - 1)];
  }
}

void SaveSettingsOrTell() {
  try {
    SaveSettings();
  } catch (const std::exception& error) {
    Dialogs::Inform(QString::fromLocal8Bit(error.what()), Dialogs::Icon::Critical);
  }
}

}  // namespace

SurveyWindow::SurveyWindow(QWidget* parent)
    : ProgramWindow(parent),
      ui_(std::make_unique<Ui::SurveyWindow>()),
      handheldTimeoutMs_(kHandheldTimeoutMs) {
  setObjectName("Mens_s_qorf");
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  ActiveModule = "ns";

  NewSurvey(doc_, Today());
  model_ = new SurveyTableModel(&doc_.survey, this);
  variableTable_ = TextTable(kVariableFields + 1, kVariableListSize + 1);
  variableModel_ = new TextTableModel(&variableTable_, this);

  buildMenus();
  buildToolBar();
  auto* central = new QWidget(this);
  ui_->setupUi(central);
  setCentralWidget(central);
  setUpControls();
  connectControls();
  resize(1180, 800);

  // The hand-held buttons only where the outside program is installed.
  const bool handheld = !FindHandheldProgram().isEmpty();
  for (QAction* action : handheld_) action->setVisible(handheld);

  DateiListe();
  GridDef();
  setupMarker_ = true;  // until the first activation
}

SurveyWindow::~SurveyWindow() {
  // The grids show the tables, which are members: they go first.
  delete ui_->PageControl1;
  delete model_;
  delete variableModel_;
}

SurveyGrid* SurveyWindow::grid() const { return ui_->PG; }

namespace {
// The table of the four further indicators, when its file was loaded.
const AdditionalReferenceTableData* MoreTable() {
  return AdditionalReferenceTableLoaded() ? &AdditionalReferenceTable : nullptr;
}
}  // namespace

SurveyReference SurveyWindow::reference() const {
  return {doc_.selector, &ReferenceTable, MoreTable()};
}

// --- Building the window ---------------------------------------------------------------

void SurveyWindow::buildMenus() {
  QMenuBar* bar = menuBar();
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
    NewSurvey1Click();
  })->setShortcut(QKeySequence::New);
  add(files, "actionOpen", LangOr(LangText::SurveyMenuOpen), true, [this] {
    OpenSurvey1Click();
  })->setShortcut(QKeySequence::Open);
  actionSave_ =
      add(files, "actionSave", LangOr(LangText::SurveyMenuSave), true, [this] { SaveClick(); });
  actionSave_->setShortcut(QKeySequence::Save);
  add(files, "actionSaveAs", LangOr(LangText::SurveyMenuSaveAs), true, [this] { Saveas1Click(); });
  add(files, "actionImport", LangOr(LangText::SurveyMenuImport), true, [this] { ImportClick(); });
  add(files, "actionExit", LangOr(LangText::SurveyMenuExit), true, [this] { Exit1Click(); });
  files->addSeparator();
  for (int k = 0; k < 4; ++k) {
    recent_[static_cast<size_t>(k)] = add(files, "", QString(), true, [this, k] { N4Click(k); });
    recent_[static_cast<size_t>(k)]->setObjectName(QStringLiteral("actionRecent%1").arg(k + 1));
  }

  QMenu* extras = bar->addMenu(LangOr(LangText::SurveyExtrasMenu));
  extras->setObjectName("ExtrasMenu");
  add(extras, "actionQuestionnaire", LangOr(LangText::SurveyMenuQuestionnaire), true,
      [this] { Questionaireforanthropometricsurvey1Click(); });
  add(extras, "actionCopyToExcel", LangOr(LangText::SurveyCopyToExcel), true,
      [this] { CopytoExcel1Click(); });
  QAction* copy = add(extras, "actionCopy", LangOr(LangText::SurveyCopy), true,
                      [this] { Copyfromspreadsheet1Click(); });
  copy->setShortcut(QKeySequence::Copy);
  QAction* paste =
      add(extras, "actionPaste", LangOr(LangText::SurveyPaste), true, [this] { ApasteClick(); });
  paste->setShortcut(QKeySequence::Paste);
  add(extras, "actionReport", LangOr(LangText::SurveyMenuReport), true,
      [this] { ReportClick(false); });
  add(extras, "actionMilestoneReport", LangOr(LangText::SurveyMilestoneReport), true,
      [this] { ReportMotormilestonesinWord1Click(); });
  add(extras, "actionOptions", QStringLiteral("Options"), true, [this] { Options1Click(); });
  GiveMnemonics(bar);
}

void SurveyWindow::buildToolBar() {
  QToolBar* tools = addToolBar("Tools");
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
      [this] { NewSurvey1Click(); });
  add("toolOpen", LangOr(LangText::SurveyToolOpen), s->standardIcon(QStyle::SP_DialogOpenButton),
      [this] { OpenSurvey1Click(); });
  toolSave_ = add("toolSave", LangOr(LangText::SurveyToolSave),
                  s->standardIcon(QStyle::SP_DialogSaveButton), [this] { SaveClick(); });
  add("toolExcel", LangOr(LangText::SurveyCopyToExcel),
      s->standardIcon(QStyle::SP_FileDialogDetailedView), [this] { CopytoExcel1Click(); });
  add("toolCopy", LangOr(LangText::SurveyCopy), s->standardIcon(QStyle::SP_FileLinkIcon),
      [this] { Copyfromspreadsheet1Click(); });
  add("toolPaste", LangOr(LangText::SurveyPaste), s->standardIcon(QStyle::SP_ArrowDown),
      [this] { ApasteClick(); });
  add("toolReport", LangOr(LangText::SurveyToolReport),
      s->standardIcon(QStyle::SP_FileDialogInfoView), [this] { ReportClick(false); });
  tools->addSeparator();
  const char* hints[] = {"Open PDA Database",   "Save PDA Database",
                         "PDA Database Backup", "PDA Questionnaire Maker",
                         "PDA User Management", "PDA Database Connection"};
  // "Save PDA Database" and "PDA Database Backup" have no command.
  const char* commands[] = {"open_database", nullptr, nullptr,
                            "questionaire",  "userm", "connectivity"};
  for (size_t k = 0; k < handheld_.size(); ++k) {
    handheld_[k] = tools->addAction(s->standardIcon(QStyle::SP_DriveFDIcon), hints[k]);
    handheld_[k]->setObjectName(QStringLiteral("Handheld%1").arg(k + 1));
    if (commands[k] == nullptr) {
      handheld_[k]->setEnabled(false);
      continue;
    }
    const QString command = QString::fromLatin1(commands[k]);
    connect(handheld_[k], &QAction::triggered, this,
            [this, command] { OpenPDAdatabaseClick(command); });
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
  FitButtonText(u.buttonFilter);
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
  connect(u.PG, &TextGrid::cellEntered, this, [this] {
    if (filling_ == 0) sd_dayChange();
  });
  connect(u.PG, &SurveyGrid::cellTyped, this, [this](int column, int row, const QString& text) {
    // The row follows what is being typed; the editor keeps its text.
    if (table().text(column, row) != text) {
      model_->setText(column, row, text);
      markUnsaved();
    }
    sd_dayChange();
  });
  connect(u.PG, &SurveyGrid::cellCommitted, this, [this](int column, int row) {
    if (filling_ > 0) return;
    if (column >= kFirstUserColumn && table().text(column, 0).isEmpty() &&
        !table().text(column, row).isEmpty()) {
      nameTypedColumn(column, row);
    }
  });
  connect(model_, &TextTableModel::cellsEdited, this, [this] {
    if (filling_ > 0) return;
    markUnsaved();
    sd_dayChange();
  });
  // Typed, pasted or filled in: a value wider than its column widens it.
  // Only the changed cells are looked at, so a keystroke costs the same in
  // any table.
  connect(model_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            const QRect cells(
                QPoint(TextTableModel::tableColumn(topLeft), TextTableModel::tableRow(topLeft)),
                QPoint(TextTableModel::tableColumn(bottomRight),
                       TextTableModel::tableRow(bottomRight)));
            fitCells_ = fitCells_.isNull() ? cells : fitCells_.united(cells);
            if (fitPending_) return;
            fitPending_ = true;
            QTimer::singleShot(0, this, [this] {
              fitPending_ = false;
              const QRect r = fitCells_;
              fitCells_ = QRect();
              fitColumnsTo(r.left(), r.top(), r.right(), r.bottom());
            });
          });
  connect(variableModel_, &TextTableModel::cellsEdited, this, [this] {
    const int row = ui_->vsg->currentTableRow();
    const QString type = variableTable_.text(2, row);
    const char* full = type == u"n"   ? "numeric"
                       : type == u"c" ? "character"
                       : type == u"d" ? "date"
                                      : nullptr;
    if (full != nullptr) variableModel_->setText(2, row, QString::fromLatin1(full));
    markUnsaved();
  });

  connect(u.NewData, &QPushButton::clicked, this, &SurveyWindow::NewDataClick);
  connect(u.Button5, &QPushButton::clicked, this, &SurveyWindow::Button5Click);
  connect(u.deleteb, &QPushButton::clicked, this, &SurveyWindow::deletebClick);
  connect(u.Button6, &QPushButton::clicked, this, &SurveyWindow::Button6Click);
  connect(u.Button8, &QPushButton::clicked, this, &SurveyWindow::Button8Click);
  connect(u.Button3, &QPushButton::clicked, this, &SurveyWindow::Button3Click);
  connect(u.Button1, &QPushButton::clicked, this, &SurveyWindow::Button1Click);
  connect(u.Button2, &QPushButton::clicked, this, &SurveyWindow::Button2Click);
  connect(u.SortButton, &QPushButton::clicked, this, &SurveyWindow::SortClick);
  connect(u.buttonFilter, &QPushButton::clicked, this, &SurveyWindow::FilterClick);
  connect(u.StandardTable, &QPushButton::clicked, this, [this] { ReportClick(false); });
  connect(u.DatabaseReport, &QPushButton::clicked, this, [this] { ReportClick(true); });
  connect(u.BitBtn2, &QPushButton::clicked, this, &SurveyWindow::ReportMotormilestonesinWord1Click);
  connect(u.PlausibilityCheck, &QPushButton::clicked, this, &SurveyWindow::PlausibilityCheckClick);

  connect(u.PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 1) {
      enterVariableView();
    } else {
      leaveVariableView();
    }
  });
  connect(u.PageControl1, &QTabWidget::currentChanged, this, &SurveyWindow::PageControl1Change);
  for (QRadioButton* choice :
       {u.RadioButtonAll, u.RadioButtonSex, u.RadioButtonCluster, u.RadioButtonAge, u.RadioButton3,
        u.RadioButton4, u.RadioButton5, u.RadioButton6})
    connect(choice, &QRadioButton::clicked, this, &SurveyWindow::RadioButton3Click);
  connect(u.ClipboardButton, &QPushButton::clicked, this, &SurveyWindow::ClipboardButtonClick);

  BirthDateBox* box = u.BirthGroup;
  connect(box, &BirthDateBox::typedDateChanged, this, &SurveyWindow::b_yearChange);
  connect(box->picker(), &QDateEdit::dateChanged, this, &SurveyWindow::birthdateChange);
  connect(box->estimatedBox(), &QCheckBox::clicked, this, [this] { CheckBox2Click(true); });
}

// --- Events ----------------------------------------------------------------------------------

bool SurveyWindow::event(QEvent* event) {
  // On a narrow screen the buttons close up so that each shows its caption.
  if (event->type() == QEvent::Resize) fitButtonGroups();
  return ProgramWindow::event(event);
}

bool SurveyWindow::mayClose() {
  SaveSettingsOrTell();
  return settle(true);
}

void SurveyWindow::FormActivate() {
  // Coming back to the window is no save: the mark of unsaved changes stays.
  if (ui_->PageControl1->currentIndex() == 0 && ui_->PageControl2->currentIndex() == 0)
    grid()->setFocus();
  setupMarker_ = false;
}

// --- The column definition, caption and current row -----------------------------------------

void SurveyWindow::GridDef() {
  {
    const QScopedValueRollback<bool> setup(setupMarker_, true);
    const TableEdit edit(*this);
    DefineColumnsKeepingLimits(doc_.survey);
    NumberSurveyRows(doc_.survey.table);
    coloring();
  }
  fitColumns();
  showBirthDate(grid()->currentTableRow());
  setUnsaved(false);
  Caption_Mensor();
  ui_->buttonFilter->setText(FilterButtonText(doc_));
  FitButtonText(ui_->buttonFilter);
  fitButtonGroups();
  ui_->ReferenceLabel->setText(LangOr(LangText::SurveyResultsBefore) + QLatin1Char(' ') +
                               (doc_.selector == kReferenceNchs
                                    ? LangOr(LangText::NchsName)
                                    : LangOr(LangText::GrowthStandardName)));
}

void SurveyWindow::fitButtonGroups() {
  for (QGroupBox* group : {ui_->RowBox, ui_->ColumnBox, ui_->GoToBox})
    FitGroupInto(group, this, width() - 10);
}

void SurveyWindow::fitColumns(bool fromStandard) {
  fitColumns(fromStandard, 1, 1, table().columnCount() - 1, table().rowCount() - 1);
}

void SurveyWindow::fitColumnsTo(int left, int top, int right, int bottom) {
  fitColumns(false, left, top, right, bottom);
}

void SurveyWindow::fitColumns(bool fromStandard, int left, int top, int right, int bottom) {
  right = std::min(right, table().columnCount() - 1);
  bottom = std::min(bottom, table().rowCount() - 1);
  const QFontMetrics metrics = grid()->fontMetrics();
  const int widest = metrics.maxWidth();
  const int margin = 8;  // the cell's text margins and grid line
  // Opening a large survey stays quick. The text whose letters, each as
  // wide as it is alone, add up to most is measured first; a text whose
  // letters then fit with room to spare is not measured (kerning moves a
  // letter by a fraction of a pixel; the room is half a pixel a letter).
  // The rest are measured once each, as a column repeats its values.
  // Letters outside Latin-1, control and soft-hyphen bytes are always
  // measured: shaping may change their width.
  const QFontMetricsF exact(grid()->font());
  std::array<qreal, 256> advance{};
  for (int u = 0; u < 256; ++u) {
    const bool plain = (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u != 0xAD);
    advance[static_cast<size_t>(u)] = plain ? exact.horizontalAdvance(QChar(u)) : -1;
  }
  // The letters' widths with the room added; negative: to be measured.
  const auto lettersWidth = [&advance](QStringView text) {
    qreal sum = 0;
    for (const QChar c : text) {
      if (c.unicode() >= 256 || advance[c.unicode()] < 0) return qreal(-1);
      sum += advance[c.unicode()] + 0.5;
    }
    return sum;
  };
  QSet<QStringView> measured;
  for (int c = std::max(left, 1); c <= right; ++c) {
    int width = fromStandard ? SurveyColumnWidth(c)
                             : std::max(SurveyColumnWidth(c), grid()->columnWidth(c - 1));
    measured.clear();
    const auto measure = [&](QStringView text) {
      if (measured.contains(text)) return;
      measured.insert(text);
      width = std::max(width, metrics.horizontalAdvance(text.toString()) + margin);
    };
    // Only a text that could be wider than the column is looked at.
    const auto mayBeWider = [&](QStringView text) {
      return !text.isEmpty() && text.size() * widest + margin > width;
    };
    QStringView largest;
    qreal largestLetters = 0;
    for (int r = std::max(top, 1); r <= bottom; ++r) {
      const QStringView text = table().textView(c, r);
      if (!mayBeWider(text)) continue;
      const qreal letters = lettersWidth(text);
      if (letters < 0) {
        measure(text);
      } else if (letters > largestLetters) {
        largest = text;
        largestLetters = letters;
      }
    }
    if (!largest.isEmpty()) measure(largest);
    for (int r = std::max(top, 1); r <= bottom && largestLetters > width - margin; ++r) {
      const QStringView text = table().textView(c, r);
      if (mayBeWider(text) && lettersWidth(text) > width - margin) measure(text);
    }
    if (grid()->columnWidth(c - 1) != width) grid()->setColumnWidth(c - 1, width);
  }
}

void SurveyWindow::coloring() {
  Coloring(doc_.survey, doc_.selector, captionProgress(QStringLiteral("Checking row: ")));
  Caption_Mensor();
}

std::function<void(int row)> SurveyWindow::captionProgress(const QString& text) {
  return [this, text](int row) {
    if (row == 1 || row % kCaptionProgressStep == 0) setWindowTitle(text + QString::number(row));
  };
}

void SurveyWindow::Caption_Mensor() {
  setWindowTitle(QStringLiteral("Nutritional Survey %1 (%2 records)")
                     .arg(doc_.fileName)
                     .arg(RecordCount(table())));
}

void SurveyWindow::sd_dayChange() {
  const int row = grid()->currentTableRow();
  if (row < 1 || row >= table().rowCount()) return;
  // Only a change of the row is a change of the survey: moving through the
  // table and recomputing what is there marks nothing.
  QStringList before;
  before.reserve(table().columnCount());
  for (int c = 1; c < table().columnCount(); ++c) before << table().text(c, row);
  CalcRecordData record;
  {
    const RowEdit edit(*this, row);
    record = ComputeCurrentRow(doc_.survey, row, reference());
  }
  showRow(row, record);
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
  const QScopedValueRollback<bool> setup(setupMarker_, true);
  BirthDateBox* box = ui_->BirthGroup;
  const bool estimated = table().text(EstimatedBirthDate, row) == u"y";
  box->estimatedBox()->setChecked(estimated);
  box->dayBox()->setEnabled(!estimated);
  // A row without a readable date of birth shows the engine's.
  const std::optional<QDate> born = ParseRegionalDate(table().text(BirthDate, row));
  const QDate date =
      born ? *born : QDate(CalcRecord.birth_year, CalcRecord.birth_month, CalcRecord.birth_day);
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

void SurveyWindow::surveyReplaced() {
  const bool was = unsaved_;
  GridDef();
  showCurrentRow();
  setUnsaved(was);
}

void SurveyWindow::showCurrentRow() {
  const QScopedValueRollback<int> quiet(filling_, filling_ + 1);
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
    fileLock_.release();  // no longer that file's window
    doc_.filterActive = false;
    filter_.forget();
    ReferenceSelector = doc_.selector;
    RecalculateAll(
        doc_.survey, reference(),
        progressText.isEmpty() ? std::function<void(int)>() : captionProgress(progressText));
  }
  proposedName_ = proposedName;
  GridDef();
  grid()->setCurrentCell(1, 1);
  setUnsaved(true);
}

void SurveyWindow::commitEditing() {
  grid()->commitEditing();
  ui_->vsg->commitEditing();
  if (inVariableView_) leaveVariableView();
}

// --- Typing ----------------------------------------------------------------------------------

bool SurveyWindow::enterMove(int column, int row) {
  TextTable& t = table();
  if (column == Height || column == Whz) {
    if (row + 1 < t.rowCount() &&
        (!t.text(SurveyDate, row + 1).isEmpty() || !t.text(Sex, row + 1).isEmpty())) {
      grid()->setCurrentCell(SurveyDate, row + 1);
    } else {
      NewDataClick();
    }
    return true;
  }
  if (column == SurveyDate) {
    {
      const TableEdit edit(*this);
      EnsureRowsAfterDates(t);
    }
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
  const QString name = typed ? VariableName(typed->trimmed()) : QString();
  const TableEdit edit(*this);
  if (name.isEmpty()) {
    // Cells of a column without a name could never be saved.
    table().setText(column, row, QString());
    return;
  }
  const int named = NameSurveyColumn(doc_.survey, column, name);
  if (named > 0) {
    grid()->setColumnWidth(named - 1, SurveyColumnWidth(named));
    QMetaObject::invokeMethod(
        this, [this, named, row] { grid()->setCurrentCell(named, row); }, Qt::QueuedConnection);
  }
  markUnsaved();
}

// --- The date of birth ----------------------------------------------------------------------

void SurveyWindow::b_yearChange() {
  if (setupMarker_) return;
  BirthDateBox* box = ui_->BirthGroup;
  bool dayOk = false, monthOk = false, yearOk = false;
  int day = box->dayBox()->text().trimmed().toInt(&dayOk);
  const int month = box->monthBox()->text().trimmed().toInt(&monthOk);
  const int year = box->yearBox()->text().trimmed().toInt(&yearOk);
  if (!dayOk || !monthOk || !yearOk || month < 1 || month > 12 || year < 0 || year > 2200) return;
  const int maximum = DaysInMonth(month, year);
  box->dayButtons()->setMaximum(maximum);
  if (day > maximum) {
    day = maximum;
    const QScopedValueRollback<bool> setup(setupMarker_, true);
    box->dayBox()->setText(QString::number(day));
  }
  if (day < 1) return;
  CalcRecord.birth_year = static_cast<uint16_t>(year);
  CalcRecord.birth_month = static_cast<uint16_t>(month);
  CalcRecord.birth_day = static_cast<uint16_t>(day);
  const QString text = FormatRegionalDate(year, month, day);
  if (text.isEmpty()) return;
  const int row = grid()->currentTableRow();
  grid()->commitEditing();
  model_->setText(BirthDate, row, text);
  if (!table().text(SurveyDate, row).isEmpty()) {
    sd_dayChange();
  } else {
    markUnsaved();
  }
}

void SurveyWindow::birthdateChange() {
  if (setupMarker_) return;
  {
    const QScopedValueRollback<bool> setup(setupMarker_, true);
    ui_->BirthGroup->splitDate();
  }
  b_yearChange();
}

void SurveyWindow::CheckBox2Click(bool byUser) {
  if (setupMarker_) return;
  BirthDateBox* box = ui_->BirthGroup;
  const int row = grid()->currentTableRow();
  grid()->commitEditing();
  const bool ticked = box->estimatedBox()->isChecked();
  box->dayBox()->setEnabled(!ticked);
  model_->setText(EstimatedBirthDate, row, ticked ? QStringLiteral("y") : QString());
  markUnsaved();
  if (ticked && byUser) {
    const int month = box->monthBox()->text().trimmed().toInt();
    const int year = box->yearBox()->text().trimmed().toInt();
    if (month < 1 || month > 12) return;
    const int day = EstimatedBirthDay(DaysInMonth(month, year));
    {
      const QScopedValueRollback<bool> setup(setupMarker_, true);
      box->dayBox()->setText(QString::number(day));
    }
    b_yearChange();
  }
}

// --- The results page ---------------------------------------------------------------------

void SurveyWindow::PageControl1Change(int index) {
  ui_->PageControl2->setCurrentIndex(0);
  if (index != 1) return;
  commitEditing();
  ui_->FlagOnly->setChecked(false);
  ui_->RadioButton3->setChecked(true);
  RadioButton3Click();
}

void SurveyWindow::RadioButton3Click() {
  const Ui::SurveyWindow& u = *ui_;
  SurveyChartRequest request;
  request.indicator = u.RadioButton4->isChecked()   ? Indicator::Haz
                      : u.RadioButton5->isChecked() ? Indicator::Waz
                      : u.RadioButton6->isChecked() ? Indicator::Baz
                                                    : Indicator::Whz;
  request.grouping = u.RadioButtonSex->isChecked()       ? SurveyChartGrouping::Sex
                     : u.RadioButtonCluster->isChecked() ? SurveyChartGrouping::Cluster
                     : u.RadioButtonAge->isChecked()     ? SurveyChartGrouping::Age
                                                         : SurveyChartGrouping::All;
  request.reference = doc_.selector;
  chart_->Redraw(doc_.survey, request);
}

void SurveyWindow::ClipboardButtonClick() { CopyResultsChart(*chart_); }

// --- Import ----------------------------------------------------------------------------------

void SurveyWindow::ImportClick() {
  ui_->PageControl1->setCurrentIndex(0);
  ui_->PageControl2->setCurrentIndex(0);
  if (!settle(false)) return;
  const std::optional<QString> path =
      Dialogs::AskOpenFileName(LangOr(LangText::SurveyMenuImport), Settings.survey_directory,
                               QString::fromLatin1(kImportFilter));
  if (!path || path->isEmpty()) return;
  ImportReadResult read = ReadImportSource(*path);
  if (!read.ok) {
    const QString text =
        ImportKindOf(*path) == ImportFileKind::DBase
            ? LangOr(LangText::SurveyImportDBaseHeader) + QStringLiteral("\n\n") + read.error
            : read.error;
    Dialogs::Inform(text, Dialogs::Icon::Critical);
    return;
  }
  const std::optional<ImportMapping> mapping = AskImportMapping(read.source.fields, *path, this);
  if (!mapping) return;  // closed without OK: nothing imported
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ReferenceSelector = doc_.selector;
  ImportOutcome outcome = ImportEpiInfoFile(std::move(read.source), *mapping, reference(),
                                            captionProgress(QStringLiteral("Importing line: ")));
  QApplication::restoreOverrideCursor();
  if (!outcome.ok) {
    Caption_Mensor();
    // The survey on screen stays as it was.
    Dialogs::Inform(outcome.error, Dialogs::Icon::Critical);
    return;
  }
  if (outcome.manyFields)
    Dialogs::Inform(LangOr(LangText::SurveyImportManyFields), Dialogs::Icon::Warning);
  const QString summary = ImportSummary(outcome);
  const bool lost = outcome.skippedRecords > 0 || !outcome.damage.isEmpty();
  const bool unconverted = outcome.unconvertedValues() > 0;
  adoptNewSurvey(std::move(outcome.survey), ImportProposedName(*path));
  Dialogs::Inform(summary,
                  lost || unconverted ? Dialogs::Icon::Warning : Dialogs::Icon::Information);
}

// --- The hand-held program ----------------------------------------------------------------

void SurveyWindow::OpenPDAdatabaseClick(const QString& command) {
  commitEditing();
  const std::optional<HandheldRun> run = runHandheld(
      command, SurveyHandheldSide(), [this] { return AskHandheldUserData(this); },
      handheldTimeoutMs_);
  if (run && run->exportBytes) readHandheldSurvey(*run->exportBytes, run->exportPath);
}

void SurveyWindow::readHandheldSurvey(const QByteArray& bytes, const QString& path) {
  ui_->PageControl1->setCurrentIndex(0);
  ui_->PageControl2->setCurrentIndex(0);
  if (!settle(false)) {
    Dialogs::Inform(LangOr(LangText::HandheldSurveyKept).arg(QDir::toNativeSeparators(path)),
                    Dialogs::Icon::Warning);
    return;
  }
  SurveyDocument fetched;
  NewSurvey(fetched, Today());
  const SurveyReadResult result = ParseHandheldExport(bytes, fetched.survey);
  if (!result.ok) {
    Dialogs::Inform(
        LangOr(LangText::HandheldNoSurvey).arg(QDir::toNativeSeparators(path), result.error),
        Dialogs::Icon::Warning);
    return;
  }
  ApplyColumnDefinition(fetched.survey);
  // As a new survey: the growth standard. The survey has no file: Save asks
  // for a name, so nothing is ever written into the export file.
  doc_.selector = fetched.selector;
  adoptNewSurvey(std::move(fetched.survey), QString(), QStringLiteral("Reading line: "));
  QFile::remove(path);
  if (!result.problems.empty())
    Dialogs::Inform(DescribeProblems(result.problems), Dialogs::Icon::Warning);
}

// --- Filter and options ------------------------------------------------------------------

SurveyWindowHooks SurveyWindow::companionHooks() {
  SurveyWindowHooks hooks;
  hooks.tableChanged = [this] { surveyReplaced(); };
  hooks.markUnsaved = [this] { markUnsaved(); };
  return hooks;
}

void SurveyWindow::FilterClick() {
  commitEditing();
  auto* filter = new SurveyFilterWindow(doc_, filter_, grid()->currentTableColumn(),
                                        &ReferenceTable, companionHooks(), this, MoreTable());
  filter->show();
}

void SurveyWindow::Options1Click() {
  commitEditing();
  auto* options =
      new SurveyOptionsWindow(doc_, &ReferenceTable, companionHooks(), this, MoreTable());
  options->show();
  // The options travel with the survey file.
  markUnsaved();
}

// --- Rows ----------------------------------------------------------------------------------------

void SurveyWindow::NewDataClick() {
  grid()->commitEditing();
  int target = 1;
  {
    const TableEdit edit(*this);
    target = NewSurveyRow(doc_.survey);
    coloring();
  }
  grid()->setCurrentCell(SurveyDate, target);
  grid()->setFocus();
  markUnsaved();
}

void SurveyWindow::Button5Click() {
  grid()->commitEditing();
  {
    const TableEdit edit(*this);
    InsertSurveyRow(doc_.survey, grid()->currentTableRow());
    coloring();
  }
  markUnsaved();
  Caption_Mensor();
}

void SurveyWindow::deletebClick() {
  grid()->commitEditing();
  std::set<int> rows;
  for (const QModelIndex& index : grid()->selectionModel()->selectedIndexes())
    rows.insert(TextTableModel::tableRow(index));
  if (rows.empty()) rows.insert(grid()->currentTableRow());
  if (Dialogs::Ask(LangOr(LangText::SurveyDeleteRows), Dialogs::Buttons::YesNo) !=
      Dialogs::Answer::Yes)
    return;
  {
    const TableEdit edit(*this);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) DeleteSurveyRows(doc_.survey, *it, *it);
    coloring();
  }
  markUnsaved();
  Caption_Mensor();
}

void SurveyWindow::Button6Click() { grid()->setCurrentCell(grid()->currentTableColumn(), 1); }

void SurveyWindow::Button8Click() {
  grid()->setCurrentCell(grid()->currentTableColumn(), LastDataRow(table()));
}

void SurveyWindow::Button3Click() {
  const std::optional<QString> id =
      Dialogs::AskText(LangOr(LangText::SurveyGoToIdTitle), LangOr(LangText::SurveyGoToIdPrompt));
  if (!id) return;
  const int row = FindIdRow(table(), *id);
  if (row > 0) {
    grid()->setCurrentCell(grid()->currentTableColumn(), row);
  } else {
    Dialogs::Inform(LangOr(LangText::SurveyIdNotFound));
  }
}

// --- Variables -------------------------------------------------------------------------------

void SurveyWindow::Button1Click() {
  grid()->commitEditing();
  const int column = grid()->currentTableColumn();
  if (column < kFirstUserColumn) {
    Dialogs::Inform(LangOr(LangText::SurveyVariableAfterStandard));
    return;
  }
  const std::optional<QString> typed = Dialogs::AskText(LangOr(LangText::SurveyNewVariable),
                                                        LangOr(LangText::SurveyNewVariablePrompt));
  if (!typed) return;
  const QString name = VariableName(*typed);
  if (name.isEmpty()) return;
  int added = 0;
  {
    const TableEdit edit(*this);
    added = AddSurveyVariable(doc_.survey, column, name);
    coloring();
  }
  if (added == 0) return;
  fitColumns();
  grid()->setCurrentCell(added, grid()->currentTableRow());
  markUnsaved();
}

void SurveyWindow::Button2Click() {
  grid()->commitEditing();
  const int column = grid()->currentTableColumn();
  if (column <= kStandardCount) {
    Dialogs::Inform(LangOr(LangText::SurveyStandardColumnsKept));
    return;
  }
  if (Dialogs::Ask(table().text(column, 0) + LangOr(LangText::SurveyDeleteVariableTail),
                   Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
    return;
  {
    const TableEdit edit(*this);
    if (!DeleteSurveyVariable(doc_.survey, column)) return;
    coloring();
  }
  markUnsaved();
}

void SurveyWindow::enterVariableView() {
  grid()->commitEditing();
  inVariableView_ = true;
  const TextTableModel::EditScope scope(*variableModel_);
  TextTable& v = variableTable_;
  const LangText headers[] = {LangText::SurveyVariableName,  LangText::SurveyVariableType,
                              LangText::SurveyVariableLabel, LangText::SurveyVariableComment,
                              LangText::SurveyVariableMin,   LangText::SurveyVariableMax};
  for (int f = 0; f < kVariableFields; ++f) v.setText(f + 1, 0, LangOr(headers[f]));
  const TextTable& t = table();
  for (int c = 1; c < t.columnCount() && c < kVariableListSize && !t.text(c, 0).isEmpty(); ++c)
    doc_.survey.variables[static_cast<size_t>(c)].name = t.text(c, 0);
  for (int r = 1; r < kVariableListSize; ++r) {
    const VariableEntry& e = doc_.survey.variables[static_cast<size_t>(r)];
    const QString fields[] = {e.name, e.type, e.label, e.note, e.min, e.max};
    v.setText(0, r, QString::number(r));
    for (int f = 0; f < kVariableFields; ++f) v.setText(f + 1, r, fields[f]);
  }
  ui_->vsg->setFocus();
  ui_->vsg->setCurrentCell(1, 1);
}

void SurveyWindow::leaveVariableView() {
  if (!inVariableView_) return;
  ui_->vsg->commitEditing();
  inVariableView_ = false;
  for (int r = 1; r < kVariableListSize; ++r) {
    VariableEntry& e = doc_.survey.variables[static_cast<size_t>(r)];
    QString* fields[] = {&e.name, &e.type, &e.label, &e.note, &e.min, &e.max};
    for (int f = 0; f < kVariableFields; ++f) *fields[f] = variableTable_.text(f + 1, r);
    if (!e.name.isEmpty() && e.type != u"date" && e.type != u"character")
      e.type = QStringLiteral("numeric");
  }
  const TableEdit edit(*this);
  // A name is its column's header: a user variable named or renamed here
  // is saved under that name.
  TextTable& t = table();
  for (int c = kFirstUserColumn; c < t.columnCount() && c < kVariableListSize; ++c) {
    const QString& name = doc_.survey.variables[static_cast<size_t>(c)].name;
    if (!name.isEmpty() && t.text(c, 0) != name) t.setText(c, 0, name);
  }
  coloring();
}

// --- Sort, paste, copy ----------------------------------------------------------------------

void SurveyWindow::SortClick() {
  grid()->commitEditing();
  const int column = grid()->currentTableColumn();
  if (Dialogs::Ask(
          LangOr(LangText::SurveySortQuestion) + QLatin1Char(' ') + table().text(column, 0),
          Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
    return;
  {
    const TableEdit edit(*this);
    SortSurveyRows(doc_.survey, column);
    coloring();
  }
  markUnsaved();
}

void SurveyWindow::ApasteClick() {
  ui_->PageControl1->setCurrentIndex(0);
  ui_->PageControl2->setCurrentIndex(0);
  grid()->commitEditing();
  if (Dialogs::Ask(LangOr(LangText::SurveyPasteQuestion), Dialogs::Buttons::YesNo) !=
      Dialogs::Answer::Yes)
    return;
  const std::vector<QStringList> cells = ParseTabText(QGuiApplication::clipboard()->text());
  {
    const TableEdit edit(*this);
    ReferenceSelector = doc_.selector;
    PasteIntoSurvey(doc_.survey, grid()->currentTableColumn(), grid()->currentTableRow(), cells,
                    reference());
    coloring();
  }
  fitColumns();
  markUnsaved();
  Caption_Mensor();
}

void SurveyWindow::Copyfromspreadsheet1Click() { grid()->copySelection(); }

// --- Files -------------------------------------------------------------------------------------

bool SurveyWindow::settle(bool withCancel) {
  commitEditing();
  if (!unsaved_) return true;
  const Dialogs::Answer answer =
      Dialogs::Ask(LangOr(LangText::SurveySaveChanges),
                   withCancel ? Dialogs::Buttons::YesNoCancel : Dialogs::Buttons::YesNo,
                   withCancel ? Dialogs::Icon::Warning : Dialogs::Icon::Question);
  if (answer == Dialogs::Answer::Cancel) return false;
  if (answer == Dialogs::Answer::No) return true;
  return SaveClick();
}

bool SurveyWindow::settleUnsaved() { return settle(true); }

void SurveyWindow::NewSurvey1Click() {
  ui_->PageControl1->setCurrentIndex(0);
  ui_->PageControl2->setCurrentIndex(0);
  if (!settle(true)) return;
  fileLock_.release();
  {
    const TableEdit edit(*this);
    NewSurvey(doc_, Today());
    filter_.forget();
    proposedName_.clear();
  }
  showFreshTable();
}

void SurveyWindow::OpenSurvey1Click() {
  ui_->PageControl1->setCurrentIndex(0);
  ui_->PageControl2->setCurrentIndex(0);
  if (!settle(true)) return;
  const std::optional<QString> path =
      Dialogs::AskOpenFileName(LangOr(LangText::SurveyToolOpen), Settings.survey_directory,
                               QString::fromLatin1(kOpenFilter));
  if (!path || path->isEmpty()) return;
  Settings.survey_directory = QFileInfo(*path).absolutePath();
  openListedFile(*path);
}

void SurveyWindow::N4Click(int entry) {
  const QString name = *RecentSetting(entry);
  if (name.isEmpty()) return;
  ui_->PageControl1->setCurrentIndex(0);
  ui_->PageControl2->setCurrentIndex(0);
  if (!settle(true)) return;
  openListedFile(name);
}

// Open and the recent files: the file goes to the front of the list, then
// it is read.
void SurveyWindow::openListedFile(const QString& path) {
  std::array<QString, 4> recent = RecentFiles();
  PushRecentFile(recent, path);
  StoreRecentFiles(recent);
  DateiListe();
  openFile(path);
}

// A table that was just made or read: the columns defined, the cursor on
// its first row, nothing unsaved.
void SurveyWindow::showFreshTable() {
  GridDef();
  {
    const QScopedValueRollback<int> quiet(filling_, filling_ + 1);
    grid()->setCurrentCell(SurveyDate, 1);
  }
  showCurrentRow();
  setUnsaved(false);
}

void SurveyWindow::openFile(const QString& path) {
  SurveyReadResult result;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  {
    const TableEdit edit(*this);
    ReferenceSelector = kReferenceGrowthStandard;
    result = OpenSurvey(doc_, path, &ReferenceTable, Today(), MoreTable(),
                        captionProgress(QStringLiteral("Reading line: ")));
    filter_.forget();
    proposedName_.clear();
  }
  showFreshTable();
  QApplication::restoreOverrideCursor();
  for (const QString& notice : result.notices) Dialogs::Inform(notice, Dialogs::Icon::Warning);
  // Another window or instance with the file open: read here, saved there.
  LockHolder holder;
  if (!result.ok) {
    fileLock_.release();
  } else if (!fileLock_.acquire(path, &holder)) {
    fileLock_.release();
    Dialogs::Inform(ReadOnlyMessage(path, holder), Dialogs::Icon::Warning);
  }
  if (!result.ok) {
    const bool noHeader = result.error.startsWith(QLatin1String("no header line"));
    Dialogs::Inform(noHeader ? LangOr(LangText::SurveyNoData) : result.error,
                    noHeader ? Dialogs::Icon::Information : Dialogs::Icon::Critical);
  } else {
    QStringList parts;
    if (!result.problems.empty()) parts << DescribeProblems(result.problems);
    parts << SurveyReadNotes(result);
    if (!parts.isEmpty())
      Dialogs::Inform(parts.join(QStringLiteral("\n\n")),
                      result.problems.empty() && result.rowsWithoutEntryColumn == 0
                          ? Dialogs::Icon::Information
                          : Dialogs::Icon::Warning);
  }
}

void SurveyWindow::DateiListe() {
  for (int k = 0; k < 4; ++k) {
    const QString name = *RecentSetting(k);
    QAction* action = recent_[static_cast<size_t>(k)];
    action->setText(QStringLiteral("&%1 %2").arg(k + 1).arg(name));
    action->setEnabled(!name.isEmpty());
  }
}

bool SurveyWindow::writeSurvey() {
  const int rowsLost = CountRowsWithoutEntryColumn(doc_.survey.table);
  if (rowsLost > 0 &&
      Dialogs::Ask(
          RowsWithoutEntryColumnText(rowsLost) + u'\n' + LangOr(LangText::SurveySaveWithoutRows),
          Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
    return false;
  const std::vector<UnstorableCharacter> lost = SurveyUnstorableCharacters(doc_.survey);
  if (!lost.empty() &&
      Dialogs::Ask(
          LangOr(LangText::SurveyUnstorableCharacters).arg(DescribeCp1252Unstorable(lost)) + u'\n' +
              LangOr(LangText::SaveAnyway),
          Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
    return false;
  QString error;
  bool saved = false;
  if (LockHolder holder; !fileLock_.acquire(doc_.fileName, &holder)) {
    Dialogs::Inform(LockedSaveMessage(doc_.fileName, holder), Dialogs::Icon::Critical);
    return false;
  }
  {
    const TableEdit edit(*this);
    saved = SaveSurvey(doc_, &error);
  }
  if (!saved) {
    Dialogs::Inform(error, Dialogs::Icon::Critical);
    return false;
  }
  setUnsaved(false);
  Caption_Mensor();
  return true;
}

bool SurveyWindow::SaveClick() {
  commitEditing();
  const SaveDecision decision = DecideSave(doc_);
  switch (decision.step) {
    case SaveStep::Refuse:
      Dialogs::Inform(LangOr(LangText::SurveyFilterRefusesSave));
      return false;
    case SaveStep::SaveAs: {
      const QString proposal =
          decision.proposedName.isEmpty() ? proposedName_ : decision.proposedName;
      const QScopedValueRollback<QString> propose(proposedName_, proposal);
      return Saveas1Click();
    }
    case SaveStep::Write:
      break;
  }
  return writeSurvey();
}

bool SurveyWindow::Saveas1Click() {
  commitEditing();
  const QString start = !proposedName_.isEmpty()   ? proposedName_
                        : !doc_.fileName.isEmpty() ? doc_.fileName
                                                   : Settings.survey_directory;
  const std::optional<QString> typed = Dialogs::AskSaveFileName(
      LangOr(LangText::SurveyMenuSaveAs), start, QString::fromLatin1(kSurveyFilter));
  if (!typed || typed->isEmpty()) {
    Caption_Mensor();
    return false;
  }
  const QString name = SaveAsName(*typed);
  if (QFile::exists(name) && Dialogs::Ask(LangOr(LangText::SurveyReplaceFile),
                                          Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
    Caption_Mensor();
    return false;
  }
  const QString previous = doc_.fileName;
  const bool previousFilter = doc_.filterActive;
  doc_.fileName = name;
  doc_.filterActive = false;
  if (!writeSurvey()) {
    doc_.fileName = previous;
    doc_.filterActive = previousFilter;
    Caption_Mensor();
    return false;
  }
  proposedName_.clear();
  // The filtered rows are that file's now: removing the filter asks only
  // about later changes.
  filter_.noteSaved(doc_);
  ui_->buttonFilter->setText(FilterButtonText(doc_));
  FitButtonText(ui_->buttonFilter);
  fitButtonGroups();
  Caption_Mensor();
  return true;
}

void SurveyWindow::Exit1Click() { close(); }

void SurveyWindow::CopytoExcel1Click() {
  commitEditing();
  const QString referenceName = doc_.selector == kReferenceNchs
                                    ? LangOr(LangText::NchsName)
                                    : LangOr(LangText::GrowthStandardName);
  ReportBuffer = SpreadsheetExport(
      doc_.survey, LangOr(LangText::ReferenceLabel) + QLatin1Char(' ') + referenceName);
  ShowOutcome(OpenInExcel(QString::fromLatin1(kExportFileName), AskToClose));
}

void SurveyWindow::Questionaireforanthropometricsurvey1Click() {
  QFile file(InstalledFile(QLatin1String(kQuestionnaireForm)));
  if (!file.open(QIODevice::ReadOnly)) {
    Dialogs::Inform(LangOr(LangText::SurveyQuestionnaireMissing));
    return;
  }
  // The lines keep their ends: a line end closes the control word before
  // it ("\par" and "Name" would run together into "\parName").
  QString text = FromCp1252(file.readAll());
  // The hand-over closes the document itself.
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  if (text.endsWith(QLatin1Char('}'))) text.chop(1);
  ReportBuffer = text;
  ShowOutcome(OpenInWordProcessor(QString::fromLatin1(kQuestionnaireFileName), AskToClose));
}

void SurveyWindow::ReportClick(bool database) {
  commitEditing();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (database) ui_->FlagOnly->setChecked(false);
  const QString report =
      BuildSurveyReport(doc_.survey, doc_.selector, database, ui_->FlagOnly->isChecked(),
                        [this](const QString& text) { setWindowTitle(text); });
  Caption_Mensor();
  QApplication::restoreOverrideCursor();
  OpenSurveyReport(report);
}

void SurveyWindow::ReportMotormilestonesinWord1Click() {
  commitEditing();
  OpenMilestoneReport(BuildMilestoneReport(table()));
}

void SurveyWindow::PlausibilityCheckClick() {
  commitEditing();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString report = BuildPlausibilityReport(table());
  QApplication::restoreOverrideCursor();
  OpenSurveyReport(report);
}
