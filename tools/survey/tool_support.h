// What the commands of mensor-survey share: the program folder as loaded,
// the output streams, and the checks every command makes of its FILE.
#pragma once

#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "common/program_folder.h"
#include "common/tool_texts.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"

namespace survey_tool {

struct ToolContext {
  char selector = kReferenceGrowthStandard;
  const ProgramFolder* folder = nullptr;  // loaded before the command runs
};

// UTF-8 to standard output; raw bytes to standard output; a line with the
// tool's name to standard error.
void Out(const QString& text);
void OutBytes(const QByteArray& bytes);
void Err(const QString& text);
void Usage(std::FILE* to, const char* head = "usage");
// Standard output written out; false (said) when it could not be.
bool Flush();

// The one FILE of a command; false (said) for anything else.
bool OneFile(const std::vector<std::string>& args, std::string& file);
// A regular file of a size a reader can take; `lines`: a text file read
// line by line. False when not (said).
bool InputAcceptable(const QString& path, bool lines);
// The language file of the program folder; false (said, with `what` it is
// needed for) when it is missing.
bool LoadLanguage(const ToolContext& context, ToolText what = ToolText::LanguageForReports);
// The reference tables of the program folder as loaded and checked
// (nullptr, said, when the growth standard's cannot be used).
const ReferenceTableData* CheckedTable(const ToolContext& context);
const AdditionalReferenceTableData* CheckedAdditional(const ToolContext& context);

int FieldsCommand(const ToolContext& context, const std::vector<std::string>& args);
int ImportCommand(const ToolContext& context, const std::vector<std::string>& args);

}  // namespace survey_tool
