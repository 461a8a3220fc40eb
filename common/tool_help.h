// The programs' --help: the usage lines and option names stand as written
// (help2man reads them), the explanations come from the language file of
// the program folder, or are their built-in texts when it has none.
#pragma once

#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/help_texts.h"
#include "common/tool_texts.h"

// Loads the language file of the program folder (MENSOR_HOME, or the
// executable's folder) and nothing else; creates nothing. Without one the
// built-in texts stand. The tools' own messages read it too.
void LoadHelpLanguage(const char* argv0);

// The entry's text (UTF-8) with %1 ... %9 replaced by `args` as they are, so
// that file names and the system's messages keep their bytes.
std::string ToolMessage(ToolText text, std::initializer_list<std::string_view> args = {});

// `text` broken before the words that would pass column 79, each line
// ended by a line end.
QString WrappedParagraph(const QString& text);

// An option line: `option` (indent, name and padding as help2man wants
// them) and the entry that explains it, with its line end.
QString OptionLine(const char* option, HelpText text);

// PrintHelp for a text put together from the language table.
void PrintHelp(const char* usage, const QString& text);
