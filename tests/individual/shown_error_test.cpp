// A child database failure is shown once, as an error, after the call that
// returned it; no failure shows nothing.
#include "individual/shown_error.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownError, AFailureIsShownOnceAfterItsCall) {
  const struct {
    const char* error;
    bool shown;
  } cases[] = {{"", false}, {"The child database could not be written.", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    Dialogs::ScriptedDialogs dialogs;
    if (c.shown) dialogs.expectInform(c.error);
    size_t shownDuringCall = 0;
    auto operation = [&](QString* error) {
      *error = QString::fromLatin1(c.error);
      shownDuringCall = dialogs.calls().size();
      return !c.shown;
    };
    const bool ok = operation(ShownError());
    EXPECT_EQ(ok, !c.shown);
    EXPECT_EQ(shownDuringCall, 0u);
    ASSERT_EQ(dialogs.calls().size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(dialogs.calls().front().icon, Dialogs::Icon::Critical);
    }
    EXPECT_TRUE(dialogs.failures().isEmpty());
    EXPECT_TRUE(dialogs.remaining().isEmpty());
  }
}

}  // namespace
