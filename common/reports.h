// Writing a report or export into the program folder and handing it to the
// word processor or the spreadsheet program.
#pragma once

#include <QString>
#include <QStringList>

// The report or export text being built; written out by the two functions below.
extern QString ReportBuffer;

// Writes ReportBuffer, the closing '}' of the RTF text and CR LF as
// Windows-1252 to ProgramDirectory + fileName and, in report-viewer mode "ww",
// opens it in the configured word processor. While the file cannot be
// created (the word processor may still hold it) the user is asked to close
// it and the creation is tried again, a bounded number of times. Returns
// false, after an error message, when the file could not be written.
bool OpenInWordProcessor(const QString& fileName);

// The same for TAB-separated exports: ReportBuffer and CR LF, then opened in
// the spreadsheet program (SpreadsheetCommand).
bool OpenInExcel(const QString& fileName);

struct ProgramCommand {
  QString program;
  QStringList arguments;  // the file to open comes after these
};

// The spreadsheet program that goes with the configured word processor:
// LibreOffice Calc when the word processor is LibreOffice, else the desktop's
// default application through xdg-open.
ProgramCommand SpreadsheetCommand(const QString& wordProcessorPath);
