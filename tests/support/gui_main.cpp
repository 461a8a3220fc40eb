// main() of the window tests: one QApplication (offscreen unless the caller
// chose a platform) for all tests of the program, and around every test the
// shared globals saved and restored and a dialog provider that fails the
// test on a dialog it did not script. A warning Qt gives during a test fails
// it too: it is how Qt reports a broken connection, layout or painter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <memory>

#include "shared_globals.h"
#include "unexpected_dialogs.h"

namespace {

QtMessageHandler previousHandler = nullptr;
bool inTest = false;

void FailOnQtWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previousHandler) previousHandler(type, context, message);
  // The offscreen platform says what a real screen would do that it cannot.
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (inTest && type != QtDebugMsg && type != QtInfoMsg)
    ADD_FAILURE() << "Qt warning: " << message.toStdString();
}

class GuardEveryTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    globals_ = std::make_unique<SharedGlobalsGuard>();
    previous_ = Dialogs::SetProvider(&dialogs_);
    inTest = true;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    inTest = false;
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
  previousHandler = qInstallMessageHandler(FailOnQtWarning);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new GuardEveryTest);
  return RUN_ALL_TESTS();
}
