// Test support: every console test starts from a blank screen in memory
// mode with the real clock (all run-wide state reset), and leaves it so.
#pragma once

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/run_reset.h"

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override { ResetRunWideState(); }
  void TearDown() override { ResetRunWideState(); }
};
