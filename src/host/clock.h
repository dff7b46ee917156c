// The system clock and waiting, behind a seam that tests replace.
//
// Every reading of the date or time of day and every wait in the program goes
// through these routines. Tests switch to a fake clock: it starts at a chosen
// moment, stands still until a wait advances it, and counts the waits, so
// dates, midnight and the three-second retry pause are tested without waiting.
#pragma once

#include <cstdint>

// A local date and time as the DOS date/time services return it.
struct LocalDateTime {
  int year = 1980;     // full year, e.g. 1992
  int month = 1;       // 1..12
  int day = 1;         // 1..31
  int hour = 0;        // 0..23
  int minute = 0;      // 0..59
  int second = 0;      // 0..59
  int hundredths = 0;  // 0..99
};

// The current local date and time.
LocalDateTime HostNow();

// Milliseconds on a clock that only goes forward (not the time of day), for
// the length of a run. Under the fake clock it moves as the fake clock does.
int64_t HostMonotonicMs();

// Waits about `ms` milliseconds (nothing for 0 or less). Under the fake clock
// it returns at once and advances the clock by `ms`.
void HostSleepMs(int32_t ms);

// Test seam: from now on HostNow() answers `start`, advanced only by
// HostSleepMs and HostAdvanceFakeClock.
void HostUseFakeClock(const LocalDateTime& start);
// Back to the real clock.
void HostUseRealClock();
bool HostFakeClockActive();
// Moves the fake clock forward (wrapping past midnight to the next day).
void HostAdvanceFakeClock(int64_t ms);
// Number of HostSleepMs calls and their total milliseconds since the fake
// clock was installed.
int64_t HostFakeSleepCalls();
int64_t HostFakeSleptMs();
