// "Archive selected", the archive window and the search window, worked from
// an assessment window on a small child database.
#include <QGroupBox>
#include <QMessageBox>

#include "assessment_gui_support.h"
#include "individual/archive_search.h"
#include "individual/childdb_test_support.h"
#include "individual/ui/archive_window.h"
#include "individual/ui/search_window.h"

namespace assessment_test {
namespace {

using childdb_test::RecordBytes;

// One record for the test files. The key the windows show is built from family, first name and ID
// ("Kent Ann 1"); the birth date is no part of it, so most tests leave it at the default.
struct Stored {
  const char* family;
  const char* first;
  const char* id;
  const char* birth = "01.02.2003";
};

// The records are joined in the order given, which is what the file-order checks rely on. The line
// break that closes a file is added by the callers, and an empty list gives no bytes at all.
QByteArray Records(std::initializer_list<Stored> children) {
  QByteArray bytes;
  for (const Stored& c : children) bytes += RecordBytes(c.family, c.first, c.id, c.birth);
  return bytes;
}

QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int k = 0; k < list->count(); ++k) texts << list->item(k)->text();
  return texts;
}

// The keys of the data file in file order.
QStringList StoredInOrder() {
  // This reads the data file itself, not the window. The two can differ in order: after a restore
  // the file may hold Kent, Bond, Dean while the list shows Bond, Dean, Kent.
  QStringList keys;
  for (const ChildSummary& c : ScanChildren(nullptr)) keys << c.key();
  return keys;
}

class ArchiveSearchTest : public AssessmentTest {
 protected:
  // topLevelWidgets() returns its list by value, so deleting windows inside the loop does not
  // disturb the loop.
  void TearDown() override {
    // Tool windows have no parent: none may stay for the next test.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<ArchiveWindow*>(w) || qobject_cast<SearchWindow*>(w)) delete w;
    // The base class deletes the assessment window and then checks the dialog script, so the tool
    // windows have to be gone before it runs.
    AssessmentTest::TearDown();
  }
  // The data file opens with a date-order line that the archive file does not have. Tests write
  // both files before open(), so that the window finds the children when it starts.
  void writeData(std::initializer_list<Stored> children) {
    childdb_test::WriteBytes(folder.file("mensor_data_qor.dat"),
                             "dmy\r\n" + Records(children) + "\r\n");
  }
  void writeArchive(std::initializer_list<Stored> children) {
    childdb_test::WriteBytes(folder.file("mensor_archive.dat"), Records(children) + "\r\n");
  }

  // A function that returns a value cannot use ASSERT, so a missing window is reported here and
  // handed back as null. Callers check the pointer before they use it.
  template <typename W>
  static W* shownTool() {
    W* tool = VisibleTopLevel<W>();
    EXPECT_NE(tool, nullptr);
    if (tool) {
      EXPECT_TRUE(QTest::qWaitForWindowActive(tool));
    }
    return tool;
  }
  ArchiveWindow* openArchive() {
    action("RestoreFromArchive")->trigger();
    return shownTool<ArchiveWindow>();
  }
  SearchWindow* openSearch() {
    get<QPushButton>("Search")->click();
    return shownTool<SearchWindow>();
  }
  // The assessment window active again, as after the user comes back to it.
  void backToWindow() {
    // A search result reaches the form only when the assessment window becomes active, so tests
    // call this before they look at the form. An ASSERT that fails here leaves this helper only,
    // not the test.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    Settle();
  }
  static QListWidget* archiveList(ArchiveWindow* archive) {
    return FindChild<QListWidget>(archive, "ListBox1");
  }
  // The old selection goes first, so that exactly the given rows end up selected. The rows count
  // from 0 and must exist, since item() gives null for others.
  static void select(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int row : rows) list->item(row)->setSelected(true);
  }
  // click() runs the button's handler before it returns, so any dialog the press brings up must be
  // scripted beforehand.
  static void press(QWidget* tool, const char* button) {
    FindChild<QPushButton>(tool, button)->click();
    Settle();
  }
};

