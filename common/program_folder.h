// Where the program's data files live.
#pragma once

#include <QString>

// The folder named by MENSOR_HOME when that is set and not empty, else
// executableDir; as an absolute path ending in '/'.
QString LocateProgramDirectory(const QString& executableDir);
