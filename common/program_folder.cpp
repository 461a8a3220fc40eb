#include "common/program_folder.h"

#include <QDir>

QString LocateProgramDirectory(const QString& executableDir) {
  const QString home = qEnvironmentVariable("MENSOR_HOME");
  QString folder = QDir(home.isEmpty() ? executableDir : home).absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}
