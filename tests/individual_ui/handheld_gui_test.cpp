// The assessment window with the hand-held program (the stand-in installed
// as EpiHandyCmd in the program folder): the user data asked for once, a
// child fetched into the window unsaved, and nothing read when the program
// fails.
#include <QPlainTextEdit>

#include "assessment_gui_support.h"
#include "handheld_support.h"

namespace assessment_test {
namespace {

using standin::ScopedEnv;

const char* const kChildTmp = R"(<?xml version="1.0" standalone="yes"?>
<NewDataSet>
  <Child>
    <ChildID>17</ChildID>
    <FirstName>Ann</FirstName>
    <LastName>Müller &amp; Sons</LastName>
    <Sex>true</Sex>
    <BirthDate>2004-05-13T00:00:00+02:00</BirthDate>
    <Info>from the field</Info>
    <mHeight>160</mHeight>
    <mWeight>55</mWeight>
    <GrowthData>
      <VisitDate>2005-06-20T00:00:00</VisitDate>
      <Weight>8.9</Weight>
      <Height>71</Height>
      <Recumbent>true</Recumbent>
      <Oedema>n</Oedema>
      <TSF>8.5</TSF>
      <SSF>6.0</SSF>
    </GrowthData>
    <GrowthData>
      <VisitDate>2005-12-01T00:00:00</VisitDate>
      <Weight>10.1</Weight>
      <Height>78</Height>
      <Recumbent>false</Recumbent>
      <Oedema>n</Oedema>
      <mm3_Ass>true</mm3_Ass>
      <mm3_Ach>FALSE</mm3_Ach>
    </GrowthData>
  </Child>
</NewDataSet>
)";

class HandheldWindowTest : public AssessmentTest {
 protected:
  void SetUp() override {
    AssessmentTest::SetUp();
    ASSERT_TRUE(handheld_test::InstallStandIn(folder.path()));
    QFile fixture(fixturePath());
    ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
    fixture.write(kChildTmp);
  }
  void TearDown() override {
    if (const auto r = standin::ReadRecord(record())) standin::Kill(r->pid);
    AssessmentTest::TearDown();
  }
  QString record() const { return folder.file("record"); }
  QString fixturePath() const { return folder.file("fixture.xml"); }
  QString childTmp() const { return folder.file("child.tmp"); }
  // An empty result means that no start was recorded. The record outlives a run, so a test that
  // wants to prove a second start has to delete it first.
  std::optional<standin::Record> started() const { return standin::ReadRecord(record()); }
  // trigger() returns only after the handler has finished, including its wait for the program, so
  // expected dialogs and the simulated user must be set up before this call.
  void clickOpenDatabase() {
    action("Handheld1")->trigger();
    Settle();
  }

  // Both variables are set while the fixture object is being constructed, before SetUp runs, so
  // record() and fixturePath() may depend only on the folder path and not on files in it.
  const ScopedEnv recording_{"STANDIN_RECORD", record().toLocal8Bit()};
  const ScopedEnv writes_{"STANDIN_FIXTURE", fixturePath().toLocal8Bit()};
};

TEST_F(HandheldWindowTest, FetchesTheChildUnsavedAndAsksForUserDataOnce) {
  open();
  for (const char* name : {"Handheld1", "Handheld2", "Handheld3", "Handheld4"}) {
    EXPECT_TRUE(action(name)->isVisible()) << name;
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  }
  // The blank in the user name and the "-F:" inside the password are deliberate: each value must
  // reach the program as one argument, so that "x -F:y" is not taken for a second file switch.
  const handheld_test::UserDataUser user("field nurse", "x -F:y", true,
                                         "assessment_handheld_user_data");
  clickOpenDatabase();
  EXPECT_EQ(user.seen().shown, 1);
  auto r = started();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->arguments,
            (QStringList{"-U:field nurse", "-P:x -F:y", "-F:child.tmp", "-A:INDIVI"}));
  // The canonical path is compared because the temporary folder may be reached through a symbolic
  // link. The file argument is a bare name, so the working directory decides where child.tmp
  // lands.
  EXPECT_EQ(r->cwd, QFileInfo(folder.path()).canonicalFilePath());
  EXPECT_TRUE(HandheldCommand.isEmpty());

