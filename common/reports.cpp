#include "common/reports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/cp1252.h"
#include "common/files.h"
#include "common/language_entries.h"
#include "common/process.h"
#include "common/settings.h"

namespace {

// How often the user is asked to close the program that holds the file
// before giving up.
constexpr int kCreateRetries = 3;

class CurrentDirectoryKeeper {
 public:
  CurrentDirectoryKeeper() : saved_(QDir::currentPath()) {}
  ~CurrentDirectoryKeeper() { QDir::setCurrent(saved_); }
  CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
  CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

 private:
  QString saved_;
};

QString FailureText(LangText entry, const QString& path, const QString& reason) {
  return LangOr(entry) + QLatin1Char('\n') + path + QLatin1String(": ") + reason;
}

// Creates the file and writes ReportBuffer and the ending. The user's own
// program is never terminated to free the file: it may hold unsaved work, so
// the user is asked to close the file and the creation is tried again.
ReportOutcome WriteReport(const QString& path, const QByteArray& ending, LangText closeFileEntry,
                          const CloseFileRequest& askToClose) {
  ReportOutcome outcome;
  QFile file(path);
  for (int retry = 0; !file.open(QIODevice::WriteOnly | QIODevice::Truncate); ++retry) {
    if (retry == kCreateRetries) {
      outcome.error = FailureText(closeFileEntry, path, file.errorString());
      return outcome;
    }
    if (askToClose) askToClose(LangOr(closeFileEntry));
  }
  const QByteArray bytes = ToCp1252(ReportBuffer) + ending;
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    const QString reason = file.errorString();
    file.close();
    outcome.error = FailureText(closeFileEntry, path, reason);
    return outcome;
  }
  file.close();
  outcome.written = true;
  return outcome;
}

QString WordProcessorNotStartedText() {
  const QString text = LangOr(LangText::WordProcessorNotStarted);
  return text.isEmpty() ? QStringLiteral("The word processor could not be started.") : text;
}

// Without a viewer the user must still find the file: the message says
// where it was written.
QString NotStartedText(const QString& what, const QString& path) {
  return what + QStringLiteral("\n\nThe file has been written to:\n") +
         QDir::toNativeSeparators(path);
}

}  // namespace

ReportOutcome OpenInWordProcessor(const QString& fileName, const CloseFileRequest& askToClose) {
  const CurrentDirectoryKeeper keeper;
  QDir::setCurrent(ProgramDirectory);
  const QString path = ProgramDirectory + fileName;
  ReportOutcome outcome =
      WriteReport(path, QByteArrayLiteral("}\r\n"), LangText::CloseFileWordProcessor, askToClose);
  if (!outcome.written) return outcome;
  if (Settings.report_viewer_mode == QLatin1String("ww")) {
    int exitCode = 0;
    if (!RunAndWait(Settings.word_processor_path, {path}, 0, exitCode, false))
      outcome.notice = NotStartedText(WordProcessorNotStartedText(), path);
  }
  return outcome;
}

ReportOutcome OpenInExcel(const QString& fileName, const CloseFileRequest& askToClose) {
  const CurrentDirectoryKeeper keeper;
  QDir::setCurrent(ProgramDirectory);
  const QString path = ProgramDirectory + fileName;
  ReportOutcome outcome =
      WriteReport(path, QByteArrayLiteral("\r\n"), LangText::CloseFileSpreadsheet, askToClose);
  if (!outcome.written) return outcome;
  const ProgramCommand command = SpreadsheetCommand(Settings.word_processor_path);
  int exitCode = 0;
  if (!RunAndWait(command.program, command.arguments + QStringList{path}, 0, exitCode, false))
    outcome.notice = NotStartedText(
        QStringLiteral("The spreadsheet program (%1) could not be started.").arg(command.program),
        path);
  return outcome;
}

ProgramCommand SpreadsheetCommand(const QString& wordProcessorPath) {
  const QFileInfo info(wordProcessorPath);
  const QString name = info.fileName();
  const QString calc = QStringLiteral("--calc");
  const QString filter = QStringLiteral("--infilter=") + QLatin1String(kSpreadsheetImportFilter);
  if (!wordProcessorPath.isEmpty()) {
    if (name == QLatin1String("soffice") || name == QLatin1String("libreoffice")) {
      return {wordProcessorPath, {calc, filter}};
    }
    if (name == QLatin1String("lowriter")) {
      // The Writer launcher's folder also holds the Calc one, or at least the
      // common launcher.
      const QString folder = wordProcessorPath.left(wordProcessorPath.size() - name.size());
      const QString localc = folder + QLatin1String("localc");
      if (QFileInfo(localc).isExecutable()) return {localc, {filter}};
      return {folder + QLatin1String("libreoffice"), {calc, filter}};
    }
  }
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  return {opener.isEmpty() ? QStringLiteral("xdg-open") : opener, {}};
}
