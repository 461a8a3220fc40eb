#include "app/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "common/dialogs.h"
#include "common/engine_defaults.h"
#include "common/language_entries.h"
#include "common/program_context.h"
#include "engine/reference_table.h"

namespace {

// A start-up problem the program lives with. Standard error first: the
// message box blocks, and on a screen nobody sees (offscreen) it is all
// there is.
void Warn(const QString& text) {
  std::fprintf(stderr, "mensor2005: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  Dialogs::Inform(text, Dialogs::Icon::Warning);
}

}  // namespace

StartupResult StartProgram(const QString& executableDir) {
  StartupResult result;
  const ProgramFolder& folder = ProgramContext::Instance().Load(
      executableDir, ProgramFolder::kLanguage | ProgramFolder::kStopWithoutLanguage |
                         ProgramFolder::kCurrentDirectory | ProgramFolder::kSettings |
                         ProgramFolder::kReferences);
  if (!folder.languageLoaded) {
    // The texts of every message live in that file, so this one cannot.
    result.error =
        LangOr(LangText::StartupNoLanguage).arg(QDir::toNativeSeparators(folder.directory));
    return result;
  }
  // Defaults stay in memory; the user learns why they will not be kept.
  if (!folder.settingsError.isEmpty()) Warn(folder.settingsError);
  // A missing file shows later as "not computed"; a wrong one would give
  // wrong numbers, so it is refused and the user told why.
  if (folder.reference.status == ReferenceLoadResult::Status::Refused) {
    Warn(LangOr(LangText::StartupReferenceDamaged)
             .arg(QDir::toNativeSeparators(folder.referencePath()),
                  QString::fromStdString(folder.reference.problem)));
  }
  // The four further indicators' table, after the first: missing, they are
  // "not computed" and nothing else changes; refused, the user is told.
  if (folder.additional.status == ReferenceLoadResult::Status::Refused) {
    Warn(LangOr(LangText::StartupAdditionalDamaged)
             .arg(QDir::toNativeSeparators(folder.additionalPath()),
                  QString::fromStdString(folder.additional.problem)));
  }
  SetDefaultEngineInputs();
  result.ok = true;
  return result;
}

void SetApplicationTitle() { QCoreApplication::setApplicationName(QStringLiteral("MENSOR-2005")); }

bool DisplayAvailable() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
