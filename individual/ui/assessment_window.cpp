#include "individual/ui/assessment_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <cmath>

#include "charts/chart_code.h"
#include "charts/chart_source.h"
#include "charts/growth_chart_window.h"
#include "common/clock.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/engine_defaults.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/help.h"
#include "common/language_entries.h"
#include "common/regional.h"
#include "common/settings.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "individual/ui/visit_grid.h"
#include "milestones/ui/milestones_window.h"
#include "ui_assessment_window.h"
#include "widgets/birth_date_box.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"
#include "widgets/indicator_panel.h"

namespace {

// The child database returns its failures; the window shows them.
void ShowDatabaseError(const QString& error) {
  if (!error.isEmpty()) Dialogs::Inform(error, Dialogs::Icon::Critical);
}

qint64 NextFreeChildId(ChildDatabase& database) {
  QString error;
  const qint64 next = database.NextChildId(&error);
  ShowDatabaseError(error);
  return next;
}

const QColor kLightBlue(135, 206, 250);

// Column 6 of a first row from the engine's record.
QString LengthText(int32_t heightX1000) {
  if (heightX1000 <= 10000) return QString::number(heightX1000);
  return FormatPadded(4, 1, heightX1000 / 1000.0);
}

// A small picture for a tool button: a sheet with a sign on it.
QIcon SheetIcon(const QString& sign, const QColor& colour) {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(90, 90, 90));
  painter.setBrush(Qt::white);
  painter.drawRect(3, 1, 13, 17);
  QFont font("Liberation Sans");
  font.setPixelSize(12);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QRect(3, 1, 14, 18), Qt::AlignCenter, sign);
  return QIcon(pixmap);
}

// Every text of the child that the file stores, one after the other.
QString StoredTexts(const ChildRecord& child) {
  QStringList texts = {child.family_name,
                       child.first_name,
                       child.id,
                       child.birth_date,
                       child.notes,
                       child.mother_first_name,
                       child.mother_family_name,
                       child.father_first_name,
                       child.father_family_name,
                       child.street,
                       child.place,
                       child.postal_code,
                       child.phone,
                       child.email,
                       child.district,
                       child.province,
                       child.state,
                       child.country};
  for (const VisitRecord& visit : child.visits)
    for (const QString& field : visit.fields) texts << field;
  return texts.join(u'\n');
}

// The most problems one message lists; the rest are counted.
constexpr size_t kListedProblems = 12;

QString DescribeProblems(const std::vector<ChildFile::Problem>& problems) {
  QString text = QStringLiteral("Some lines of this child's record could not be read:");
  for (size_t k = 0; k < problems.size() && k < kListedProblems; ++k)
    text += QStringLiteral("\nLine %1: %2").arg(problems[k].line).arg(problems[k].text);
  if (problems.size() > kListedProblems)
    text += QStringLiteral("\n... and %1 more.").arg(problems.size() - kListedProblems);
  text += QStringLiteral("\nThe child is shown as far as the record could be read.");
  return text;
}

}  // namespace

AssessmentWindow::AssessmentWindow(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::AssessmentWindow>()) {
  setObjectName("mens_cf_qor");
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  setWindowTitle(LangOr(LangText::AssessmentTitle));

  ActiveModule = "ia";
  SetDefaultEngineInputs();

  SetUpVisitTable(visits_);
  SetUpNoteTable(notes_);

  buildMenus();
  buildToolBar();
  auto* central = new QWidget(this);
  ui_->setupUi(central);
  setCentralWidget(central);
  setUpControls();
  setUpTables();
  connectControls();
  central->setFixedSize(1000, central->childrenRect().bottom() + 8);
  setFixedSize(sizeHint());
  watchTabPageEdits();

  // The hand-held buttons only where the outside program is installed.
  const bool handheld = QFile::exists(ProgramDirectory + "EpiHandyCmd.exe") ||
                        QFile::exists(ProgramDirectory + "EpiHandyCmd");
  for (QAction* action : handheld_) action->setVisible(handheld);

  QString error;
  QStringList notices;
  database_.OpenChildDatabase(&error, &notices);
  for (const QString& notice : notices) Dialogs::Inform(notice, Dialogs::Icon::Warning);
  ShowDatabaseError(error);
  if (Settings.automatic_child_id) {
    ui_->IdNo->setText(QString::number(NextFreeChildId(database_)));
    ui_->IdNo->setEnabled(false);
  }
  showGeographicPage(Settings.geographic_location_page);

  {
    const Filling filling(*this);
    for (DecimalSpinField* field :
         {ui_->MotherWeight, ui_->MotherHeight, ui_->FatherWeight, ui_->FatherHeight})
      field->setValue(0);
  }

  // The first activation must not mark the child as changed.
  FillMarker = true;
}

AssessmentWindow::~AssessmentWindow() {
  // The grids show the tables, which are members: they go first.
  delete ui_->LowerTabs;
  delete visitModel_;
  delete noteModel_;
}

// --- Building the window ----------------------------------------------------------

void AssessmentWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  auto add = [this](QMenu* menu, const QString& name, const QString& text, bool enabled,
                    void (AssessmentWindow::*handler)() = nullptr) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setEnabled(enabled);
    if (handler != nullptr) connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QMenu* file = bar->addMenu("&File");
  file->setObjectName("FileMenu");
  add(file, "FileNew", "New", true, &AssessmentWindow::NeuePersonClick)
      ->setShortcut(QKeySequence::New);
  QAction* save = add(file, "FileSave", "Save", true);
  save->setShortcut(QKeySequence::Save);
  connect(save, &QAction::triggered, this, [this] { SavesubjectClick(); });
  add(file, "ArchiveSelected", "Archive selected", true,
      &AssessmentWindow::Archiveselectedchildren1Click);
  add(file, "RestoreFromArchive", "Restore from archive", true,
      &AssessmentWindow::RestoreFromArchiveClick);
  add(file, "ExportChildren", "Export children", true,
      &AssessmentWindow::Exportselectedchildren1Click);
  add(file, "FileExit", "Exit", true, &AssessmentWindow::ExitClick);

  QMenu* edit = bar->addMenu("&Edit");
  edit->setObjectName("EditMenu");
  add(edit, "InsertLine", "Insert line", true, &AssessmentWindow::Zeile_einfuegenClick);
  add(edit, "DeleteLine", "Delete line", true, &AssessmentWindow::DeleteRowClick);
  add(edit, "DeleteChild", "Delete child", true, &AssessmentWindow::DeleteSubjectClick);
  add(edit, "SortTable", "Sort table for dates", true, &AssessmentWindow::SortString);

  QMenu* extras = bar->addMenu("E&xtras");
  extras->setObjectName("ExtrasMenu");
  add(extras, "MotorMilestones1", "&Motor milestones", true,
      &AssessmentWindow::MotorMilestones1Click);
  add(extras, "Options1", "&Options", true, &AssessmentWindow::Options1Click);
  GiveMnemonics(bar);

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [] { OpenHelp("individual"); });
}

