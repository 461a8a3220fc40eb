#include "common/tool_help.h"

#include <QByteArray>
#include <QStringList>
#include <cstdio>

#include "common/program_context.h"
#include "common/program_folder.h"
#include "common/version.h"

namespace {

constexpr qsizetype kHelpColumns = 79;

}  // namespace

void LoadHelpLanguage(const char* argv0) {
  ProgramContext::Instance().Load(ExecutableFolder(argv0),
                                  ProgramFolder::kLanguage | ProgramFolder::kOnlyRead);
}

QString WrappedParagraph(const QString& text) {
  QString out;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (!line.isEmpty() && line.size() + 1 + word.size() > kHelpColumns) {
      out += line + QLatin1Char('\n');
      line.clear();
    }
    if (!line.isEmpty()) line += QLatin1Char(' ');
    line += word;
  }
  if (!line.isEmpty()) out += line + QLatin1Char('\n');
  return out;
}

QString OptionLine(const char* option, HelpText text) {
  return QString::fromUtf8(option) + LangOr(text) + QLatin1Char('\n');
}

void PrintHelp(const char* usage, const QString& text) {
  PrintHelp(usage, text.toUtf8().constData());
}
