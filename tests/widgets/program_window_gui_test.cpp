// The main windows' common base: the first showing activates, a close asks
// the window unless it waits for the hand-held program.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "common/handover.h"
#include "gui_support.h"
#include "widgets/program_window.h"

namespace {

class CountingWindow : public ProgramWindow {
 public:
  CountingWindow() { setCentralWidget(new QLabel("A main window", this)); }
  void onActivated() override { ++activations; }
  bool mayClose() override {
    ++closeQuestions;
    return allowClose;
  }
  using ProgramWindow::runHandheld;

  int activations = 0;
  int closeQuestions = 0;
  bool allowClose = false;
};

TEST(ProgramWindow, TheFirstShowingActivatesOnce) {
  CountingWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  SaveScreenshot(&window, "program_window");
  EXPECT_EQ(window.activations, 1);
  window.hide();
  window.show();
  Settle();
  EXPECT_EQ(window.activations, 1) << "showing again is no activation";
}

TEST(ProgramWindow, ACloseAsksTheWindowUnlessItWaitsForTheHandheldProgram) {
  CountingWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.closeQuestions, 1);

  // The user data are asked for inside the run: a close meanwhile is
  // refused without asking.
  HandheldUser.clear();
  HandheldPassword.clear();
  window.allowClose = true;
  bool closedDuringRun = true;
  const std::optional<HandheldRun> run =
      window.runHandheld("open_database", IndividualHandheldSide(), [&] {
        closedDuringRun = window.close();
        return false;  // cancelled: nothing starts
      });
  EXPECT_FALSE(run);
  EXPECT_FALSE(closedDuringRun);
  EXPECT_EQ(window.closeQuestions, 1);

  EXPECT_TRUE(window.close());
  EXPECT_EQ(window.closeQuestions, 2);
}

}  // namespace
