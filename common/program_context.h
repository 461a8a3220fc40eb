// The program context: what the program and every tool loaded from the
// program folder, and the state its windows share. The shared globals
// (Settings, LanguageTable, ChartCode, ...) keep their names; each one is
// a member of the one SharedState below, so that it can be saved and put
// back as a whole.
#pragma once

#include <QChar>
#include <QString>
#include <array>

#include "common/language.h"
#include "common/program_folder.h"
#include "common/settings.h"
#include "common/sorting.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"

// Every shared global of common/ lives here; the names the windows use are
// references to these members. A new one goes here too, and is then part
// of every snapshot without further ado.
struct SharedState {
  // Loaded at start-up.
  std::array<QString, kLanguageEntries + 1> languageTable;
  SettingsData settings;
  QString programDirectory;    // the user data folder, ending in '/'
  QString installedDirectory;  // the read-only program folder when it differs; else empty
  QChar regionalDecimalSeparator = QLatin1Char('.');
  QString regionalDateOrder;
  QString regionalDateSeparator;
  QString regionalShortDateFormat = QStringLiteral("%Y-%m-%d");
  // Work buffers of one operation at a time.
  QString fileDateOrder;
  QString lineBuffer;
  QString reportBuffer;
  SortTableData sortTable;
  QString foundFilePath;
  int foundFileCount = 0;
  // Hand-over between windows.
  QString activeModule;
  QString chartCode;
  QString chartMode;
  int scaleFactor = 1;
  QString handheldCommand;
  QString handheldUser;
  QString handheldPassword;
  QString surveyFileName;
};

// The engine's globals live in the engine (no Qt below it); they are part
// of a snapshot all the same.
struct EngineState {
  CalcRecordData calcRecord;
  char referenceSelector = kReferenceGrowthStandard;
  ReferenceCurvesData referenceCurves;
  ReferenceTableData referenceTable;
  AdditionalReferenceTableData additionalReferenceTable;
};

class ProgramContext {
 public:
  // The process's one context.
  static ProgramContext& Instance();

  // Loads the program folder found from the executable's folder (or
  // MENSOR_HOME) as ProgramFolder::Load does, and keeps what was loaded.
  const ProgramFolder& Load(const QString& executableDir, unsigned parts);
  // The same for `directory` itself (ProgramFolder::LoadFrom).
  const ProgramFolder& LoadFrom(const QString& directory, unsigned parts);
  // What the last load found; empty before one.
  const ProgramFolder& folder() const { return folder_; }
  // The growth standard's tables when the last load took them; nullptr when
  // they were missing or refused, or not asked for.
  const ReferenceTableData* referenceTable() const;
  const AdditionalReferenceTableData* additionalTable() const;

  SharedState& shared();

  // Everything the windows share, copied whole; Restore puts it back,
  // including what the last load found.
  struct Snapshot {
    SharedState shared;
    EngineState engine;
    ProgramFolder folder;
  };
  Snapshot Save() const;
  void Restore(const Snapshot& snapshot);

 private:
  ProgramContext() = default;

  ProgramFolder folder_;
};

// "PATH is not the growth standard's table (PROBLEM)": how every tool names a
// reference file that is not the one the build made.
QString NotTheBuiltTableText(const QString& path, const std::string& problem);