void AssessmentWindow::buildToolBar() {
  QToolBar* tools = addToolBar("Tools");
  tools->setObjectName("ToolBar");
  tools->setMovable(false);
  tools->setIconSize(QSize(20, 20));
  auto add = [this, tools](const QString& name, const QString& hint, const QIcon& icon,
                           void (AssessmentWindow::*handler)()) {
    QAction* action = tools->addAction(icon, hint);
    action->setObjectName(name);
    action->setToolTip(hint);
    if (handler != nullptr) connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QStyle* s = style();
  NewSubject = add("NewSubject", "New Subject", s->standardIcon(QStyle::SP_FileIcon),
                   &AssessmentWindow::NeuePersonClick);
  SaveSubject =
      add("SaveSubject", "Save subject", s->standardIcon(QStyle::SP_DialogSaveButton), nullptr);
  connect(SaveSubject, &QAction::triggered, this, [this] { SavesubjectClick(); });
  SaveSubject->setEnabled(false);
  InsertRow = add("InsertRow", "Insert Row", SheetIcon("+", QColor(0, 120, 0)),
                  &AssessmentWindow::Zeile_einfuegenClick);
  DeleteRow = add("DeleteRow", "Delete Row", SheetIcon(QString(QChar(0x2212)), Qt::red),
                  &AssessmentWindow::DeleteRowClick);
  DeleteSubject = add("DeleteSubject", "Delete subject", s->standardIcon(QStyle::SP_TrashIcon),
                      &AssessmentWindow::DeleteSubjectClick);
  PrintChild =
      add("Print", "Print", SheetIcon("P", QColor(40, 40, 160)), &AssessmentWindow::DruckenClick);
  tools->addSeparator();
  const char* hints[] = {"Open PDA Database",   "PDA Questionnaire Maker",
                         "PDA User Management", "PDA Database Connection",
                         "Save PDA Database",   "PDA Database Backup"};
  for (size_t k = 0; k < handheld_.size(); ++k) {
    handheld_[k] = add(QStringLiteral("Handheld%1").arg(k + 1), hints[k],
                       SheetIcon(QString::number(k + 1), QColor(100, 100, 100)), nullptr);
    handheld_[k]->setEnabled(false);
  }
  // "Save PDA Database" and "PDA Database Backup" have no action.
  const char* commands[] = {"open_database", "questionaire", "userm", "connectivity"};
  for (size_t k = 0; k < std::size(commands); ++k) {
    handheld_[k]->setEnabled(true);
    connect(handheld_[k], &QAction::triggered, this,
            [this, command = QString::fromLatin1(commands[k])] { HandheldClick(command); });
  }
}

void AssessmentWindow::setUpControls() {
  ui_->Title->setText(LangOr(LangText::AssessmentTitle));
  ui_->Hint1->setText(LangOr(LangText::NewChildHint));
  ui_->FirstNameLabel->setText(LangOr(LangText::FirstName));
  ui_->FamilyNameLabel->setText(LangOr(LangText::FamilyName));
  ui_->girl->setText(LangOr(LangText::Female));
  ui_->boy->setText(LangOr(LangText::Male));

  ui_->BirthGroup->arrangeFields(RegionalDateOrder);
  b_day = ui_->BirthGroup->dayBox();
  birthdate = ui_->BirthGroup->picker();
  CheckBox1 = ui_->BirthGroup->estimatedBox();
  DOBunknown = ui_->BirthGroup->unknownBox();
  AgeText = ui_->BirthGroup->ageLabel();
  for (QWidget* label : std::initializer_list<QWidget*>{AgeText, ui_->MotherBmi, ui_->FatherBmi})
    Paint(label, kLightBlue);
  for (QDateEdit* picker : {ui_->MotherBirthdate, ui_->FatherBirthdate}) SetUpDatePicker(picker);
  address_ = {ui_->Street,   ui_->Place,    ui_->PostalCode, ui_->Phone,  ui_->Email,
              ui_->District, ui_->Province, ui_->State,      ui_->Country};

  ui_->Indicators->setRow(Indicator::Whz,
                          {ui_->WhCaption, ui_->WhBar, ui_->WhPercentile, ui_->WhZ, ui_->WhGraph});
  ui_->Indicators->setRow(Indicator::Haz,
                          {ui_->HaCaption, ui_->HaBar, ui_->HaPercentile, ui_->HaZ, ui_->HaGraph});
  ui_->Indicators->setRow(Indicator::Waz,
                          {ui_->WaCaption, ui_->WaBar, ui_->WaPercentile, ui_->WaZ, ui_->WaGraph});
  ui_->Indicators->setRow(
      Indicator::Baz, {ui_->BmiCaption, ui_->BmiBar, ui_->BmiPercentile, ui_->BmiZ, ui_->BmiGraph});
  ui_->Indicators->setBmiValue(ui_->BmiValue);
  Paint(ui_->BmiValue, kLightBlue);
  ui_->WhCaption->setText(LangOr(LangText::WeightForLengthRow));
  ui_->HaCaption->setText(LangOr(LangText::HeightForAgeRow));
  ui_->WaCaption->setText(LangOr(LangText::WeightForAgeRow));
  ui_->BmiCaption->setText(LangOr(LangText::BmiForAgeRow));
  ui_->ReferenceLabel->setText(LangOr(LangText::GrowthStandardName));
}

void AssessmentWindow::setUpTables() {
  visitModel_ = new TextTableModel(&visits_, this);
  visitModel_->setReadOnlyColumns({VisitColumn::kUnused});
  visitModel_->setUnreadableCheck([this](int column, int row, const QString&) {
    return ImplausibleVisitCell(visits_, column, row);
  });
  ui_->VisitTable->setVisitModel(visitModel_);

  noteModel_ = new TextTableModel(&notes_, this);
  std::set<int> unusedNotes;
  for (int c = 2; c < kNoteTableColumns; ++c) unusedNotes.insert(c);
  noteModel_->setReadOnlyColumns(unusedNotes);
  ui_->NoteTable->setTextModel(noteModel_, NoteColumnWidth);
  // Each note with the date of its visit in front of it; the columns
  // after them hold nothing.
  ui_->NoteTable->horizontalHeader()->moveSection(kNoteDateColumn - 1, kNoteColumn - 1);
  for (int c = kNoteDateColumn + 1; c < kNoteTableColumns; ++c)
    ui_->NoteTable->setColumnHidden(c - 1, true);

  ui_->ScrollBar1->setRange(1, visits_.rowCount() - 1);
}

void AssessmentWindow::connectControls() {
  ui_->ListBox1->installEventFilter(this);
  connect(ui_->ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  connect(ui_->ListAll, &QPushButton::clicked, this, &AssessmentWindow::ListAllClick);
  connect(ui_->Search, &QPushButton::clicked, this, &AssessmentWindow::SearchClick);

  connect(ui_->girl, &QRadioButton::clicked, this, &AssessmentWindow::WertMensorChange);
  connect(ui_->boy, &QRadioButton::clicked, this, &AssessmentWindow::WertMensorChange);
  connect(ui_->BirthGroup, &BirthDateBox::typedDateChanged, this, &AssessmentWindow::DateBoxChange);
  connect(birthdate, &QDateEdit::dateChanged, this, &AssessmentWindow::birthdateChange);
  connect(CheckBox1, &QCheckBox::toggled, this, &AssessmentWindow::CheckBox1Click);
  connect(DOBunknown, &QCheckBox::toggled, this, &AssessmentWindow::DOBunknownClick);
  connect(ui_->MotherWeight, &DecimalSpinField::changed, this, [this] { ParentalBmiChange(true); });
  connect(ui_->MotherHeight, &DecimalSpinField::changed, this, [this] { ParentalBmiChange(true); });
  connect(ui_->FatherWeight, &DecimalSpinField::changed, this,
          [this] { ParentalBmiChange(false); });
  connect(ui_->FatherHeight, &DecimalSpinField::changed, this,
          [this] { ParentalBmiChange(false); });
  ui_->Notes->installEventFilter(this);
  auto typedByUser = [this] {
    if (!filling() && !LoadingChild) setUnsavedChanges(true);
  };
  connect(ui_->Notes, &QPlainTextEdit::textChanged, this, typedByUser);
  for (QDateEdit* picker : {ui_->MotherBirthdate, ui_->FatherBirthdate})
    connect(picker, &QDateEdit::dateChanged, this, typedByUser);

  // The bar's range follows the visit rows the grid shows.
  auto followRows = [this] {
    const Filling filling(*this);
    ui_->ScrollBar1->setRange(1, std::max(visits_.rowCount() - 1, 1));
  };
  connect(visitModel_, &QAbstractItemModel::rowsInserted, this, followRows);
  connect(visitModel_, &QAbstractItemModel::rowsRemoved, this, followRows);
  connect(visitModel_, &QAbstractItemModel::modelReset, this, followRows);
  // The bar's position is the current row of both tables. A move of the
  // bar copies nothing into the rows it passes.
  connect(ui_->ScrollBar1, &QScrollBar::valueChanged, this, [this](int row) {
    if (filling()) return;
    setCurrentVisitCell(currentVisitColumn(), row);
    ui_->NoteTable->setCurrentCell(std::max(ui_->NoteTable->currentTableColumn(), 1), row);
  });

  connect(ui_->VisitTable, &TextGrid::cellEntered, this, &AssessmentWindow::VisitCellEntered);
  connect(ui_->VisitTable, &VisitGrid::keyTyped, this, &AssessmentWindow::WertMensorChange);
  // The key reaches the cell's editor after this signal: the mark is looked
  // at again once it has.
  connect(ui_->VisitTable, &VisitGrid::keyTyped, this,
          [this] { QTimer::singleShot(0, this, [this] { setUnsavedChanges(true); }); });
  connect(ui_->VisitTable, &VisitGrid::deleteRowRequested, this, &AssessmentWindow::DeleteRowClick);
  connect(visitModel_, &TextTableModel::cellsEdited, this, &AssessmentWindow::WertMensorChange);
  connect(noteModel_, &TextTableModel::cellsEdited, this, [this] { setUnsavedChanges(true); });
  connect(visitModel_, &QAbstractItemModel::dataChanged, this, &AssessmentWindow::showNoteDates);
  connect(visitModel_, &QAbstractItemModel::modelReset, this, &AssessmentWindow::showNoteDates);
  connect(visitModel_, &QAbstractItemModel::rowsInserted, this, &AssessmentWindow::showNoteDates);
  connect(visitModel_, &QAbstractItemModel::rowsRemoved, this, &AssessmentWindow::showNoteDates);
  connect(noteModel_, &QAbstractItemModel::modelReset, this, &AssessmentWindow::showNoteDates);
  connect(noteModel_, &QAbstractItemModel::rowsInserted, this, &AssessmentWindow::showNoteDates);
  connect(ui_->NoteTable, &TextGrid::cellEntered, this, [this](int, int row) {
    if (filling()) return;
    const Filling filling(*this);
    ui_->ScrollBar1->setValue(row);
  });

  connect(ui_->Indicators, &IndicatorPanel::chartRequested, this, &AssessmentWindow::ChartClick);
  const std::pair<QPushButton*, Indicator> furtherGraphs[] = {
      {ui_->AdditionalGraph1, Indicator::Muacz},
      {ui_->AdditionalGraph2, Indicator::Hcz},
      {ui_->AdditionalGraph3, Indicator::Tsfz},
      {ui_->AdditionalGraph4, Indicator::Ssfz}};
  for (const auto& [graph, indicator] : furtherGraphs)
    connect(graph, &QPushButton::clicked, this, [this, i = indicator] { ChartClick(i); });
}

void AssessmentWindow::watchTabPageEdits() {
  for (QLineEdit* edit : ui_->UpperTabs->findChildren<QLineEdit*>()) {
    edit->installEventFilter(this);
    // A paste with the mouse is a change as well as a key.
    connect(edit, &QLineEdit::textEdited, this, [this] { setUnsavedChanges(true); });
  }
  for (QRadioButton* radio : ui_->UpperTabs->findChildren<QRadioButton*>())
    radio->installEventFilter(this);
  ui_->IdNo->installEventFilter(this);
}

// --- Events ----------------------------------------------------------------------------------

bool AssessmentWindow::event(QEvent* event) {
  if (IsReturnFromProgramWindow(this, event, activationPending_)) FormActivate();
  return QMainWindow::event(event);
}

void AssessmentWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    FormActivate();
  }
}

