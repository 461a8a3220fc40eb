// The pieces every window test stands on: the unexpected-dialog provider the
// GUI test main installs, the guard of the shared globals and FindChild.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/language.h"
#include "common/program_context.h"
#include "common/settings.h"
#include "common/sorting.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "gui_support.h"
#include "shared_globals.h"

namespace {

// EXPECT_NONFATAL_FAILURE catches the failure its statement raises and passes only if there is
// exactly one and it contains the given text. A dialog that reported nothing, or reported twice,
// would therefore fail here.
TEST(GuiTestMain, ADialogNobodyScriptedFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(Dialogs::Inform("The file is damaged."),
                          "unexpected message: The file is damaged.");
  EXPECT_NONFATAL_FAILURE(Dialogs::Ask("Save the changes?", Dialogs::Buttons::YesNo),
                          "unexpected question: Save the changes?");
  EXPECT_NONFATAL_FAILURE(Dialogs::AskText("Child", "Family name:"),
                          "unexpected text prompt: Child: Family name:");
  EXPECT_NONFATAL_FAILURE(Dialogs::AskOpenFileName("Open survey", "/", "*"),
                          "unexpected open-file dialog: Open survey");
  EXPECT_NONFATAL_FAILURE(Dialogs::AskSaveFileName("Save survey", "/", "*"),
                          "unexpected save-file dialog: Save survey");
}

TEST(GuiTestMain, AQtWarningFailsTheTestButWhatOffscreenCannotDoDoesNot) {
  EXPECT_NONFATAL_FAILURE(qWarning("QPainter::begin: Paint device returned engine == 0"),
                          "Qt warning: QPainter::begin");
  // Stands outside the macro on purpose: if this warning counted as a failure, nothing would catch
  // it and the test would fail.
  qWarning("This plugin does not support raise()");
}

// Refused as a hurried user would not be: nothing is given away.
TEST(GuiTestMain, AnUnscriptedQuestionIsRefused) {
  // Starts as Yes, so the Cancel checked below can only have come from the call.
  static Dialogs::Answer answer = Dialogs::Answer::Yes;
  EXPECT_NONFATAL_FAILURE(answer = Dialogs::Ask("Delete the child?", Dialogs::Buttons::YesNoCancel),
                          "unexpected");
  EXPECT_EQ(answer, Dialogs::Answer::Cancel);
}

TEST(GuiTestMain, AScriptTakesTheDialogsWhileItLives) {
  {
    Dialogs::ScriptedDialogs script;
    // The expectation has to be queued before the dialog is opened. Afterwards both lists must be
    // empty: no dialog differed from the script, and no scripted one is still waiting.
    script.expectInform("Saved.");
    Dialogs::Inform("Saved.");
    EXPECT_TRUE(script.failures().isEmpty());
    EXPECT_TRUE(script.remaining().isEmpty());
  }
  // The script ended with the block above, so the same message is unexpected again.
  EXPECT_NONFATAL_FAILURE(Dialogs::Inform("Saved."), "unexpected message");
}

TEST(SharedGlobalsGuard, PutsEveryChangedGlobalBack) {
  const QByteArray home = qgetenv("MENSOR_HOME");
  {
    // Must be built before the first change, since it can only put back what it saw; the closing
    // brace of the block triggers the restoring.
    SharedGlobalsGuard guard;
    CalcRecord.weight_g = 12345;
    LanguageTable[839] = "Weight-for-age";
    Settings.automatic_child_id = !Settings.automatic_child_id;
    SortTable.setText(1, "Zoe");
    ChartCode = "WA";
    ProgramDirectory = "/elsewhere/";
    RegionalDateOrder = "mdy";
    FileDateOrder = "ymd";
    qputenv("MENSOR_HOME", "/elsewhere");
    SetTodayForTesting(QDate(2004, 6, 5));
    SetRandomForTesting([](int, int) { return 7; });
  }
  // The fixed values expected from here on are the untouched defaults, so this test also relies on
  // no earlier test having left these globals changed.
  EXPECT_EQ(CalcRecord.weight_g, 0);
  EXPECT_EQ(LanguageTable[839], QString());
  EXPECT_FALSE(Settings.automatic_child_id);
  EXPECT_EQ(SortTable.text(1), QString());
  EXPECT_EQ(ChartCode, QString());
  EXPECT_EQ(ProgramDirectory, QString());
  EXPECT_EQ(RegionalDateOrder, QString());
  EXPECT_EQ(FileDateOrder, QString());
  EXPECT_EQ(qgetenv("MENSOR_HOME"), home);
  EXPECT_EQ(Today(), QDate::currentDate());
  // The replaced generator would return 7 at the first draw; a real one hardly ever hits it in
  // twenty draws out of a million.
  for (int i = 0; i < 20; ++i) EXPECT_NE(RandomInt(1, 1000000), 7);
}

// What no test set by hand before: the installed folder, the loaded
// folder's findings, the hand-held user and the engine's reference choice.
TEST(SharedGlobalsGuard, PutsTheWholeContextBack) {
  // These depend on how the test program was started, so they are recorded rather than compared
  // with fixed values.
  const ProgramFolder before = ProgramContext::Instance().folder();
  const QString installed = InstalledDirectory;
  const char selector = ReferenceSelector;
  {
    SharedGlobalsGuard guard;
    InstalledDirectory = "/usr/lib/mensor/";
    HandheldUser = "nurse";
    ReferenceSelector = kReferenceNchs;
    ReferenceTable[1].L = 42.0;
    ProgramContext::Instance().LoadFrom("/nonexistent-folder", ProgramFolder::kOnlyRead);
    // Proves the context really moved; without it, the comparison after the block could pass
    // although nothing had been changed.
    ASSERT_EQ(ProgramContext::Instance().folder().directory, "/nonexistent-folder/");
  }
  EXPECT_EQ(InstalledDirectory, installed);
  EXPECT_EQ(HandheldUser, QString());
  EXPECT_EQ(ReferenceSelector, selector);
  EXPECT_NE(ReferenceTable[1].L, 42.0);
  EXPECT_EQ(ProgramContext::Instance().folder().directory, before.directory);
}

TEST(FindChild, FindsByNameAndTypeAndFailsOnAMissingOne) {
  static std::unique_ptr<QWidget> window;
  window = std::make_unique<QWidget>();
  auto* label = new QLabel(window.get());
  label->setObjectName("Label55");
  EXPECT_EQ(FindChild<QLabel>(window.get(), "Label55"), label);
  EXPECT_EQ(FindChild(window.get(), "Label55"), label);
  EXPECT_NONFATAL_FAILURE(FindChild<QLabel>(window.get(), "Label56"), "no child Label56");
  // Destroys the window, and the label it owns, inside the test; left to the static pointer, that
  // would happen only at program exit, when widgets can no longer be destroyed properly.
  window.reset();
}

}  // namespace
