/*
 * Tests DOS date and time packing against fixed words: field packing with clamping at both ends,
 * Unix times read in several TZ zones, and words turned back into Unix times. Where the words are
 * in range, the test also checks the round trip. A fixture saves and restores TZ, so the zones set
 * per case do not leak into other tests.
 */
#include "host/dos_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Runs each test under a chosen time zone and restores the process's own.
class DosTimeTest : public ::testing::Test {
 protected:
  // SetUp records whether TZ was set and its value. TearDown puts it back or removes it, then
  // calls tzset so the C library rereads the zone.
  void SetUp() override {
    const char* tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) saved_tz_ = tz;
  }
  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", saved_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // tzset after setenv makes the new zone apply to the following localtime_r and mktime calls.
  static void UseZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  bool had_tz_ = false;
  std::string saved_tz_;
};

// 1992-03-15 14:30:06 in DOS words.
constexpr uint16_t kDate920315 = 12 * 512 + 3 * 32 + 15;
// The seconds field is 3 because both 06 and 07 halve to 3.
constexpr uint16_t kTime143006 = 14 * 2048 + 30 * 32 + 3;
// The last moment DOS can hold: 2107-12-31 23:59:58.
constexpr uint16_t kLastDate = 127 * 512 + 12 * 32 + 31;
// 127 is 2107 minus 1980, and 29 is 58 seconds halved.
constexpr uint16_t kLastTime = 23 * 2048 + 59 * 32 + 29;
// The first: 1980-01-01 00:00:00.
constexpr uint16_t kFirstDate = 1 * 32 + 1;

// Odd seconds round down (07 packs like 06). Any pre-1980 date gives 1980-01-01 00:00:00. Any
// moment after the last representable one, 2108 and 2500 included, gives 2107-12-31 23:59:58.
TEST_F(DosTimeTest, FieldsPackWithEvenSecondsAndClamps) {
  struct Case {
    int y, mo, d, h, mi, s;
    uint16_t date, time;
  };
  const Case cases[] = {
      {1992, 3, 15, 14, 30, 7, kDate920315, kTime143006},
      {1992, 3, 15, 14, 30, 6, kDate920315, kTime143006},
      {1980, 1, 1, 0, 0, 0, kFirstDate, 0},
      {1980, 1, 1, 0, 0, 1, kFirstDate, 0},
      {1979, 12, 31, 23, 59, 59, kFirstDate, 0},
      {1900, 6, 1, 12, 0, 0, kFirstDate, 0},
      {2000, 2, 29, 23, 59, 58, 20 * 512 + 2 * 32 + 29, kLastTime},
      {2107, 12, 31, 23, 59, 59, kLastDate, kLastTime},
      {2108, 1, 1, 0, 0, 0, kLastDate, kLastTime},
      {2500, 7, 4, 1, 2, 3, kLastDate, kLastTime},
  };
  for (const Case& c : cases) {
    const DosDateTime dt = DosDateTimeFromFields(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(dt.date, c.date) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(dt.time, c.time) << c.h << ":" << c.mi << ":" << c.s;
  }
}

// POSIX TZ offsets count west of UTC: "XYZ-3" is UTC+3 and "XYZ+5" is UTC-5, so 14:30:07 UTC shows
// as 09:30:07 there. 315532800 is 1980-01-01 00:00:00 UTC. One second earlier, and -5000000000,
// both clamp to the first moment.
TEST_F(DosTimeTest, UnixTimesAreTakenAsLocalTime) {
  struct Case {
    const char* tz;
    int64_t unix_seconds;
    uint16_t date, time;
  };
  const Case cases[] = {
      {"UTC0", 700669807, kDate920315, kTime143006},   // 1992-03-15 14:30:07 UTC
      {"XYZ-3", 700659007, kDate920315, kTime143006},  // 11:30:07 UTC is 14:30:07 at UTC+3
      {"XYZ+5", 700669807, kDate920315, 9 * 2048 + 30 * 32 + 3},
      {"UTC0", 0, kFirstDate, 0},
      {"UTC0", 315532799, kFirstDate, 0},          // 1979-12-31 23:59:59
      {"UTC0", 315532801, kFirstDate, 0},          // 1980-01-01 00:00:01
      {"XYZ+5", 315532801 + 3600, kFirstDate, 0},  // still 1979 locally
      {"UTC0", 4354819199, kLastDate, kLastTime},  // 2107-12-31 23:59:59
      {"UTC0", 4354819200, kLastDate, kLastTime},  // 2108-01-01 00:00:00
      {"UTC0", -5000000000, kFirstDate, 0},
  };
  for (const Case& c : cases) {
    UseZone(c.tz);
    const DosDateTime dt = DosDateTimeFromUnix(c.unix_seconds);
    EXPECT_EQ(dt.date, c.date) << c.tz << " " << c.unix_seconds;
    EXPECT_EQ(dt.time, c.time) << c.tz << " " << c.unix_seconds;
  }
}

// Words read at UTC+3 give a Unix time three hours earlier than in UTC. Out-of-range cases skip
// the round trip, because the clamped moment packs into different words.
TEST_F(DosTimeTest, WordsGiveTheLocalMomentBack) {
  struct Case {
    const char* tz;
    uint16_t date, time;
    int64_t unix_seconds;
    bool round_trip;  // the moment packs back into the same words
  };
  const Case cases[] = {
      {"UTC0", kDate920315, kTime143006, 700669806, true},
      {"XYZ-3", kDate920315, kTime143006, 700669806 - 3 * 3600, true},
      {"UTC0", kFirstDate, 0, 315532800, true},
      {"UTC0", kLastDate, kLastTime, 4354819198, true},
      // Fields out of range are brought into range: month 0 reads as January,
      // day 0 as the 1st, hour 31 as 23, minute 63 as 59, second 62 as 58.
      {"UTC0", 12 * 512 + 0 * 32 + 15, 0, 695433600, false},   // 1992-01-15
      {"UTC0", 12 * 512 + 3 * 32 + 0, 0, 699408000, false},    // 1992-03-01
      {"UTC0", kFirstDate, 0xFFFF, 315532800 + 86398, false},  // 23:59:58
  };
  for (const Case& c : cases) {
    UseZone(c.tz);
    EXPECT_EQ(UnixFromDosDateTime(c.date, c.time), c.unix_seconds) << c.tz << " " << c.date;
    if (!c.round_trip) continue;
    const DosDateTime back = DosDateTimeFromUnix(c.unix_seconds);
    EXPECT_EQ(back.date, c.date) << c.tz;
    EXPECT_EQ(back.time, c.time) << c.tz;
  }
}

}  // namespace
