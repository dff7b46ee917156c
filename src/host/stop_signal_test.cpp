/*
 * Tests the stop-signal handling in this process: raising each signal once notes it and returns,
 * an ignored SIGHUP stays ignored, and a noted stop cuts a sleep short.
 */
#include "host/stop_signal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "host/clock.h"

namespace {

// Installs the handlers for one test and gives the signals back after it.
class StopSignalTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetStopSignal();
    // The real clock is needed because the wait test measures real elapsed time.
    HostUseRealClock();
  }
  // Handlers are restored after each test, so a later signal in the test process gets its earlier
  // handling.
  void TearDown() override {
    RestoreStopSignals();
    ResetStopSignal();
  }
};

TEST_F(StopSignalTest, EachSignalIsNotedAndTheProcessGoesOn) {
  struct Case {
    int signal;
    const char* name;
    int exit_code;
  };
  const Case cases[] = {
      {SIGTERM, "SIGTERM", 143}, {SIGINT, "SIGINT", 130}, {SIGHUP, "SIGHUP", 129}};
  InstallStopSignals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetStopSignal();
    // Before any signal, the abort code is the ESC code passed in, 85.
    EXPECT_EQ(AbortExitCode(85), 85);
    // raise on a single thread runs the handler before it returns, so the noted signal can be
    // checked on the next line.
    ASSERT_EQ(raise(c.signal), 0);
    EXPECT_EQ(StopSignal(), c.signal);
    EXPECT_EQ(StopSignalName(c.signal), c.name);
    EXPECT_EQ(StopExitCode(c.signal), c.exit_code);
    // For SIGTERM, 128 + 15 gives 143.
    EXPECT_EQ(AbortExitCode(85), c.exit_code);
  }
}

TEST_F(StopSignalTest, AnIgnoredSignalStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  // The earlier SIGHUP action is saved here and put back at the end.
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
  InstallStopSignals();
  ASSERT_EQ(raise(SIGHUP), 0);  // nohup: the run goes on as if nothing came
  EXPECT_EQ(StopSignal(), 0);
  RestoreStopSignals();
  sigaction(SIGHUP, &before, nullptr);
}

TEST_F(StopSignalTest, AWaitEndsWhenAStopIsAsked) {
  RequestStop(SIGTERM);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  // With a stop already noted, a 3000 ms sleep must return in under two seconds.
  HostSleepMs(3000);
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  EXPECT_LT(end.tv_sec - start.tv_sec, 2);
}

}  // namespace
