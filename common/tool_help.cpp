/*
 * Puts together help texts and tool messages from language entries. LoadHelpLanguage has to run
 * first for the entries of a language file to appear. Help is wrapped as QString, while messages
 * are filled in as UTF-8 bytes.
 */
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

std::string ToolMessage(ToolText text, std::initializer_list<std::string_view> args) {
  const QByteArray form = LangOr(text).toUtf8();
  std::string out;
  for (qsizetype i = 0; i < form.size(); ++i) {
    const char c = form[i];
    // A '%' without a matching argument stays: with one argument, "%2" comes out as written.
    // Inserted text is not searched again, so a file name holding "%1" survives.
    const int n = i + 1 < form.size() ? form[i + 1] - '0' : 0;
    if (c == '%' && n >= 1 && n <= static_cast<int>(args.size())) {
      out += *(args.begin() + (n - 1));
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

QString WrappedParagraph(const QString& text) {
  QString out;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // The 1 is the blank before the word. A word longer than 79 gets a line to itself, unbroken.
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
  // The temporary byte array lives until the call returns, so the pointer stays good throughout
  // it.
  PrintHelp(usage, text.toUtf8().constData());
}
