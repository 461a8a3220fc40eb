// The message about the lines of a record that could not be read, as the
// child database and the hand-held program's child report them.
#pragma once

#include <QString>
#include <vector>

// The heading, then one line per problem with its line number: the first
// twelve, and how many more there are.
template <typename Problem>
QString ListProblems(const QString& heading, const std::vector<Problem>& problems) {
  constexpr size_t kListed = 12;
  QString text = heading;
  for (size_t k = 0; k < problems.size() && k < kListed; ++k)
    text += QStringLiteral("\nLine %1: %2").arg(problems[k].line).arg(problems[k].text);
  if (problems.size() > kListed)
    text += QStringLiteral("\n... and %1 more.").arg(problems.size() - kListed);
  return text;
}
