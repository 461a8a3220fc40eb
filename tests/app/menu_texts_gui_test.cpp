// The menus and tool bars the assessment and survey windows build in code
// take their texts from the language file: a copy of the shipped file with
// one entry's line changed shows that line's text where the entry stands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <string>
#include <vector>

#include "app/startup.h"
#include "common/cp1252.h"
#include "common/dialogs.h"
#include "common/language_entries.h"
#include "gui_support.h"
#include "individual/ui/assessment_window.h"
#include "language_file.h"
#include "survey/ui/survey_window.h"

namespace {

// Both windows use some object names in common, such as "ToolBar" and "Handheld1", so a case must
// say which window it means.
enum class Window { Assessment, Survey };
// Where the text shows: an action's text, its tool tip (tool bar buttons),
// a menu's title, the tool bar's title.
enum class Shown { ActionText, ToolTip, MenuTitle, ToolBarTitle };

// One text to check: `object` is the Qt object name the lookup goes by, and `text` is the key
// through which EntryRow gives the number of the entry in the language file and the built-in text.
struct Case {
  Window window;
  const char* object;
  Shown shown;
  LangText text;
};

// Both tests walk this table, so a new menu entry or button is covered only once it has a line
// here. The handheld buttons are numbered differently in the two windows: "Handheld2" is the
// questionnaire maker in the assessment window but saves the database in the survey window.
constexpr Case kCases[] = {
    {Window::Assessment, "FileMenu", Shown::MenuTitle, LangText::AssessmentFileMenu},
    {Window::Assessment, "FileNew", Shown::ActionText, LangText::AssessmentMenuNew},
    {Window::Assessment, "FileSave", Shown::ActionText, LangText::AssessmentMenuSave},
    {Window::Assessment, "ArchiveSelected", Shown::ActionText, LangText::AssessmentArchiveSelected},
    {Window::Assessment, "RestoreFromArchive", Shown::ActionText,
     LangText::AssessmentRestoreFromArchive},
    {Window::Assessment, "ExportChildren", Shown::ActionText, LangText::AssessmentExportChildren},
    {Window::Assessment, "FileExit", Shown::ActionText, LangText::AssessmentMenuExit},
    {Window::Assessment, "EditMenu", Shown::MenuTitle, LangText::AssessmentEditMenu},
    {Window::Assessment, "InsertLine", Shown::ActionText, LangText::AssessmentInsertLine},
    {Window::Assessment, "DeleteLine", Shown::ActionText, LangText::AssessmentDeleteLine},
    {Window::Assessment, "DeleteChild", Shown::ActionText, LangText::AssessmentDeleteChildMenu},
    {Window::Assessment, "SortTable", Shown::ActionText, LangText::AssessmentSortTable},
    {Window::Assessment, "ExtrasMenu", Shown::MenuTitle, LangText::AssessmentExtrasMenu},
    {Window::Assessment, "MotorMilestones1", Shown::ActionText,
     LangText::AssessmentMotorMilestones},
    {Window::Assessment, "Options1", Shown::ActionText, LangText::AssessmentOptions},
    {Window::Assessment, "ToolBar", Shown::ToolBarTitle, LangText::ToolBarTitle},
    {Window::Assessment, "NewSubject", Shown::ToolTip, LangText::AssessmentToolNew},
    {Window::Assessment, "SaveSubject", Shown::ToolTip, LangText::AssessmentToolSave},
    {Window::Assessment, "InsertRow", Shown::ToolTip, LangText::AssessmentToolInsertRow},
    {Window::Assessment, "DeleteRow", Shown::ToolTip, LangText::AssessmentToolDeleteRow},
    {Window::Assessment, "DeleteSubject", Shown::ToolTip, LangText::AssessmentToolDeleteChild},
    {Window::Assessment, "Print", Shown::ToolTip, LangText::AssessmentToolPrint},
    {Window::Assessment, "Handheld1", Shown::ToolTip, LangText::HandheldOpenDatabase},
    {Window::Assessment, "Handheld2", Shown::ToolTip, LangText::HandheldQuestionnaireMaker},
    {Window::Assessment, "Handheld3", Shown::ToolTip, LangText::HandheldUserManagement},
    {Window::Assessment, "Handheld4", Shown::ToolTip, LangText::HandheldDatabaseConnection},
    {Window::Assessment, "Handheld5", Shown::ToolTip, LangText::HandheldSaveDatabase},
    {Window::Assessment, "Handheld6", Shown::ToolTip, LangText::HandheldDatabaseBackup},
    {Window::Survey, "actionOptions", Shown::ActionText, LangText::SurveyMenuOptions},
    {Window::Survey, "ToolBar", Shown::ToolBarTitle, LangText::ToolBarTitle},
    {Window::Survey, "Handheld1", Shown::ToolTip, LangText::HandheldOpenDatabase},
    {Window::Survey, "Handheld2", Shown::ToolTip, LangText::HandheldSaveDatabase},
    {Window::Survey, "Handheld3", Shown::ToolTip, LangText::HandheldDatabaseBackup},
    {Window::Survey, "Handheld4", Shown::ToolTip, LangText::HandheldQuestionnaireMaker},
    {Window::Survey, "Handheld5", Shown::ToolTip, LangText::HandheldUserManagement},
    {Window::Survey, "Handheld6", Shown::ToolTip, LangText::HandheldDatabaseConnection},
};

// The text as a user reads it: the mnemonic marks the window adds go.
QString Read(QString text) { return text.remove(QLatin1Char('&')); }

// Finds the object by type and name and reads the text where the case says it shows. Titles of
// menus and texts of actions lose their mnemonic marks; tool bar titles and tool tips come back as
// they are, so a stray & in one of those fails the comparison.
QString ShownText(QWidget* window, const Case& c) {
  const QString name = QLatin1String(c.object);
  switch (c.shown) {
    case Shown::MenuTitle:
      if (auto* menu = window->findChild<QMenu*>(name)) return Read(menu->title());
      break;
    case Shown::ToolBarTitle:
      if (auto* bar = window->findChild<QToolBar*>(name)) return bar->windowTitle();
      break;
    case Shown::ActionText:
      if (auto* action = window->findChild<QAction*>(name)) return Read(action->text());
      break;
    case Shown::ToolTip:
      if (auto* action = window->findChild<QAction*>(name)) return action->toolTip();
      break;
  }
  // Reached when the lookup finds nothing. No case expects this text, so the comparison fails and
  // prints the name of the object, instead of the test crashing on a null pointer.
  return QStringLiteral("(no object %1)").arg(name);
}

// The shipped file with the line of `entry` saying `text`.
QByteArray WithLine(const QByteArray& file, int entry, const QString& text) {
  return WithEntryLine(file, entry, ToCp1252(text));
}

TEST(MenuTexts, EachMenuAndToolBarTextIsTheLineOfItsEntry) {
  TestProgramFolder folder;
  QFile shipped(folder.file("language.dat"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  // Kept in memory so that each case starts again from the shipped lines and differs from them in
  // one entry only.
  const QByteArray original = shipped.readAll();
  shipped.close();
  for (const Case& c : kCases) {
    const LanguageEntryRow& row = EntryRow(c.text);
    SCOPED_TRACE(std::string(c.object) + ", entry " + std::to_string(row.entry));
    // The number makes the text different for each entry, so a window reading a wrong line is
    // noticed: entry 500 would become "Changed text 500". It holds no &, so taking out the
    // mnemonic marks leaves it whole.
    const QString changed = QStringLiteral("Changed text %1").arg(row.entry);
    const QByteArray file = WithLine(original, row.entry, changed);
    // An ASSERT ends the whole test, not just this case: with no such line in the file there is
    // nothing to change.
    ASSERT_FALSE(file.isEmpty()) << "the shipped file has no line of the entry";
    QFile copy(folder.file("language.dat"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(copy.write(file), file.size());
    // Closed before the start, so that buffered bytes are on disk when the program reads the file.
    copy.close();
    // The language table is filled at the start, so each changed file needs a start of its own,
    // and the window must be built after it.
    ASSERT_TRUE(StartProgram("/nonexistent").ok);

    // Made anew in each round, so that no expected dialog carries over from one case to the next.
    Dialogs::ScriptedDialogs dialogs;
    QWidget* window = nullptr;
    if (c.window == Window::Assessment) {
      window = new AssessmentWindow;
    } else {
      // The results page of an empty survey says that there is nothing to draw.
      dialogs.expectInform(QStringLiteral("Too few children"));
      // The message comes while the survey window opens, so it has to be expected before show() is
      // called.
      window = new SurveyWindow;
      window->show();
    }
    // EXPECT lets the loop go on after a mismatch, so this window is still closed and the other
    // cases are still checked.
    EXPECT_EQ(ShownText(window, c), changed);
    CloseAllWindows();
  }
}

// With the shipped file the windows show the built-in texts.
TEST(MenuTexts, TheShippedFileGivesTheBuiltInTexts) {
  // Nothing in the file changes here, so one start and one window of each kind serve all cases.
  TestProgramFolder folder;
  ASSERT_TRUE(StartProgram("/nonexistent").ok);
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform(QStringLiteral("Too few children"));
  QWidget* assessment = new AssessmentWindow;
  QWidget* survey = new SurveyWindow;
  survey->show();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.object);
    // The built-in texts are UTF-8, whereas the lines the other test writes go through ToCp1252.
    const QString builtIn = QString::fromUtf8(EntryRow(c.text).builtIn);
    // The expected text gets the same treatment as the shown one: for actions and menus "&File"
    // and "File" count as equal, while tool tips and tool bar titles must match to the letter.
    EXPECT_EQ(
        ShownText(c.window == Window::Assessment ? assessment : survey, c),
        c.shown == Shown::ToolTip || c.shown == Shown::ToolBarTitle ? builtIn : Read(builtIn));
  }
  CloseAllWindows();
}

}  // namespace