TEST_F(ArchiveSearchTest, ArchiveSelectedWithNoChildSelectedAsksAndDoesNothing) {
  writeData({{"Kent", "Ann", "1"}, {"Lamb", "Bob", "2"}});
  open();
  // Taken after open(), so that files written by opening the window do not count as a change.
  const auto before = FolderContents(folder.path());
  // The answer is Yes, so it is the missing selection and not a refusal that keeps both children
  // in place.
  dialogs.expectAsk(Lang(856), Dialogs::Answer::Yes);
  action("ArchiveSelected")->trigger();
  Settle();
  EXPECT_EQ(FolderContents(folder.path()), before);
  EXPECT_EQ(list()->count(), 2);
}

TEST_F(ArchiveSearchTest, ASearchResultOfThreeGoesToTheArchive) {
  // Sorted by name, Smithers would stand before Smithson; here it comes last, so the expected
  // result can tell file order from sorted order. "Sm" matches the start of three names and
  // neither Jones nor smith.
  writeData({{"Smith", "Ann", "1"},
             {"Jones", "Cy", "3"},
             {"Smithson", "Bob", "2"},
             {"smith", "Eve", "5"},
             {"Smithers", "Dan", "4"}});
  open();
  SearchWindow* search = openSearch();
  ASSERT_NE(search, nullptr);
  SaveScreenshot(search, "search_window");
  QTest::keyClicks(FindChild<QLineEdit>(search, "FamilyName"), "Sm");
  press(search, "OK");
  // In file order, not sorted; the lower-case name is another name.
  EXPECT_EQ(Texts(list()), QStringList({"Smith Ann 1", "Smithson Bob 2", "Smithers Dan 4"}));
  backToWindow();
  // Coming back loads the first child found, and "ListAll" is enabled because the list now shows a
  // part of the children.
  EXPECT_EQ(edit("FamilyName")->text(), "Smith");
  EXPECT_TRUE(get<QPushButton>("ListAll")->isEnabled());
  // An archive window already open follows.
  ArchiveWindow* archive = openArchive();
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archiveList(archive)->count(), 0);

  // With a search result in the list the question is 855 and covers the whole result; for a single
  // selected child it is 856.
  dialogs.expectAsk(Lang(855), Dialogs::Answer::Yes);
  action("ArchiveSelected")->trigger();
  Settle();
  // Once the result is archived, the full list of the remaining children returns, "ListAll" has
  // nothing more to bring back and the form is emptied.
  EXPECT_EQ(Texts(list()), QStringList({"Jones Cy 3", "smith Eve 5"}));
  EXPECT_FALSE(get<QPushButton>("ListAll")->isEnabled());
  EXPECT_TRUE(edit("FamilyName")->text().isEmpty());
  EXPECT_EQ(Texts(archiveList(archive)),
            QStringList({"Smith Ann 1", "Smithson Bob 2", "Smithers Dan 4"}));
  archiveList(archive)->item(1)->setSelected(true);
  SaveScreenshot(archive, "archive_window");
}

