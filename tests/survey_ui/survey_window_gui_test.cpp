// The survey window as a user works it: typing a survey with the key rules
// and auto-fill, saving and opening it again, the variable view, paste,
// row and variable commands, and two windows with their own files and
// references at once.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <cstring>

#include "common/file_replacement.h"
#include "common/language_entries.h"
#include "survey/survey_editing.h"
#include "survey/survey_file.h"
#include "survey_window_support.h"
#include "widgets/birth_date_box.h"
#include "widgets/date_text_editor.h"

namespace survey_ui_test {
namespace {

class SurveyWindow : public SurveyWindowTest {
 protected:
  // One child typed into row `row` the way a user does, Enter after the
  // height.
  void typeChild(int row, const char* sex, const char* birth, const char* kg, const char* cm) {
    enter(Sex, row, sex);
    enter(BirthDate, row, birth);
    enter(Weight, row, kg);
    enter(Oedema, row, "n");
    enter(Measure, row, "l");
    go(Height, row);
    type(cm);
    press(Qt::Key_Return);
  }
  QString saveAs(const QString& name) {
    const QString path = folder.file(name);
    dialogs.expectSaveFile(path);
    EXPECT_TRUE(window->files().save());
    return path;
  }
};

TEST_F(SurveyWindow, OpeningState) {
  open();
  EXPECT_EQ(ActiveModule, "ns");
  EXPECT_EQ(window->windowTitle(), "Nutritional Survey  (0 records)");
  EXPECT_EQ(cell(SurveyDate, 1), "17.02.2006");
  for (int c : {Cluster, Team, Id, Household}) EXPECT_EQ(cell(c, 1), "1");
  EXPECT_EQ(cell(Height, 0), "Height (cm)");
  EXPECT_EQ(cell(EstimatedBirthDate, 0), "EDOB");
  EXPECT_EQ(window->table().columnCount(), 40);
  EXPECT_FALSE(window->unsaved());
  EXPECT_FALSE(action("toolSave")->isEnabled());
  // The companions' commands; the hand-held ones only with the program.
  EXPECT_TRUE(action("actionImport")->isEnabled());
  EXPECT_TRUE(action("actionOptions")->isEnabled());
  EXPECT_TRUE(get<QPushButton>("buttonFilter")->isEnabled());
  EXPECT_EQ(get<QPushButton>("buttonFilter")->text(), "Filter");
  for (int k = 1; k <= 6; ++k)
    EXPECT_FALSE(action(QStringLiteral("Handheld%1").arg(k).toLatin1().constData())->isVisible());
  EXPECT_EQ(get<QWidget>("chartPicture")->size(), QSize(449, 345));
  SaveScreenshot(window, "survey_window_new");
  // The results page draws weight-for-height at once: an empty survey has
  // too few children for it.
  dialogs.expectInform("Too few children");
  get<QTabWidget>("PageControl1")->setCurrentIndex(1);
  SaveScreenshot(window, "survey_window_results_page");
}

TEST_F(SurveyWindow, TypingASurveyWithTheKeyRulesAndAutoFill) {
  open();
  typeChild(1, "2", "15032005", "7.5", "66.5");
  EXPECT_EQ(cell(Sex, 1), "f");
  EXPECT_EQ(cell(BirthDate, 1), "15.03.2005");
  EXPECT_EQ(cell(Weight, 1), "7,5");  // "." typed under a comma locale
  EXPECT_EQ(cell(Height, 1), "66,5");
  EXPECT_FALSE(cell(Whz, 1).isEmpty());
  EXPECT_FALSE(cell(Months, 1).isEmpty());
  EXPECT_EQ(cell(Flag, 1), "0");
  // Enter after the height started row 2 with the next ID and the same
  // cluster, team and survey date.
  EXPECT_EQ(grid()->currentTableRow(), 2);
  EXPECT_EQ(grid()->currentTableColumn(), SurveyDate);
  EXPECT_EQ(cell(Id, 2), "2");
  EXPECT_EQ(cell(Household, 2), "2");
  EXPECT_EQ(cell(Cluster, 2), "1");
  EXPECT_EQ(cell(SurveyDate, 2), "17.02.2006");
  EXPECT_TRUE(window->unsaved());
  EXPECT_TRUE(action("toolSave")->isEnabled());

  // A refused key: its message, and a blank instead, which the next key
  // trims away.
  dialogs.expectInform(Lang(859));
  go(Sex, 2);
  type("x");
  EXPECT_EQ(cell(Sex, 2), " ");
  press(Qt::Key_Return);
  EXPECT_EQ(cell(Sex, 2), "");
  // The right arrow after the height moves on as Enter does.
  go(Height, 1);
  press(Qt::Key_Right);
  EXPECT_EQ(grid()->currentTableRow(), 2);
  EXPECT_EQ(grid()->currentTableColumn(), SurveyDate);
  // Escape takes back what was typed, also in the row shown meanwhile.
  go(Weight, 1);
  type("3");
  EXPECT_EQ(cell(Weight, 1), "3");
  press(Qt::Key_Escape);
  EXPECT_EQ(cell(Weight, 1), "7,5");
  EXPECT_EQ(cell(Flag, 1), "0");
  typeChild(2, "1", "01062004", "9,8", "76");
  EXPECT_EQ(cell(Sex, 2), "m");
  // The panel shows the row.
  EXPECT_EQ(get<QLabel>("WaZ")->text().trimmed().isEmpty(), false);
  SaveScreenshot(window, "survey_window_typed");

  // Enter after the second height started row 3, which holds only what
  // auto-fill wrote: the window keeps it for typing, the file does not.
  EXPECT_EQ(grid()->currentTableRow(), 3);
  EXPECT_EQ(cell(Id, 3), "3");
  // Saved and opened again in a new window.
  const QString path = saveAs("typed");
  EXPECT_EQ(cell(Id, 3), "3");
  const QByteArray saved = ReadBytes(path + ".qns");
  EXPECT_EQ(saved.left(saved.indexOf('\xA5')).count("\r\n"), 4) << saved.toStdString();
  EXPECT_FALSE(window->unsaved());
  EXPECT_EQ(window->windowTitle(), "Nutritional Survey " + path + ".qns (2 records)");
  EXPECT_TRUE(QFile::exists(folder.file("typed.qns")));
  EXPECT_EQ(path + ".qns", window->document().fileName);
  open();
  dialogs.expectOpenFile(folder.file("typed.qns"));
  // The first window still has it open.
  dialogs.expectInform(QStringLiteral("opened read-only"));
  window->files().openSurvey();
  EXPECT_EQ(cell(Sex, 1), "f");
  EXPECT_EQ(cell(Weight, 2), "9,8");
  EXPECT_EQ(cell(Id, 2), "2");
  EXPECT_FALSE(cell(Waz, 2).isEmpty());
  for (int c : {SurveyDate, Cluster, Team, Id, Household}) EXPECT_TRUE(cell(c, 3).isEmpty()) << c;
  EXPECT_FALSE(window->unsaved());
  EXPECT_EQ(Settings.recent_survey_1, folder.file("typed.qns"));
  EXPECT_EQ(action("actionRecent1")->text(), "&1 " + folder.file("typed.qns"));
  EXPECT_TRUE(window->windowTitle().contains("typed.qns (2 records)"));
  SaveScreenshot(window, "survey_window_reopened");
}

// Only a row that holds just what auto-fill wrote is left out of the file,
// the export and the sort; it stays in the window for typing. Every row
// where the user typed is kept: households listed ahead of the visit
// (cluster, team, ID, household, no sex yet), a row auto-fill started and
// the user typed into, and one typed with the very texts auto-fill writes.
TEST_F(SurveyWindow, OnlyARowNobodyTypedIntoIsLeftOutOfTheFile) {
  const struct {
    const char* name;
    char decimal;
    const char* dateFormat;
  } locales[] = {{"C", '.', "%Y-%m-%d"},
                 {"en_US", '.', "%m/%d/%y"},
                 {"en_GB", '.', "%d/%m/%y"},
                 {"de_DE", ',', "%d.%m.%Y"}};
  for (const auto& locale : locales) {
    SCOPED_TRACE(locale.name);
    DetectRegionalFormatsFrom(QLatin1Char(locale.decimal), QString::fromLatin1(locale.dateFormat));
    open();
    const QString today = FormatRegionalDate(2006, 2, 17);
    ASSERT_EQ(cell(SurveyDate, 1), today);
    typeChild(1, "f", FormatRegionalDate(2005, 3, 15).toLatin1().constData(), "7.5", "66.5");
    // Enter after the height started row 2; its household is typed.
    ASSERT_EQ(cell(Id, 2), "2");
    enter(Household, 2, "7");
    // Row 3 lists a household ahead: cluster, team, ID, household.
    enter(Cluster, 3, "4");
    enter(Team, 3, "2");
    enter(Id, 3, "16");
    enter(Household, 3, "9");
    // Enter after row 3's height starts row 4, which nobody types into.
    go(Height, 3);
    press(Qt::Key_Return);
    ASSERT_EQ(grid()->currentTableRow(), 4);
    ASSERT_EQ(cell(Id, 4), "17");
    ASSERT_EQ(cell(Household, 4), "10");
    // Row 5 typed with the texts auto-fill wrote into row 4.
    enter(Cluster, 5, "4");
    enter(Team, 5, "2");
    enter(Id, 5, "17");
    enter(Household, 5, "10");

    // Sorted by sex the empty ones come first; row 4 keeps its place.
    go(Sex, 1);
    dialogs.expectAsk(Lang(934) + " Sex", Dialogs::Answer::Yes);
    push("SortButton");
    EXPECT_EQ(QStringList({cell(Id, 1), cell(Id, 2), cell(Id, 3), cell(Id, 4), cell(Id, 5)}),
              QStringList({"2", "16", "17", "17", "1"}));
    EXPECT_EQ(cell(Sex, 5), "f");
    EXPECT_EQ(cell(Household, 3), "10");
    EXPECT_EQ(cell(Household, 4), "10");
    const QString exported = SpreadsheetExport(window->document().survey, "Reference: x");
    EXPECT_EQ(exported.count(QLatin1Char('\n')), 6) << exported.toStdString();

    SaveScreenshot(window, QStringLiteral("survey_window_autofilled_%1").arg(locale.name));
    const QString path = saveAs(QStringLiteral("listed_%1").arg(locale.name));
    // The row stays for typing.
    EXPECT_EQ(cell(Id, 4), "17");
    const QByteArray saved = ReadBytes(path + ".qns");
    EXPECT_EQ(saved.left(saved.indexOf('\xA5')).count("\r\n"), 6) << saved.toStdString();

    // Reopened in a window of its own once this one has let go of the file.
    delete window.data();
    open();
    dialogs.expectOpenFile(path + ".qns");
    window->files().openSurvey();
    EXPECT_EQ(QStringList({cell(Id, 1), cell(Id, 2), cell(Id, 3), cell(Id, 4), cell(Id, 5)}),
              QStringList({"2", "16", "17", "1", ""}));
    EXPECT_EQ(QStringList({cell(Household, 1), cell(Household, 2), cell(Household, 3)}),
              QStringList({"7", "9", "10"}));
    EXPECT_EQ(QStringList({cell(Cluster, 2), cell(Team, 2), cell(Cluster, 3), cell(Team, 3)}),
              QStringList({"4", "2", "4", "2"}));
    EXPECT_EQ(cell(SurveyDate, 1), today);
    EXPECT_EQ(cell(Sex, 4), "f");
    EXPECT_FALSE(cell(Waz, 4).isEmpty());
    SaveScreenshot(window, QStringLiteral("survey_window_listed_%1").arg(locale.name));
  }
}

TEST_F(SurveyWindow, TheBirthDateBoxWritesTheRowAndDrawsAnEstimatedDay) {
  open();
  SetRandomForTesting([](int, int high) { return high; });
  go(Sex, 1);
  type("m");
  press(Qt::Key_Return);
  auto* box = get<BirthDateBox>("BirthGroup");
  box->picker()->setDate(QDate(2004, 2, 10));
  Settle();
  EXPECT_EQ(cell(BirthDate, 1), "10.02.2004");
  QTest::mouseClick(box->estimatedBox(), Qt::LeftButton, {}, QPoint(5, 8));
  Settle();
  EXPECT_EQ(cell(EstimatedBirthDate, 1), "y");
  // February 2004 has 29 days: the day drawn is 28 at most.
  EXPECT_EQ(cell(BirthDate, 1), "28.02.2004");
  EXPECT_FALSE(box->dayBox()->isEnabled());
  QTest::mouseClick(box->estimatedBox(), Qt::LeftButton, {}, QPoint(5, 8));
  Settle();
  EXPECT_TRUE(cell(EstimatedBirthDate, 1).isEmpty());
  EXPECT_EQ(cell(BirthDate, 1), "28.02.2004");
  SetRandomForTesting(nullptr);
}

// The keyboard: Ctrl+N and Ctrl+O ask about unsaved changes with Yes, No
// and Cancel, as closing does, and Cancel keeps the survey; Ctrl+S saves;
// Alt+T ticks "Estimated birthday" and draws the day as a click does.
TEST_F(SurveyWindow, TheKeyboardStartsOpensSavesAndTicksTheEstimatedBirthday) {
  open();
  SetRandomForTesting([](int, int high) { return high; });
  auto* box = get<BirthDateBox>("BirthGroup");
  box->picker()->setDate(QDate(2004, 2, 10));
  enter(Sex, 1, "m");
  ASSERT_TRUE(window->unsaved());
  for (const QKeySequence::StandardKey key : {QKeySequence::New, QKeySequence::Open}) {
    dialogs.expectAsk(LangOr(LangText::SurveySaveChanges), Dialogs::Answer::Cancel);
    QTest::keySequence(window, QKeySequence(key));
    Settle();
    EXPECT_TRUE(dialogs.remaining().isEmpty()) << static_cast<int>(key);
    EXPECT_EQ(cell(Sex, 1), "m");
    EXPECT_TRUE(window->unsaved());
  }
  ASSERT_EQ(dialogs.calls().size(), 2u);

  grid()->setFocus();
  QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
  // A mnemonic presses the box as a short click does.
  EXPECT_TRUE(WaitUntil([box] { return box->estimatedBox()->isChecked(); }));
  Settle();
  EXPECT_EQ(cell(EstimatedBirthDate, 1), "y");
  EXPECT_EQ(cell(BirthDate, 1), "28.02.2004");
  SaveScreenshot(window, "survey_keyboard_estimated_birthday");

  dialogs.expectSaveFile(folder.file("keys.qns"));
  QTest::keySequence(window, QKeySequence(QKeySequence::Save));
  Settle();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  EXPECT_FALSE(window->unsaved());
  EXPECT_TRUE(QFile::exists(folder.file("keys.qns")));
  SetRandomForTesting(nullptr);
}

// A column grows to fit a value wider than its standard width (a five-digit
// ID in the 30 pixels of "ID"), and a new survey has the standard widths
// again.
TEST_F(SurveyWindow, AColumnGrowsToFitItsValues) {
  open();
  ASSERT_EQ(grid()->columnWidth(Id - 1), 30);
  const int team = grid()->columnWidth(Team - 1);
  enter(Id, 1, "12345");
  enter(Id, 2, "7");
  Settle();
  const int needed = grid()->fontMetrics().horizontalAdvance("12345");
  EXPECT_GE(grid()->columnWidth(Id - 1), needed + 6);
  EXPECT_LE(grid()->columnWidth(Id - 1), needed + 12);
  EXPECT_EQ(grid()->columnWidth(Team - 1), team);
  // The cell shows its whole text: no elision.
  const QRect shown = grid()->visualRect(grid()->textModel()->cellIndex(Id, 1));
  EXPECT_GE(shown.width(), needed + 6);
  // The widest of a column's values sets its width, wherever it stands and
  // whatever its letters (narrow ones repeated, letters beyond Latin-1),
  // pasted as a whole column is.
  const QStringList columns[] = {
      {"11111111111", "WWWWWWWWW", "11111111111", "111111111111"},
      {"ab", "\u0141\u0141\u0141\u0141\u0141\u0141\u0141\u0141\u0141", "ab"},
      {"\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC", "mmmmmmm", "\u00E9\u00E9"},
  };
  for (int k = 0; k < 3; ++k) {
    const int column = kFirstUserColumn + k;
    int widest = 0;
    std::vector<std::tuple<int, int, QString>> pasted;
    for (int r = 0; r < columns[k].size(); ++r) {
      pasted.emplace_back(column, r + 1, columns[k][r]);
      widest = std::max(widest, grid()->fontMetrics().horizontalAdvance(columns[k][r]));
    }
    grid()->textModel()->setTexts(pasted);
    Settle();
    EXPECT_GE(grid()->columnWidth(column - 1), widest + 6) << column;
    EXPECT_LE(grid()->columnWidth(column - 1), widest + 12) << column;
  }
  go(kFirstUserColumn + 2, 1);
  SaveScreenshot(window, "survey_columns_fit_their_values");
  go(Sex, 1);
  SaveScreenshot(window, "survey_five_digit_id");

  dialogs.expectAsk(LangOr(LangText::SurveySaveChanges), Dialogs::Answer::No);
  window->files().newSurvey();
  Settle();
  EXPECT_EQ(grid()->columnWidth(Id - 1), 30);
}

// A key typed recomputes its row; the grid is told of that row's changed
// cells only, whatever the size of the table, and a value typed far down
// still widens its column.
TEST_F(SurveyWindow, AKeystrokeShowsOnlyTheCellsItChanged) {
  open();
  typeChild(1, "2", "15032005", "7.5", "66.5");
  typeChild(2, "1", "01062004", "9.1", "74");
  const QString before = cell(Whz, 2);
  go(Weight, 2);
  QSignalSpy shown(grid()->textModel(), &QAbstractItemModel::dataChanged);
  type("5");
  Settle();
  ASSERT_NE(cell(Whz, 2), before);
  ASSERT_FALSE(shown.isEmpty());
  bool whzShown = false;
  for (const QList<QVariant>& signal : shown) {
    const QModelIndex first = signal[0].toModelIndex();
    const QModelIndex last = signal[1].toModelIndex();
    EXPECT_EQ(TextTableModel::tableRow(first), 2);
    EXPECT_EQ(TextTableModel::tableRow(last), 2);
    if (TextTableModel::tableColumn(first) <= Whz && Whz <= TextTableModel::tableColumn(last))
      whzShown = true;
  }
  EXPECT_TRUE(whzShown);
  SaveScreenshot(window, "survey_keystroke_recomputes_its_row");

  const int row = window->table().rowCount() - 1;
  enter(Id, row, "1234567");
  EXPECT_GE(grid()->columnWidth(Id - 1), grid()->fontMetrics().horizontalAdvance("1234567") + 6);
}

TEST_F(SurveyWindow, PullDownEditors) {
  Settings.pull_down_editors = true;
  open();
  const auto openEditor = [this](int column, int row) {
    go(column, row);
    grid()->edit(grid()->currentIndex());
    Settle();
    return grid()->gridDelegate()->openEditor();
  };
  const struct Case {
    int column;
    int choices;
    const char* shown;  // what an empty cell's list shows
  } lists[] = {
      {Cluster, 99, "1"}, {Team, 9, "1"}, {Sex, 2, ""}, {Oedema, 2, "n"}, {Measure, 2, "l"}};
  for (const Case& c : lists) {
    SCOPED_TRACE(c.column);
    auto* list = qobject_cast<QComboBox*>(openEditor(c.column, 1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), c.choices);
    EXPECT_EQ(list->currentText(), c.shown);
    grid()->commitEditing();
  }
  // The key rules hold in a list too; a choice goes into the cell.
  openEditor(Sex, 1);
  type("2");
  press(Qt::Key_Return);
  EXPECT_EQ(cell(Sex, 1), "f");
  auto* list = qobject_cast<QComboBox*>(openEditor(Measure, 1));
  ASSERT_NE(list, nullptr);
  // Picked from the list.
  list->setCurrentIndex(list->findText("h"));
  emit list->textActivated("h");
  Settle();
  EXPECT_EQ(cell(Measure, 1), "h");
  // The survey date's calendar starts at the survey's first date and
  // writes a regional date.
  auto* picker = qobject_cast<DateTextEditor*>(openEditor(SurveyDate, 2));
  ASSERT_NE(picker, nullptr);
  picker->showCalendar();
  EXPECT_EQ(FindChild<QCalendarWidget>(picker, "dateCalendar")->selectedDate(), kToday);
  picker->pickDate(QDate(2006, 2, 20));
  Settle();
  EXPECT_EQ(cell(SurveyDate, 2), "20.02.2006");
  SaveScreenshot(window, "survey_window_pull_down_editor");
  grid()->commitEditing();
}

TEST_F(SurveyWindow, TypingIntoAColumnWithoutANameAsksForOne) {
  open();
  dialogs.expectText(QStringLiteral("muacnote"), Lang(877));
  enter(38, 1, "12");
  EXPECT_EQ(cell(kFirstUserColumn, 0), "MUACNOTE");
  EXPECT_EQ(cell(kFirstUserColumn, 1), "12");
  EXPECT_TRUE(cell(38, 1).isEmpty());
  EXPECT_EQ(window->document().survey.variables[kFirstUserColumn].type, "numeric");
  // Without a name the typing goes: it could never be saved.
  dialogs.expectText(std::nullopt, Lang(877));
  enter(38, 2, "7");
  EXPECT_TRUE(cell(38, 2).isEmpty());
  EXPECT_TRUE(cell(kFirstUserColumn + 1, 0).isEmpty());
}

TEST_F(SurveyWindow, VariableView) {
  open();
  get<QTabWidget>("PageControl2")->setCurrentIndex(1);
  Settle();
  auto* vsg = get<TextGrid>("vsg");
  const TextTable& list = vsg->textModel()->table();
  EXPECT_EQ(list.text(1, 0), Lang(935));
  EXPECT_EQ(list.text(1, Weight), "Weight (kg)");
  EXPECT_EQ(list.text(2, Sex), "character");
  EXPECT_EQ(list.text(5, Weight), "3");
  EXPECT_EQ(list.text(6, Weight), "31");
  SaveScreenshot(window, "survey_window_variable_view");
  // A user variable typed here, its type completed from its first letter.
  vsg->setFocus();
  vsg->setCurrentCell(1, kFirstUserColumn);
  type("CODE");
  press(Qt::Key_Return);
  vsg->setCurrentCell(2, kFirstUserColumn);
  type("c");
  press(Qt::Key_Return);
  EXPECT_EQ(list.text(2, kFirstUserColumn), "character");
  vsg->setCurrentCell(2, kFirstUserColumn + 1);
  type("x");
  press(Qt::Key_Return);
  get<QTabWidget>("PageControl2")->setCurrentIndex(0);
  Settle();
  const VariableList& v = window->document().survey.variables;
  EXPECT_EQ(v[kFirstUserColumn].name, "CODE");
  EXPECT_EQ(v[kFirstUserColumn].type, "character");
  EXPECT_EQ(cell(kFirstUserColumn, 0), "CODE");  // saved under its name
  EXPECT_TRUE(window->unsaved());
}

TEST_F(SurveyWindow, PasteFromTheClipboard) {
  open();
  QGuiApplication::clipboard()->setText(
      "1\t1\t10\t1\tmale\t\t24\t12,5\tn\th\t88\r\n"
      "1\t1\t11\t2\tfemale\t\t30\t12,1\tn\th\t90\r\n");
  go(Cluster, 2);
  dialogs.expectAsk(Lang(933), Dialogs::Answer::Yes);
  trigger("actionPaste");
  EXPECT_EQ(cell(Sex, 2), "m");
  EXPECT_EQ(cell(Sex, 3), "f");
  EXPECT_EQ(cell(Id, 3), "11");
  EXPECT_FALSE(cell(Haz, 2).isEmpty());
  EXPECT_EQ(window->table().rowCount(), 40);
  EXPECT_EQ(window->table().columnCount(), 50);
  EXPECT_TRUE(window->unsaved());
  SaveScreenshot(window, "survey_window_pasted");
  // No: nothing is pasted.
  go(Cluster, 10);
  dialogs.expectAsk(Lang(933), Dialogs::Answer::No);
  trigger("actionPaste");
  EXPECT_TRUE(cell(Sex, 10).isEmpty());
  // Copy gives the selection as TAB-separated text.
  go(Id, 2);
  trigger("actionCopy");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "10\r\n");
}

// Opening computes every row; clicking one computes it again as the
// current row. A birth date that cannot be read leaves the age unknown both
// times, whatever "Months" holds, so the click changes nothing.
TEST_F(SurveyWindow, ClickingARowKeepsTheCellsOpeningGaveIt) {
  const QString path = folder.file("dates.qns");
  WriteBytes(path,
             "ymd\r\nSurveydate\tCluster\tTeam\tID\tHousehold\tSex\tBirthdate\tMonths\t"
             "Weight (kg)\tOedema\tMeasure\tHeight (cm)\r\n"
             "2005-04-01\t1\t1\t1\t1\tm\t2003-02-30\t24\t12.5\tn\th\t90\r\n"
             "2005-04-01\t1\t1\t2\t1\tf\t2003-02-15\t\t11.5\ty\th\t86\r\n");
  open();
  dialogs.expectOpenFile(path);
  window->files().openSurvey();
  Settle();
  std::vector<QStringList> opened;
  for (int r = 1; r <= 2; ++r) {
    QStringList cells;
    for (int c = 1; c <= kStandardCount; ++c) cells << cell(c, r);
    opened.push_back(cells);
  }
  EXPECT_TRUE(cell(Haz, 1).isEmpty());
  EXPECT_TRUE(cell(Waz, 1).isEmpty());
  EXPECT_FALSE(cell(Haz, 2).isEmpty());
  for (int r : {2, 1, 2}) {
    go(Weight, r);
    QStringList cells;
    for (int c = 1; c <= kStandardCount; ++c) cells << cell(c, r);
    EXPECT_EQ(cells, opened[static_cast<size_t>(r - 1)]) << "row " << r;
  }
  EXPECT_FALSE(window->unsaved());
}

TEST_F(SurveyWindow, CodedColumnsAreTrimmedBeforeEachKey) {
  open();
  // Typed with blanks around: each blank is refused, and trimmed away by
  // the key after it.
  dialogs.expectInform(Lang(859));
  dialogs.expectInform(Lang(859));
  go(Sex, 1);
  type(" f ");
  press(Qt::Key_Return);
  EXPECT_EQ(cell(Sex, 1), "f");
  dialogs.expectInform(Lang(858));
  dialogs.expectInform(Lang(858));
  go(Cluster, 2);
  type(" 3 ");
  EXPECT_EQ(cell(Cluster, 2), "3 ");
  press(Qt::Key_Tab);
  EXPECT_EQ(cell(Cluster, 2), "3");

  // Pasted with blanks around: the next key in the cell trims it; other
  // columns keep their blanks.
  QGuiApplication::clipboard()->setText(" 4 \t1\t7\t1\t f \t\t24\t 12,5 \t y \t h \t88\r\n");
  go(Cluster, 3);
  dialogs.expectAsk(Lang(933), Dialogs::Answer::Yes);
  trigger("actionPaste");
  const struct {
    int column;
    const char* trimmed;
  } cases[] = {{Cluster, "4"}, {Sex, "f"}, {Oedema, "y"}, {Measure, "h"}, {Weight, " 12,5 "}};
  for (const auto& c : cases) {
    go(c.column, 3);
    press(Qt::Key_Return);
    EXPECT_EQ(cell(c.column, 3), c.trimmed) << c.column;
  }
}

TEST_F(SurveyWindow, LongOperationsShowTheirProgressInTheCaption) {
  SurveyDocument doc;
  NewSurvey(doc, kToday);
  TextTable& t = doc.survey.table;
  t.resize(t.columnCount(), 621);
  for (int r = 1; r <= 600; ++r) {
    t.setText(SurveyDate, r, "17.02.2006");
    t.setText(Cluster, r, "1");
    t.setText(Id, r, QString::number(r));
    t.setText(Sex, r, r % 2 == 0 ? "f" : "m");
    t.setText(Months, r, "24");
    t.setText(Weight, r, "12,5");
    t.setText(Height, r, "88");
  }
  const QString path = folder.file("long.qns");
  WriteBytes(path, EncodeSurveyFile(doc.survey));
  open();
  QStringList captions;
  QObject::connect(window, &QWidget::windowTitleChanged, window,
                   [&captions](const QString& title) { captions << title; });
  const QString normal = "Nutritional Survey " + path + " (600 records)";

  dialogs.expectOpenFile(path);
  window->files().openSurvey();
  const qsizetype reading = captions.indexOf("Reading line: 500");
  const qsizetype checking = captions.indexOf("Checking row: 500");
  EXPECT_TRUE(captions.contains("Reading line: 1"));
  EXPECT_GE(reading, 0);
  EXPECT_GT(checking, reading);
  // Every few hundred rows, not every row.
  EXPECT_FALSE(captions.contains("Reading line: 2"));
  EXPECT_FALSE(captions.contains("Checking row: 499"));
  EXPECT_EQ(window->windowTitle(), normal);

  // A row command checks every row again; the caption comes back, with
  // the last child moved down by the inserted row.
  captions.clear();
  go(Cluster, 3);
  push("Button5");
  EXPECT_TRUE(captions.contains("Checking row: 250"));
  EXPECT_EQ(window->windowTitle(), "Nutritional Survey " + path + " (601 records)");
}

TEST_F(SurveyWindow, TheHeadersOfTheCurrentCellAreSilver) {
  open();
  const QColor silver(192, 192, 192);
  const QColor face = grid()->palette().color(QPalette::Button);
  ASSERT_NE(face, silver);
  // A pixel near the top left corner of a header section, clear of its text.
  auto topColor = [this](int column) {
    QHeaderView* top = grid()->horizontalHeader();
    const QImage shot = grid()->grab().toImage();
    const QPoint at =
        top->geometry().topLeft() + QPoint(top->sectionViewportPosition(column - 1) + 3, 3);
    return shot.pixelColor(at);
  };
  auto sideColor = [this](int row) {
    QHeaderView* side = grid()->verticalHeader();
    const QImage shot = grid()->grab().toImage();
    const QPoint at =
        side->geometry().topLeft() + QPoint(3, side->sectionViewportPosition(row - 1) + 3);
    return shot.pixelColor(at);
  };
  go(Sex, 3);
  EXPECT_EQ(topColor(Sex), silver);
  EXPECT_EQ(sideColor(3), silver);
  for (int column : {Cluster, Weight}) EXPECT_EQ(topColor(column), face) << column;
  for (int row : {1, 2, 4}) EXPECT_EQ(sideColor(row), face) << row;
  SaveScreenshot(window, "survey_window_current_headers");
  // The colours follow the current cell.
  go(Weight, 5);
  EXPECT_EQ(topColor(Weight), silver);
  EXPECT_EQ(sideColor(5), silver);
  EXPECT_EQ(topColor(Sex), face);
  EXPECT_EQ(sideColor(3), face);
}

TEST_F(SurveyWindow, RowCommands) {
  open();
  for (int r = 1; r <= 5; ++r) window->table().setText(Id, r, QString::number(r));
  window->surveyReplaced();
  const int rows = window->table().rowCount();

  go(Id, 3);
  push("Button5");
  EXPECT_EQ(window->table().rowCount(), rows + 1);
  EXPECT_EQ(cell(Id, 3), "");
  EXPECT_EQ(cell(Id, 6), "5");

  // Delete the selected rows 2 to 3 exactly.
  grid()->setCurrentCell(Id, 2);
  grid()->selectionModel()->select(
      QItemSelection(grid()->textModel()->cellIndex(Id, 2), grid()->textModel()->cellIndex(Id, 3)),
      QItemSelectionModel::ClearAndSelect);
  dialogs.expectAsk(Lang(882), Dialogs::Answer::Yes);
  push("deleteb");
  EXPECT_EQ(cell(Id, 1), "1");
  EXPECT_EQ(cell(Id, 2), "3");
  EXPECT_EQ(cell(Id, 3), "4");
  EXPECT_EQ(window->table().rowCount(), rows + 1);

  // Sort by ID, descending input.
  window->table().setText(Id, 1, "100");
  window->table().setText(Id, 2, "9");
  window->table().setText(Id, 3, "10");
  go(Id, 1);
  dialogs.expectAsk(Lang(934) + " ID", Dialogs::Answer::Yes);
  push("SortButton");
  EXPECT_EQ(cell(Id, 1), "5");
  EXPECT_EQ(cell(Id, 2), "9");
  EXPECT_EQ(cell(Id, 3), "10");
  EXPECT_EQ(cell(Id, 4), "100");

  // Go to an ID, and one that is not there.
  dialogs.expectText(QStringLiteral("10"), Lang(857));
  push("Button3");
  EXPECT_EQ(grid()->currentTableRow(), 3);
  dialogs.expectText(QStringLiteral("77"), Lang(857)).expectInform(Lang(852));
  push("Button3");
  EXPECT_EQ(grid()->currentTableRow(), 3);
}

TEST_F(SurveyWindow, VariableCommandsWorkInMemory) {
  open();
  go(Sex, 1);
  dialogs.expectInform(Lang(878));
  push("Button1");
  go(kFirstUserColumn, 1);
  dialogs.expectText(QStringLiteral("weightbirth"), Lang(877));
  push("Button1");
  EXPECT_EQ(cell(kFirstUserColumn, 0), "WEIGHTBI");
  window->table().setText(kFirstUserColumn, 1, "3,2");

  go(EstimatedBirthDate, 1);
  dialogs.expectInform(Lang(880));
  push("Button2");
  EXPECT_EQ(cell(EstimatedBirthDate, 0), "EDOB");

  // Deleting a variable writes no file and keeps the typing.
  window->table().setText(Weight, 1, "8,8");
  go(kFirstUserColumn, 1);
  dialogs.expectAsk("WEIGHTBI" + Lang(879), Dialogs::Answer::Yes);
  push("Button2");
  EXPECT_TRUE(cell(kFirstUserColumn, 0).isEmpty());
  EXPECT_EQ(cell(Weight, 1), "8,8");
  EXPECT_TRUE(window->unsaved());
  EXPECT_FALSE(QFile::exists(folder.file("noname.qns")));
}

// Every way out of an unsaved survey: the typing is saved, or the user
// said to drop it, or it is still on screen.
TEST_F(SurveyWindow, NewExitAndCloseNeverLoseTyping) {
  enum class Command { New, Open, Recent, Exit, Close };
  enum class Then { Nothing, CancelSaveAs, SaveFails, SaveAs };
  const struct Case {
    const char* name;
    Command command;
    Dialogs::Answer answer;
    Then then;
    bool typingKept;  // the window still shows it
    bool saved;
  } cases[] = {
      {"close, cancel", Command::Close, Dialogs::Answer::Cancel, Then::Nothing, true, false},
      {"close, yes, save as cancelled", Command::Close, Dialogs::Answer::Yes, Then::CancelSaveAs,
       true, false},
      {"close, yes, saved", Command::Close, Dialogs::Answer::Yes, Then::SaveAs, false, true},
      {"exit, yes, save as cancelled", Command::Exit, Dialogs::Answer::Yes, Then::CancelSaveAs,
       true, false},
      {"exit, yes, write fails", Command::Exit, Dialogs::Answer::Yes, Then::SaveFails, true, false},
      {"new, yes, save as cancelled", Command::New, Dialogs::Answer::Yes, Then::CancelSaveAs, true,
       false},
      {"new, yes, write fails", Command::New, Dialogs::Answer::Yes, Then::SaveFails, true, false},
      {"new, no", Command::New, Dialogs::Answer::No, Then::Nothing, false, false},
      {"open, yes, save as cancelled", Command::Open, Dialogs::Answer::Yes, Then::CancelSaveAs,
       true, false},
      {"open, yes, write fails", Command::Open, Dialogs::Answer::Yes, Then::SaveFails, true, false},
      {"recent file, yes, save as cancelled", Command::Recent, Dialogs::Answer::Yes,
       Then::CancelSaveAs, true, false},
  };
  Settings.recent_survey_1 = folder.file("other.qns");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(folder.file("kept.qns"));
    open();
    if (c.then == Then::SaveFails) {
      // A survey with a file, whose next write fails.
      dialogs.expectSaveFile(folder.file("kept"));
      ASSERT_TRUE(window->files().save());
    }
    enter(Weight, 1, "8.7");
    ASSERT_TRUE(window->unsaved());
    // Away to another window and back: still unsaved.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    ASSERT_TRUE(window->unsaved());

    dialogs.expectAsk(Lang(848), c.answer);
    if (c.then == Then::CancelSaveAs) dialogs.expectSaveFile(std::nullopt);
    if (c.then == Then::SaveAs) dialogs.expectSaveFile(folder.file("kept"));
    if (c.then == Then::SaveFails) {
      SetReplacementFaultForTesting([](const QString& step, const QString& path) {
        if (step == QLatin1String("write"))
          throw IoError(QStringLiteral("Cannot write"), path, QStringLiteral("No space left"));
      });
      dialogs.expectInform("Cannot write");
    }
    switch (c.command) {
      case Command::New:
        window->files().newSurvey();
        break;
      case Command::Open:
        window->files().openSurvey();  // no open dialog follows
        break;
      case Command::Recent:
        trigger("actionRecent1");
        break;
      case Command::Exit:
        trigger("actionExit");
        break;
      case Command::Close:
        window->close();
        break;
    }
    Settle();
    SetReplacementFaultForTesting({});
    if (c.typingKept) {
      ASSERT_FALSE(window.isNull());
      EXPECT_EQ(cell(Weight, 1), "8,7");
      EXPECT_TRUE(window->unsaved());
      EXPECT_TRUE(window->isVisible());
    } else if (c.command == Command::New) {
      EXPECT_TRUE(cell(Weight, 1).isEmpty());
    } else {
      EXPECT_TRUE(window.isNull());
    }
    if (c.saved) {
      EXPECT_TRUE(ReadBytes(folder.file("kept.qns")).contains("\t8,7\t"));
    }
    if (c.then == Then::SaveFails) {
      EXPECT_FALSE(ReadBytes(folder.file("kept.qns")).contains("\t8,7\t"));
    }
    EXPECT_TRUE(dialogs.remaining().isEmpty());
    if (!window.isNull()) {
      window->markUnsaved();
      dialogs.expectAsk(Lang(848), Dialogs::Answer::No);
      window->close();
      Settle();
    }
  }
}

