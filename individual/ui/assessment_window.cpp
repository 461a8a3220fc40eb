/*
 * Builds the window in which one child is assessed and keeps its parts in step. The constructor
 * sets up the tables, then the menus, the form, the models over the tables and the signals; the
 * first activation fills the form. After that, edits in the grids and the form lead back to
 * showCurrentVisit, which recomputes the visit under the cursor, and to setUnsavedChanges, which
 * governs the save button. Two guards, Filling and LoadingChild, separate the program's own
 * changes from the user's. Commands that give up the child on screen go through settle first and
 * stop if it returns false.
 */
#include "individual/ui/assessment_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <cmath>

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
#include "common/ui/form_captions.h"
#include "engine/indicators.h"
#include "individual/ui/archive_window.h"
#include "individual/ui/assessment_options_window.h"
#include "individual/ui/search_window.h"
#include "individual/ui/visit_grid.h"
#include "milestones/ui/milestones_window.h"
#include "ui_assessment_window.h"
#include "widgets/birth_date_box.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"
#include "widgets/indicator_panel.h"

namespace {

const QColor kLightBlue(135, 206, 250);

// A small picture for a tool button: a sheet with a sign on it.
QIcon SheetIcon(const QString& sign, const QColor& colour) {
  QPixmap pixmap(20, 20);
  // A new pixmap holds undefined pixels until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(90, 90, 90));
  painter.setBrush(Qt::white);
  painter.drawRect(3, 1, 13, 17);
  QFont font("Liberation Sans");
  // In pixels, not points, so that the sign fits the 20-pixel picture at any screen resolution.
  font.setPixelSize(12);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QRect(3, 1, 14, 18), Qt::AlignCenter, sign);
  return QIcon(pixmap);
}

// Raises the label's minimum width and never lowers it. A text 30 pixels wide with a margin of 2
// and a frame of 1 needs 30 + 4 + 2 = 36; a label whose minimum is already 40 keeps 40.
void ReserveWidth(QLabel* label, const QString& widest) {
  const int needed = label->fontMetrics().horizontalAdvance(widest) + 2 * label->margin() +
                     2 * label->frameWidth();
  label->setMinimumWidth(std::max(label->minimumWidth(), needed));
}

}  // namespace

// The order matters: the tables are set up before models are laid over them, setupUi comes before
// anything that uses ui_, and setUpControls sets the pointers that connectControls connects.
AssessmentWindow::AssessmentWindow(QWidget* parent)
    : ProgramWindow(parent), ui_(std::make_unique<Ui::AssessmentWindow>()) {
  setObjectName("mens_cf_qor");
  // An accepted close deletes the window, so pointers to it kept elsewhere must notice that.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  setWindowTitle(LangOr(LangText::AssessmentTitle));

  ActiveModule = "ia";
  // Comes before the first activation, where onActivated takes the sex, and an empty first visit,
  // from the engine's inputs.
  SetDefaultEngineInputs();

  SetUpVisitTable(visits_);
  SetUpNoteTable(notes_);

  buildMenus();
  buildToolBar();
  auto* central = new QWidget(this);
  ui_->setupUi(central);
  ApplyFormCaptions(central, "AssessmentWindow");
  setCentralWidget(central);
  setUpControls();
  setUpTables();
  connectControls();
  // The designed size, or more where longer texts or a larger font need it.
  FixLaidOutSize(central);
  // From here on the window no longer grows with its content. Texts that are set later have to fit
  // the room reserved in setUpControls.
  setFixedSize(sizeHint());
  watchTabPageEdits();

  // The hand-held buttons only where the outside program is installed.
  const bool handheld = QFile::exists(ProgramDirectory + "EpiHandyCmd.exe") ||
                        QFile::exists(ProgramDirectory + "EpiHandyCmd");
  // The buttons are hidden, not left out, so handheld_ is filled in either case.
  for (QAction* action : handheld_) action->setVisible(handheld);

  // Opened before the next lines, which ask it for the next free ID. With automatic IDs the box is
  // locked and shows the number given.
  database_.OpenChildDatabase();
  if (Settings.automatic_child_id) {
    ui_->IdNo->setText(QString::number(database_.NextChildId()));
    ui_->IdNo->setEnabled(false);
  }
  showGeographicPage(Settings.geographic_location_page);

  {
    // The zeros are the program's own, not something typed by the user.
    const Filling filling(*this);
    for (DecimalSpinField* field :
         {ui_->MotherWeight, ui_->MotherHeight, ui_->FatherWeight, ui_->FatherHeight})
      field->setValue(0);
  }

  // The first activation must not mark the child as changed.
  FillMarker = true;
}