TEST_F(ArchiveSearchTest, TypingForTheChildIsSavedBeforeItIsArchived) {
  writeData({{"Kent", "Ann", "1"}, {"Lamb", "Bob", "2"}});
  open();
  list()->setCurrentRow(0);
  window->loadSelectedChild();
  typeInto(edit("Street"), "Mill Lane 4");
  ASSERT_TRUE(saveEnabled());
  // The order of the script is the order expected of the window: first whether to archive, then
  // whether to save the typing.
  dialogs.expectAsk(Lang(856), Dialogs::Answer::Yes).expectAsk(Lang(848), Dialogs::Answer::Yes);
  action("ArchiveSelected")->trigger();
  Settle();
  EXPECT_EQ(Texts(list()), QStringList({"Lamb Bob 2"}));
  // The street was never saved by hand, so finding it in the archive shows that the child was
  // saved before its record was moved.
  EXPECT_TRUE(ReadBytes(folder.file("mensor_archive.dat")).contains("AD: Mill Lane 4\t"));

  // Cancel keeps both the child and the typing.
  list()->setCurrentRow(0);
  window->loadSelectedChild();
  typeInto(edit("Street"), "Elm Road");
  // Yes to archiving does not bind: Cancel at the second question still stops the whole action.
  dialogs.expectAsk(Lang(856), Dialogs::Answer::Yes).expectAsk(Lang(848), Dialogs::Answer::Cancel);
  action("ArchiveSelected")->trigger();
  Settle();
  EXPECT_EQ(Texts(list()), QStringList({"Lamb Bob 2"}));
  EXPECT_EQ(edit("Street")->text(), "Elm Road");
  EXPECT_TRUE(saveEnabled());
}

TEST_F(ArchiveSearchTest, RestoringTwoOfFiveMovesThemToTheEndOfTheDatabase) {
  writeData({{"Kent", "Ann", "1"}});
  writeArchive({{"Abel", "A", "11"},
                {"Bond", "B", "12"},
                {"Cole", "C", "13"},
                {"Dean", "D", "14"},
                {"Ezra", "E", "15"}});
  open();
  ArchiveWindow* archive = openArchive();
  ASSERT_NE(archive, nullptr);
  // Rows 1 and 3 are Bond and Dean. They are appended behind Kent in the file, while the child
  // list sorts them in front of him.
  select(archiveList(archive), {1, 3});
  press(archive, "Restore");
  EXPECT_EQ(StoredInOrder(), QStringList({"Kent Ann 1", "Bond B 12", "Dean D 14"}));
  EXPECT_EQ(Texts(archiveList(archive)), QStringList({"Abel A 11", "Cole C 13", "Ezra E 15"}));
  EXPECT_EQ(Texts(list()), QStringList({"Bond B 12", "Dean D 14", "Kent Ann 1"}));
  EXPECT_FALSE(get<QPushButton>("ListAll")->isEnabled());
}

TEST_F(ArchiveSearchTest, PressesWithNothingSelectedRewriteNothing) {
  writeData({{"Kent", "Ann", "1"}});
  writeArchive({{"Abel", "A", "11"}, {"Bond", "B", "12"}});
  open();
  ArchiveWindow* archive = openArchive();
  ASSERT_NE(archive, nullptr);
  const auto before = FolderContents(folder.path());
  // No dialog is scripted, so neither button is expected to ask or report anything when nothing is
  // selected.
  for (int k = 0; k < 5; ++k) press(archive, "Restore");
  press(archive, "Delete");
  EXPECT_EQ(FolderContents(folder.path()), before);
  EXPECT_EQ(archiveList(archive)->count(), 2);
}

