// The program folder: where it is, and the one loader of what the program
// and every tool read from it (language file, regional formats, settings,
// the reference files checked against the digests compiled in).
#pragma once

#include <QString>

#include "engine/reference_table.h"

// The folder named by MENSOR_HOME when that is set and not empty, else
// executableDir; as an absolute path ending in '/'.
QString LocateProgramDirectory(const QString& executableDir);

// Where the user's files go when `programDirectory` is not writable (an
// installed package): $XDG_DATA_HOME/mensor/, by default
// ~/.local/share/mensor/; else `programDirectory` itself.
QString UserDataDirectory(const QString& programDirectory);

// The folder of the running executable (argv0 when the system cannot say).
QString ExecutableFolder(const char* argv0);

// The SHA-256 of the reference files this build made, generated at build
// time (tools/reference_digests.cmake).
extern const char* const kBuiltReferenceDigest;
extern const char* const kBuiltAdditionalDigest;

// What was loaded from the program folder, and how it went. A refused
// reference file leaves its table zero: a wrong table would give wrong
// numbers, and the check does not depend on any file beside it.
class ProgramFolder {
 public:
  enum Part : unsigned {
    kLanguage = 1,          // language.dat into LanguageTable
    kCurrentDirectory = 2,  // the data folder becomes the current directory (the program only)
    kSettings = 4,          // mensor.ini into Settings, created when missing
    kReferences = 8,        // both reference files into ReferenceTable, AdditionalReferenceTable
    kStopWithoutLanguage = 16,  // nothing more is done (or created) when language.dat fails
    kOnlyRead = 32,  // the folder is only read from: no user data folder beside a read-only one
  };

  // Sets ProgramDirectory (the user data folder) and InstalledDirectory,
  // creating the user data folder when missing (nothing is copied into it;
  // the program creates its files there as it would in the program folder),
  // then loads the parts asked for in this order:
  // language file, current directory, regional formats (always), settings,
  // the growth standard's file, then the further indicators' file.
  static ProgramFolder Load(const QString& executableDir, unsigned parts);
  // The same for `directory` itself, whatever MENSOR_HOME says: for a
  // folder that travels with what loads it (the Python module's).
  static ProgramFolder LoadFrom(const QString& directory, unsigned parts);

  QString directory;      // the program folder, read-only files
  QString dataDirectory;  // settings, databases, reports: ProgramDirectory
  bool languageLoaded = false;
  QString settingsError;  // empty: loaded or created (or not asked for)
  ReferenceLoadResult reference;
  ReferenceLoadResult additional;

  QString languagePath() const { return directory + QStringLiteral("language.dat"); }
  QString referencePath() const { return directory + QLatin1String(kReferenceFileName); }
  QString additionalPath() const { return directory + QLatin1String(kAdditionalReferenceFileName); }
};