  EXPECT_EQ(edit("IdNo")->text(), "17");
  EXPECT_EQ(edit("FirstName")->text(), "Ann");
  EXPECT_EQ(edit("FamilyName")->text(), QString::fromUtf8("Müller & Sons"));
  EXPECT_TRUE(get<QRadioButton>("boy")->isChecked());  // <Sex> before <BirthDate>
  EXPECT_EQ(get<QDateEdit>("birthdate")->date(), QDate(2004, 5, 13));
  EXPECT_EQ(get<QPlainTextEdit>("Notes")->toPlainText(), "from the field");
  EXPECT_DOUBLE_EQ(spin("MotherHeight")->value(), 160);
  EXPECT_DOUBLE_EQ(spin("FatherWeight")->value(), 0);
  EXPECT_EQ(cell(VisitColumn::kDate, 1), "20.6.2005");
  EXPECT_EQ(cell(VisitColumn::kMeasure, 1), "l");
  EXPECT_EQ(cell(9, 1), "8.5");   // TSF (mm)
  EXPECT_EQ(cell(10, 1), "6.0");  // SSF (mm)
  EXPECT_EQ(cell(VisitColumn::kDate, 2), "1.12.2005");
  EXPECT_EQ(cell(VisitColumn::kMeasure, 2), "h");
  // <mm3_Ass> true becomes "y" and <mm3_Ach> FALSE becomes "n", so the capitals make no
  // difference.
  EXPECT_EQ(cell(24, 2), "y");
  EXPECT_EQ(cell(25, 2), "n");
  EXPECT_EQ(cell(VisitColumn::kDate, 3), "");
  // Computed, shown, not stored: the user checks and saves.
  EXPECT_FALSE(cell(VisitColumn::kWaz, 1).isEmpty());
  EXPECT_FALSE(cell(VisitColumn::kHaz, 2).isEmpty());
  EXPECT_TRUE(saveEnabled());
  EXPECT_EQ(list()->count(), 0);
  // A child that was read into the window leaves no exchange file behind.
  EXPECT_FALSE(QFile::exists(childTmp()));
  SaveScreenshot(window, "assessment_handheld_child_fetched");

  // Asked once: the second fetch starts at once, after the question about
  // the fetched child that was not saved.
  QFile::remove(record());
  dialogs.expectAsk(Lang(848), Dialogs::Answer::No);
  clickOpenDatabase();
  EXPECT_EQ(user.seen().shown, 1);
  // The record was deleted before this fetch, so a value here can only come from a second start.
  r = started();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->arguments[0], "-U:field nurse");
  EXPECT_EQ(edit("FirstName")->text(), "Ann");
  EXPECT_TRUE(saveEnabled());

  // Saved, it is an ordinary stored child.
  EXPECT_TRUE(window->saveChild());
  // The key is family name, first name and ID joined by single blanks.
  const std::optional<ChildRecord> child = stored(QString::fromUtf8("Müller & Sons Ann 17"));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->visits.size(), 2u);
}

TEST_F(HandheldWindowTest, CancelStartsNothing) {
  open();
  typeInto(edit("FirstName"), "Typed");
  const handheld_test::UserDataUser user("someone", "secret", false);
  clickOpenDatabase();
  EXPECT_EQ(user.seen().shown, 1);
  // No record means that the program was not even started, which is stronger than an unchanged
  // form.
  EXPECT_FALSE(started());
  EXPECT_TRUE(HandheldCommand.isEmpty());
  EXPECT_TRUE(HandheldUser.isEmpty());
  EXPECT_EQ(edit("FirstName")->text(), "Typed");
  // The connection needs no user data and starts with empty ones.
  action("Handheld4")->trigger();
  Settle();
  EXPECT_EQ(user.seen().shown, 1);
  const auto r = started();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->arguments, (QStringList{"-U:", "-P:", "-F:scrap.tmp", "-A:CONSET"}));
  EXPECT_EQ(edit("FirstName")->text(), "Typed");
}

