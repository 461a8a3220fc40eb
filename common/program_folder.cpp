/*
 * Finds the program folder and the folder for the user's files, then loads the requested parts
 * into the shared globals and returns a record of how each went. Load only settles which folder to
 * use; LoadFrom does the work. Folder paths end in '/', so file names can be appended directly.
 */
#include "common/program_folder.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "common/files.h"
#include "common/language.h"
#include "common/regional.h"
#include "common/settings.h"

QString LocateProgramDirectory(const QString& executableDir) {
  const QString home = qEnvironmentVariable("MENSOR_HOME");
  // A relative path is resolved against the current directory, so this has to run before
  // kCurrentDirectory changes it. absolutePath drops a trailing slash except for the root:
  // "/opt/x/" becomes "/opt/x" and gets its slash back, while "/" stays "/".
  QString folder = QDir(home.isEmpty() ? executableDir : home).absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString UserDataDirectory(const QString& programDirectory) {
  // Returned unchanged when writable, which lets LoadFrom compare the two paths to see whether
  // they differ. A folder that does not exist fails this test too.
  if (::access(QFile::encodeName(programDirectory).constData(), W_OK) == 0) return programDirectory;
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative value is ignored, as XDG has it.
  if (base.isEmpty() || QDir::isRelativePath(base))
    base = QDir::homePath() + QStringLiteral("/.local/share");
  QString folder = QDir(base + QStringLiteral("/mensor")).absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString ExecutableFolder(const char* argv0) {
  std::error_code ec;
  // The link names the real file even when the program was started through a symbolic link.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return QFile::decodeName(exe.parent_path().string().c_str());
}

ProgramFolder ProgramFolder::Load(const QString& executableDir, unsigned parts) {
  return LoadFrom(LocateProgramDirectory(executableDir), parts);
}

ProgramFolder ProgramFolder::LoadFrom(const QString& directory, unsigned parts) {
  ProgramFolder folder;
  folder.directory = QDir(directory).absolutePath();
  if (!folder.directory.endsWith(QLatin1Char('/'))) folder.directory += QLatin1Char('/');
  // With kOnlyRead both paths are equal, so no folder is made and InstalledDirectory stays empty
  // even if the folder is read-only.
  folder.dataDirectory =
      (parts & kOnlyRead) ? folder.directory : UserDataDirectory(folder.directory);
  // A failure shows where the first file is written, naming the folder.
  if (folder.dataDirectory != folder.directory) QDir().mkpath(folder.dataDirectory);
  ProgramDirectory = folder.dataDirectory;
  InstalledDirectory = folder.dataDirectory == folder.directory ? QString() : folder.directory;
  if (parts & kLanguage) {
    folder.languageLoaded = LoadLanguageTable(folder.languagePath());
    // Both directory globals are already set here; regional formats, settings and tables keep
    // their earlier values.
    if (!folder.languageLoaded && (parts & kStopWithoutLanguage)) return folder;
  }
  if (parts & kCurrentDirectory) QDir::setCurrent(folder.dataDirectory);
  DetectRegionalFormats();
  if (parts & kSettings) {
    // Only an IoError is turned into settingsError, after which loading continues; other
    // exceptions reach the caller.
    try {
      LoadSettings();
    } catch (const IoError& e) {
      folder.settingsError = QString::fromLocal8Bit(e.what());
    }
  }
  if (parts & kReferences) {
    // Each file has its own digest and result, so one can be refused while the other loads.
    folder.reference =
        LoadCheckedReferenceTable(QFile::encodeName(folder.referencePath()).toStdString(),
                                  ReferenceTable, kBuiltReferenceDigest);
    folder.additional =
        LoadCheckedAdditionalTable(QFile::encodeName(folder.additionalPath()).toStdString(),
                                   AdditionalReferenceTable, kBuiltAdditionalDigest);
  }
  return folder;
}
