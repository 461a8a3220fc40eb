/*
 * Holds the storage behind the shared global names and the process's one context, which loads the
 * program folder and copies or puts back the whole state. Loading fills the globals and engine
 * tables; the context keeps only the record of how it went. That record then decides whether a
 * table is handed out or nullptr is returned.
 */
#include "common/program_context.h"

#include "common/engine_defaults.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/regional.h"
#include "common/reports.h"
#include "common/text.h"

namespace {

// constinit below makes the compiler reject a binding that needs run-time initialization. It
// covers the references only, not the construction of this object's members.
SharedState g_shared;

}  // namespace

// The shared globals' homes: bound before any code runs.
constinit std::array<QString, kLanguageEntries + 1>& LanguageTable = g_shared.languageTable;
constinit SettingsData& Settings = g_shared.settings;
constinit QString& ProgramDirectory = g_shared.programDirectory;
constinit QString& InstalledDirectory = g_shared.installedDirectory;
constinit QChar& RegionalDecimalSeparator = g_shared.regionalDecimalSeparator;
constinit QString& RegionalDateOrder = g_shared.regionalDateOrder;
constinit QString& RegionalDateSeparator = g_shared.regionalDateSeparator;
constinit QString& RegionalShortDateFormat = g_shared.regionalShortDateFormat;
constinit QString& FileDateOrder = g_shared.fileDateOrder;
constinit QString& LineBuffer = g_shared.lineBuffer;
constinit QString& ReportBuffer = g_shared.reportBuffer;
constinit SortTableData& SortTable = g_shared.sortTable;
constinit QString& FoundFilePath = g_shared.foundFilePath;
constinit int& FoundFileCount = g_shared.foundFileCount;
constinit QString& ActiveModule = g_shared.activeModule;
constinit QString& ChartCode = g_shared.chartCode;
constinit QString& ChartMode = g_shared.chartMode;
constinit int& ScaleFactor = g_shared.scaleFactor;
constinit QString& HandheldCommand = g_shared.handheldCommand;
constinit QString& HandheldUser = g_shared.handheldUser;
constinit QString& HandheldPassword = g_shared.handheldPassword;
constinit QString& SurveyFileName = g_shared.surveyFileName;

ProgramContext& ProgramContext::Instance() {
  static ProgramContext context;
  return context;
}

SharedState& ProgramContext::shared() { return g_shared; }

// The result refers to folder_, so the next load or Restore changes what a caller still holds.
const ProgramFolder& ProgramContext::Load(const QString& executableDir, unsigned parts) {
  folder_ = ProgramFolder::Load(executableDir, parts);
  return folder_;
}

const ProgramFolder& ProgramContext::LoadFrom(const QString& directory, unsigned parts) {
  folder_ = ProgramFolder::LoadFrom(directory, parts);
  return folder_;
}

// Points at the engine's global, not at a copy: a later load or Restore changes the table behind a
// pointer already given out.
const ReferenceTableData* ProgramContext::referenceTable() const {
  return folder_.reference.status == ReferenceLoadResult::Status::Loaded ? &ReferenceTable
                                                                         : nullptr;
}

const AdditionalReferenceTableData* ProgramContext::additionalTable() const {
  return folder_.additional.status == ReferenceLoadResult::Status::Loaded
             ? &AdditionalReferenceTable
             : nullptr;
}

// The braces fill Snapshot and EngineState by position, so their order must follow the
// declarations. A new engine global has to be added to EngineState, here and in Restore.
ProgramContext::Snapshot ProgramContext::Save() const {
  return Snapshot{g_shared,
                  EngineState{CalcRecord, ReferenceSelector, ReferenceCurves, ReferenceTable,
                              AdditionalReferenceTable},
                  folder_};
}

void ProgramContext::Restore(const Snapshot& snapshot) {
  // Assigns into the existing object, so the references bound to its members stay valid and show
  // the restored values.
  g_shared = snapshot.shared;
  CalcRecord = snapshot.engine.calcRecord;
  ReferenceSelector = snapshot.engine.referenceSelector;
  ReferenceCurves = snapshot.engine.referenceCurves;
  ReferenceTable = snapshot.engine.referenceTable;
  AdditionalReferenceTable = snapshot.engine.additionalReferenceTable;
  // Goes back together with the tables, so that the load status matches their contents.
  folder_ = snapshot.folder;
}

QString NotTheBuiltTableText(const QString& path, const std::string& problem) {
  // Both values are filled in one pass, so a "%2" within the path stays as text.
  return QStringLiteral("%1 is not the growth standard's table (%2)")
      .arg(path, QString::fromStdString(problem));
}
