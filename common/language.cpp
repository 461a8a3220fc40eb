/*
 * Loads the numbered texts into LanguageTable and looks them up there. A null entry means no line
 * named it and lets the fallback through; an empty one is a deliberate blank, so the reader has to
 * keep the two apart.
 */
#include "common/language.h"

#include <QFile>

#include "common/cp1252.h"

QString Lang(int n) {
  if (n < 1 || n > kLanguageEntries) return {};
  return LanguageTable[static_cast<size_t>(n)];
}

QString LangOr(int n, const char* fallback) {
  const QString text = Lang(n);
  return text.isNull() ? QString::fromUtf8(fallback) : text;
}

namespace {

void ReadLine(const QByteArray& line) {
  if (line.size() < 4) return;
  int number = 0;
  for (int k = 0; k < 4; ++k) {
    const char c = line[k];
    if (c < '0' || c > '9') return;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > kLanguageEntries) return;
  // In "0822 Day" the number takes positions 0 to 3, position 4 is skipped and the text starts at
  // 5.
  QString text = line.size() > 5 ? FromCp1252(line.mid(5)) : QString();
  // A line that names the entry without a text empties the caption: the
  // empty text is kept apart from "no line" (a null text).
  if (text.isNull()) text = QStringLiteral("");
  LanguageTable[static_cast<size_t>(number)] = text;
}

}  // namespace

bool LoadLanguageTable(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray contents = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  // Cleared only once the file has been read, so a failed load keeps the earlier texts.
  for (QString& entry : LanguageTable) entry.clear();

  qsizetype start = 0;
  while (start < contents.size()) {
    qsizetype end = contents.indexOf('\n', start);
    // The last line may lack its line feed.
    if (end < 0) end = contents.size();
    QByteArray line = contents.mid(start, end - start);
    if (line.endsWith('\r')) line.chop(1);
    ReadLine(line);
    start = end + 1;
  }
  return true;
}