TEST_F(SurveyWindow, CharactersTheFileCannotHoldAreAnnouncedBeforeSaving) {
  open();
  const QString path = saveAs("names");
  dialogs.expectText(QStringLiteral("name"), Lang(877));
  enter(kFirstUserColumn, 1, "x");
  window->table().setText(kFirstUserColumn, 1, QString::fromUtf8("Ołga"));
  dialogs.expectAsk(QString::fromUtf8("ł → "), Dialogs::Answer::No);
  EXPECT_FALSE(window->files().save());
  EXPECT_TRUE(window->unsaved());
  EXPECT_FALSE(ReadBytes(path + ".qns").contains("NAME"));
  dialogs.expectAsk(QString::fromUtf8("ł → "), Dialogs::Answer::Yes);
  EXPECT_TRUE(window->files().save());
  EXPECT_TRUE(ReadBytes(path + ".qns").contains("NAME"));
}

TEST_F(SurveyWindow, SavingRefusedWithAFilterAndRecentFiles) {
  open();
  const QString first = saveAs("first");
  window->document().filterActive = true;
  window->markUnsaved();
  dialogs.expectInform(Lang(853));
  EXPECT_FALSE(window->files().save());
  EXPECT_TRUE(window->unsaved());
  // Save as stores the table as it stands under a new name.
  dialogs.expectSaveFile(folder.file("second"));
  EXPECT_TRUE(window->files().saveAs());
  EXPECT_FALSE(window->document().filterActive);

  Settings.recent_survey_1 = folder.file("second.qns");
  Settings.recent_survey_2 = first + ".qns";
  window->files().showRecentFiles();
  EXPECT_EQ(action("actionRecent2")->text(), "&2 " + first + ".qns");
  trigger("actionRecent2");
  EXPECT_EQ(window->document().fileName, first + ".qns");
  EXPECT_EQ(Settings.recent_survey_1, first + ".qns");
  EXPECT_EQ(Settings.recent_survey_2, folder.file("second.qns"));
}

