// The time of day by the system clock, and waiting that leaves the processor
// to others.
//
// All readings and waits go through host/clock.h, so tests drive them with
// the fake clock.
#pragma once

#include <cstdint>

// The multitasker that DetectMultitasker found.
enum MultitaskerKindValue : int {
  kMultitaskerDesqview = 0,
  kMultitaskerDoubleDos = 1,
  kMultitaskerNone = 2,
  kMultitaskerUndetected = 3,
};

// The multitasker found so far; kMultitaskerUndetected until the first
// GiveUpTimeSlice (or DetectMultitasker) runs.
int MultitaskerKind();

// Test seam: back to kMultitaskerUndetected, as at program start.
void ResetMultitaskerKind();

// Seconds since midnight, hundredths as the fraction (0 to 86399.99).
double DaySeconds();

// Milliseconds since midnight, at the clock's resolution of hundredths.
int32_t DayMilliseconds();

// Waits until `ms` milliseconds have passed by the time of day, giving up time
// slices meanwhile. The wait also ends when the clock passes midnight; a delay
// of 0 or less waits at least one slice, until the clock reading changes.
void DelayMs(int32_t ms);

// Lets other processes run for a moment (sleeps one millisecond). Detects the
// multitasker first when that has not happened yet.
void GiveUpTimeSlice();

// Sets MultitaskerKind. On Linux there is no DOS multitasker to find, and the
// kernel schedules: the kind is always kMultitaskerNone.
void DetectMultitasker();
