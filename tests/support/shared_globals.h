// Saves the program context (every shared global and what the last load of
// the program folder found) when made and puts it back as a whole when
// destroyed, and turns the test seams (fixed today, random numbers, URL
// opener, replacement faults, missing hard links) off again, so that no
// test sees what an earlier one left behind. The GUI test main holds one
// around every test.
#pragma once

#include <QByteArray>
#include <memory>
#include <optional>

#include "common/clock.h"
#include "common/engine_defaults.h"
#include "common/file_replacement.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/help.h"
#include "common/program_context.h"
#include "common/regional.h"
#include "common/reports.h"
#include "common/text.h"

class SharedGlobalsGuard {
 public:
  SharedGlobalsGuard()
      : saved_(std::make_unique<ProgramContext::Snapshot>(ProgramContext::Instance().Save())),
        hadHome_(qEnvironmentVariableIsSet("MENSOR_HOME")),
        home_(qgetenv("MENSOR_HOME")) {}

  ~SharedGlobalsGuard() {
    ProgramContext::Instance().Restore(*saved_);
    if (hadHome_) {
      qputenv("MENSOR_HOME", home_);
    } else {
      qunsetenv("MENSOR_HOME");
    }
    SetTodayForTesting(std::nullopt);
    SetRandomForTesting(nullptr);
    SetUrlOpenerForTesting(nullptr);
    SetReplacementFaultForTesting({});
    SetHardLinksUnavailableForTesting(false);
  }

  SharedGlobalsGuard(const SharedGlobalsGuard&) = delete;
  SharedGlobalsGuard& operator=(const SharedGlobalsGuard&) = delete;

 private:
  // Held apart: the reference tables make it too large for a test's stack.
  std::unique_ptr<ProgramContext::Snapshot> saved_;
  bool hadHome_;
  QByteArray home_;
};
