// The translated texts of language.dat, numbered 1..1800. Windows take
// their captions and messages from fixed entries.
#pragma once

#include <QString>
#include <array>

inline constexpr int kLanguageEntries = 1800;

// Index 0 is not used; entries no line names stay null, an entry whose line
// has no text is empty but not null.
extern std::array<QString, kLanguageEntries + 1>& LanguageTable;

// Entry n; empty outside 1..1800.
QString Lang(int n);
// Entry n, or `fallback` (the built-in English text) while no line of the
// language file names it; a line of the number alone gives the empty text. Windows read their
// entries by name through language_entries.h, which keeps the number and the built-in text
// together.
QString LangOr(int n, const char* fallback);

// Fills LanguageTable from a Windows-1252 file of lines "NNNN text"
// (four-digit number, one ignored character, the text; CR LF or LF). Lines
// shorter than four characters, numbers outside 1..1800 and lines not
// starting with four digits are skipped; a later line replaces an earlier
// one. Returns false when the file cannot be opened.
bool LoadLanguageTable(const QString& path);