// The wait runs inside the window's handler: the window stays while the
// program runs, and is painted meanwhile.
TEST_F(HandheldWindowTest, TheWindowStaysAndPaintsWhileTheProgramRuns) {
  open();
  int paints = 0;
  struct PaintCounter : QObject {
    int* paints;
    explicit PaintCounter(int* p) : paints(p) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++*paints;
      return false;
    }
  } counter(&paints);
  window->installEventFilter(&counter);
  // Starts as true so that the check below fails both when the close is accepted and when the
  // timer never fires during the run.
  bool closed = true;
  QTimer::singleShot(300, window.data(), [this, &closed] {
    window->update();
    closed = window->close();
  });
  const ScopedEnv sleep("STANDIN_SLEEP", QByteArray("1"));
  action("Handheld4")->trigger();
  EXPECT_FALSE(closed);
  EXPECT_GE(paints, 1);
  Settle();
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  window->removeEventFilter(&counter);
}

// While the program runs the window shows that it waits: the hourglass and
// a caption that says for what, kept painted; both go when the program
// ends. The user-data window, asked for first, is answered with the normal
// pointer.
TEST_F(HandheldWindowTest, WhileTheProgramRunsTheWindowShowsThatItWaits) {
  open();
  const QString caption = window->windowTitle();
  // Stays empty if no modal window is ever seen, so a missing question is not mistaken for one
  // with the normal pointer.
  std::optional<Qt::CursorShape> askedWith;
  QTimer asked;
  asked.setInterval(5);
  QObject::connect(&asked, &QTimer::timeout, [&] {
    // Only the first sighting counts. Without an override cursor the normal pointer is in force,
    // and it is recorded as the arrow.
    if (QApplication::activeModalWidget() != nullptr && !askedWith)
      askedWith = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                 : Qt::ArrowCursor;
  });
  asked.start();
  const handheld_test::UserDataUser user("nurse", "secret", true);
  std::optional<Qt::CursorShape> cursor;
  QString shownCaption;
  int paints = 0;
  struct PaintCounter : QObject {
    int* paints;
    explicit PaintCounter(int* p) : paints(p) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++*paints;
      return false;
    }
  } counter(&paints);
  // The delay starts before the action is triggered, so the user data must be answered and the
  // program running within 600 ms, and the program must not have ended by then.
  QTimer::singleShot(600, window.data(), [&] {
    if (QApplication::overrideCursor()) cursor = QApplication::overrideCursor()->shape();
    shownCaption = window->windowTitle();
    window->installEventFilter(&counter);
    SaveScreenshotWithCaption(window, "assessment_waiting_for_handheld");
    window->update();
  });
  const ScopedEnv sleep("STANDIN_SLEEP", QByteArray("1"));
  action("Handheld3")->trigger();
  Settle();
  window->removeEventFilter(&counter);
  EXPECT_EQ(askedWith, std::optional<Qt::CursorShape>(Qt::ArrowCursor));
  EXPECT_EQ(cursor, std::optional<Qt::CursorShape>(Qt::WaitCursor));
  EXPECT_TRUE(shownCaption.contains("waiting for the hand-held program"))
      << shownCaption.toStdString();
  EXPECT_TRUE(shownCaption.startsWith(caption.trimmed())) << shownCaption.toStdString();
  EXPECT_GE(paints, 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(window->windowTitle(), caption);
}

