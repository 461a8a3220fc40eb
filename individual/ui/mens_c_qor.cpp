/*
 * Runs the window in which one child's data and visits are typed, assessed and stored.
 * fillFromChild spreads a ChildRecord over the controls and both tables, and childOnScreen gathers
 * one back for saving. Edits of visit data, sex or date of birth lead to WertMensorChange, which
 * puts the current visit row into the shared CalcRecord, lets the engine calculate, shows the
 * result and marks the child as changed. LoadingChild, FillMarker, filling_ and quietMoves_ hold
 * back different handlers while the code writes controls itself, so loading code clears the mark
 * last. Choosing, creating or closing goes through settleUnsavedChanges first.
 */
#include "mens_c_qor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <cmath>

#include "Grafika_qor.h"
#include "chart_source.h"
#include "clock.h"
#include "cp1252.h"
#include "dialogs.h"
#include "engine_defaults.h"
#include "files.h"
#include "handover.h"
#include "help.h"
#include "indicators.h"
#include "language.h"
#include "regional.h"
#include "settings.h"
#include "text.h"
#include "visit_grid.h"
#include "widgets/birth_date_box.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"
#include "widgets/indicator_panel.h"

namespace {

// Language entries of the window.
constexpr int kFemaleEntry = 828;
constexpr int kMaleEntry = 829;
constexpr int kTitleEntry = 830;
constexpr int kFirstNameEntry = 831;
constexpr int kFamilyNameEntry = 832;
constexpr int kDeleteChildEntry = 834;
constexpr int kDeleteChildTailEntry = 835;
constexpr int kWeightForAgeEntry = 839;
constexpr int kHeightForAgeEntry = 840;
constexpr int kWeightForLengthEntry = 841;
constexpr int kSaveChangesEntry = 848;
constexpr int kSelectChildEntry = 849;
constexpr int kFamilyNamePromptEntry = 850;
constexpr int kIdExistsEntry = 854;
constexpr int kNewChildHintEntry = 1043;
constexpr int kBmiForAgeEntry = 1044;
constexpr int kGrowthStandardEntry = 1076;
constexpr int kNchsEntry = 1077;

const QColor kLightBlue(135, 206, 250);

// Lines of the indicator panel, top to bottom.
enum Line { kWhLine, kHaLine, kWaLine, kBmiLine };

// Column 6 of a first row from the engine's record.
QString LengthText(int32_t heightX1000) {
  // Values up to 10000 are written as the bare integer, so an unset 0 shows as "0"; above that the
  // value is divided by 1000, and 65500 shows as 65.5.
  if (heightX1000 <= 10000) return QString::number(heightX1000);
  return FormatPadded(4, 1, heightX1000 / 1000.0);
}

// Day 0 of the serial dates kept for the parents' birthdays: 1 January 1900 is 2, and the fraction
// is the time of day, so noon adds 0.5.
const QDate kSerialBase(1899, 12, 30);

// A small picture for a tool button: a sheet with a sign on it.
QIcon SheetIcon(const QString& sign, const QColor& colour) {
  QPixmap pixmap(20, 20);
  // A new pixmap has undefined content; without this fill the area around the sheet would show
  // garbage.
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
  // confirmUnstorableCharacters searches this text before a save. A text field added to
  // ChildRecord must be added here too, or its unstorable characters are written without the
  // question.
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

// Builds the warning shown after a child was loaded with unreadable lines. With 15 problems it
// lists the first 12 and ends with "... and 3 more."; with 12 or fewer the tail is left out.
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

Tmens_cf_qor::Tmens_cf_qor(QWidget* parent) : QMainWindow(parent) {
  setObjectName("mens_cf_qor");
  // Closing deletes the window, so it must be created with new, and callers must not use their
  // pointer after an accepted close.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  setWindowTitle(LangOr(kTitleEntry, "Anthropometry Child"));

  // 1. The engine's defaults.
  ActiveModule = "ia";
  // The first activation copies row 1 and the date of birth out of CalcRecord, so the engine's
  // defaults have to be in place before the window is shown.
  SetDefaultEngineInputs();

  // The tables get their rows before buildTables runs, which takes the scroll bar's range from
  // visits_.rowCount().
  SetUpVisitTable(visits_);
  SetUpNoteTable(notes_);

  // The tool bar comes before the pages because its SaveSubject action holds the mark of unsaved
  // changes: handlers connected later call setUnsavedChanges, which would otherwise go through a
  // pointer not yet set.
  buildMenus();
  buildToolBar();
  auto* central = new QWidget(this);
  central->setObjectName("central");
  setCentralWidget(central);
  buildChildList(central);

  UpperTabs = new QTabWidget(central);
  UpperTabs->setObjectName("UpperTabs");
  UpperTabs->setGeometry(206, 4, 786, 214);
  auto addPage = [this](const QString& name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(name);
    UpperTabs->addTab(page, caption);
    return page;
  };
  buildBasicPage(addPage("BasicData", "Basic data"));
  buildParentsPage(addPage("Parents", "Parent/caretaker"));
  buildAddressPage(addPage("Address", "Address"));
  addPage("Geographic", "Geographic location");

  buildTables(central);
  buildIndicatorPanel(central);
  buildAdditionalPanel(central);
  // The height is taken from the lowest child, so this must follow the last build call; a panel
  // added afterwards could be cut off.
  central->setFixedSize(1000, central->childrenRect().bottom() + 8);
  setFixedSize(sizeHint());
  // Looks up the edits and radio buttons that exist at this moment, so it has to run after the
  // pages are built. Fields created later would not be watched.
  watchTabPageEdits();

  // 3. The hand-held buttons only where the outside program is installed.
  const bool handheld = QFile::exists(ProgramDirectory + "EpiHandyCmd.exe") ||
                        QFile::exists(ProgramDirectory + "EpiHandyCmd");
  // Visibility is separate from enabling: buildToolBar disabled these actions, and showing them
  // here does not enable them.
  for (QAction* action : handheld_) action->setVisible(handheld);

  // 4.-6. The database, automatic IDs, the geographic page.
  database_.OpenChildDatabase();
  // The next ID comes from the database, so the database is opened first. The box is disabled
  // because the number is assigned, not typed; NeuePersonClick puts in a new one for the next
  // child.
  if (Settings.automatic_child_id) {
    IdNo->setText(QString::number(database_.NextChildId()));
    IdNo->setEnabled(false);
  }
  showGeographicPage(Settings.geographic_location_page);

  // Holds back the change mark in ParentalBmiChange while the spin fields get their starting
  // value.
  ++filling_;
  for (DecimalSpinField* field : {MotherWeight, MotherHeight, FatherWeight, FatherHeight})
    field->setValue(0);
  --filling_;

  // 8. The first activation must not mark the child as changed.
  FillMarker = true;
}

Tmens_cf_qor::~Tmens_cf_qor() {
  // The grids show the tables, which are members: they go first.
  delete LowerTabs;
  // The models have this window as parent, but Qt deletes children only after the members are
  // destroyed. Deleting them here, after their grids, keeps them from outliving the tables they
  // point to.
  delete visitModel_;
  delete noteModel_;
}

// --- Building the window ----------------------------------------------------------

void Tmens_cf_qor::buildMenus() {
  QMenuBar* bar = menuBar();
  // Adds one named entry; without a handler it stays unconnected, for entries that are disabled or
  // are connected by the caller.
  auto add = [this](QMenu* menu, const QString& name, const QString& text, bool enabled,
                    void (Tmens_cf_qor::*handler)() = nullptr) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setEnabled(enabled);
    if (handler != nullptr) connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QMenu* file = bar->addMenu("&File");
  file->setObjectName("FileMenu");
  add(file, "FileNew", "New", true, &Tmens_cf_qor::NeuePersonClick);
  // SavesubjectClick returns bool and so does not fit the handler type of add; a lambda drops the
  // result. The tool button does the same.
  connect(add(file, "FileSave", "Save", true), &QAction::triggered, this,
          [this] { SavesubjectClick(); });
  add(file, "ArchiveSelected", "Archive selected", false);
  add(file, "RestoreFromArchive", "Restore from archive", false);
  add(file, "ExportChildren", "Export children", false);
  add(file, "FileExit", "Exit", true, &Tmens_cf_qor::ExitClick);

  QMenu* edit = bar->addMenu("&Edit");
  edit->setObjectName("EditMenu");
  add(edit, "InsertLine", "Insert line", true, &Tmens_cf_qor::Zeile_einfuegenClick);
  add(edit, "DeleteLine", "Delete line", true, &Tmens_cf_qor::DeleteRowClick);
  add(edit, "DeleteChild", "Delete child", true, &Tmens_cf_qor::DeleteSubjectClick);
  add(edit, "SortTable", "Sort table for dates", true, &Tmens_cf_qor::SortString);

  QMenu* extras = bar->addMenu("E&xtras");
  extras->setObjectName("ExtrasMenu");
  add(extras, "MotorMilestones1", "&Motor milestones", false);
  add(extras, "Options1", "&Options", false);

  // F1 has no menu entry, so a shortcut of the window catches it.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [] { OpenHelp("individual"); });
}

void Tmens_cf_qor::buildToolBar() {
  QToolBar* tools = addToolBar("Tools");
  tools->setObjectName("ToolBar");
  tools->setMovable(false);
  tools->setIconSize(QSize(20, 20));
  // Works like the menu's helper, with the hint serving as both text and tool tip of the button.
  auto add = [this, tools](const QString& name, const QString& hint, const QIcon& icon,
                           void (Tmens_cf_qor::*handler)()) {
    QAction* action = tools->addAction(icon, hint);
    action->setObjectName(name);
    action->setToolTip(hint);
    if (handler != nullptr) connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QStyle* s = style();
  NewSubject = add("NewSubject", "New Subject", s->standardIcon(QStyle::SP_FileIcon),
                   &Tmens_cf_qor::NeuePersonClick);
  SaveSubject =
      add("SaveSubject", "Save subject", s->standardIcon(QStyle::SP_DialogSaveButton), nullptr);
  connect(SaveSubject, &QAction::triggered, this, [this] { SavesubjectClick(); });
  // Disabled means no unsaved changes: unsavedChanges reads this very state.
  SaveSubject->setEnabled(false);
  InsertRow = add("InsertRow", "Insert Row", SheetIcon("+", QColor(0, 120, 0)),
                  &Tmens_cf_qor::Zeile_einfuegenClick);
  DeleteRow = add("DeleteRow", "Delete Row", SheetIcon(QString(QChar(0x2212)), Qt::red),
                  &Tmens_cf_qor::DeleteRowClick);
  DeleteSubject = add("DeleteSubject", "Delete subject", s->standardIcon(QStyle::SP_TrashIcon),
                      &Tmens_cf_qor::DeleteSubjectClick);
  PrintChild = add("Print", "Print", SheetIcon("P", QColor(40, 40, 160)), nullptr);
  PrintChild->setEnabled(false);
  tools->addSeparator();
  // The hints go to handheld_ by position, so this array needs at least as many entries as
  // handheld_ and the same order.
  const char* hints[] = {"Open PDA Database",   "PDA Questionnaire Maker",
                         "PDA User Management", "PDA Database Connection",
                         "Save PDA Database",   "PDA Database Backup"};
  for (size_t k = 0; k < handheld_.size(); ++k) {
    handheld_[k] = add(QStringLiteral("Handheld%1").arg(k + 1), hints[k],
                       SheetIcon(QString::number(k + 1), QColor(100, 100, 100)), nullptr);
    handheld_[k]->setEnabled(false);
  }
}

void Tmens_cf_qor::buildChildList(QWidget* central) {
  Title =
      MakeLabel(central, "Title", LangOr(kTitleEntry, "Anthropometry Child"), QRect(8, 4, 190, 24));
  QFont bold("Liberation Sans", 12);
  bold.setBold(true);
  Title->setFont(bold);
  MakeLabel(central, "Hint1", LangOr(kNewChildHintEntry, "Please enter data for a new child or"),
            QRect(8, 30, 190, 16));
  MakeLabel(central, "Hint2", "select a child below", QRect(8, 46, 190, 16));
  ListBox1 = new QListWidget(central);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setGeometry(8, 66, 190, 124);
  // itemClicked reports the mouse only; the event filter is what loads a child when the current
  // line is moved with the keys.
  ListBox1->installEventFilter(this);
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });

  SearchButton = new QPushButton("Search", central);
  SearchButton->setObjectName("Search");
  SearchButton->setGeometry(8, 194, 92, 24);
  SearchButton->setEnabled(false);  // the search window comes with the archive and search
  ListAll = new QPushButton("List All", central);
  ListAll->setObjectName("ListAll");
  ListAll->setGeometry(106, 194, 92, 24);
  // Disabled while the list shows the whole database. FormActivate enables it after a search
  // result, and refillChildList disables it again.
  ListAll->setEnabled(false);
  connect(ListAll, &QPushButton::clicked, this, &Tmens_cf_qor::ListAllClick);
}

void Tmens_cf_qor::buildBasicPage(QWidget* page) {
  FirstName = MakeLabelledEdit(page, "FirstName", LangOr(kFirstNameEntry, "First name"), 8, 6, 160);
  FamilyName =
      MakeLabelledEdit(page, "FamilyName", LangOr(kFamilyNameEntry, "Family name"), 176, 6, 160);
  IdNo = MakeLabelledEdit(page, "IdNo", "ID no.", 344, 6, 90);
  girl = new QRadioButton(LangOr(kFemaleEntry, "Female"), page);
  girl->setObjectName("girl");
  girl->setGeometry(446, 22, 80, 21);
  // Set before the connections below, so the starting choice triggers no computation while the
  // visit grid does not exist yet.
  girl->setChecked(true);
  boy = new QRadioButton(LangOr(kMaleEntry, "Male"), page);
  boy->setObjectName("boy");
  boy->setGeometry(530, 22, 80, 21);
  // clicked is sent for the user's clicks and not for setChecked, so filling the form can set the
  // sex without starting a computation.
  connect(girl, &QRadioButton::clicked, this, &Tmens_cf_qor::WertMensorChange);
  connect(boy, &QRadioButton::clicked, this, &Tmens_cf_qor::WertMensorChange);

  BirthGroup = new BirthDateBox(page);
  BirthGroup->setObjectName("BirthGroup");
  BirthGroup->setGeometry(8, 50, 240, 130);
  BirthGroup->setEstimatedTop(52);
  BirthGroup->setUnknownTop(74);
  BirthGroup->setAgeTop(104);
  BirthGroup->arrangeFields(RegionalDateOrder);
  b_day = BirthGroup->dayBox();
  birthdate = BirthGroup->picker();
  CheckBox1 = BirthGroup->estimatedBox();
  DOBunknown = BirthGroup->unknownBox();
  AgeText = BirthGroup->ageLabel();
  Paint(AgeText, kLightBlue);
  connect(BirthGroup, &BirthDateBox::typedDateChanged, this, &Tmens_cf_qor::DateBoxChange);
  // Unlike clicked, dateChanged is also sent when the code sets the date. FillMarker or a signal
  // blocker has to hold back the recomputation where it is not wanted.
  connect(birthdate, &QDateEdit::dateChanged, this, &Tmens_cf_qor::birthdateChange);
  // toggled also follows setChecked, so both handlers run while a child is loaded and when one box
  // clears the other; they check LoadingChild before computing.
  connect(CheckBox1, &QCheckBox::toggled, this, &Tmens_cf_qor::CheckBox1Click);
  connect(DOBunknown, &QCheckBox::toggled, this, &Tmens_cf_qor::DOBunknownClick);

  auto* parents = new QGroupBox("Parental BMI", page);
  parents->setObjectName("ParentalBmi");
  parents->setGeometry(256, 50, 300, 130);
  MakeLabel(parents, "WeightHeading", "Weight (kg)", QRect(70, 22, 80, 16));
  MakeLabel(parents, "HeightHeading", "Height (cm)", QRect(156, 22, 80, 16));
  MakeLabel(parents, "BmiHeading", "BMI", QRect(244, 22, 48, 16), Qt::AlignCenter);
  // The flag is bound to the field here, so one handler serves both parents and recomputes only
  // the parent whose weight or height changed.
  auto spin = [this, parents](const QString& name, int x, int y, bool mother) {
    auto* field = new DecimalSpinField(parents);
    field->setObjectName(name);
    field->setGeometry(x, y, 78, 21);
    connect(field, &DecimalSpinField::changed, this, [this, mother] { ParentalBmiChange(mother); });
    return field;
  };
  auto bmiLabel = [parents](const QString& name, int y) {
    QLabel* label =
        MakeLabel(parents, name, QString(8, u' '), QRect(244, y, 48, 21), Qt::AlignCenter);
    Paint(label, kLightBlue);
    return label;
  };
  MakeLabel(parents, "MotherLabel", "Mother", QRect(8, 42, 60, 21));
  MotherWeight = spin("MotherWeight", 70, 42, true);
  MotherHeight = spin("MotherHeight", 156, 42, true);
  MotherBmi = bmiLabel("MotherBmi", 42);
  MakeLabel(parents, "FatherLabel", "Father", QRect(8, 74, 60, 21));
  FatherWeight = spin("FatherWeight", 70, 74, false);
  FatherHeight = spin("FatherHeight", 156, 74, false);
  FatherBmi = bmiLabel("FatherBmi", 74);

  MakeLabel(page, "NotesLabel", "Notes", QRect(564, 50, 200, 16));
  Notes = new QPlainTextEdit(page);
  Notes->setObjectName("Notes");
  Notes->setGeometry(564, 66, 208, 114);
  Notes->installEventFilter(this);
  // textChanged also catches pasted or dropped text, but setPlainText and clear send it too; hence
  // the test for a filling in progress.
  connect(Notes, &QPlainTextEdit::textChanged, this, [this] {
    if (filling_ == 0 && !LoadingChild) setUnsavedChanges(true);
  });
}

void Tmens_cf_qor::buildParentsPage(QWidget* page) {
  // Builds the group of one parent and hands the created controls back through the pointer
  // arguments, so the same code sets the members of mother and father.
  auto group = [this, page](const QString& prefix, const QString& title, int x, QLineEdit** first,
                            QLineEdit** family, QDateEdit** birth) {
    auto* box = new QGroupBox(title, page);
    box->setObjectName(prefix + "Group");
    box->setGeometry(x, 8, 370, 124);
    *first = MakeLabelledEdit(box, prefix + "FirstName", "First name", 10, 20, 170);
    *family = MakeLabelledEdit(box, prefix + "FamilyName", "Family name", 188, 20, 170);
    MakeLabel(box, prefix + "BirthdateLabel", "Birthdate", QRect(10, 70, 170, 16));
    *birth = MakeDatePicker(box, prefix + "Birthdate", QRect(10, 86, 110, 22));
    // The picker also signals when setParentSerial writes it, which raises filling_ so that
    // loading a child does not mark it as changed.
    connect(*birth, &QDateEdit::dateChanged, this, [this] {
      if (filling_ == 0 && !LoadingChild) setUnsavedChanges(true);
    });
  };
  group("Mother", "Mother/caretaker", 8, &MotherFirstName, &MotherFamilyName, &MotherBirthdate);
  group("Father", "Father/caretaker", 390, &FatherFirstName, &FatherFamilyName, &FatherBirthdate);
}

void Tmens_cf_qor::buildAddressPage(QWidget* page) {
  struct Field {
    const char* name;
    const char* caption;
  };
  // The order is a contract: fillFromChild and childOnScreen list the record's address fields in
  // this same order and match them by index. Reordering one list alone would store a place as a
  // street.
  static constexpr Field kFields[] = {
      {"Street", "Street info"}, {"Place", "Place"},  {"PostalCode", "ZIP/postal code"},
      {"Phone", "Phone number"}, {"Email", "E-Mail"}, {"District", "District"},
      {"Province", "Province"},  {"State", "State"},  {"Country", "Country"}};
  for (size_t k = 0; k < address_.size(); ++k) {
    // Three fields to a row, filled from left to right: k = 5 (District) gives column 2 and row 1,
    // so x = 524 and y = 58.
    const int column = static_cast<int>(k % 3);
    const int row = static_cast<int>(k / 3);
    address_[k] = MakeLabelledEdit(page, kFields[k].name, kFields[k].caption, 8 + 258 * column,
                                   8 + 50 * row, 246);
  }
}

void Tmens_cf_qor::buildTables(QWidget* central) {
  LowerTabs = new QTabWidget(central);
  LowerTabs->setObjectName("LowerTabs");
  LowerTabs->setTabPosition(QTabWidget::South);
  LowerTabs->setGeometry(8, 224, 962, 270);

  visitModel_ = new TextTableModel(&visits_, this);
  // The column is closed to typing in the grid; code that writes to visits_ directly is not held
  // back by this.
  visitModel_->setReadOnlyColumns({VisitColumn::kUnused});
  VisitTable = new VisitGrid(visitModel_);
  VisitTable->setObjectName("VisitTable");
  VisitTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LowerTabs->addTab(VisitTable, "Basic data table");

  noteModel_ = new TextTableModel(&notes_, this);
  std::set<int> unusedNotes;
  // Leaves the note column as the last one that can be typed in: columns from 2 on are read-only.
  for (int c = 2; c < kNoteTableColumns; ++c) unusedNotes.insert(c);
  noteModel_->setReadOnlyColumns(unusedNotes);
  NoteTable = new TextGrid(noteModel_, NoteColumnWidth);
  NoteTable->setObjectName("NoteTable");
  NoteTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LowerTabs->addTab(NoteTable, "Additional clinical data");

  ScrollBar1 = new QScrollBar(Qt::Vertical, central);
  ScrollBar1->setObjectName("ScrollBar1");
  ScrollBar1->setGeometry(974, 224, 18, 244);
  // Row 0 is the heading, so the bar runs from 1 to the last row and its value is directly a table
  // row.
  ScrollBar1->setRange(1, visits_.rowCount() - 1);
  // The bar's range follows the visit rows the grid shows.
  auto followRows = [this] {
    // A smaller range can push the bar's value down and send valueChanged. Raising quietMoves_
    // keeps that from moving the current cells while the model is still changing its rows.
    ++quietMoves_;
    ScrollBar1->setRange(1, std::max(visits_.rowCount() - 1, 1));
    --quietMoves_;
  };
  connect(visitModel_, &QAbstractItemModel::rowsInserted, this, followRows);
  connect(visitModel_, &QAbstractItemModel::rowsRemoved, this, followRows);
  connect(visitModel_, &QAbstractItemModel::modelReset, this, followRows);
  // The bar's position is the current row of both tables. A move of the
  // bar copies nothing into the rows it passes.
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int row) {
    // setCurrentVisitCell and followRows set the bar themselves with quietMoves_ raised; answering
    // them here would move the cells a second time.
    if (quietMoves_ > 0) return;
    setCurrentVisitCell(currentVisitColumn(), row);
    // The grid may have no current column yet; the minimum of 1 puts the cell on the first data
    // column instead of the row heading.
    NoteTable->setCurrentCell(std::max(NoteTable->currentTableColumn(), 1), row);
  });

  connect(VisitTable, &TextGrid::cellEntered, this, &Tmens_cf_qor::VisitCellEntered);
  connect(VisitTable, &VisitGrid::keyTyped, this, &Tmens_cf_qor::WertMensorChange);
  connect(VisitTable, &VisitGrid::deleteRowRequested, this, &Tmens_cf_qor::DeleteRowClick);
  // Edits in the visit grid change measurements, so they lead to a full recomputation, which also
  // sets the change mark.
  connect(visitModel_, &TextTableModel::cellsEdited, this, &Tmens_cf_qor::WertMensorChange);
  // Notes have no part in the indicators: the mark is set and nothing is computed.
  connect(noteModel_, &TextTableModel::cellsEdited, this, [this] { setUnsavedChanges(true); });
  connect(NoteTable, &TextGrid::cellEntered, this, [this](int, int row) {
    if (quietMoves_ > 0) return;
    // The bar follows the note table's row; blocked, it does not send the move back through its
    // own handler.
    const QSignalBlocker quiet(ScrollBar1);
    ScrollBar1->setValue(row);
  });
}

