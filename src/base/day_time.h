// The time of day by the system clock, read through host/clock.h, so tests
// drive it with the fake clock. (Waiting is the console's Delay for the waits
// a display shows, and the host's HostSleepMs for the file layer's retries.)
#pragma once

#include <cstdint>

// Seconds since midnight, hundredths as the fraction (0 to 86399.99).
double DaySeconds();

// Milliseconds since midnight, at the clock's resolution of hundredths.
int32_t DayMilliseconds();
