// Bringing the program up: program folder, language table, regional
// formats and settings, reference tables, engine defaults, in that order.
#pragma once

#include <QString>

struct StartupResult {
  bool ok = false;
  QString error;  // why the program cannot start (names the file and folder)
};

// Steps up to the main menu, for the program folder found from the
// executable's folder (or MENSOR_HOME). Needs no window.
StartupResult StartProgram(const QString& executableDir);

// True when a window can be shown: a platform was chosen explicitly
// (QT_QPA_PLATFORM), or an X11 or Wayland display is there.
bool DisplayAvailable();