// Every question about a child names it as the child list does (family
// name, first name, ID): archiving the selected child, saving its typing
// first, archiving a search result, deleting archived children.
TEST_F(ArchiveSearchTest, EveryQuestionAboutAChildNamesIt) {
  // "L" would match Lamb and Lambert, but Lamb is archived in the first step, so the later search
  // finds Lambert alone.
  writeData({{"Kent", "Ann", "1"}, {"Lamb", "Bob", "2"}, {"Lambert", "Cy", "3"}});
  writeArchive({{"Abel", "A", "11"}, {"Bond", "B", "12"}});
  open();
  list()->setCurrentRow(1);
  window->loadSelectedChild();
  typeInto(edit("Street"), "Mill Lane 4");
  // No to saving drops the typing but not the archiving: Lamb still goes to the archive, where the
  // last step finds him in row 2.
  dialogs.expectAsk(Lang(856), Dialogs::Answer::Yes).expectAsk(Lang(848), Dialogs::Answer::No);
  action("ArchiveSelected")->trigger();
  Settle();
  // The calls add up over the whole test (2, 3, then 4). Each count is asserted because the next
  // line indexes into the list.
  ASSERT_EQ(dialogs.calls().size(), 2u);
  EXPECT_EQ(dialogs.calls()[0].text, Lang(856) + "\n\nLamb Bob 2");
  EXPECT_EQ(dialogs.calls()[1].text, Lang(848) + "\n\nLamb Bob 2");
  {
    // This box is built only for the picture, with the text of the recorded question.
    QMessageBox shown(QMessageBox::Warning, "MENSOR", dialogs.calls()[0].text,
                      QMessageBox::Yes | QMessageBox::No);
    SaveScreenshot(&shown, "archive_question_names_the_child");
  }

  SearchWindow* search = openSearch();
  ASSERT_NE(search, nullptr);
  QTest::keyClicks(FindChild<QLineEdit>(search, "FamilyName"), "L");
  press(search, "OK");
  backToWindow();
  dialogs.expectAsk(Lang(855), Dialogs::Answer::No);
  action("ArchiveSelected")->trigger();
  Settle();
  ASSERT_EQ(dialogs.calls().size(), 3u);
  EXPECT_EQ(dialogs.calls()[2].text, Lang(855) + "\n\nLambert Cy 3");

  ArchiveWindow* archive = openArchive();
  ASSERT_NE(archive, nullptr);
  // The archive now holds Abel, Bond and Lamb, so these rows are Abel and Lamb. Several children
  // are named one to a line.
  select(archiveList(archive), {0, 2});
  dialogs.expectAsk(Lang(892), Dialogs::Answer::No);
  press(archive, "Delete");
  ASSERT_EQ(dialogs.calls().size(), 4u);
  EXPECT_EQ(dialogs.calls()[3].text, Lang(892) + "\n\nAbel A 11\nLamb Bob 2");
}

// At most ten names are followed by a count: 13 keys give ten names and "... and 3 more". With 11
// keys the line for the count would only replace one name, so that name is shown.
TEST(NamingChildren, ALongListEndsWithHowManyMore) {
  QStringList keys;
  for (int k = 1; k <= 13; ++k) keys << QStringLiteral("Doe Jo %1").arg(k);
  const QString text = NamingChildren("Archive?", keys);
  EXPECT_TRUE(text.startsWith("Archive?\n\nDoe Jo 1\n")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("Doe Jo 10\n... and 3 more")) << text.toStdString();
  // A key of nothing but blanks belongs to a child with no name and no ID, so the question stands
  // alone without an empty line below it.
  EXPECT_EQ(NamingChildren("Save?", {QString("  ")}), "Save?");
  // Eleven: the eleventh is named rather than counted.
  EXPECT_TRUE(NamingChildren("Archive?", keys.mid(0, 11)).endsWith("Doe Jo 11"));
}

TEST_F(ArchiveSearchTest, DeleteTakesTheChildrenSelectedBeforeItsQuestion) {
  writeData({});
  writeArchive({{"Abel", "A", "11"}, {"Bond", "B", "12"}, {"Cole", "C", "13"}});
  open();
  ArchiveWindow* archive = openArchive();
  ASSERT_NE(archive, nullptr);
  QListWidget* shown = archiveList(archive);
  // Abel and Cole are selected. The script clears the selection while the question is up, and both
  // must still be deleted, so the rows have to be noted before asking.
  select(shown, {0, 2});
  // Whatever happens to the list while the question is up.
  dialogs.expectAsk(Lang(892), Dialogs::Answer::Yes, [shown] { shown->clearSelection(); });
  press(archive, "Delete");
  EXPECT_EQ(Texts(shown), QStringList({"Bond B 12"}));
  // The archive is read from disk as well, since the window's list alone would not show that the
  // file was rewritten.
  ChildDatabase db;
  EXPECT_EQ(db.ListArchivedChildren(), QStringList({"Bond B 12"}));

  select(shown, {0});
  dialogs.expectAsk(Lang(892), Dialogs::Answer::No);
  press(archive, "Delete");
  EXPECT_EQ(db.ListArchivedChildren(), QStringList({"Bond B 12"}));
}

