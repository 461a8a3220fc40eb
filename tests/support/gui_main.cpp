// main() of the window tests: one QApplication (offscreen unless the caller
// chose a platform) for all tests of the program, and around every test the
// shared globals saved and restored and a dialog provider that fails the
// test on a dialog it did not script.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "shared_globals.h"
#include "unexpected_dialogs.h"

namespace {

class GuardEveryTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    globals_ = std::make_unique<SharedGlobalsGuard>();
    previous_ = Dialogs::SetProvider(&dialogs_);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    Dialogs::SetProvider(previous_);
    globals_.reset();
  }

 private:
  std::unique_ptr<SharedGlobalsGuard> globals_;
  UnexpectedDialogs dialogs_;
  Dialogs::Provider* previous_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new GuardEveryTest);
  return RUN_ALL_TESTS();
}
