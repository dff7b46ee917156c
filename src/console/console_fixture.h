// Test support: every console test starts from a blank screen in memory
// mode with the real clock, and leaves it so.
#pragma once

#include <gtest/gtest.h>

#include "console/console.h"
#include "host/clock.h"

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  static void Reset() {
    ConsoleSetMode(ConsoleMode::kMemory);
    ConsoleSetOutput(nullptr);
    ConsoleSetInput(nullptr);
    ResetScreen();
    HostUseRealClock();
  }
};
