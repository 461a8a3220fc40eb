// LibreOffice headless in tests: the check that a document the program
// writes is one a user's office suite opens as meant. Every call runs
// soffice with a fresh profile of its own (so that parallel tests do not
// share one) and a generous time-out. A missing soffice is a failure, not a
// skip: scripts/setup.sh installs it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <vector>

namespace soffice {

// How the tests read documents back.
inline const QString kWriterToText = QStringLiteral("txt:Text (encoded):UTF8");
// Cells TAB-separated, UTF-8.
inline const QString kCalcToText = QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1");
inline const QString kPdf = QStringLiteral("pdf");

struct Conversion {
  bool ok = false;
  QByteArray output;  // the converted file
  QString log;        // what went wrong, or soffice's output
};

// Converts `source` with `--convert-to convertTo` (after `extraArguments`,
// for example an --infilter) and returns the file it wrote, whose name ends
// in `extension`.
inline Conversion Convert(const QString& source, const QString& convertTo, const QString& extension,
                          const QStringList& extraArguments = {}, int timeoutMs = 100000) {
  Conversion result;
  const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (program.isEmpty()) {
    result.log = QStringLiteral("soffice is not installed (scripts/setup.sh installs it)");
    return result;
  }
  QTemporaryDir profile;
  QTemporaryDir out;
  if (!profile.isValid() || !out.isValid()) {
    result.log = QStringLiteral("no temporary folder");
    return result;
  }
  QStringList arguments{
      QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
      QStringLiteral("--headless"), QStringLiteral("--norestore")};
  arguments << extraArguments;
  arguments << QStringLiteral("--convert-to") << convertTo << QStringLiteral("--outdir")
            << out.path() << source;
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForStarted(timeoutMs)) {
    result.log = QStringLiteral("soffice did not start: ") + process.errorString();
    return result;
  }
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(10000);
    result.log = QStringLiteral("soffice did not finish within %1 s").arg(timeoutMs / 1000);
    return result;
  }
  result.log = QString::fromLocal8Bit(process.readAll());
  QFile file(out.path() + QLatin1Char('/') + QFileInfo(source).completeBaseName() +
             QLatin1Char('.') + extension);
  if (!file.open(QIODevice::ReadOnly)) {
    result.log += QStringLiteral("\nno converted file %1").arg(file.fileName());
    return result;
  }
  result.output = file.readAll();
  result.ok = true;
  return result;
}

// Every page size (/MediaBox) a PDF gives, in points: width, height.
inline std::vector<std::pair<double, double>> PdfPageSizes(const QByteArray& pdf) {
  std::vector<std::pair<double, double>> sizes;
  static const QRegularExpression kMediaBox(
      QStringLiteral(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"));
  const QString text = QString::fromLatin1(pdf);
  for (auto it = kMediaBox.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    sizes.emplace_back(m.captured(3).toDouble() - m.captured(1).toDouble(),
                       m.captured(4).toDouble() - m.captured(2).toDouble());
  }
  return sizes;
}

// The number of page objects of a PDF.
inline int PdfPageCount(const QByteArray& pdf) {
  static const QRegularExpression kPage(QStringLiteral(R"(/Type\s*/Page(?!s))"));
  int count = 0;
  for (auto it = kPage.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next()) ++count;
  return count;
}

}  // namespace soffice
