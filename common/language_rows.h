// A table of language entries kept by a name of its own: each name's row
// gives the entry number and the text shown while language.dat has none
// for it. common/language_entries.h is the windows' table; the survey
// library's texts and the programs' --help have tables of this kind.
#pragma once

#include <QString>
#include <cstddef>

#include "common/language.h"

template <typename Name>
struct LanguageRow {
  Name text;
  int entry;
  const char* builtIn;  // UTF-8
};

// One row per name, in the names' order, within the file's numbers.
template <typename Name, std::size_t N>
constexpr bool RowsFollowTheNames(const LanguageRow<Name> (&rows)[N]) {
  if (N != static_cast<std::size_t>(Name::Count)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].text) != i) return false;
    if (rows[i].entry < 1 || rows[i].entry > kLanguageEntries) return false;
  }
  return true;
}

// The row's entry, or its built-in text while language.dat has none.
template <typename Name, std::size_t N>
QString LangOrRow(const LanguageRow<Name> (&rows)[N], Name text) {
  const LanguageRow<Name>& row = rows[static_cast<std::size_t>(text)];
  return LangOr(row.entry, row.builtIn);
}
