// Writing a report or export into the program folder and handing it to the
// word processor or the spreadsheet program.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The report or export text being built; written out by the two functions below.
extern QString& ReportBuffer;

// What became of a report handed over; the caller tells the user.
struct ReportOutcome {
  bool written = false;  // the file holds the report
  QString error;         // why it was not written, for a critical message
  QString notice;        // written, but its viewer could not be started; names the file
};

// Called while the file cannot be created (the word processor may still
// hold it), with the text asking the user to close it; the creation is tried
// again when it returns, a bounded number of times.
using CloseFileRequest = std::function<void(const QString& text)>;

// Writes ReportBuffer, the closing '}' of the RTF text and CR LF as
// Windows-1252 to ProgramDirectory + fileName and, in report-viewer mode "ww",
// opens it in the configured word processor. Shows nothing.
ReportOutcome OpenInWordProcessor(const QString& fileName, const CloseFileRequest& askToClose);

// The same for TAB-separated exports: ReportBuffer and CR LF, then opened in
// the spreadsheet program (SpreadsheetCommand).
ReportOutcome OpenInExcel(const QString& fileName, const CloseFileRequest& askToClose);

struct ProgramCommand {
  QString program;
  QStringList arguments;  // the file to open comes after these
};

// How LibreOffice Calc is to read an export: TAB-separated, '"' around
// texts, Windows-1252, from line 1, and no formula evaluation, so that a
// name such as "=1+1" stays the text it is and an accented name keeps its letters.
inline constexpr const char* kSpreadsheetImportFilter =
    "Text - txt - csv (StarCalc):9,34,1,1,,,,,,,,,false";

// The spreadsheet program that goes with the configured word processor:
// LibreOffice Calc with the import filter above when the word processor is
// LibreOffice, else the desktop's default application through xdg-open
// (which takes no filter).
ProgramCommand SpreadsheetCommand(const QString& wordProcessorPath);
