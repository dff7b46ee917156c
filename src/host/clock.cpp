/*
 * Supplies the program's time: monotonic milliseconds, local date and time, and sleeping, taken
 * either from the system or from a fake clock that tests switch on. The fake clock is one global
 * record. On it, HostSleepMs counts calls and moves time forward by the requested milliseconds
 * without waiting, so HostNow and HostMonotonicMs move with it. Fake time is kept as milliseconds
 * on a zone-free calendar and converted with the civil-day routines.
 */
#include "host/clock.h"

#include <sys/time.h>
#include <time.h>

#include <ctime>

#include "host/stop_signal.h"

namespace {

struct FakeClock {
  bool active = false;
  // Milliseconds since 1970-01-01 00:00 in a time zone-free calendar.
  int64_t epoch_ms = 0;
  int64_t sleep_calls = 0;
  int64_t slept_ms = 0;
};

// Shared by every function here; HostUseFakeClock and HostUseRealClock replace it whole, which
// also zeroes the sleep counters.
FakeClock g_fake;

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yy + (*m <= 2));
}

LocalDateTime FromEpochMs(int64_t ms) {
  LocalDateTime t;
  // Division truncates toward zero, so a negative remainder is moved into the previous day.
  // Example: -1 ms gives days -1 and rest 86399999, which is 1969-12-31 23:59:59.99.
  int64_t days = ms / 86400000;
  int64_t rest = ms % 86400000;
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  CivilFromDays(days, &t.year, &t.month, &t.day);
  t.hour = static_cast<int>(rest / 3600000);
  t.minute = static_cast<int>(rest / 60000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  // Milliseconds are cut down to hundredths: a rest ending in 234 ms gives 23.
  t.hundredths = static_cast<int>(rest % 1000 / 10);
  return t;
}

int64_t ToEpochMs(const LocalDateTime& t) {
  return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) *
             86400000 +
         t.hour * 3600000LL + t.minute * 60000LL + t.second * 1000LL + t.hundredths * 10LL;
}

}  // namespace

int64_t HostMonotonicMs() {
  // Fake monotonic time is the same millisecond count as the fake date, so both advance together.
  if (g_fake.active) return g_fake.epoch_ms;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

LocalDateTime HostNow() {
  if (g_fake.active) return FromEpochMs(g_fake.epoch_ms);
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  time_t secs = tv.tv_sec;
  // The local time of a second is worked out once (a run asks many times a
  // second, and the conversion takes a lock and the zone rules).
  static time_t cached_secs = -1;
  static struct tm cached_tm;
  if (secs != cached_secs) {
    localtime_r(&secs, &cached_tm);
    cached_secs = secs;
  }
  const struct tm& lt = cached_tm;
  LocalDateTime t;
  t.year = lt.tm_year + 1900;
  t.month = lt.tm_mon + 1;
  t.day = lt.tm_mday;
  t.hour = lt.tm_hour;
  t.minute = lt.tm_min;
  // A leap second, which tm_sec reports as 60, is held at 59.
  t.second = lt.tm_sec > 59 ? 59 : lt.tm_sec;
  // Hundredths come from this call's own reading, not from the cached second.
  t.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return t;
}

void HostSleepMs(int32_t ms) {
  if (g_fake.active) {
    ++g_fake.sleep_calls;
    // A zero or negative sleep is still counted as a call but does not move time.
    if (ms > 0) {
      g_fake.slept_ms += ms;
      g_fake.epoch_ms += ms;
    }
    return;
  }
  // A run asked to stop does not wait any more.
  if (ms <= 0 || StopSignal() != 0) return;
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // nanosleep writes the time still left back into ts, so an interrupted sleep resumes for the
  // remainder unless a stop was requested.
  while (nanosleep(&ts, &ts) != 0 && StopSignal() == 0) {
  }
}

void HostUseFakeClock(const LocalDateTime& start) {
  g_fake = FakeClock{};
  g_fake.active = true;
  g_fake.epoch_ms = ToEpochMs(start);
}

void HostUseRealClock() {
  g_fake = FakeClock{};
}

bool HostFakeClockActive() {
  return g_fake.active;
}

// Moves fake time forward without counting a sleep.
void HostAdvanceFakeClock(int64_t ms) {
  g_fake.epoch_ms += ms;
}

int64_t HostFakeSleepCalls() {
  return g_fake.sleep_calls;
}

int64_t HostFakeSleptMs() {
  return g_fake.slept_ms;
}