// The models were given the addresses of visits_ and notes_. Left to Qt, these child objects would
// be deleted in the base class destructor, when the member tables are already gone. So the views
// are deleted here, then the models, and the members follow.
AssessmentWindow::~AssessmentWindow() {
  // The grids show the tables, which are members: they go first.
  delete ui_->LowerTabs;
  delete visitModel_;
  delete noteModel_;
}

// --- Building the window ----------------------------------------------------------

void AssessmentWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  // Returns the action so that the caller can add a shortcut or a connection of its own. Without a
  // handler the action is left unconnected.
  auto add = [this](QMenu* menu, const QString& name, const QString& text, bool enabled,
                    void (AssessmentWindow::*handler)() = nullptr) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setEnabled(enabled);
    if (handler != nullptr) connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QMenu* file = bar->addMenu(LangOr(LangText::AssessmentFileMenu));
  file->setObjectName("FileMenu");
  add(file, "FileNew", LangOr(LangText::AssessmentMenuNew), true, &AssessmentWindow::newChild)
      ->setShortcut(QKeySequence::New);
  QAction* save = add(file, "FileSave", LangOr(LangText::AssessmentMenuSave), true);
  save->setShortcut(QKeySequence::Save);
  // Connected by hand, as add takes nothing but a void method without arguments.
  connect(save, &QAction::triggered, this, [this] { saveChild(); });
  add(file, "ArchiveSelected", LangOr(LangText::AssessmentArchiveSelected), true,
      &AssessmentWindow::archiveListedChildren);
  add(file, "RestoreFromArchive", LangOr(LangText::AssessmentRestoreFromArchive), true,
      &AssessmentWindow::openArchive);
  add(file, "ExportChildren", LangOr(LangText::AssessmentExportChildren), true,
      &AssessmentWindow::exportListedChildren);
  add(file, "FileExit", LangOr(LangText::AssessmentMenuExit), true, &AssessmentWindow::exitWindow);

  QMenu* edit = bar->addMenu(LangOr(LangText::AssessmentEditMenu));
  edit->setObjectName("EditMenu");
  add(edit, "InsertLine", LangOr(LangText::AssessmentInsertLine), true,
      &AssessmentWindow::insertVisitRow);
  add(edit, "DeleteLine", LangOr(LangText::AssessmentDeleteLine), true,
      &AssessmentWindow::deleteVisitRow);
  add(edit, "DeleteChild", LangOr(LangText::AssessmentDeleteChildMenu), true,
      &AssessmentWindow::deleteChild);
  add(edit, "SortTable", LangOr(LangText::AssessmentSortTable), true,
      &AssessmentWindow::sortVisitsByDate);

  QMenu* extras = bar->addMenu(LangOr(LangText::AssessmentExtrasMenu));
  extras->setObjectName("ExtrasMenu");
  add(extras, "MotorMilestones1", LangOr(LangText::AssessmentMotorMilestones), true,
      &AssessmentWindow::openMotorMilestones);
  add(extras, "Options1", LangOr(LangText::AssessmentOptions), true,
      &AssessmentWindow::openOptions);
  // Runs last, when the menus and their entries are all in place.
  GiveMnemonics(bar);

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [] { OpenHelp("individual"); });
}

