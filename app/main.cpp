// mensor2005: the desktop program.
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "app/main_menu.h"
#include "app/startup.h"
#include "common/dialogs.h"
#include "common/tool_help.h"
#include "common/ui/widget_dialogs.h"
#include "common/version.h"

namespace {

constexpr const char* kUsage = "usage: mensor2005 [--help] [--version] [Qt options]\n";

// The texts come from LangOr(), so main() calls LoadHelpLanguage() before building this page. Both
// option names are padded to 13 characters, which lines up their descriptions.
QString HelpPage() {
  return WrappedParagraph(LangOr(HelpText::Program)) + QLatin1Char('\n') +
         LangOr(HelpText::Options) + QLatin1Char('\n') +
         OptionLine("  --help     ", HelpText::ThisText) +
         OptionLine("  --version  ", HelpText::TheVersion) +
         WrappedParagraph(LangOr(HelpText::QtOptions)) + QLatin1Char('\n') +
         WrappedParagraph(LangOr(HelpText::ProgramFolder) + QLatin1Char(' ') +
                          LangOr(HelpText::DataFolder));
}

}  // namespace

// Returns 0 for help and version, 1 without a display or after a failed start, 2 for an unknown
// option, and otherwise the event loop's exit code.
int main(int argc, char** argv) {
  // Answered without a display: help2man and shells ask for these.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      LoadHelpLanguage(argv[0]);
      PrintHelp(kUsage, HelpPage());
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      PrintVersion("mensor2005");
      return 0;
    }
  }
  // Must come before QApplication, whose constructor aborts the process when no platform can be
  // started.
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "mensor2005: no display available (DISPLAY is not set); start it on a "
                 "desktop or set QT_QPA_PLATFORM.\n");
    return 1;
  }
  QApplication app(argc, argv);
  // Qt has taken its own options; anything left is not the program's.
  const QStringList rest = QCoreApplication::arguments().mid(1);
  // With "-style fusion --foo", Qt removes the first two and "--foo" is reported.
  if (!rest.isEmpty()) {
    std::fprintf(stderr, "mensor2005: unknown option '%s'\n",
                 rest.first().toLocal8Bit().constData());
    std::fputs(kUsage, stderr);
    return 2;
  }
  SetApplicationTitle();
  // The program ends through the menuClosed() connection below, not when the last visible window
  // happens to close.
  QApplication::setQuitOnLastWindowClosed(false);
  Dialogs::InstallWidgetDialogs();

  // Runs after the dialogs are installed, because start-up warnings are already shown through
  // them.
  const StartupResult started = StartProgram(QCoreApplication::applicationDirPath());
  if (!started.ok) {
    std::fprintf(stderr, "%s\n", started.error.toLocal8Bit().constData());
    // A message box only on a real screen: on a virtual one nobody would answer it.
    const QString platform = QGuiApplication::platformName();
    if (platform != "offscreen" && platform != "minimal")
      Dialogs::Inform(started.error, Dialogs::Icon::Critical, "MENSOR-2005");
    return 1;
  }

  // Declared after app, so the menu is destroyed before the application object.
  MainMenu menu;
  QObject::connect(&menu, &MainMenu::menuClosed, &app, &QCoreApplication::quit);
  menu.show();
  return app.exec();
}