void Tmens_cf_qor::buildIndicatorPanel(QWidget* central) {
  Indicators = new IndicatorPanel(central);
  Indicators->setObjectName("IndicatorPanel");
  Indicators->setFrameShape(QFrame::StyledPanel);
  Indicators->setGeometry(8, 500, 490, 182);
  QFont bold = font();
  bold.setBold(true);
  MakeLabel(Indicators, "PercentileHeading", "Percentile", QRect(150, 4, 190, 16),
            Qt::AlignRight | Qt::AlignVCenter)
      ->setFont(bold);
  MakeLabel(Indicators, "ZScoreHeading", "z-score", QRect(340, 4, 52, 16), Qt::AlignCenter)
      ->setFont(bold);
  Indicators->build({{{{Indicator::kWeightForLength, "WhCaption", "WhBar", "WhPercentile", "WhZ",
                        "WhGraph", LangOr(kWeightForLengthEntry, "Weight/Height")},
                       {Indicator::kLengthForAge, "HaCaption", "HaBar", "HaPercentile", "HaZ",
                        "HaGraph", LangOr(kHeightForAgeEntry, "Height/Age")},
                       {Indicator::kWeightForAge, "WaCaption", "WaBar", "WaPercentile", "WaZ",
                        "WaGraph", LangOr(kWeightForAgeEntry, "Weight/Age")},
                       {Indicator::kBmiForAge, "BmiCaption", "BmiBar", "BmiPercentile", "BmiZ",
                        "BmiGraph", LangOr(kBmiForAgeEntry, "BMI for age")}}},
                     24,
                     30,
                     4,
                     140,
                     104,
                     "BmiValue",
                     QStringLiteral("  0")});
  Paint(Indicators->bmiValue(), kLightBlue);
  // Translates the panel's indicator into the line number ChartClick works with; each case returns
  // at once, so none falls into the next.
  connect(Indicators, &IndicatorPanel::chartRequested, this, [this](Indicator indicator) {
    switch (indicator) {
      case Indicator::kWeightForLength:
        return ChartClick(kWhLine);
      case Indicator::kLengthForAge:
        return ChartClick(kHaLine);
      case Indicator::kWeightForAge:
        return ChartClick(kWaLine);
      case Indicator::kBmiForAge:
        return ChartClick(kBmiLine);
    }
  });
  MakeLabel(Indicators, "Scale", "0        25         50        75        100",
            QRect(148, 138, 170, 16));
  // The text is only a start value: showIndicators sets it after each calculation according to
  // ReferenceSelector.
  ReferenceLabel = MakeLabel(Indicators, "ReferenceLabel",
                             LangOr(kGrowthStandardEntry, "QOR standards"), QRect(4, 160, 300, 16));
}

