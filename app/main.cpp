// mensor2005: the desktop program.
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "app/intro.h"
#include "app/startup.h"
#include "common/dialogs.h"
#include "common/ui/widget_dialogs.h"

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "mensor2005: no display available (DISPLAY is not set); start it on a "
                 "desktop or set QT_QPA_PLATFORM.\n");
    return 1;
  }
  QApplication app(argc, argv);
  SetApplicationTitle();
  QApplication::setQuitOnLastWindowClosed(false);
  Dialogs::InstallWidgetDialogs();

  const StartupResult started = StartProgram(QCoreApplication::applicationDirPath());
  if (!started.ok) {
    std::fprintf(stderr, "%s\n", started.error.toLocal8Bit().constData());
    // A message box only on a real screen: on a virtual one nobody would answer it.
    const QString platform = QGuiApplication::platformName();
    if (platform != "offscreen" && platform != "minimal")
      Dialogs::Inform(started.error, Dialogs::Icon::Critical, "MENSOR-2005");
    return 1;
  }

  Tintrof menu;
  QObject::connect(&menu, &Tintrof::menuClosed, &app, &QCoreApplication::quit);
  menu.show();
  return app.exec();
}