TEST_F(ArchiveSearchTest, AKeyTheDatabaseHoldsStaysInTheArchive) {
  writeData({{"Kent", "Ann", "1"}});
  // The archived Kent has the same key as the stored one but another birth date. That makes the
  // two a clash and still lets the test tell which copy is in the archive.
  writeArchive({{"Kent", "Ann", "1", "05.05.2001"}, {"Lamb", "Bob", "2"}});
  open();
  ArchiveWindow* archive = openArchive();
  ASSERT_NE(archive, nullptr);
  select(archiveList(archive), {0});
  const auto before = FolderContents(folder.path());
  // With the clash as the only selection nothing is left to restore, so the user is told and no
  // file is touched.
  dialogs.expectInform(Lang(854));
  press(archive, "Restore");
  EXPECT_EQ(FolderContents(folder.path()), before);

  select(archiveList(archive), {0, 1});
  // With a second child selected the clash becomes a question that names Kent. Yes goes on with
  // the rest: Lamb moves, Kent stays.
  dialogs.expectAsk("Kent Ann 1", Dialogs::Answer::Yes);
  press(archive, "Restore");
  EXPECT_EQ(StoredInOrder(), QStringList({"Kent Ann 1", "Lamb Bob 2"}));
  EXPECT_EQ(Texts(archiveList(archive)), QStringList({"Kent Ann 1"}));
  EXPECT_TRUE(ReadBytes(folder.file("mensor_archive.dat")).contains("05.05.2001"));
}

TEST_F(ArchiveSearchTest, RestoreSettlesTheTypingOfTheShownChildFirst) {
  writeData({});
  writeArchive({{"Abel", "A", "11"}});
  open();
  typeInto(edit("FamilyName"), "North");
  ArchiveWindow* archive = openArchive();
  ASSERT_NE(archive, nullptr);
  select(archiveList(archive), {0});
  // Cancel stops the restore before anything moves, and the typing stays unsaved.
  dialogs.expectAsk(Lang(848), Dialogs::Answer::Cancel);
  press(archive, "Restore");
  EXPECT_EQ(archiveList(archive)->count(), 1);
  EXPECT_TRUE(saveEnabled());

  dialogs.expectAsk(Lang(848), Dialogs::Answer::Yes);
  // The row selected before the cancelled press is still selected, so this press works on Abel
  // again.
  press(archive, "Restore");
  // North comes first because he was saved before the restore appended Abel. The two blanks are
  // the separators in front of an empty first name and an empty ID.
  EXPECT_EQ(StoredInOrder(), QStringList({"North  ", "Abel A 11"}));
  EXPECT_FALSE(saveEnabled());
}

TEST_F(ArchiveSearchTest, ClosingTheArchiveLeavesTheChangeMarkAsItWas) {
  writeData({});
  open();
  ArchiveWindow* archive = openArchive();
  ASSERT_NE(archive, nullptr);
  press(archive, "CloseButton");
  // The mark is checked after the return, because becoming active is the step that could change
  // it.
  backToWindow();
  EXPECT_FALSE(saveEnabled());

  typeInto(edit("FamilyName"), "North");
  ASSERT_TRUE(saveEnabled());
  // A closed archive window is deleted, so the old pointer must not be used again.
  archive = openArchive();
  ASSERT_NE(archive, nullptr);
  press(archive, "CloseButton");
  backToWindow();
  EXPECT_TRUE(saveEnabled());
  EXPECT_EQ(edit("FamilyName")->text(), "North");
}

