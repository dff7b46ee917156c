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
  void TearDown() override { HostUseRealClock(); }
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

}  // namespace
