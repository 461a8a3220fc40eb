#include "startup.h"

#include <QDir>
#include <QFileInfo>

#include "dialogs.h"
#include "engine_defaults.h"
#include "files.h"
#include "language.h"
#include "program_folder.h"
#include "reference_table.h"
#include "regional.h"
#include "settings.h"

StartupResult StartProgram(const QString& executableDir) {
  StartupResult result;
  ProgramDirectory = LocateProgramDirectory(executableDir);

  const QString languageFile = ProgramDirectory + "language.dat";
  if (!LoadLanguageTable(languageFile)) {
    // The texts of every message live in that file, so this one cannot.
    result.error =
        QStringLiteral(
            "MENSOR-2005 cannot start: the language file \"language.dat\" could not be "
            "read in the folder %1. Put language.dat into that folder (or set MENSOR_HOME "
            "to the folder that holds it) and start the program again.")
            .arg(QDir::toNativeSeparators(ProgramDirectory));
    return result;
  }

  QDir::setCurrent(ProgramDirectory);
  DetectRegionalFormats();
  try {
    LoadSettings();
  } catch (const IoError& e) {
    // Defaults stay in memory; the user learns why they will not be kept.
    Dialogs::Inform(QString::fromLocal8Bit(e.what()), Dialogs::Icon::Warning);
  }
  LoadReferenceTable();
  SetDefaultEngineInputs();
  result.ok = true;
  return result;
}

bool DisplayAvailable() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