void Tmens_cf_qor::buildAdditionalPanel(QWidget* central) {
  auto* panel = new QFrame(central);
  panel->setObjectName("AdditionalPanel");
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setGeometry(506, 500, 486, 182);
  QLabel* heading = MakeLabel(panel, "AdditionalHeading",
                              "The following QOR child growth standards are not yet available",
                              QRect(4, 4, 478, 16));
  QFont bold = font();
  bold.setBold(true);
  heading->setFont(bold);
  const char* captions[] = {"MUAC-for-age", "HC-for-age", "TSF-for-age", "SSF-for-age"};
  // Four lines, 30 pixels apart (y = 24, 54, 84, 114), with captions, bars and values disabled.
  // The Graph buttons stay enabled, so a click gets an answer.
  for (int k = 0; k < 4; ++k) {
    const int y = 24 + 30 * k;
    const QString n = QString::number(k + 1);
    MakeLabel(panel, "AdditionalCaption" + n, captions[k], QRect(4, y, 120, 17))->setEnabled(false);
    auto* progress = new QProgressBar(panel);
    progress->setObjectName("AdditionalBar" + n);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->setGeometry(130, y, 150, 17);
    progress->setEnabled(false);
    MakeLabel(panel, "AdditionalPercentile" + n, "  0", QRect(286, y, 40, 17),
              Qt::AlignRight | Qt::AlignVCenter)
        ->setEnabled(false);
    QLabel* z = MakeLabel(panel, "AdditionalZ" + n, QString(), QRect(332, y, 32, 17));
    Paint(z, QColor(192, 192, 192));
    z->setEnabled(false);
    auto* graph = new QPushButton("Graph", panel);
    graph->setObjectName("AdditionalGraph" + n);
    graph->setGeometry(372, y - 4, 64, 25);
    connect(graph, &QPushButton::clicked, this, [] { Dialogs::Inform("Under construction"); });
  }
}