void AssessmentWindow::closeEvent(QCloseEvent* event) {
  // The wait for the hand-held program runs inside one of this window's
  // handlers.
  if (handheldRunning_ || !settleUnsavedChanges(true)) {
    event->ignore();
    return;
  }
  event->accept();
}

bool AssessmentWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == ui_->ListBox1 && type == QEvent::KeyPress) {
    // Moving through the list with the keys loads the child as a click does.
    const int before = ui_->ListBox1->currentRow();
    QTimer::singleShot(0, this, [this, before] {
      if (ui_->ListBox1->currentRow() != before && ui_->ListBox1->currentRow() >= 0)
        ListBox1Click();
    });
    return false;
  }
  if (watched == ui_->Notes) {
    if (type == QEvent::KeyPress) setUnsavedChanges(true);
    return false;
  }
  if (watched == ui_->IdNo && type == QEvent::FocusOut) {
    IdBoxExit();
    return false;
  }
  if (type == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  } else if (type == QEvent::KeyRelease) {
    // A key that changes nothing (moving on, a modifier) marks nothing.
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool writes =
        !key->text().isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace;
    if (writes && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
        key->key() != Qt::Key_Escape && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
      setUnsavedChanges(true);
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- Activation, new child, loading ------------------------------------------------------------

void AssessmentWindow::FormActivate() {
  if (SearchResultPending) {
    SearchResultPending = false;
    commitEditing();
    if (unsavedChanges()) {
      if (Dialogs::Ask(NamingChildren(LangOr(LangText::SaveChanges), {shownChildKey()}),
                       Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) == Dialogs::Answer::Yes &&
          !SavesubjectClick())
        return;
    }
    setUnsavedChanges(false);
    if (ui_->ListBox1->count() > 0) ui_->ListBox1->setCurrentRow(0);
    ui_->ListAll->setEnabled(true);
    if (ui_->ListBox1->count() > 0) ListBox1Click();
    return;
  }

  LoadingChild = true;
  setWindowTitle(LangOr(LangText::AssessmentTitle) + u' ');
  setCurrentVisitCell(VisitColumn::kDate, 1);
  if (visits_.text(VisitColumn::kDate, 1).isEmpty()) {
    fillFirstRowFromEngine(2);
    (CalcRecord.sex == 'w' ? ui_->girl : ui_->boy)->setChecked(true);
  }
  LoadingChild = false;
  WertMensorChange();
  if (FillMarker) setUnsavedChanges(false);
  FillMarker = false;

  refillChildList();
  CheckBox1->setChecked(false);
  ui_->FirstName->setFocus();
}

void AssessmentWindow::fillFirstRowFromEngine(int weightDecimals) {
  const QDate birth(CalcRecord.birth_year, CalcRecord.birth_month, CalcRecord.birth_day);
  if (birth.isValid()) setBirthDate(birth);
  const TablesEdit edit(*this);
  visits_.setText(
      VisitColumn::kDate, 1,
      FormatRegionalDate(CalcRecord.visit_year, CalcRecord.visit_month, CalcRecord.visit_day));
  visits_.setText(VisitColumn::kLength, 1, LengthText(CalcRecord.height_x1000));
  visits_.setText(VisitColumn::kWeight, 1,
                  FormatPadded(6, weightDecimals, CalcRecord.weight_g / 1000.0));
  visits_.setText(VisitColumn::kOedema, 1, "n");
  visits_.setText(VisitColumn::kMeasure, 1, "l");
}

void AssessmentWindow::NeuePersonClick() {
  if (!settleUnsavedChanges(true)) return;

  {
    const Filling filling(*this);
    ui_->FirstName->clear();
    ui_->FamilyName->clear();
    ui_->IdNo->clear();
    loaded_.reset();
    loadedBirthText_.clear();
    ui_->girl->setChecked(true);
    {
      // The emptied tables show with the first row the engine fills.
      const TablesEdit edit(*this);
      EmptyRows(visits_);
      for (int r = 1; r < notes_.rowCount(); ++r) notes_.setText(kNoteColumn, r, {});
      setWindowTitle(LangOr(LangText::AssessmentTitle));

      SetDefaultEngineInputs();
      Reference = kReferenceGrowthStandard;
      for (DecimalSpinField* field :
           {ui_->MotherWeight, ui_->MotherHeight, ui_->FatherWeight, ui_->FatherHeight})
        field->setValue(0);
      ui_->Notes->clear();

      FillMarker = true;
      fillFirstRowFromEngine(1);
    }
    DOBunknown->setChecked(false);
    for (QLineEdit* edit :
         {ui_->MotherFirstName, ui_->MotherFamilyName, ui_->FatherFirstName, ui_->FatherFamilyName})
      edit->clear();
    const double now =
        DateSerialDays(Today()) + QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
    setParentSerial(ui_->MotherBirthdate, now, &motherBirthFraction_);
    setParentSerial(ui_->FatherBirthdate, now, &fatherBirthFraction_);
    for (QLineEdit* edit : address_) edit->clear();
    if (Settings.automatic_child_id)
      ui_->IdNo->setText(QString::number(NextFreeChildId(database_)));
  }

  // The new child's one visit is the current row the panel shows.
  setCurrentVisitCell(VisitColumn::kDate, 1);
  WertMensorChange();
  ui_->FirstName->setFocus();
  setUnsavedChanges(false);
  FillMarker = false;
}

void AssessmentWindow::ListBox1Click() {
  QListWidgetItem* item = ui_->ListBox1->currentItem();
  if (item == nullptr) return;
  const ChildKey key = item->text();
  if (!settleUnsavedChanges(false)) return;
  if (ui_->ListBox1->currentItem() == nullptr || ui_->ListBox1->currentItem()->text() != key) {
    // Saving refilled the list: the clicked child is selected again.
    const QList<QListWidgetItem*> found = ui_->ListBox1->findItems(key, Qt::MatchExactly);
    if (found.isEmpty()) return;
    ui_->ListBox1->setCurrentItem(found.front());
  }

  ui_->UpperTabs->setCurrentIndex(0);
  NeuePersonClick();

  std::vector<ChildFile::Problem> problems;
  std::optional<ChildRecord> child;
  {
    const TablesEdit edit(*this);
    EmptyRows(visits_);
    QString error;
    child = database_.LoadChild(key, &problems, &error);
    ShowDatabaseError(error);
    if (child) fillFromChild(*child);
  }
  setCurrentVisitCell(VisitColumn::kDate, 1);
  Indizes_berechnen();
  WertMensorChange();
  setUnsavedChanges(false);
  // The child is on screen behind the message.
  if (child && !problems.empty())
    Dialogs::Inform(DescribeProblems(problems), Dialogs::Icon::Warning);
}

void AssessmentWindow::fillFromChild(const ChildRecord& child) {
  const Filling filling(*this);
  const QScopedValueRollback<bool> loading(LoadingChild, true);
  ui_->FirstName->setText(child.first_name);
  ui_->FamilyName->setText(child.family_name);
  ui_->IdNo->setText(child.id);
  loaded_ = StoredIdentity{child.family_name, child.first_name, child.id};
  (child.sex == QLatin1String("m") ? ui_->boy : ui_->girl)->setChecked(true);
  if (const std::optional<QDate> birth = ReadVisitDate(child.birth_date)) {
    FillMarker = true;
    setBirthDate(*birth);
    FillMarker = false;
  } else if (!child.birth_date.isEmpty()) {
    Dialogs::Inform(QStringLiteral("\"%1\" is not a valid date.").arg(child.birth_date),
                    Dialogs::Icon::Critical);
  }
  loadedBirthText_ = child.birth_date;
  loadedBirthDate_ = birthdate->date();
  CheckBox1->setChecked(child.birth_date_estimated);
  DOBunknown->setChecked(child.birth_date_unknown);
  ui_->Notes->setPlainText(child.notes);
  ui_->MotherWeight->setValue(child.mother_weight_kg);
  ui_->MotherHeight->setValue(child.mother_height_cm);
  ui_->FatherWeight->setValue(child.father_weight_kg);
  ui_->FatherHeight->setValue(child.father_height_cm);
  ui_->MotherFirstName->setText(child.mother_first_name);
  ui_->MotherFamilyName->setText(child.mother_family_name);
  setParentSerial(ui_->MotherBirthdate, child.mother_birth_date, &motherBirthFraction_);
  ui_->FatherFirstName->setText(child.father_first_name);
  ui_->FatherFamilyName->setText(child.father_family_name);
  setParentSerial(ui_->FatherBirthdate, child.father_birth_date, &fatherBirthFraction_);
  const QString address[] = {child.street,   child.place, child.postal_code,
                             child.phone,    child.email, child.district,
                             child.province, child.state, child.country};
  for (size_t k = 0; k < address_.size(); ++k) address_[k]->setText(address[k]);
  FillTables(child.visits, visits_, notes_);
}

// --- Saving and deleting
// ---------------------------------------------------------------------------

ChildRecord AssessmentWindow::childOnScreen() const {
  ChildRecord child;
  child.family_name = TrimTrailingBlanks(ui_->FamilyName->text());
  child.first_name = TrimTrailingBlanks(ui_->FirstName->text());
  child.id = TrimTrailingBlanks(ui_->IdNo->text());
  child.sex = ui_->girl->isChecked() ? QStringLiteral("f") : QStringLiteral("m");
  const QDate birth = birthdate->date();
  child.birth_date = !loadedBirthText_.isEmpty() && birth == loadedBirthDate_
                         ? loadedBirthText_
                         : FormatRegionalDate(birth.year(), birth.month(), birth.day());
  child.birth_date_estimated = CheckBox1->isChecked();
  child.birth_date_unknown = DOBunknown->isChecked();
  child.notes = ui_->Notes->toPlainText();
  child.mother_weight_kg = ui_->MotherWeight->value();
  child.mother_height_cm = ui_->MotherHeight->value();
  child.father_weight_kg = ui_->FatherWeight->value();
  child.father_height_cm = ui_->FatherHeight->value();
  child.mother_first_name = ui_->MotherFirstName->text();
  child.mother_family_name = ui_->MotherFamilyName->text();
  child.mother_birth_date = parentSerial(ui_->MotherBirthdate, motherBirthFraction_);
  child.father_first_name = ui_->FatherFirstName->text();
  child.father_family_name = ui_->FatherFamilyName->text();
  child.father_birth_date = parentSerial(ui_->FatherBirthdate, fatherBirthFraction_);
  QString* address[] = {&child.street,   &child.place, &child.postal_code,
                        &child.phone,    &child.email, &child.district,
                        &child.province, &child.state, &child.country};
  for (size_t k = 0; k < address_.size(); ++k) *address[k] = address_[k]->text();
  child.visits = VisitsOfTables(visits_, notes_);
  return child;
}

bool AssessmentWindow::SavesubjectClick() {
  commitEditing();
  if (TrimTrailingBlanks(ui_->FamilyName->text()).isEmpty() &&
      TrimTrailingBlanks(ui_->FirstName->text()).isEmpty()) {
    const std::optional<QString> name =
        Dialogs::AskText(QString(), LangOr(LangText::FamilyNamePrompt), QString());
    if (!name) return false;
    ui_->FamilyName->setText(*name);
    if (name->isEmpty()) return false;
    return SavesubjectClick();
  }

  if (!confirmReplacing(childOnScreen()) || !confirmNotesWithoutVisit() ||
      !confirmUnstorableCharacters(childOnScreen()))
    return false;  // the typed child stays on screen, unsaved
  {
    const TablesEdit edit(*this);
    RemoveEmptyVisitRows(visits_, notes_);
  }
  const ChildRecord child = childOnScreen();
  QString error;
  if (!database_.SaveChild(child, &error)) {
    ShowDatabaseError(error);
    return false;
  }

  const int selected = ui_->ListBox1->currentRow();
  showStoredChild(child);
  refillChildList();
  setUnsavedChanges(false);
  if (selected >= 0 && ui_->ListBox1->count() > 0)
    ui_->ListBox1->setCurrentRow(std::min(selected, ui_->ListBox1->count() - 1));
  return true;
}

namespace {

// Family name, first name and ID as the file holds them: the save compares
// them without trailing blanks, in the form the code page gives them.
QString StoredKeyText(const QString& text) { return Cp1252StoredForm(TrimTrailingBlanks(text)); }

}  // namespace

bool AssessmentWindow::confirmReplacing(const ChildRecord& child) {
  const StoredIdentity identity{StoredKeyText(child.family_name), StoredKeyText(child.first_name),
                                StoredKeyText(child.id)};
  // The child loaded from the list replaces its own record.
  if (loaded_ &&
      StoredIdentity{StoredKeyText(loaded_->family_name), StoredKeyText(loaded_->first_name),
                     StoredKeyText(loaded_->id)} == identity)
    return true;
  // A file that cannot be read holds no such child; the save says why.
  if (!database_.ContainsSameChild(child, nullptr)) return true;
  const QString question =
      LangOr(LangText::IdExists) + u'\n' +
      QStringLiteral("Replace the stored child %1 and all of its visits?")
          .arg(MakeChildKey(identity.family_name, identity.first_name, identity.id).trimmed());
  return Dialogs::Ask(question, Dialogs::Buttons::YesNoSafe, Dialogs::Icon::Warning) ==
         Dialogs::Answer::Yes;
}

bool AssessmentWindow::confirmUnstorableCharacters(const ChildRecord& child) {
  const std::vector<UnstorableCharacter> unstorable = Cp1252Unstorable(StoredTexts(child));
  if (unstorable.empty()) return true;
  const QString question =
      QStringLiteral(
          "These characters cannot be stored and will be written as shown: %1\n"
          "Save anyway?")
          .arg(DescribeCp1252Unstorable(unstorable));
  return Dialogs::Ask(question, Dialogs::Buttons::OkCancel, Dialogs::Icon::Warning) ==
         Dialogs::Answer::Ok;
}

bool AssessmentWindow::confirmNotesWithoutVisit() {
  QStringList rows;
  for (int r = 1; r < notes_.rowCount(); ++r) {
    if (notes_.text(kNoteColumn, r).isEmpty()) continue;
    if (visits_.text(VisitColumn::kDate, r).isEmpty() &&
        visits_.text(VisitColumn::kWeight, r).isEmpty() &&
        visits_.text(VisitColumn::kLength, r).isEmpty())
      rows << QString::number(r);
  }
  if (rows.isEmpty()) return true;
  const QString question =
      QStringLiteral(
          "The clinical notes of these rows belong to no visit (no date, weight or length) "
          "and are not stored: %1\nSave anyway?")
          .arg(rows.join(QStringLiteral(", ")));
  return Dialogs::Ask(question, Dialogs::Buttons::OkCancel, Dialogs::Icon::Warning) ==
         Dialogs::Answer::Ok;
}

void AssessmentWindow::showStoredChild(const ChildRecord& saved) {
  const StoredIdentity identity{StoredKeyText(saved.family_name), StoredKeyText(saved.first_name),
                                StoredKeyText(saved.id)};
  loaded_ = identity;
  QString error;
  const std::optional<ChildRecord> stored = database_.LoadChild(
      MakeChildKey(saved.family_name, saved.first_name, saved.id), nullptr, &error);
  ShowDatabaseError(error);
  // Another child whose list line reads the same (blanks inside a name) is
  // not this one: the screen then keeps what was typed.
  if (!stored || StoredIdentity{stored->family_name, stored->first_name, stored->id} != identity)
    return;
  const int column = currentVisitColumn();
  const int row = currentVisitRow();
  {
    const TablesEdit edit(*this);
    EmptyRows(visits_);
    EmptyRows(notes_);
    fillFromChild(*stored);
  }
  setCurrentVisitCell(column, std::min(row, visits_.rowCount() - 1));
  Indizes_berechnen();
  WertMensorChange();
}

void AssessmentWindow::DeleteSubjectClick() {
  QListWidgetItem* item = ui_->ListBox1->currentItem();
  if (item == nullptr || !item->isSelected()) {
    Dialogs::Inform(LangOr(LangText::SelectChild));
    return;
  }
  const ChildKey key = item->text();
  const QString question =
      LangOr(LangText::DeleteChild) + u' ' + key + LangOr(LangText::DeleteChildTail);
  if (Dialogs::Ask(question, Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) !=
      Dialogs::Answer::Yes)
    return;
  QString error;
  database_.DeleteChild(key, &error);
  ShowDatabaseError(error);
  refillChildList();
  NeuePersonClick();
}

void AssessmentWindow::ListAllClick() { refillChildList(); }

void AssessmentWindow::ExitClick() {
  if (!settleUnsavedChanges(true)) return;
  setUnsavedChanges(false);
  close();
}

QString NamingChildren(const QString& question, const QStringList& keys) {
  constexpr int kNamed = 10;
  QStringList named;
  for (const QString& key : keys) {
    const QString name = key.trimmed();
    if (!name.isEmpty()) named << name;
  }
  if (named.isEmpty()) return question;
  const qsizetype more = named.size() - kNamed;
  if (more > 1) {
    named = named.mid(0, kNamed);
    named << QStringLiteral("... and %1 more").arg(more);
  }
  return question + QLatin1String("\n\n") + named.join(u'\n');
}

QString AssessmentWindow::shownChildKey() const {
  return MakeChildKey(TrimTrailingBlanks(ui_->FamilyName->text()),
                      TrimTrailingBlanks(ui_->FirstName->text()),
                      TrimTrailingBlanks(ui_->IdNo->text()))
      .trimmed();
}

bool AssessmentWindow::settleUnsavedChanges(bool withCancel) {
  commitEditing();
  if (!unsavedChanges()) return true;
  const Dialogs::Answer answer = Dialogs::Ask(
      NamingChildren(LangOr(LangText::SaveChanges), {shownChildKey()}),
      withCancel ? Dialogs::Buttons::YesNoCancel : Dialogs::Buttons::YesNo, Dialogs::Icon::Warning);
  if (answer == Dialogs::Answer::Cancel) return false;
  // A save that did not happen (no name given, the file could not be
  // written) keeps the child on the screen.
  if (answer == Dialogs::Answer::Yes && !SavesubjectClick()) return false;
  setUnsavedChanges(false);
  return true;
}

void AssessmentWindow::showNoteDates() {
  for (int r = 1; r < notes_.rowCount(); ++r) {
    const QString date = r < visits_.rowCount() ? visits_.text(VisitColumn::kDate, r) : QString();
    if (notes_.text(kNoteDateColumn, r) != date) noteModel_->setText(kNoteDateColumn, r, date);
  }
}

void AssessmentWindow::commitEditing() {
  ui_->VisitTable->commitEditing();
  ui_->NoteTable->commitEditing();
}

void AssessmentWindow::refillChildList() {
  const Filling filling(*this);
  ui_->ListBox1->clear();
  QString error;
  const QStringList keys = database_.ListChildren(&error);
  ShowDatabaseError(error);
  ui_->ListBox1->addItems(keys);
  ui_->ListAll->setEnabled(false);
}

void AssessmentWindow::IdBoxExit() {
  // Stored IDs have no trailing blanks.
  const QString id = TrimTrailingBlanks(ui_->IdNo->text());
  // The loaded child's own ID is no clash.
  if (loaded_ && !loaded_->id.isEmpty() && id == loaded_->id) return;
  QString error;
  const bool exists = database_.ChildIdExists(id, &error);
  ShowDatabaseError(error);
  if (exists) Dialogs::Inform(LangOr(LangText::IdExists));
}

// --- Date of birth
// -----------------------------------------------------------------------------------

void AssessmentWindow::setBirthDate(const QDate& date) {
  if (!date.isValid()) return;
  if (birthdate->date() == date) {
    birthdateChange();  // the boxes still follow it
  } else {
    birthdate->setDate(date);
  }
}

void AssessmentWindow::splitBirthdateIntoBoxes() {
  const QScopedValueRollback<bool> writing(FillMarker, true);
  ui_->BirthGroup->splitDate();
}

void AssessmentWindow::birthdateChange() {
  splitBirthdateIntoBoxes();
  DateBoxChange();
}

void AssessmentWindow::DateBoxChange() {
  if (FillMarker) return;
  std::optional<QDate> date;
  {
    const QScopedValueRollback<bool> writing(FillMarker, true);
    date = ui_->BirthGroup->readTypedDate();
  }
  if (!date) return;
  {
    // The picker follows the boxes without splitting its date back into them.
    const QSignalBlocker quiet(birthdate);
    birthdate->setDate(*date);
  }
  WertMensorChange();
}

void AssessmentWindow::setBirthControlsEnabled(bool enabled) {
  ui_->BirthGroup->setDateControlsEnabled(enabled);
  if (enabled && CheckBox1->isChecked()) b_day->setEnabled(false);
}

void AssessmentWindow::CheckBox1Click() {
  if (CheckBox1->isChecked()) {
    b_day->setEnabled(false);
    DOBunknown->setChecked(false);
  } else {
    b_day->setEnabled(!DOBunknown->isChecked());
  }
  if (!LoadingChild) DateBoxChange();
}

void AssessmentWindow::DOBunknownClick() {
  if (DOBunknown->isChecked()) {
    CheckBox1->setChecked(false);
    setBirthControlsEnabled(false);
  } else {
    setBirthControlsEnabled(true);
  }
  if (!LoadingChild) WertMensorChange();
}

QDate AssessmentWindow::birthDate() const { return birthdate->date(); }

bool AssessmentWindow::birthDateUnknown() const { return DOBunknown->isChecked(); }

double AssessmentWindow::parentSerial(const QDateEdit* picker, double fraction) const {
  return static_cast<double>(DateSerialDays(picker->date())) + fraction;
}

void AssessmentWindow::setParentSerial(QDateEdit* picker, double serial, double* fraction) {
  const double days = std::isfinite(serial) ? std::floor(serial) : 0;
  const double clamped = std::clamp(days, -600000.0, 2900000.0);
  *fraction = std::isfinite(serial) && days == clamped ? serial - days : 0;
  const Filling filling(*this);
  picker->setDate(DateFromSerialDays(static_cast<qint64>(clamped)));
}

// --- Parental BMI
// ----------------------------------------------------------------------------------------

void AssessmentWindow::ParentalBmiChange(bool mother) {
  DecimalSpinField* weight = mother ? ui_->MotherWeight : ui_->FatherWeight;
  DecimalSpinField* height = mother ? ui_->MotherHeight : ui_->FatherHeight;
  QLabel* label = mother ? ui_->MotherBmi : ui_->FatherBmi;
  auto tenths = [](DecimalSpinField* field) { return std::lround(field->value() * 10); };
  if (std::labs(tenths(weight)) == 1 || std::labs(tenths(height)) == 1) {
    // The first click on an up button from 0 gives the usual values, set
    // without coming back here for each of them.
    const QSignalBlocker quietWeight(weight);
    const QSignalBlocker quietHeight(height);
    weight->setValue(mother ? 60 : 70);
    height->setValue(mother ? 165 : 175);
  }
  const double w = weight->value();
  const double h = height->value();
  const long wr = std::lround(w);
  const long hr = std::lround(h);
  if (wr != 0 && hr != 0 && wr != hr) {
    label->setText(FormatPadded(3, 1, w / (h / 100 * (h / 100))));
  } else {
    label->setText(QString(8, u' '));
  }
  if (!filling() && !LoadingChild) setUnsavedChanges(true);
}

// --- Visit indicators
// ------------------------------------------------------------------------------------

VisitContext AssessmentWindow::visitContext() const {
  VisitContext context;
  context.sex = ui_->girl->isChecked() ? 'w' : 'm';
  context.birth = birthdate->date();
  context.birth_unknown = DOBunknown->isChecked();
  return context;
}

void AssessmentWindow::WertMensorChange() {
  if (LoadingChild) return;
  ReferenceSelector = Reference;
  const int row = currentVisitRow();
  const VisitContext context = visitContext();

  // 9-character dates are repaired in place; any other unreadable text
  // stays as typed and gives an unknown age.
  const QString text = visits_.text(VisitColumn::kDate, row);
  std::optional<QDate> visit = ReadVisitDate(text);
  if (!visit && text.size() == 9) {
    if (const std::optional<QString> repaired = RepairNineCharacterDate(text)) {
      visitModel_->setText(VisitColumn::kDate, row, *repaired);
      visit = ReadVisitDate(*repaired);
    }
  }
  const VisitRowInputs inputs = EngineInputsFromVisitRow(visits_, row, BirthOf(context));
  CalcRecord.age_days = inputs.age_days;
  FillMeasurements(inputs);
  CalcRecord.sex = context.sex;
  CalcRecord.birth_day = static_cast<uint16_t>(context.birth.day());
  CalcRecord.birth_month = static_cast<uint16_t>(context.birth.month());
  CalcRecord.birth_year = static_cast<uint16_t>(context.birth.year());
  if (visit) {
    CalcRecord.visit_day = static_cast<uint16_t>(visit->day());
    CalcRecord.visit_month = static_cast<uint16_t>(visit->month());
    CalcRecord.visit_year = static_cast<uint16_t>(visit->year());
  }
  CalculateIndicators();
  // The table's computation ends at a visit date it cannot read: the rows
  // below get no z-scores there, and the panel shows what the row shows.
  for (int r = 1; r < row; ++r) {
    if (HasVisitDate(visits_, r) && !ReadVisitDate(visits_.text(VisitColumn::kDate, r))) {
      for (double* z : {&CalcRecord.z[Indicator::Waz], &CalcRecord.z[Indicator::Haz],
                        &CalcRecord.z[Indicator::Whz], &CalcRecord.z[Indicator::Baz],
                        &CalcRecord.z[Indicator::Hcz], &CalcRecord.z[Indicator::Muacz],
                        &CalcRecord.z[Indicator::Tsfz], &CalcRecord.z[Indicator::Ssfz]})
        *z = ZScoreNotComputed;
      for (double* pct : {&CalcRecord.pct[Indicator::Waz], &CalcRecord.pct[Indicator::Haz],
                          &CalcRecord.pct[Indicator::Whz], &CalcRecord.pct[Indicator::Baz],
                          &CalcRecord.pct[Indicator::Hcz], &CalcRecord.pct[Indicator::Muacz],
                          &CalcRecord.pct[Indicator::Tsfz], &CalcRecord.pct[Indicator::Ssfz]})
        *pct = 0;
      break;
    }
  }
  showIndicators();

  Indizes_berechnen();
  setUnsavedChanges(true);
  ui_->VisitTable->arrowNavigation = false;
}

void AssessmentWindow::showIndicators() {
  ui_->Indicators->show(CalcRecord);
  // The right-hand panel by the same rules.
  const struct {
    PercentileBar* bar;
    QLabel* percentile;
    QLabel* z;
    Indicator indicator;
  } further[] = {
      {ui_->AdditionalBar1, ui_->AdditionalPercentile1, ui_->AdditionalZ1, Indicator::Muacz},
      {ui_->AdditionalBar2, ui_->AdditionalPercentile2, ui_->AdditionalZ2, Indicator::Hcz},
      {ui_->AdditionalBar3, ui_->AdditionalPercentile3, ui_->AdditionalZ3, Indicator::Tsfz},
      {ui_->AdditionalBar4, ui_->AdditionalPercentile4, ui_->AdditionalZ4, Indicator::Ssfz},
  };
  for (const auto& line : further) {
    const double z = CalcRecord.z[line.indicator];
    const double pct = CalcRecord.pct[line.indicator];
    DrawSign(line.bar, pct);
    LabelColor(line.z, line.bar, z);
    line.percentile->setText(std::fabs(z) > 3 ? QStringLiteral("NA") : FormatPadded(3, 1, pct));
  }
  AgeLabel(AgeText, ui_->Indicators->bmiValue(), ui_->Indicators->caption(Indicator::Haz),
           ui_->Indicators->caption(Indicator::Whz));
  ui_->Indicators->caption(Indicator::Baz)->setText(LangOr(LangText::BmiForAgeRow));
  ui_->ReferenceLabel->setText(ReferenceSelector == kReferenceNchs
                                   ? LangOr(LangText::NchsName)
                                   : LangOr(LangText::GrowthStandardName));
}

namespace {

// What the growth chart reads from this window while it draws. A child
// object, so the chart learns when the window goes away.
class AssessmentChartSource : public QObject, public ChartVisitSource {
 public:
  explicit AssessmentChartSource(AssessmentWindow* window) : QObject(window), window_(window) {}
  // While the window is being destroyed (before its children go), the
  // chart sees no visits.
  const TextTable& visitTable() const override {
    static const TextTable kNone;
    return window_ ? window_->visitTable() : kNone;
  }
  int currentRow() const override { return window_ ? window_->currentVisitRow() : 1; }
  QDate birthDate() const override {
    return !window_ || window_->birthDateUnknown() ? QDate() : window_->birthDate();
  }

 private:
  QPointer<AssessmentWindow> window_;
};

}  // namespace

void AssessmentWindow::ChartClick(Indicator indicator) {
  ReferenceSelector = Reference;
  const int row = currentVisitRow();
  const QString measure = visits_.text(VisitColumn::kMeasure, row).trimmed();
  // Weight-for-length only for a lying child under the growth standard.
  ChartCode = IndicatorCode(indicator,
                            measure != QLatin1String("l") || ReferenceSelector == kReferenceNchs);
  const VisitContext context = visitContext();
  const VisitRowInputs inputs = EngineInputsFromVisitRow(visits_, row, BirthOf(context));
  CalcRecord.sex = context.sex;
  CalcRecord.age_days = inputs.age_days;
  CalcRecord.weight_g = inputs.weight_g;
  CalcRecord.height_x1000 = inputs.height_x1000;
  CalcRecord.hc_x1000 = inputs.hc_x1000;
  CalcRecord.muac_x1000 = inputs.muac_x1000;
  CalcRecord.tsf_x1000 = inputs.tsf_x1000;
  CalcRecord.ssf_x1000 = inputs.ssf_x1000;
  if (!measure.isEmpty()) CalcRecord.position = measure.at(0).toLatin1();
  ChartMode = "multi";
  ActiveModule = "ia";
  if (chartSource_ == nullptr) chartSource_ = new AssessmentChartSource(this);
  OpenGrowthChart(static_cast<AssessmentChartSource*>(chartSource_));
  if (QListWidgetItem* item = ui_->ListBox1->currentItem(); item && item->isSelected())
    setWindowTitle(LangOr(LangText::AssessmentTitle) + u' ' + item->text());
  ui_->LowerTabs->setCurrentIndex(0);
}

void AssessmentWindow::Indizes_berechnen() {
  ReferenceSelector = Reference;
  const TextTableModel::EditScope edit(*visitModel_);
  ComputeIndicatorColumns(visits_, visitContext());
}

// --- The visit table
// --------------------------------------------------------------------------------

void AssessmentWindow::VisitCellEntered(int column, int row) {
  if (filling()) return;
  {
    const TextTableModel::EditScope edit(*visitModel_);
    if (ui_->VisitTable->arrowNavigation) {
      ui_->VisitTable->arrowNavigation = false;
    } else {
      CopyFromRowAbove(visits_, column, row);
    }
    NormaliseVisitDates(visits_);
  }
  if (HasVisitDate(visits_, row)) WertMensorChange();
  // Landing in column 11 uses up the flag that Enter or Tab in column 10
  // set.
  if (column == VisitColumn::kMilestones) {
    if (!ui_->VisitTable->noMilestones) MotorMilestones1Click();
    ui_->VisitTable->noMilestones = false;
  }
  const Filling filling(*this);
  ui_->ScrollBar1->setValue(row);
}

namespace {

// What the motor milestones window reads and writes here. A child object,
// so that it goes with the window.
class AssessmentMilestoneHost : public QObject, public MilestoneVisitHost {
 public:
  explicit AssessmentMilestoneHost(AssessmentWindow* window) : QObject(window), window_(*window) {}
  TextTable& visitTable() override { return window_.visitTable(); }
  int currentRow() const override { return window_.currentVisitRow(); }
  QDate birthDate() const override {
    return window_.birthDateUnknown() ? QDate() : window_.birthDate();
  }
  void milestonesChanged() override {
    TextTable& visits = window_.visitTable();
    for (int r = 1; r < visits.rowCount(); ++r)
      if (HasVisitDate(visits, r))
        visits.setText(VisitColumn::kMilestones, r, MilestoneSummary(visits, r));
    window_.visitTableChanged();
    window_.setUnsavedChanges(true);
  }

 private:
  AssessmentWindow& window_;
};

}  // namespace

void AssessmentWindow::MotorMilestones1Click() {
  commitEditing();
  if (milestoneHost_ == nullptr) milestoneHost_ = new AssessmentMilestoneHost(this);
  OpenMotorMilestones(static_cast<AssessmentMilestoneHost*>(milestoneHost_), this);
}

void AssessmentWindow::Zeile_einfuegenClick() {
  commitEditing();
  {
    const TablesEdit edit(*this);
    InsertVisitRow(visits_, notes_, currentVisitRow());
  }
  WertMensorChange();  // the panel shows the new row, not the visit moved down
  setUnsavedChanges(true);
}

void AssessmentWindow::DeleteRowClick() {
  commitEditing();
  const int column = currentVisitColumn();
  const int row = currentVisitRow();
  {
    const TablesEdit edit(*this);
    DeleteVisitRow(visits_, notes_, row);
  }
  setCurrentVisitCell(column, std::min(row, visits_.rowCount() - 1));
  WertMensorChange();  // the panel shows the visit that moved up
  setUnsavedChanges(true);
}

void AssessmentWindow::SortString() {
  commitEditing();
  SortOutcome outcome;
  {
    const TablesEdit edit(*this);
    outcome = ::SortString(visits_, notes_);
  }
  if (!outcome.sorted) {
    Dialogs::Inform(QStringLiteral("\"%1\" is not a valid date.").arg(outcome.unreadable),
                    Dialogs::Icon::Critical);
    return;
  }
  // The cursor follows the visit it was on, and the panel shows that visit.
  const int row = currentVisitRow();
  const int movedTo = row < static_cast<int>(outcome.movedTo.size())
                          ? outcome.movedTo[static_cast<size_t>(row)]
                          : 0;
  if (movedTo > 0) setCurrentVisitCell(currentVisitColumn(), movedTo);
  WertMensorChange();
}

AssessmentWindow::TablesEdit::TablesEdit(AssessmentWindow& window)
    : filling_(window), visits_(*window.visitModel_), notes_(*window.noteModel_) {}

void AssessmentWindow::visitTableChanged() { const TablesEdit edit(*this); }

int AssessmentWindow::currentVisitRow() const { return ui_->VisitTable->currentTableRow(); }

int AssessmentWindow::currentVisitColumn() const { return ui_->VisitTable->currentTableColumn(); }

void AssessmentWindow::setCurrentVisitCell(int column, int row) {
  const Filling filling(*this);
  ui_->VisitTable->setCurrentCell(column, row);
  ui_->ScrollBar1->setValue(row);
}

bool AssessmentWindow::unsavedChanges() const { return SaveSubject->isEnabled(); }

namespace {

// An open editor of the grid holds a text its cell does not have yet.
bool EditorTextDiffers(const TextGrid* grid) {
  const GridDelegate* delegate = grid->gridDelegate();
  QWidget* editor = delegate ? delegate->openEditor() : nullptr;
  const auto* typing = editor ? qobject_cast<const QLineEdit*>(TypingTarget(editor)) : nullptr;
  const QModelIndex index = delegate ? delegate->openIndex() : QModelIndex();
  return typing && index.isValid() && typing->text() != index.data(Qt::EditRole).toString();
}

// The child as Save stores it, for telling whether it changed: rows
// without visit date, weight and length/height are not kept, and the
// computed columns are left out: they follow from the rest and from the
// reference chosen in the options, which is no change of the child.
ChildRecord StoredForm(ChildRecord child) {
  std::erase_if(child.visits, [](const VisitRecord& visit) {
    return visit.field(VisitColumn::kDate).isEmpty() &&
           visit.field(VisitColumn::kWeight).isEmpty() &&
           visit.field(VisitColumn::kLength).isEmpty();
  });
  for (VisitRecord& visit : child.visits)
    for (int f = VisitColumn::kMilestones; f < VisitColumn::kFirstMilestone; ++f)
      visit.field(f).clear();
  return child;
}

}  // namespace

void AssessmentWindow::setUnsavedChanges(bool changed) {
  // The mark follows the content: a click, a recomputation or coming back
  // from another window that leaves the child as it was loaded or saved
  // marks nothing, and undoing an edit takes the mark away again.
  if (!changed) {
    savedContent_ = StoredForm(childOnScreen());
    SaveSubject->setEnabled(false);
    return;
  }
  SaveSubject->setEnabled(!savedContent_ || EditorTextDiffers(ui_->VisitTable) ||
                          EditorTextDiffers(ui_->NoteTable) ||
                          StoredForm(childOnScreen()) != *savedContent_);
}

void AssessmentWindow::showGeographicPage(bool shown) {
  ui_->UpperTabs->setTabVisible(
      ui_->UpperTabs->indexOf(ui_->UpperTabs->findChild<QWidget*>("Geographic")), shown);
}

QListWidget* AssessmentWindow::childList() const { return ui_->ListBox1; }

QLineEdit* AssessmentWindow::idBox() const { return ui_->IdNo; }