void AssessmentWindow::buildToolBar() {
  QToolBar* tools = addToolBar(LangOr(LangText::ToolBarTitle));
  tools->setObjectName("ToolBar");
  tools->setMovable(false);
  tools->setIconSize(QSize(20, 20));
  // The hint serves as the action's text and as its tooltip. As in the menus, a null handler
  // leaves the action unconnected.
  auto add = [this, tools](const QString& name, const QString& hint, const QIcon& icon,
                           void (AssessmentWindow::*handler)()) {
    QAction* action = tools->addAction(icon, hint);
    action->setObjectName(name);
    action->setToolTip(hint);
    if (handler != nullptr) connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QStyle* s = style();
  NewSubject = add("NewSubject", LangOr(LangText::AssessmentToolNew),
                   s->standardIcon(QStyle::SP_FileIcon), &AssessmentWindow::newChild);
  SaveSubject = add("SaveSubject", LangOr(LangText::AssessmentToolSave),
                    s->standardIcon(QStyle::SP_DialogSaveButton), nullptr);
  connect(SaveSubject, &QAction::triggered, this, [this] { saveChild(); });
  // Nothing is changed yet; from now on setUnsavedChanges switches this button.
  SaveSubject->setEnabled(false);
  InsertRow = add("InsertRow", LangOr(LangText::AssessmentToolInsertRow),
                  SheetIcon("+", QColor(0, 120, 0)), &AssessmentWindow::insertVisitRow);
  DeleteRow = add("DeleteRow", LangOr(LangText::AssessmentToolDeleteRow),
                  SheetIcon(QString(QChar(0x2212)), Qt::red), &AssessmentWindow::deleteVisitRow);
  DeleteSubject = add("DeleteSubject", LangOr(LangText::AssessmentToolDeleteChild),
                      s->standardIcon(QStyle::SP_TrashIcon), &AssessmentWindow::deleteChild);
  PrintChild = add("Print", LangOr(LangText::AssessmentToolPrint),
                   SheetIcon("P", QColor(40, 40, 160)), &AssessmentWindow::printChild);
  tools->addSeparator();
  const LangText hints[] = {LangText::HandheldOpenDatabase,   LangText::HandheldQuestionnaireMaker,
                            LangText::HandheldUserManagement, LangText::HandheldDatabaseConnection,
                            LangText::HandheldSaveDatabase,   LangText::HandheldDatabaseBackup};
  // hints runs parallel to handheld_ and needs an entry for each of its buttons. The index counts
  // from 0 and the names from 1: k = 0 makes "Handheld1" with a 1 on its sheet.
  for (size_t k = 0; k < handheld_.size(); ++k) {
    handheld_[k] = add(QStringLiteral("Handheld%1").arg(k + 1), LangOr(hints[k]),
                       SheetIcon(QString::number(k + 1), QColor(100, 100, 100)), nullptr);
    // All start disabled; the loop below enables those that have a command.
    handheld_[k]->setEnabled(false);
  }
  // "Save PDA Database" and "PDA Database Backup" have no action.
  const char* commands[] = {"open_database", "questionaire", "userm", "connectivity"};
  // Command k belongs to button k, so this list must keep the order of the hints: "open_database"
  // goes to the first button, "connectivity" to the fourth. The lambda holds its own copy of the
  // text, since k is gone by the time the button is pressed.
  for (size_t k = 0; k < std::size(commands); ++k) {
    handheld_[k]->setEnabled(true);
    connect(handheld_[k], &QAction::triggered, this,
            [this, command = QString::fromLatin1(commands[k])] { runHandheldCommand(command); });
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
  // These pointers are short ways to widgets that belong to BirthGroup. visitContext,
  // connectControls and onActivated use them, so they must be set before any of those runs.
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

  // Ties each indicator to its five widgets: caption, bar, percentile, z-score and chart button.
  // showIndicators later asks the panel for captions by indicator, which needs the rows set here.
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
  // The numbers come with the first computation, after the form has its
  // size: the labels keep room for the widest of them.
  ReserveWidth(ui_->BmiValue, QStringLiteral("(88.8)"));
  for (QLabel* z : {ui_->WhZ, ui_->HaZ, ui_->WaZ, ui_->BmiZ})
    ReserveWidth(z, QStringLiteral("-8.88"));
  // Set before the constructor fixes the size, so the length of these texts counts in the layout.
  ui_->WhCaption->setText(LangOr(LangText::WeightForLengthRow));
  ui_->HaCaption->setText(LangOr(LangText::HeightForAgeRow));
  ui_->WaCaption->setText(LangOr(LangText::WeightForAgeRow));
  ui_->BmiCaption->setText(LangOr(LangText::BmiForAgeRow));
  ui_->ReferenceLabel->setText(LangOr(LangText::GrowthStandardName));
}

void AssessmentWindow::setUpTables() {
  // The model works on visits_ itself, not on a copy. Code that writes to visits_ directly must
  // therefore wrap the writes in an EditScope, or the grid goes on showing the old cells.
  visitModel_ = new TextTableModel(&visits_, this);
  visitModel_->setReadOnlyColumns({VisitColumn::kUnused});
  // The text handed in is not used: the check looks the cell up in visits_, where it can also see
  // the rest of the table.
  visitModel_->setUnreadableCheck([this](int column, int row, const QString&) {
    return ImplausibleVisitCell(visits_, column, row);
  });
  ui_->VisitTable->setVisitModel(visitModel_);

  noteModel_ = new TextTableModel(&notes_, this);
  std::set<int> unusedNotes;
  // Columns from 2 on are closed to typing. The dates among them are still written by
  // showNoteDates through the model.
  for (int c = 2; c < kNoteTableColumns; ++c) unusedNotes.insert(c);
  noteModel_->setReadOnlyColumns(unusedNotes);
  ui_->NoteTable->setTextModel(noteModel_, NoteColumnWidth);
  // Each note with the date of its visit in front of it; the columns
  // after them hold nothing.
  ui_->NoteTable->horizontalHeader()->moveSection(kNoteDateColumn - 1, kNoteColumn - 1);
  // Table columns count from 1 and header sections from 0, so column c is section c - 1. Moving a
  // section above changes the order on screen only; the column numbers used in the code stay the
  // same.
  for (int c = kNoteDateColumn + 1; c < kNoteTableColumns; ++c)
    ui_->NoteTable->setColumnHidden(c - 1, true);

  // Row 0 holds no visit, so the bar starts at 1: a table with a row count of 21 gives the range 1
  // to 20.
  ui_->ScrollBar1->setRange(1, visits_.rowCount() - 1);
}

void AssessmentWindow::connectControls() {
  ui_->ListBox1->installEventFilter(this);
  // itemClicked comes from the mouse alone. Selecting a row from code loads nothing, and moves by
  // key are handled in eventFilter.
  connect(ui_->ListBox1, &QListWidget::itemClicked, this, [this] { loadSelectedChild(); });
  connect(ui_->ListAll, &QPushButton::clicked, this, &AssessmentWindow::listAllChildren);
  connect(ui_->Search, &QPushButton::clicked, this, &AssessmentWindow::openSearch);

  // clicked is not sent by setChecked, so choosing the sex from code starts no computation here.
  connect(ui_->girl, &QRadioButton::clicked, this, &AssessmentWindow::showCurrentVisit);
  connect(ui_->boy, &QRadioButton::clicked, this, &AssessmentWindow::showCurrentVisit);
  connect(ui_->BirthGroup, &BirthDateBox::typedDateChanged, this,
          &AssessmentWindow::birthBoxesChanged);
  // Unlike clicked, dateChanged and toggled are also sent when the program sets the value, so
  // these handlers run while a child is being filled in too.
  connect(birthdate, &QDateEdit::dateChanged, this, &AssessmentWindow::birthPickerChanged);
  connect(CheckBox1, &QCheckBox::toggled, this, &AssessmentWindow::estimatedBirthToggled);
  connect(DOBunknown, &QCheckBox::toggled, this, &AssessmentWindow::unknownBirthToggled);
  // The argument tells the parents apart: true for the mother, false for the father.
  connect(ui_->MotherWeight, &DecimalSpinField::changed, this, [this] { showParentalBmi(true); });
  connect(ui_->MotherHeight, &DecimalSpinField::changed, this, [this] { showParentalBmi(true); });
  connect(ui_->FatherWeight, &DecimalSpinField::changed, this, [this] { showParentalBmi(false); });
  connect(ui_->FatherHeight, &DecimalSpinField::changed, this, [this] { showParentalBmi(false); });
  ui_->Notes->installEventFilter(this);
  // Both signals below are also sent when the program fills the fields; the two guards keep such
  // changes from being marked as the user's.
  auto typedByUser = [this] {
    if (!filling() && !LoadingChild) setUnsavedChanges(true);
  };
  connect(ui_->Notes, &QPlainTextEdit::textChanged, this, typedByUser);
  for (QDateEdit* picker : {ui_->MotherBirthdate, ui_->FatherBirthdate})
    connect(picker, &QDateEdit::dateChanged, this, typedByUser);

  // The bar's range follows the visit rows the grid shows.
  auto followRows = [this] {
    // A shrinking range can push the bar to another value, and Filling keeps that from moving the
    // cursor. The upper end is at least 1, so a table with nothing but row 0 gives 1 to 1 and not
    // 1 to 0.
    const Filling filling(*this);
    ui_->ScrollBar1->setRange(1, std::max(visits_.rowCount() - 1, 1));
  };
  connect(visitModel_, &QAbstractItemModel::rowsInserted, this, followRows);
  connect(visitModel_, &QAbstractItemModel::rowsRemoved, this, followRows);
  connect(visitModel_, &QAbstractItemModel::modelReset, this, followRows);
  // The bar's position is the current row of both tables. A move of the
  // bar copies nothing into the rows it passes.
  connect(ui_->ScrollBar1, &QScrollBar::valueChanged, this, [this](int row) {
    // The program sets the bar to follow the grids. Without this return the bar would in turn set
    // the grids.
    if (filling()) return;
    setCurrentVisitCell(currentVisitColumn(), row);
    // The note grid may have no current column yet; it then gets column 1.
    ui_->NoteTable->setCurrentCell(std::max(ui_->NoteTable->currentTableColumn(), 1), row);
  });

  connect(ui_->VisitTable, &TextGrid::cellEntered, this, &AssessmentWindow::visitCellEntered);
  connect(ui_->VisitTable, &VisitGrid::keyTyped, this, &AssessmentWindow::showCurrentVisit);
  // The key reaches the cell's editor after this signal: the mark is looked
  // at again once it has.
  connect(ui_->VisitTable, &VisitGrid::keyTyped, this,
          [this] { QTimer::singleShot(0, this, [this] { setUnsavedChanges(true); }); });
  connect(ui_->VisitTable, &VisitGrid::deleteRowRequested, this, &AssessmentWindow::deleteVisitRow);
  // Recomputing hangs on cellsEdited and not on dataChanged, because showCurrentVisit writes to
  // the table itself and would be called again by its own changes.
  connect(visitModel_, &TextTableModel::cellsEdited, this, &AssessmentWindow::showCurrentVisit);
  connect(noteModel_, &TextTableModel::cellsEdited, this, [this] { setUnsavedChanges(true); });
  // The dates beside the notes are brought up to date after every kind of change to the visits,
  // and after the note table is reset or gains rows. The note model's own dataChanged is left out,
  // since showNoteDates writes to that model.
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

  connect(ui_->Indicators, &IndicatorPanel::chartRequested, this,
          &AssessmentWindow::openGrowthChart);
  const std::pair<QPushButton*, Indicator> furtherGraphs[] = {
      {ui_->AdditionalGraph1, Indicator::Muacz},
      {ui_->AdditionalGraph2, Indicator::Hcz},
      {ui_->AdditionalGraph3, Indicator::Tsfz},
      {ui_->AdditionalGraph4, Indicator::Ssfz}};
  // The loop's name for the indicator is a structured binding, which cannot be captured directly
  // before C++20; i is a copy that stays with the connection.
  for (const auto& [graph, indicator] : furtherGraphs)
    connect(graph, &QPushButton::clicked, this, [this, i = indicator] { openGrowthChart(i); });
}

void AssessmentWindow::watchTabPageEdits() {
  // The search goes down through all levels, so it also finds the line edits inside date and
  // number fields on these pages.
  for (QLineEdit* edit : ui_->UpperTabs->findChildren<QLineEdit*>()) {
    // The filter sees the keys. textEdited is sent for user input and not for setText, so filling
    // a field from code marks nothing.
    edit->installEventFilter(this);
    // A paste with the mouse is a change as well as a key.
    connect(edit, &QLineEdit::textEdited, this, [this] { setUnsavedChanges(true); });
  }
  for (QRadioButton* radio : ui_->UpperTabs->findChildren<QRadioButton*>())
    radio->installEventFilter(this);
  // Needed for the check when the box loses the focus. If the box was already found above, it is
  // still filtered once, as Qt moves an installed filter instead of adding it twice.
  ui_->IdNo->installEventFilter(this);
}

// --- Events ----------------------------------------------------------------------------------

bool AssessmentWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == ui_->ListBox1 && type == QEvent::KeyPress) {
    // Moving through the list with the keys loads the child as a click does.
    const int before = ui_->ListBox1->currentRow();
    // The filter runs before the list has handled the key, so the new row is known only once
    // control is back in the event loop. Down from row 2 gives row 3 and loads that child; Up on
    // row 0 stays there and loads nothing. The timer is bound to this window and lapses with it.
    QTimer::singleShot(0, this, [this, before] {
      if (ui_->ListBox1->currentRow() != before && ui_->ListBox1->currentRow() >= 0)
        loadSelectedChild();
    });
    return false;
  }
  // Leaves before the Enter rule below, so Enter starts a new line in the notes instead of moving
  // to the next field.
  if (watched == ui_->Notes) {
    if (type == QEvent::KeyPress) setUnsavedChanges(true);
    return false;
  }
  // Other events of the ID box go on to the common rules below, so its keys mark changes and Enter
  // moves on.
  if (watched == ui_->IdNo && type == QEvent::FocusOut) {
    checkTypedId();
    return false;
  }
  if (type == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter works like Tab in these fields. Returning true keeps the key from the field itself.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  } else if (type == QEvent::KeyRelease) {
    // A key that changes nothing (moving on, a modifier) marks nothing.
    const auto* key = static_cast<QKeyEvent*>(event);
    // Judged on release, when the field already holds the new text. Shift alone has an empty text
    // and marks nothing, while "a" does. Tab, Escape and Enter can carry a control character as
    // their text, so they are ruled out by name.
    const bool writes =
        !key->text().isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace;
    if (writes && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
        key->key() != Qt::Key_Escape && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
      setUnsavedChanges(true);
  }
  return QMainWindow::eventFilter(watched, event);
}

void AssessmentWindow::onActivated() {
  if (SearchResultPending) {
    // Cleared before settle, so that neither a refusal there nor another activation in the
    // meantime takes up the same result twice.
    SearchResultPending = false;
    if (!settle(false)) return;
    setUnsavedChanges(false);
    // Selecting the row loads nothing by itself; loadSelectedChild below does that.
    if (ui_->ListBox1->count() > 0) ui_->ListBox1->setCurrentRow(0);
    // Being enabled also marks the list as a search result: archiveListedChildren reads it to
    // decide between the whole list and the selected child.
    ui_->ListAll->setEnabled(true);
    if (ui_->ListBox1->count() > 0) loadSelectedChild();
    return;
  }

  // Holds showCurrentVisit back while the cursor, the first row and the sex are being set; one
  // call after the flag is cleared computes them together.
  LoadingChild = true;
  setWindowTitle(LangOr(LangText::AssessmentTitle) + u' ');
  setCurrentVisitCell(VisitColumn::kDate, 1);
  // A first visit that has a date is the user's and stays. Otherwise the row and the sex come from
  // the engine's inputs, where any sex other than 'w' selects the boy.
  if (visits_.text(VisitColumn::kDate, 1).isEmpty()) {
    fillFirstRowFromEngine(2);
    (CalcRecord.sex == 'w' ? ui_->girl : ui_->boy)->setChecked(true);
  }
  LoadingChild = false;
  showCurrentVisit();
  // Has to follow showCurrentVisit, which reports a change. On the first activation what was just
  // filled in becomes the saved state; later activations leave the mark as it is.
  if (FillMarker) setUnsavedChanges(false);
  FillMarker = false;

  refillChildList();
  CheckBox1->setChecked(false);
  ui_->FirstName->setFocus();
}

void AssessmentWindow::listAllChildren() { refillChildList(); }

// --- Archive, search and options ---------------------------------------------------------------

void AssessmentWindow::archiveListedChildren() {
  // "List All" enabled: the list shows a search result, all of which goes.
  QStringList keys;
  if (ui_->ListAll->isEnabled()) {
    // With a search result the selection does not matter: each listed key is taken and named in
    // the question.
    for (int k = 0; k < ui_->ListBox1->count(); ++k) keys << ui_->ListBox1->item(k)->text();
    if (Dialogs::Ask(NamingChildren(LangOr(LangText::ArchiveSearchResult), keys),
                     Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
      return;
  } else {
    if (const QListWidgetItem* item = ui_->ListBox1->currentItem(); item && item->isSelected())
      keys << item->text();
    if (Dialogs::Ask(NamingChildren(LangOr(LangText::ArchiveSelectedChild), keys),
                     Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
      return;
  }
  if (keys.isEmpty()) return;
  // What was typed for the child goes with it, or is given up, by the
  // user's choice.
  if (!settle(true)) return;
  // If archiving fails, the list and the child on screen stay as they are.
  if (!database_.ArchiveChildren(keys)) return;
  refillChildList();
  // The child's changes were settled above, so its state is taken as saved before newChild
  // replaces it.
  setUnsavedChanges(false);
  newChild();
  // openArchive makes a new window each time and keeps no pointer to it, so open archive windows
  // are looked up here and refilled to show the children just added.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* archive = qobject_cast<ArchiveWindow*>(w)) archive->refill();
}

void AssessmentWindow::openArchive() {
  auto* archive = new ArchiveWindow(this);
  archive->show();
}

void AssessmentWindow::openSearch() {
  auto* search = new SearchWindow(this);
  search->show();
}

// Fills the list and leaves the loading to the next activation of this window, where onActivated
// finds the flag. An empty result sets no flag, so that activation takes its usual path and
// refills the list.
void AssessmentWindow::takeSearchResult(const QStringList& keys) {
  ui_->ListBox1->clear();
  ui_->ListBox1->addItems(keys);
  SearchResultPending = !keys.isEmpty();
}

void AssessmentWindow::openOptions() {
  // Created without a parent, as it frees itself when closed. Both windows stay usable meanwhile,
  // so choices arrive as signals; the connections end when either window goes.
  auto* options = new AssessmentOptionsWindow(Reference);
  connect(options, &AssessmentOptionsWindow::referenceChosen, this,
          &AssessmentWindow::applyReference);
  connect(options, &AssessmentOptionsWindow::idAssignmentChosen, this,
          &AssessmentWindow::applyIdAssignment);
  connect(options, &AssessmentOptionsWindow::geographicPageChosen, this,
          &AssessmentWindow::showGeographicPage);
  options->show();
}

// The reference belongs to this window. Recomputing at once brings the panel, the table and the
// name of the reference into line with it.
void AssessmentWindow::applyReference(char reference) {
  Reference = reference;
  showCurrentVisit();
}

// The ID box keeps its text; the next new child gets an automatic ID.
void AssessmentWindow::applyIdAssignment(bool automatic) { ui_->IdNo->setEnabled(!automatic); }

void AssessmentWindow::exitWindow() {
  if (!settle(true)) return;
  // What settle left unsaved is given up here, before the window closes.
  setUnsavedChanges(false);
  close();
}

namespace {

// An open editor of the grid holds a text its cell does not have yet.
bool EditorTextDiffers(const TextGrid* grid) {
  // False when no editor is open or the open one has no line edit to type in. Otherwise the typed
  // text is compared with the cell's: a cell holding "7" with "7.5" in its editor differs, and
  // stops differing when the typing is undone or committed.
  const GridDelegate* delegate = grid->gridDelegate();
  QWidget* editor = delegate ? delegate->openEditor() : nullptr;
  const auto* typing = editor ? qobject_cast<const QLineEdit*>(TypingTarget(editor)) : nullptr;
  const QModelIndex index = delegate ? delegate->openIndex() : QModelIndex();
  return typing && index.isValid() && typing->text() != index.data(Qt::EditRole).toString();
}

}  // namespace

// With false, the child on screen becomes the saved state. With true, the session is given the
// child as it now stands, together with whether an open editor holds more than its cell, and the
// save button follows the session's answer.
void AssessmentWindow::setUnsavedChanges(bool changed) {
  if (!changed) {
    session_.takeAsSaved(childOnScreen());
  } else {
    session_.noteChange(childOnScreen(),
                        EditorTextDiffers(ui_->VisitTable) || EditorTextDiffers(ui_->NoteTable));
  }
  SaveSubject->setEnabled(session_.changed());
}

// The page is found by its object name and only hidden, so its fields keep their contents and can
// still be read.
void AssessmentWindow::showGeographicPage(bool shown) {
  ui_->UpperTabs->setTabVisible(
      ui_->UpperTabs->indexOf(ui_->UpperTabs->findChild<QWidget*>("Geographic")), shown);
}

QListWidget* AssessmentWindow::childList() const { return ui_->ListBox1; }