void Tmens_cf_qor::watchTabPageEdits() {
  // The search goes through all levels below the tabs, so it also reaches the line edits inside
  // the date pickers, and typing a date there sets the mark too.
  for (QLineEdit* edit : UpperTabs->findChildren<QLineEdit*>()) {
    edit->installEventFilter(this);
    // A paste with the mouse is a change as well as a key.
    connect(edit, &QLineEdit::textEdited, this, [this] { setUnsavedChanges(true); });
  }
  for (QRadioButton* radio : UpperTabs->findChildren<QRadioButton*>())
    radio->installEventFilter(this);
  // The loop above has reached this box already. Qt keeps a filter once per object and moves it to
  // the front, so events do not arrive twice.
  IdNo->installEventFilter(this);
}

// --- Events ----------------------------------------------------------------------------------

bool Tmens_cf_qor::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowDeactivate: {
      // Only another window of the program taking over is a change of
      // windows; coming back from a message box, a pop-up or another
      // program is no activation.
      const QWidget* now = QApplication::activeWindow();
      // activeWindow is null when another program took over. The result is remembered until the
      // window returns, because FormActivate refills the child list and moves the current cell to
      // row 1, which must not happen after each message box.
      activationPending_ = now != nullptr && now != this && !now->isModal() &&
                           QApplication::activeModalWidget() == nullptr &&
                           QApplication::activePopupWidget() == nullptr;
      break;
    }
    case QEvent::WindowActivate:
      if (activationPending_) {
        // Cleared before the call, since FormActivate may open a question whose closing activates
        // this window again.
        activationPending_ = false;
        FormActivate();
      }
      break;
    default:
      break;
  }
  return QMainWindow::event(event);
}

void Tmens_cf_qor::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The first showing counts as an activation, whatever had the focus before. Later show events,
  // for instance after minimising, do not run it again.
  if (!shownOnce_) {
    shownOnce_ = true;
    FormActivate();
  }
}

void Tmens_cf_qor::closeEvent(QCloseEvent* event) {
  // An accepted close deletes the window and everything typed in it; ignoring the event is what
  // keeps both when the user cancels or the save fails.
  if (!settleUnsavedChanges(true)) {
    event->ignore();
    return;
  }
  event->accept();
}

