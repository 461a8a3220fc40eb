// Texts the windows hand over to each other (which module is active, what
// the growth chart is to draw) and the drawing scale of the charts.
#pragma once

#include <QString>

// "ac" calculator, "ia" individual assessment, "ns" nutritional survey.
extern QString& ActiveModule;
// Indicator of the chart ("WA", "HA", "WL", "WH", "BMI", with the chart's
// own suffixes); the calculator also uses "first" as its busy mark.
extern QString& ChartCode;
// "calc" (one measurement) or "multi" (every visit of the child).
extern QString& ChartMode;
// 1 on the screen, larger on the printer.
extern int& ScaleFactor;
// The hand-held exchange: command, user and password of the current run.
extern QString& HandheldCommand;
extern QString& HandheldUser;
extern QString& HandheldPassword;
