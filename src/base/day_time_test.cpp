#include "base/day_time.h"

#include <gtest/gtest.h>

#include "host/clock.h"

namespace {

LocalDateTime At(int hour, int minute, int second, int hundredths) {
  LocalDateTime t;
  t.year = 1995;
  t.month = 3;
  t.day = 14;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = hundredths;
  return t;
}

class DayTimeTest : public testing::Test {
 protected:
  void SetUp() override { ResetMultitaskerKind(); }
  void TearDown() override {
    HostUseRealClock();
    ResetMultitaskerKind();
  }
};

TEST_F(DayTimeTest, ClockReadings) {
  struct Row {
    LocalDateTime at;
    double seconds;
    int32_t ms;
  };
  const Row rows[] = {
      {At(0, 0, 0, 0), 0.0, 0},
      {At(19, 0, 0, 50), 68400.5, 68400500},
      {At(8, 5, 7, 3), 29107.03, 29107030},
      {At(23, 59, 59, 99), 86399.99, 86399990},
  };
  for (const Row& r : rows) {
    HostUseFakeClock(r.at);
    EXPECT_DOUBLE_EQ(DaySeconds(), r.seconds) << r.at.hour << ":" << r.at.minute;
    EXPECT_EQ(DayMilliseconds(), r.ms) << r.at.hour << ":" << r.at.minute;
  }
}

TEST_F(DayTimeTest, DelayWaitsUntilTimeHasPassed) {
  struct Row {
    int32_t ms;
    int64_t min_slept;
    int64_t max_slept;
  };
  // The clock reads hundredths, so the wait ends at the first reading past
  // the end, up to 10 ms later.
  const Row rows[] = {
      {500, 501, 510},
      {25, 26, 30},
      {0, 1, 10},   // waits until the reading changes
      {-50, 1, 1},  // one slice, then done
  };
  for (const Row& r : rows) {
    HostUseFakeClock(At(12, 0, 0, 0));
    DelayMs(r.ms);
    EXPECT_GE(HostFakeSleptMs(), r.min_slept) << r.ms;
    EXPECT_LE(HostFakeSleptMs(), r.max_slept) << r.ms;
    // It waited in small slices rather than one long sleep or a busy loop.
    EXPECT_EQ(HostFakeSleepCalls(), HostFakeSleptMs()) << r.ms;
  }
}

TEST_F(DayTimeTest, DelayEndsAtMidnight) {
  HostUseFakeClock(At(23, 59, 59, 90));
  DelayMs(500);
  EXPECT_EQ(HostFakeSleptMs(), 100);
  EXPECT_EQ(DayMilliseconds(), 0);
  EXPECT_EQ(HostNow().day, 15);
}

TEST_F(DayTimeTest, LongDelayDoesNotOverflow) {
  // The end lies far past midnight; the wait ends there rather than at once.
  HostUseFakeClock(At(23, 59, 0, 0));
  DelayMs(2147483647);
  EXPECT_EQ(HostFakeSleptMs(), 60000);
}

TEST_F(DayTimeTest, TimeSliceIsGivenUpBySleeping) {
  HostUseFakeClock(At(1, 0, 0, 0));
  GiveUpTimeSlice();
  EXPECT_EQ(HostFakeSleepCalls(), 1);
  EXPECT_GT(HostFakeSleptMs(), 0);
}

}  // namespace