// Two windows at once: each saves into its own file and computes against
// its own reference.
TEST_F(SurveyWindow, TwoWindowsKeepTheirOwnFilesAndReferences) {
  ::SurveyWindow* standard = open();
  ::SurveyWindow* nchs = open();
  nchs->document().selector = kReferenceNchs;
  nchs->surveyReplaced();

  for (::SurveyWindow* w : {standard, nchs}) {
    window = w;
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    enter(Sex, 1, "m");
    enter(Months, 1, "30");
    enter(Weight, 1, "12");
    enter(Measure, 1, "h");
    enter(Height, 1, "90");
  }
  EXPECT_FALSE(standard->table().text(Baz, 1).isEmpty());
  EXPECT_TRUE(nchs->table().text(Baz, 1).isEmpty());  // NCHS has no BMI-for-age
  EXPECT_NE(standard->table().text(Haz, 1), nchs->table().text(Haz, 1));

  window = standard;
  saveAs("standard");
  window = nchs;
  saveAs("nchs");
  // Typing into the first window once more saves into its own file.
  window = standard;
  standard->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(standard));
  enter(Weight, 1, "12.5");
  EXPECT_TRUE(standard->files().save());
  EXPECT_TRUE(ReadBytes(folder.file("standard.qns")).contains("\t12,5\t"));
  EXPECT_FALSE(ReadBytes(folder.file("nchs.qns")).contains("\t12,5\t"));
  EXPECT_EQ(standard->reference().selector, kReferenceGrowthStandard);
  EXPECT_EQ(nchs->reference().selector, kReferenceNchs);
}

TEST_F(SurveyWindow, AdoptedSurveyIsUnsavedAndProposesItsName) {
  open();
  Survey survey;
  SurveyDocument scratch;
  NewSurvey(scratch, kToday);
  survey = scratch.survey;
  survey.table.setText(Sex, 1, "f");
  survey.table.setText(Months, 1, "20");
  survey.table.setText(Weight, 1, "10");
  window->adoptNewSurvey(survey, folder.file("imported.qns"));
  EXPECT_TRUE(window->unsaved());
  EXPECT_TRUE(window->document().fileName.isEmpty());
  EXPECT_FALSE(cell(Waz, 1).isEmpty());
  dialogs.expectSaveFile(folder.file("imported.qns"));
  EXPECT_TRUE(window->files().save());
  EXPECT_EQ(dialogs.calls().back().text, Lang(1030));
}

}  // namespace
}  // namespace survey_ui_test