TEST_F(HandheldWindowTest, AFailedRunSaysSoAndReadsNothing) {
  // With user and password already set, the fetch goes straight to the program and no user-data
  // window needs answering.
  HandheldUser = "nurse";
  // Long enough never to turn up by chance in the temporary folder's name,
  // which the message names.
  HandheldPassword = "Secret-4711";
  const struct Case {
    const char* name;
    const char* exit;
    bool executable;
    const char* message;
  } cases[] = {{"exit code", "2", true, "EpiHandyCmd reported an error (exit code 2)"},
               {"no start", "0", false, "could not be started"}};
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(childTmp());
    // The permission is not given back, so the case that cannot start has to stay last in the
    // table.
    if (!c.executable) QFile::setPermissions(folder.file("EpiHandyCmd"), QFileDevice::ReadOwner);
    const ScopedEnv exit("STANDIN_EXIT", QByteArray(c.exit));
    dialogs.expectInform(c.message);
    clickOpenDatabase();
    EXPECT_EQ(edit("FirstName")->text(), "");
    EXPECT_EQ(edit("IdNo")->text(), "");
    EXPECT_FALSE(saveEnabled());
    EXPECT_TRUE(dialogs.calls().back().text.contains("Nothing was read"));
    EXPECT_FALSE(dialogs.calls().back().text.contains(HandheldPassword));
  }
}

TEST_F(HandheldWindowTest, AStoredChildWithTheSameKeyIsReplacedOnlyWhenTheUserSaysSo) {
  {
    // The inner block ends this database object before the window opens the same file.
    ChildDatabase db;
    ASSERT_TRUE(db.OpenChildDatabase());
    // Stored without visits, so the count tells which child the file holds: none for this one, two
    // for the fetched one.
    ChildRecord same;
    same.family_name = QString::fromUtf8("Müller & Sons");
    same.first_name = "Ann";
    same.id = "17";
    same.birth_date = "13.05.2004";
    ASSERT_TRUE(db.SaveChild(same));
  }
  HandheldUser = "nurse";
  HandheldPassword = "pw";
  open();
  dialogs.expectInform(Lang(854));
  clickOpenDatabase();
  EXPECT_EQ(edit("IdNo")->text(), "17");
  // Refusing leaves the fetched child on screen and still unsaved, so the same window can be asked
  // again and answered with Yes.
  dialogs.expectAsk(Lang(854), Dialogs::Answer::No);
  EXPECT_FALSE(window->saveChild());
  EXPECT_TRUE(stored(QString::fromUtf8("Müller & Sons Ann 17"))->visits.empty());
  EXPECT_TRUE(saveEnabled());
  dialogs.expectAsk(Lang(854), Dialogs::Answer::Yes);
  EXPECT_TRUE(window->saveChild());
  EXPECT_EQ(stored(QString::fromUtf8("Müller & Sons Ann 17"))->visits.size(), 2u);
}

TEST_F(HandheldWindowTest, TheFetchedChildIsKeptWhenTheChildOnScreenCouldNotBeSaved) {
  HandheldUser = "nurse";
  HandheldPassword = "pw";
  open();
  commitCell(VisitColumn::kWeight, 1, "9.9");  // typed, no name
  ASSERT_TRUE(saveEnabled());
  // The expectations follow one chain: Yes asks for a save, the save wants a name and gets none,
  // so the typed child stays on screen and the fetched one is left in its file.
  dialogs.expectAsk(Lang(848), Dialogs::Answer::Yes);
  dialogs.expectText(std::nullopt, Lang(850));  // no name: nothing saved
  dialogs.expectInform("It is kept in");
  clickOpenDatabase();
  EXPECT_TRUE(QFile::exists(childTmp()));
  EXPECT_EQ(cell(VisitColumn::kWeight, 1), "9.9");
  EXPECT_EQ(edit("FirstName")->text(), "");
  EXPECT_TRUE(saveEnabled());

  // The next fetch keeps that file under another name and reads its own.
  dialogs.expectAsk(Lang(848), Dialogs::Answer::No);
  clickOpenDatabase();
  // The kept file must be moved aside before the program starts, because the new run writes to the
  // same name.
  EXPECT_EQ(assessment_test::ReadBytes(childTmp() + ".old"), QByteArray(kChildTmp));
  EXPECT_FALSE(QFile::exists(childTmp()));
  EXPECT_EQ(edit("FirstName")->text(), "Ann");
  // The fetched weight has taken the place of the typed 9.9, which the answer No gave up.
  EXPECT_EQ(cell(VisitColumn::kWeight, 1), "8.9");
}

}  // namespace
}  // namespace assessment_test
