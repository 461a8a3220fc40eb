// The programs' --help: the usage lines and option names stand as written
// (help2man reads them), the explanations come from the language file of
// the program folder, or are their built-in texts when it has none.
#pragma once

#include <QString>

#include "common/help_texts.h"

// Loads the language file of the program folder (MENSOR_HOME, or the
// executable's folder) and nothing else; creates nothing. Without one the
// built-in texts stand.
void LoadHelpLanguage(const char* argv0);

// `text` broken before the words that would pass column 79, each line
// ended by a line end.
QString WrappedParagraph(const QString& text);

// An option line: `option` (indent, name and padding as help2man wants
// them) and the entry that explains it, with its line end.
QString OptionLine(const char* option, HelpText text);

// PrintHelp for a text put together from the language table.
void PrintHelp(const char* usage, const QString& text);