bool Tmens_cf_qor::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == ListBox1 && type == QEvent::KeyPress) {
    // Moving through the list with the keys loads the child as a click does.
    const int before = ListBox1->currentRow();
    // The filter sees the key before the list does, so the current row is still the old one. The
    // zero timer compares after the list has moved, and a key that leaves the row alone loads
    // nothing.
    QTimer::singleShot(0, this, [this, before] {
      if (ListBox1->currentRow() != before && ListBox1->currentRow() >= 0) ListBox1Click();
    });
    return false;
  }
  if (watched == Notes) {
    if (type == QEvent::KeyPress) setUnsavedChanges(true);
    return false;
  }
  if (watched == IdNo && type == QEvent::FocusOut) {
    // Returning false lets the box handle the loss of focus as usual after the check.
    IdBoxExit();
    return false;
  }
  if (type == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Return works like Tab in the watched fields. The event is consumed, so the field does not
      // act on it as well.
      focusNextChild();
      return true;
    }
  } else if (type == QEvent::KeyRelease) {
    // A key that changes nothing (moving on, a modifier) marks nothing.
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool writes =
        !key->text().isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace;
    // These keys are excluded by name because Qt gives several of them a text: Tab is "\t" and
    // Return "\r", so the test for an empty text would count them as typing.
    if (writes && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
        key->key() != Qt::Key_Escape && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
      setUnsavedChanges(true);
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- Activation, new child, loading ------------------------------------------------------------

void Tmens_cf_qor::FormActivate() {
  // (A pending hand-held command would be carried out here.)
  if (SearchResultPending) {
    // Cleared before any question is asked, so an activation caused by that dialog does not handle
    // the same search result again.
    SearchResultPending = false;
    // An open grid editor still holds its text. Committing it first lets the edit set the mark
    // before the mark is read.
    commitEditing();
    if (unsavedChanges()) {
      // No gives up the typed changes. Yes with a save that fails returns early: the typed child
      // stays and the first child found is not loaded.
      if (Dialogs::Ask(LangOr(kSaveChangesEntry, "Save the changes?"), Dialogs::Buttons::YesNo,
                       Dialogs::Icon::Warning) == Dialogs::Answer::Yes &&
          !SavesubjectClick())
        return;
    }
    // ListBox1Click settles unsaved changes too; with the mark cleared here it does not ask the
    // same question again.
    setUnsavedChanges(false);
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
    ListAll->setEnabled(true);
    if (ListBox1->count() > 0) ListBox1Click();
    return;
  }

  // Filling row 1 and the sex would otherwise reach WertMensorChange while the row is half
  // written. The computation follows once, after the flag is lowered.
  LoadingChild = true;
  setWindowTitle(LangOr(kTitleEntry, "Anthropometry Child") + u' ');
  setCurrentVisitCell(VisitColumn::kDate, 1);
  // Defaults go in only while the first visit has no date, so returning to a window with visits on
  // screen leaves them as typed.
  if (visits_.text(VisitColumn::kDate, 1).isEmpty()) {
    fillFirstRowFromEngine(2);
    (CalcRecord.sex == 'w' ? girl : boy)->setChecked(true);
  }
  LoadingChild = false;
  WertMensorChange();
  // WertMensorChange has just set the mark. It is taken back when the constructor left FillMarker
  // raised, so an untouched new window does not ask to be saved.
  if (FillMarker) setUnsavedChanges(false);
  FillMarker = false;

  refillChildList();
  CheckBox1->setChecked(false);
  FirstName->setFocus();
}

void Tmens_cf_qor::fillFirstRowFromEngine(int weightDecimals) {
  const QDate birth(CalcRecord.birth_year, CalcRecord.birth_month, CalcRecord.birth_day);
  // An impossible date in the record leaves the picker as it is; setDate would get nothing usable.
  if (birth.isValid()) setBirthDate(birth);
  // The cells are written directly into the table, so the scope is needed for the grids to show
  // them; they appear together when it ends.
  const TablesEdit edit(*this);
  visits_.setText(
      VisitColumn::kDate, 1,
      FormatRegionalDate(CalcRecord.visit_year, CalcRecord.visit_month, CalcRecord.visit_day));
  visits_.setText(VisitColumn::kLength, 1, LengthText(CalcRecord.height_x1000));
  // The record holds grams and the table kilograms: 3500 g shows as 3.50 with two decimals and as
  // 3.5 with one.
  visits_.setText(VisitColumn::kWeight, 1,
                  FormatPadded(6, weightDecimals, CalcRecord.weight_g / 1000.0));
  // Starting values of a first row; ChartClick later compares the measure with "l" when it chooses
  // between the WL and WH charts.
  visits_.setText(VisitColumn::kOedema, 1, "n");
  visits_.setText(VisitColumn::kMeasure, 1, "l");
}

void Tmens_cf_qor::NeuePersonClick() {
  // The question has no Cancel here. The method stops only when the user chose to save and the
  // save did not succeed, and then nothing has been cleared.
  if (!settleUnsavedChanges(false)) return;

  ++filling_;
  FirstName->clear();
  FamilyName->clear();
  IdNo->clear();
  // From here on the screen belongs to no stored child, so confirmReplacing asks before a save
  // overwrites a child with the same names and ID.
  loaded_.reset();
  girl->setChecked(true);
  {
    // The emptied tables show with the first row the engine fills.
    const TablesEdit edit(*this);
    EmptyRows(visits_);
    // Row 0 keeps its heading, and only the note column is emptied.
    for (int r = 1; r < notes_.rowCount(); ++r) notes_.setText(kNoteColumn, r, {});
    setWindowTitle(LangOr(kTitleEntry, "Anthropometry Child"));

    // fillFirstRowFromEngine below copies CalcRecord, which still holds the previous child until
    // the defaults are set again.
    SetDefaultEngineInputs();
    for (DecimalSpinField* field : {MotherWeight, MotherHeight, FatherWeight, FatherHeight})
      field->setValue(0);
    Notes->clear();

    // Stays raised to the end of the method: the new date of birth is split into the boxes, but
    // DateBoxChange returns before it reads them back and recomputes.
    FillMarker = true;
    fillFirstRowFromEngine(1);
  }
  DOBunknown->setChecked(false);
  for (QLineEdit* edit : {MotherFirstName, MotherFamilyName, FatherFirstName, FatherFamilyName})
    edit->clear();
  // The current moment as a serial date: whole days since the base plus the milliseconds of today
  // divided by those of a day, so 06:00 adds 0.25.
  const double now =
      kSerialBase.daysTo(Today()) + QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
  setParentSerial(MotherBirthdate, now, &motherBirthFraction_);
  setParentSerial(FatherBirthdate, now, &fatherBirthFraction_);
  for (QLineEdit* edit : address_) edit->clear();
  // Runs after the box was cleared above, so without automatic numbering the ID simply stays
  // empty.
  if (Settings.automatic_child_id) IdNo->setText(QString::number(database_.NextChildId()));
  --filling_;

  WertMensorChange();
  FirstName->setFocus();
  // Has to come last: WertMensorChange sets the mark whatever filling_ says, and a new child would
  // otherwise count as changed.
  setUnsavedChanges(false);
  FillMarker = false;
}

void Tmens_cf_qor::ListBox1Click() {
  QListWidgetItem* item = ListBox1->currentItem();
  if (item == nullptr) return;
  // A copy of the text, because a save during settling refills the list and deletes the item it
  // came from.
  const ChildKey key = item->text();
  if (!settleUnsavedChanges(false)) return;
  if (ListBox1->currentItem() == nullptr || ListBox1->currentItem()->text() != key) {
    // Saving refilled the list: the clicked child is selected again.
    const QList<QListWidgetItem*> found = ListBox1->findItems(key, Qt::MatchExactly);
    // The chosen child is no longer in the list after the save, so there is nothing to load and
    // the screen stays as it is.
    if (found.isEmpty()) return;
    ListBox1->setCurrentItem(found.front());
  }

  UpperTabs->setCurrentIndex(0);
  // Resets the fields before loading, so nothing of the previous child is left if the record
  // cannot be read. It does not ask again, since the changes were settled above.
  NeuePersonClick();

  std::vector<ChildFile::Problem> problems;
  std::optional<ChildRecord> child;
  {
    const TablesEdit edit(*this);
    // Removes the default first row that NeuePersonClick has just written; otherwise it would
    // stand for a visit of a child that cannot be loaded.
    EmptyRows(visits_);
    child = database_.LoadChild(key, &problems);
    if (child) {
      // Toggled boxes and changed dates would otherwise each start a computation on a partly
      // filled form.
      LoadingChild = true;
      fillFromChild(*child);
      LoadingChild = false;
    }
  }
  setCurrentVisitCell(VisitColumn::kDate, 1);
  Indizes_berechnen();
  WertMensorChange();
  // WertMensorChange marks the child as changed even though this was a load, so the mark is
  // cleared after it.
  setUnsavedChanges(false);
  // The child is on screen behind the message.
  if (child && !problems.empty())
    Dialogs::Inform(DescribeProblems(problems), Dialogs::Icon::Warning);
}

void Tmens_cf_qor::fillFromChild(const ChildRecord& child) {
  // Callers also raise LoadingChild and hold a TablesEdit: filling_ alone stops the change mark of
  // single fields, not the recomputation or the drawing of the tables.
  ++filling_;
  FirstName->setText(child.first_name);
  FamilyName->setText(child.family_name);
  IdNo->setText(child.id);
  // Remembers under which names and ID the record is stored. If the user edits them afterwards,
  // this still tells the child's own record from another one.
  loaded_ = StoredIdentity{child.family_name, child.first_name, child.id};
  (child.sex == QLatin1String("m") ? boy : girl)->setChecked(true);
  if (const std::optional<QDate> birth = ReadVisitDate(child.birth_date)) {
    // The picker's signal, or the direct call in setBirthDate when the date is unchanged, fills
    // the boxes. With the marker raised it stops there and does not read them back.
    FillMarker = true;
    setBirthDate(*birth);
    FillMarker = false;
  } else if (!child.birth_date.isEmpty()) {
    Dialogs::Inform(QStringLiteral("\"%1\" is not a valid date.").arg(child.birth_date),
                    Dialogs::Icon::Critical);
  }
  // The two boxes exclude each other through their handlers and the later one wins: a record with
  // both flags set ends as unknown and not estimated.
  CheckBox1->setChecked(child.birth_date_estimated);
  DOBunknown->setChecked(child.birth_date_unknown);
  Notes->setPlainText(child.notes);
  MotherWeight->setValue(child.mother_weight_kg);
  MotherHeight->setValue(child.mother_height_cm);
  FatherWeight->setValue(child.father_weight_kg);
  FatherHeight->setValue(child.father_height_cm);
  MotherFirstName->setText(child.mother_first_name);
  MotherFamilyName->setText(child.mother_family_name);
  setParentSerial(MotherBirthdate, child.mother_birth_date, &motherBirthFraction_);
  FatherFirstName->setText(child.father_first_name);
  FatherFamilyName->setText(child.father_family_name);
  setParentSerial(FatherBirthdate, child.father_birth_date, &fatherBirthFraction_);
  const QString address[] = {child.street,   child.place, child.postal_code,
                             child.phone,    child.email, child.district,
                             child.province, child.state, child.country};
  for (size_t k = 0; k < address_.size(); ++k) address_[k]->setText(address[k]);
  // Visits and notes are stored together in one record per visit; this spreads them over the two
  // tables, whose rows belong together by number.
  FillTables(child.visits, visits_, notes_);
  --filling_;
}

// --- Saving and deleting
// ---------------------------------------------------------------------------

ChildRecord Tmens_cf_qor::childOnScreen() const {
  ChildRecord child;
  // Names and ID identify the child, so trailing blanks are removed here; otherwise "Ana" and "Ana
  // " would look like two children.
  child.family_name = TrimTrailingBlanks(FamilyName->text());
  child.first_name = TrimTrailingBlanks(FirstName->text());
  child.id = TrimTrailingBlanks(IdNo->text());
  // The record uses "f" and "m", while visitContext gives the engine 'w' and 'm'. The letters must
  // not be exchanged between the two.
  child.sex = girl->isChecked() ? QStringLiteral("f") : QStringLiteral("m");
  // The picker is the source, not the typed boxes: while those hold an unreadable date, the last
  // valid one is saved. It is stored even when the date is flagged as unknown.
  const QDate birth = birthdate->date();
  child.birth_date = FormatRegionalDate(birth.year(), birth.month(), birth.day());
  child.birth_date_estimated = CheckBox1->isChecked();
  child.birth_date_unknown = DOBunknown->isChecked();
  child.notes = Notes->toPlainText();
  child.mother_weight_kg = MotherWeight->value();
  child.mother_height_cm = MotherHeight->value();
  child.father_weight_kg = FatherWeight->value();
  child.father_height_cm = FatherHeight->value();
  child.mother_first_name = MotherFirstName->text();
  child.mother_family_name = MotherFamilyName->text();
  // The fraction kept since loading is added again, so saving does not strip the time of day from
  // a stored serial that the picker cannot show.
  child.mother_birth_date = parentSerial(MotherBirthdate, motherBirthFraction_);
  child.father_first_name = FatherFirstName->text();
  child.father_family_name = FatherFamilyName->text();
  child.father_birth_date = parentSerial(FatherBirthdate, fatherBirthFraction_);
  QString* address[] = {&child.street,   &child.place, &child.postal_code,
                        &child.phone,    &child.email, &child.district,
                        &child.province, &child.state, &child.country};
  for (size_t k = 0; k < address_.size(); ++k) *address[k] = address_[k]->text();
  child.visits = VisitsOfTables(visits_, notes_);
  return child;
}

bool Tmens_cf_qor::SavesubjectClick() {
  commitEditing();
  // A child needs at least one of the two names. When both are blank, the family name is asked for
  // before anything else happens.
  if (TrimTrailingBlanks(FamilyName->text()).isEmpty() &&
      TrimTrailingBlanks(FirstName->text()).isEmpty()) {
    const std::optional<QString> name =
        Dialogs::AskText(QString(), LangOr(kFamilyNamePromptEntry, "Family name:"), QString());
    if (!name) return false;
    FamilyName->setText(*name);
    if (name->isEmpty()) return false;
    // Starts over with the name in its box. A name of blanks only is not empty here but is after
    // trimming, so the question comes again.
    return SavesubjectClick();
  }

  // The questions come before the tables are touched, and the one about notes has to precede
  // RemoveEmptyVisitRows. The first refusal ends the save and skips the remaining questions.
  if (!confirmReplacing(childOnScreen()) || !confirmNotesWithoutVisit() ||
      !confirmUnstorableCharacters(childOnScreen()))
    return false;  // the typed child stays on screen, unsaved
  {
    const TablesEdit edit(*this);
    RemoveEmptyVisitRows(visits_, notes_);
  }
  // Gathered anew, because the rows removed just above change which visits the record contains.
  const ChildRecord child = childOnScreen();
  if (!database_.SaveChild(child)) return false;  // the database said why

  // Refilling clears the selection, so the line number is kept and limited to the new length.
  // Setting the row by code sends no itemClicked, so this loads no child.
  const int selected = ListBox1->currentRow();
  showStoredChild(child);
  refillChildList();
  // Comes after showStoredChild, whose recomputation sets the mark again.
  setUnsavedChanges(false);
  if (selected >= 0 && ListBox1->count() > 0)
    ListBox1->setCurrentRow(std::min(selected, ListBox1->count() - 1));
  return true;
}

namespace {

// Family name, first name and ID as the file holds them: the save compares
// them without trailing blanks, in the form the code page gives them.
QString StoredKeyText(const QString& text) { return Cp1252StoredForm(TrimTrailingBlanks(text)); }

}  // namespace

// Both sides are compared in stored form, so a difference that disappears in the file, such as a
// trailing blank, does not make the child a stranger to its own record. A child renamed to an
// unused identity passes without a question.
bool Tmens_cf_qor::confirmReplacing(const ChildRecord& child) {
  const StoredIdentity identity{StoredKeyText(child.family_name), StoredKeyText(child.first_name),
                                StoredKeyText(child.id)};
  // The child loaded from the list replaces its own record.
  if (loaded_ &&
      StoredIdentity{StoredKeyText(loaded_->family_name), StoredKeyText(loaded_->first_name),
                     StoredKeyText(loaded_->id)} == identity)
    return true;
  // Nothing stored would be overwritten, so there is nothing to ask.
  if (!database_.ContainsSameChild(child)) return true;
  const QString question =
      LangOr(kIdExistsEntry, "A child with this ID is stored already.") + u'\n' +
      QStringLiteral("Replace the stored child %1 and all of its visits?")
          .arg(MakeChildKey(identity.family_name, identity.first_name, identity.id).trimmed());
  return Dialogs::Ask(question, Dialogs::Buttons::YesNoSafe, Dialogs::Icon::Warning) ==
         Dialogs::Answer::Yes;
}

// Checks the texts against code page 1252. The user sees what each such character would become and
// decides; an answer other than OK stops the save.
bool Tmens_cf_qor::confirmUnstorableCharacters(const ChildRecord& child) {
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

bool Tmens_cf_qor::confirmNotesWithoutVisit() {
  // Collects table row numbers as the user counts them, the first visit being 1. Entries in other
  // columns do not make a visit: a row with a note and just an oedema letter is listed too.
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

// Reads the child back and fills the window from it, so the screen shows what the file returned,
// including characters changed by the code page.
void Tmens_cf_qor::showStoredChild(const ChildRecord& saved) {
  const StoredIdentity identity{StoredKeyText(saved.family_name), StoredKeyText(saved.first_name),
                                StoredKeyText(saved.id)};
  // Set before reading back, so even when the method leaves early the next save recognises this
  // child as its own record and does not ask.
  loaded_ = identity;
  const std::optional<ChildRecord> stored =
      database_.LoadChild(MakeChildKey(saved.family_name, saved.first_name, saved.id));
  // Another child whose list line reads the same (blanks inside a name) is
  // not this one: the screen then keeps what was typed.
  if (!stored || StoredIdentity{stored->family_name, stored->first_name, stored->id} != identity)
    return;
  // The user's place in the table is noted before the rows are emptied and filled again.
  const int column = currentVisitColumn();
  const int row = currentVisitRow();
  {
    const TablesEdit edit(*this);
    // Both tables are emptied, or rows beyond the stored visits would keep their old visits and
    // notes.
    EmptyRows(visits_);
    EmptyRows(notes_);
    LoadingChild = true;
    fillFromChild(*stored);
    LoadingChild = false;
  }
  // The save may have removed rows: a cell in row 8 of a table that now has 6 rows, heading
  // included, moves to row 5.
  setCurrentVisitCell(column, std::min(row, visits_.rowCount() - 1));
  Indizes_berechnen();
  WertMensorChange();
}

void Tmens_cf_qor::DeleteSubjectClick() {
  QListWidgetItem* item = ListBox1->currentItem();
  // A list can have a current line that is not selected. Deleting needs a visible selection, and
  // it is that line which is deleted, whatever child is on screen.
  if (item == nullptr || !item->isSelected()) {
    Dialogs::Inform(LangOr(kSelectChildEntry, "Please select a child first."));
    return;
  }
  // Copied because refilling the list below deletes the item.
  const ChildKey key = item->text();
  const QString question = LangOr(kDeleteChildEntry, "Delete the child") + u' ' + key +
                           LangOr(kDeleteChildTailEntry, "?");
  if (Dialogs::Ask(question, Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) !=
      Dialogs::Answer::Yes)
    return;
  database_.DeleteChild(key);
  // The list is read again first, so the form is reset with the deleted child already gone from
  // the choices.
  refillChildList();
  NeuePersonClick();
}

void Tmens_cf_qor::ListAllClick() { refillChildList(); }

void Tmens_cf_qor::ExitClick() {
  // closeEvent settles once more; after this call it finds no changes, so the user sees a single
  // question.
  if (!settleUnsavedChanges(true)) return;
  setUnsavedChanges(false);
  close();
}

bool Tmens_cf_qor::settleUnsavedChanges(bool withCancel) {
  // Text in an open grid editor is neither in the tables nor marked yet; without the commit it
  // could be lost without a question.
  commitEditing();
  if (!unsavedChanges()) return true;
  const Dialogs::Answer answer = Dialogs::Ask(
      LangOr(kSaveChangesEntry, "Save the changes?"),
      withCancel ? Dialogs::Buttons::YesNoCancel : Dialogs::Buttons::YesNo, Dialogs::Icon::Warning);
  if (answer == Dialogs::Answer::Cancel) return false;
  // A save that did not happen (no name given, the file could not be
  // written) keeps the child on the screen.
  if (answer == Dialogs::Answer::Yes && !SavesubjectClick()) return false;
  // After No the typing is still in the controls, but no longer counts as unsaved. The caller is
  // expected to replace the child or close the window next.
  setUnsavedChanges(false);
  return true;
}

void Tmens_cf_qor::commitEditing() {
  VisitTable->commitEditing();
  NoteTable->commitEditing();
}

void Tmens_cf_qor::refillChildList() {
  // Clearing deletes the list items and the current line. Callers must not keep item pointers
  // across this call and have to restore a selection themselves.
  const QSignalBlocker quiet(ListBox1);
  ListBox1->clear();
  ListBox1->addItems(database_.ListChildren());
  ListAll->setEnabled(false);
}

void Tmens_cf_qor::IdBoxExit() {
  // Stored IDs have no trailing blanks.
  const QString id = TrimTrailingBlanks(IdNo->text());
  // The loaded child's own ID is no clash.
  if (loaded_ && !loaded_->id.isEmpty() && id == loaded_->id) return;
  // A notice only: the typed ID stays, and the decision about replacing a stored child is made in
  // confirmReplacing when saving.
  if (database_.ChildIdExists(id))
    Dialogs::Inform(LangOr(kIdExistsEntry, "A child with this ID is stored already."));
}

// --- Date of birth
// -----------------------------------------------------------------------------------

void Tmens_cf_qor::setBirthDate(const QDate& date) {
  if (!date.isValid()) return;
  // QDateEdit sends dateChanged only for a different date. Setting the same one would leave old
  // text in the boxes, so the handler is called directly.
  if (birthdate->date() == date) {
    birthdateChange();  // the boxes still follow it
  } else {
    birthdate->setDate(date);
  }
}

void Tmens_cf_qor::splitBirthdateIntoBoxes() {
  // The former value is put back instead of false, because fillFromChild and NeuePersonClick
  // arrive here with the marker already raised and need it to stay so.
  const bool was = FillMarker;
  FillMarker = true;
  BirthGroup->splitDate();
  FillMarker = was;
}

void Tmens_cf_qor::birthdateChange() {
  // The path from the picker: its date goes into the boxes, then DateBoxChange reads them back and
  // recomputes, unless FillMarker is raised.
  splitBirthdateIntoBoxes();
  DateBoxChange();
}

void Tmens_cf_qor::DateBoxChange() {
  // Returns when the window itself writes the boxes, which ends the circle of picker, boxes and
  // picker.
  if (FillMarker) return;
  FillMarker = true;
  const std::optional<QDate> date = BirthGroup->readTypedDate();
  FillMarker = false;
  // A date that is incomplete or not readable yet changes nothing: picker and indicators keep the
  // last valid one while the user goes on typing.
  if (!date) return;
  {
    // Without the blocker the picker would split its date into the boxes again, in the middle of
    // the user's typing.
    const QSignalBlocker quiet(birthdate);
    birthdate->setDate(*date);
  }
  WertMensorChange();
}

void Tmens_cf_qor::setBirthControlsEnabled(bool enabled) {
  BirthGroup->setDateControlsEnabled(enabled);
  // An estimated birthday has no day to type, so the day box stays off when the other date
  // controls are enabled.
  if (enabled && CheckBox1->isChecked()) b_day->setEnabled(false);
}

void Tmens_cf_qor::CheckBox1Click() {
  if (CheckBox1->isChecked()) {
    // Clearing the unknown box next runs its handler, which enables the date controls;
    // setBirthControlsEnabled then turns the day box off again because this box is checked.
    b_day->setEnabled(false);
    DOBunknown->setChecked(false);
  } else {
    b_day->setEnabled(!DOBunknown->isChecked());
  }
  if (!LoadingChild) DateBoxChange();
}

void Tmens_cf_qor::DOBunknownClick() {
  if (DOBunknown->isChecked()) {
    // Runs CheckBox1Click, which leaves the day box disabled because the unknown box is already
    // checked; the next line then disables the date controls.
    CheckBox1->setChecked(false);
    setBirthControlsEnabled(false);
  } else {
    setBirthControlsEnabled(true);
  }
  if (!LoadingChild) WertMensorChange();
}

QDate Tmens_cf_qor::birthDate() const { return birthdate->date(); }

bool Tmens_cf_qor::birthDateUnknown() const { return DOBunknown->isChecked(); }

double Tmens_cf_qor::parentSerial(const QDateEdit* picker, double fraction) const {
  // The inverse of setParentSerial: whole days from the picker plus the fraction kept beside it.
  return static_cast<double>(kSerialBase.daysTo(picker->date())) + fraction;
}

void Tmens_cf_qor::setParentSerial(QDateEdit* picker, double serial, double* fraction) {
  // Splits the serial into a day for the picker and a fraction to keep: 36526.25 gives 1 January
  // 2000 and 0.25. Floor also works below zero: -1.25 gives day -2 and 0.75. A value that is not
  // finite counts as day 0.
  const double days = std::isfinite(serial) ? std::floor(serial) : 0;
  // Keeps the conversion to an integer and the date arithmetic in range. A serial cut off here
  // also loses its fraction, which would belong to another day.
  const double clamped = std::clamp(days, -600000.0, 2900000.0);
  *fraction = std::isfinite(serial) && days == clamped ? serial - days : 0;
  ++filling_;
  picker->setDate(kSerialBase.addDays(static_cast<qint64>(clamped)));
  --filling_;
}

// --- Parental BMI
// ----------------------------------------------------------------------------------------

void Tmens_cf_qor::ParentalBmiChange(bool mother) {
  DecimalSpinField* weight = mother ? MotherWeight : FatherWeight;
  DecimalSpinField* height = mother ? MotherHeight : FatherHeight;
  QLabel* label = mother ? MotherBmi : FatherBmi;
  // Compares in whole tenths, since 0.1 has no exact binary form and a direct comparison could
  // fail.
  auto tenths = [](DecimalSpinField* field) { return std::lround(field->value() * 10); };
  if (std::labs(tenths(weight)) == 1 || std::labs(tenths(height)) == 1) {
    // The first click on an up button from 0 gives the usual values.
    const QSignalBlocker quietWeight(weight);
    const QSignalBlocker quietHeight(height);
    // Both fields of this parent are set: one step up from 0 gives 0.1, a tenth of 1, and the
    // mother becomes 60 kg and 165 cm, with a BMI of 22.0. The blocked signals keep this method
    // from being entered again.
    weight->setValue(mother ? 60 : 70);
    height->setValue(mother ? 165 : 175);
  }
  const double w = weight->value();
  const double h = height->value();
  const long wr = std::lround(w);
  const long hr = std::lround(h);
  // Rounded values are tested, so 0.4 counts as not entered, and a height of 0 does not reach the
  // division. Equal rounded values leave the label blank as well.
  if (wr != 0 && hr != 0 && wr != hr) {
    label->setText(FormatPadded(3, 1, w / (h / 100 * (h / 100))));
  } else {
    label->setText(QString(8, u' '));
  }
  if (filling_ == 0 && !LoadingChild) setUnsavedChanges(true);
}

// --- Visit indicators
// ------------------------------------------------------------------------------------

VisitContext Tmens_cf_qor::visitContext() const {
  VisitContext context;
  // The engine's letter for a girl is 'w', not the "f" of the stored record.
  context.sex = girl->isChecked() ? 'w' : 'm';
  context.birth = birthdate->date();
  context.birth_unknown = DOBunknown->isChecked();
  return context;
}

void Tmens_cf_qor::WertMensorChange() {
  // Loading code lowers the flag and then calls this once for the finished form.
  if (LoadingChild) return;
  const int row = currentVisitRow();
  const VisitContext context = visitContext();

  // 9-character dates are repaired in place; any other unreadable text
  // stays as typed and gives an unknown age.
  const QString text = visits_.text(VisitColumn::kDate, row);
  std::optional<QDate> visit = ReadVisitDate(text);
  if (!visit && text.size() == 9) {
    if (const std::optional<QString> repaired = RepairNineCharacterDate(text)) {
      // Written through the model, so the grid shows the repaired date at once.
      visitModel_->setText(VisitColumn::kDate, row, *repaired);
      visit = ReadVisitDate(*repaired);
    }
  }
  // An age of -1 stands for unknown; the same value is used when a chart is opened.
  CalcRecord.age_days = visit ? VisitAge(*visit, context) : -1;
  FillMeasurements(visits_, row, kMissingScaled);
  CalcRecord.sex = context.sex;
  CalcRecord.birth_day = static_cast<uint16_t>(context.birth.day());
  CalcRecord.birth_month = static_cast<uint16_t>(context.birth.month());
  CalcRecord.birth_year = static_cast<uint16_t>(context.birth.year());
  // Without a readable visit date the record keeps the one of an earlier calculation; the age set
  // above is what tells that this row has none.
  if (visit) {
    CalcRecord.visit_day = static_cast<uint16_t>(visit->day());
    CalcRecord.visit_month = static_cast<uint16_t>(visit->month());
    CalcRecord.visit_year = static_cast<uint16_t>(visit->year());
  }
  // Takes its input from the shared CalcRecord, so sex, age, dates and measurements have to be in
  // place before this call.
  CalculateIndicators();
  showIndicators();

  Indizes_berechnen();
  // Set on each completed run, also one that no typing caused. Code that just loads or activates
  // has to clear the mark after calling this.
  setUnsavedChanges(true);
  // Typing ends a movement by arrow keys, so the next cell entered takes values from the row above
  // again.
  VisitTable->arrowNavigation = false;
}

void Tmens_cf_qor::showIndicators() {
  Indicators->show(CalcRecord);
  // The captions of two lines are handed over with the age label; the BMI caption and the
  // reference are set afterwards.
  AgeLabel(AgeText, Indicators->bmiValue(), Indicators->caption(Indicator::kLengthForAge),
           Indicators->caption(Indicator::kWeightForLength));
  Indicators->caption(Indicator::kBmiForAge)->setText(LangOr(kBmiForAgeEntry, "BMI for age"));
  ReferenceLabel->setText(ReferenceSelector == kReferenceNchs
                              ? LangOr(kNchsEntry, "NCHS reference")
                              : LangOr(kGrowthStandardEntry, "QOR standards"));
}

namespace {

// What the growth chart reads from this window while it draws. A child
// object, so the chart learns when the window goes away.
class AssessmentChartSource : public QObject, public ChartVisitSource {
 public:
  explicit AssessmentChartSource(Tmens_cf_qor* window) : QObject(window), window_(window) {}
  const TextTable& visitTable() const override { return window_->visitTable(); }
  int currentRow() const override { return window_->currentVisitRow(); }
  QDate birthDate() const override {
    // A null date tells the chart that the birthday is unknown, although the picker still holds
    // some date.
    return window_->birthDateUnknown() ? QDate() : window_->birthDate();
  }

 private:
  Tmens_cf_qor* window_;
};

}  // namespace

void Tmens_cf_qor::ChartClick(int line) {
  const int row = currentVisitRow();
  // Trimmed, so that a blank typed beside the letter does not change the choice of chart.
  const QString measure = visits_.text(VisitColumn::kMeasure, row).trimmed();
  switch (line) {
    case kWaLine:
      ChartCode = "WA";
      break;
    case kHaLine:
      ChartCode = "HA";
      break;
    case kBmiLine:
      ChartCode = "BMI";
      break;
    default:
      // Only this line depends on the measure: "l" gives WL, but with the NCHS reference, or with
      // another or no measure, the chart is WH.
      ChartCode = measure == QLatin1String("l") && ReferenceSelector != kReferenceNchs
                      ? QStringLiteral("WL")
                      : QStringLiteral("WH");
      break;
  }
  const VisitContext context = visitContext();
  const std::optional<QDate> visit = ReadVisitDate(visits_.text(VisitColumn::kDate, row));
  // CalcRecord is shared and may hold another calculation, so the values of the current row are
  // written into it again before the chart opens.
  CalcRecord.sex = context.sex;
  CalcRecord.age_days = visit ? VisitAge(*visit, context) : -1;
  auto scaled = [&](int column) {
    const double value = ParseReal(visits_.text(column, row));
    // The record holds thousandths: 65.5 becomes 65500 and 7.25 becomes 7250.
    return static_cast<int32_t>(RoundHalfEven(value * 1000));
  };
  CalcRecord.weight_g = scaled(VisitColumn::kWeight);
  CalcRecord.height_x1000 = scaled(VisitColumn::kLength);
  // An empty measure leaves the position of the last calculation in the record; the test also
  // keeps at(0) off an empty string.
  if (!measure.isEmpty()) CalcRecord.position = measure.at(0).toLatin1();
  ChartMode = "multi";
  ActiveModule = "ia";
  // Made once and used for later charts; as a child of the window it is deleted with it.
  if (chartSource_ == nullptr) chartSource_ = new AssessmentChartSource(this);
  OpenGrowthChart(static_cast<AssessmentChartSource*>(chartSource_));
  if (QListWidgetItem* item = ListBox1->currentItem(); item && item->isSelected())
    setWindowTitle(LangOr(kTitleEntry, "Anthropometry Child") + u' ' + item->text());
  LowerTabs->setCurrentIndex(0);
}

void Tmens_cf_qor::Indizes_berechnen() {
  // The columns are computed directly in the table; the scope lets the grid show the new values
  // when it closes.
  const TextTableModel::EditScope edit(*visitModel_);
  ComputeIndicatorColumns(visits_, visitContext());
}

// --- The visit table
// --------------------------------------------------------------------------------

void Tmens_cf_qor::VisitCellEntered(int column, int row) {
  // Moves made by the code end here, so that loading a child or moving the scroll bar does not
  // copy values into the rows.
  if (quietMoves_ > 0) return;
  {
    const TextTableModel::EditScope edit(*visitModel_);
    // The flag counts for one move: an arrow key enters the cell and copies nothing, while other
    // ways in take values from the row above.
    if (VisitTable->arrowNavigation) {
      VisitTable->arrowNavigation = false;
    } else {
      CopyFromRowAbove(visits_, column, row);
    }
    NormaliseVisitDates(visits_);
  }
  // Runs after the scope has closed, on the copied and normalised row. A row without a date
  // computes nothing, so the panel keeps the indicators of the row before.
  if (HasVisitDate(visits_, row)) WertMensorChange();
  // Column 11 opens the motor milestones window once it exists; until then
  // landing there only uses up the no-milestones flag.
  if (column == VisitColumn::kMilestones) VisitTable->noMilestones = false;
  const QSignalBlocker quiet(ScrollBar1);
  ScrollBar1->setValue(row);
}

void Tmens_cf_qor::Zeile_einfuegenClick() {
  commitEditing();
  {
    // Both tables change inside one scope, because a note belongs to its visit by row number
    // alone.
    const TablesEdit edit(*this);
    InsertVisitRow(visits_, notes_, currentVisitRow());
  }
  setUnsavedChanges(true);
}

void Tmens_cf_qor::DeleteRowClick() {
  commitEditing();
  // Taken before the deletion, because the grid may move its current cell when rows go.
  const int column = currentVisitColumn();
  const int row = currentVisitRow();
  {
    const TablesEdit edit(*this);
    DeleteVisitRow(visits_, notes_, row);
  }
  // Stays on the same row number, now holding the next visit, or goes to the last row when the
  // table has become shorter.
  setCurrentVisitCell(column, std::min(row, visits_.rowCount() - 1));
  setUnsavedChanges(true);
}

void Tmens_cf_qor::SortString() {
  commitEditing();
  SortOutcome outcome;
  {
    const TablesEdit edit(*this);
    // The leading colons call the free function; without them the method would call itself. Both
    // tables are passed, so the notes move with their visits.
    outcome = ::SortString(visits_, notes_);
  }
  // Sorting needs readable dates. The first one that fails is named, and the indicator columns are
  // left alone.
  if (!outcome.sorted) {
    Dialogs::Inform(QStringLiteral("\"%1\" is not a valid date.").arg(outcome.unreadable),
                    Dialogs::Icon::Critical);
    return;
  }
  Indizes_berechnen();
}

// quietMoves_ is raised while the edit scopes of both models are open, so current cells that move
// as rows change are not taken for the user's moves.
Tmens_cf_qor::TablesEdit::TablesEdit(Tmens_cf_qor& window)
    : quiet_(window.quietMoves_), visits_(*window.visitModel_), notes_(*window.noteModel_) {}

// The empty scope is the whole work: opening and closing it makes both grids show what was written
// directly into the tables.
void Tmens_cf_qor::visitTableChanged() { const TablesEdit edit(*this); }

int Tmens_cf_qor::currentVisitRow() const { return VisitTable->currentTableRow(); }

int Tmens_cf_qor::currentVisitColumn() const { return VisitTable->currentTableColumn(); }

void Tmens_cf_qor::setCurrentVisitCell(int column, int row) {
  // Both the grid's cellEntered and the bar's valueChanged return at once while this is raised. It
  // is a counter, so the call may stand inside another quiet scope.
  ++quietMoves_;
  VisitTable->setCurrentCell(column, row);
  ScrollBar1->setValue(row);
  --quietMoves_;
}

// The mark has no variable of its own. Disabling the action for another reason would make the
// window forget that something was typed.
bool Tmens_cf_qor::unsavedChanges() const { return SaveSubject->isEnabled(); }

void Tmens_cf_qor::setUnsavedChanges(bool changed) { SaveSubject->setEnabled(changed); }

void Tmens_cf_qor::showGeographicPage(bool shown) {
  // The page is hidden, not removed, so indexOf still finds it when it is to be shown again.
  UpperTabs->setTabVisible(UpperTabs->indexOf(UpperTabs->findChild<QWidget*>("Geographic")), shown);
}
