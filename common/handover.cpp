/*
 * Holds the values the windows share: the texts start null, the scale at 1.
 */
#include "common/handover.h"

QString ActiveModule;
QString ChartCode;
QString ChartMode;
int ScaleFactor = 1;
QString HandheldCommand;
QString HandheldUser;
QString HandheldPassword;
