// What the survey window's companions need of it: callbacks the survey
// window supplies when it opens them.
#pragma once

#include <functional>

struct SurveyWindowHooks {
  // The table was replaced or recomputed: grid, caption, cell colours and
  // the Filter button shown anew.
  std::function<void()> tableChanged;
  // The survey has changes its file does not hold yet.
  std::function<void()> markUnsaved;
};