TEST_F(ArchiveSearchTest, ToolWindowsOutliveTheirAssessmentWindow) {
  writeData({});
  writeArchive({{"Abel", "A", "11"}});
  open();
  // Both windows delete themselves on closing. QPointer turns null when that happens, which the
  // end of the test checks.
  QPointer<ArchiveWindow> archive = openArchive();
  QPointer<SearchWindow> search = openSearch();
  ASSERT_TRUE(archive && search);
  delete window.data();
  Settle();
  select(archiveList(archive), {0});
  press(archive, "Restore");
  // The restore needs no assessment window: it works on the files, which is where the result is
  // checked.
  EXPECT_EQ(StoredInOrder(), QStringList({"Abel A 11"}));
  archive->close();
  // With no window left to take a result, OK just closes the search window.
  press(search, "OK");
  EXPECT_TRUE(search.isNull());
  Settle();
  EXPECT_TRUE(archive.isNull());
}

TEST_F(ArchiveSearchTest, OnlyIdFromFindsNoChildAndTheFullListComesBack) {
  writeData({{"Kent", "Ann", "7"}, {"Lamb", "Bob", "2"}});
  open();
  SearchWindow* search = openSearch();
  ASSERT_NE(search, nullptr);
  // Kent's ID 7 lies above 5, yet a lower bound alone matches nobody. The window reports this, and
  // the list goes back to all children instead of staying empty.
  QTest::keyClicks(FindChild<QLineEdit>(search, "IdFrom"), "5");
  dialogs.expectInform(Lang(894));
  press(search, "OK");
  backToWindow();
  EXPECT_EQ(Texts(list()), QStringList({"Kent Ann 7", "Lamb Bob 2"}));
  EXPECT_FALSE(get<QPushButton>("ListAll")->isEnabled());
}

TEST_F(ArchiveSearchTest, ABirthDateRangeOfOneDayFindsTheChildrenBornThatDay) {
  // Lamb is born one day after the range and Moss one day before it, so both ends are tested. Nash
  // stands behind the impossible date and is found only if the search gets past it.
  writeData({{"Kent", "Ann", "1", "01.02.2003"},
             {"Lamb", "Bob", "2", "02.02.2003"},
             {"Moss", "Cy", "3", "31.01.2003"},
             {"Odd", "Ed", "5", "31/02/2003"},  // no such day: not found, and the search goes on
             {"Nash", "Di", "4", "01.02.2003"}});
  open();
  SearchWindow* search = openSearch();
  ASSERT_NE(search, nullptr);
  auto* from = FindChild<QDateEdit>(search, "BirthFrom");
  auto* to = FindChild<QDateEdit>(search, "BirthTo");
  EXPECT_FALSE(from->isEnabled());
  EXPECT_FALSE(to->isEnabled());
  // The two dates count only while this box is ticked, and they are disabled until then.
  click(FindChild<QCheckBox>(search, "RestrictBirth"));
  EXPECT_TRUE(from->isEnabled());
  EXPECT_TRUE(to->isEnabled());
  from->setDate(QDate(2003, 2, 1));
  to->setDate(QDate(2003, 2, 1));
  press(search, "OK");
  EXPECT_EQ(Texts(list()), QStringList({"Kent Ann 1", "Nash Di 4"}));
  backToWindow();
}

TEST_F(ArchiveSearchTest, SearchingSettlesTheTypingOfTheShownChildFirst) {
  writeData({{"Kent", "Ann", "1"}});
  open();
  typeInto(edit("FamilyName"), "North");
  SearchWindow* search = openSearch();
  ASSERT_NE(search, nullptr);
  QTest::keyClicks(FindChild<QLineEdit>(search, "FamilyName"), "N");
  // The only child whose name begins with "N" is the one still being typed. He can be found only
  // if saving comes before the search reads the file.
  dialogs.expectAsk(Lang(848), Dialogs::Answer::Yes);
  press(search, "OK");
  EXPECT_EQ(Texts(list()), QStringList({"North  "}));
  backToWindow();
  EXPECT_EQ(edit("FamilyName")->text(), "North");
  EXPECT_FALSE(saveEnabled());
}

}  // namespace
}  // namespace assessment_test
