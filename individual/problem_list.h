// The message about the lines of a record that could not be read, as the
// child database and the hand-held program's child report them.
#pragma once

#include <QString>
#include <vector>

#include "common/language_entries.h"

// The heading, then one line per problem with its line number: the first
// twelve, and how many more there are.
template <typename Problem>
QString ListProblems(const QString& heading, const std::vector<Problem>& problems) {
  constexpr size_t kListed = 12;
  QString text = heading;
  for (size_t k = 0; k < problems.size() && k < kListed; ++k)
    text += u'\n' + LangOr(LangText::ProblemLine).arg(problems[k].line).arg(problems[k].text);
  if (problems.size() > kListed)
    text += u'\n' + LangOr(LangText::MoreProblems).arg(problems.size() - kListed);
  return text;
}
