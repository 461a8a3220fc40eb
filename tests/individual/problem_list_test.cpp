// The message about unreadable lines: twelve listed with their line
// numbers, the rest counted.
#include "individual/problem_list.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "common/qstring_print.h"
#include "individual/child_file.h"
#include "individual/handheld_child.h"

namespace {

template <typename Problem>
std::vector<Problem> Problems(int count) {
  std::vector<Problem> problems;
  for (int k = 1; k <= count; ++k) problems.push_back({k * 10, QStringLiteral("bad %1").arg(k)});
  return problems;
}

TEST(ListProblems, TwelveAreListedAndTheRestCounted) {
  const struct {
    int count;
    const char* last;  // the message's last line
    int lines;
  } cases[] = {{0, "Heading:", 1},
               {1, "Line 10: bad 1", 2},
               {12, "Line 120: bad 12", 13},
               {13, "... and 1 more.", 14},
               {40, "... and 28 more.", 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const QString text = ListProblems("Heading:", Problems<ChildFile::Problem>(c.count));
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines.front(), "Heading:");
    EXPECT_EQ(lines.back(), c.last);
    // Both kinds of record say it alike.
    EXPECT_EQ(ListProblems("Heading:", Problems<HandheldChild::Problem>(c.count)), text);
  }
}

}  // namespace
