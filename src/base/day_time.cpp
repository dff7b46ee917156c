/*
 * Turns one HostNow reading into time since midnight, giving seconds with hundredths or whole
 * milliseconds in steps of 10 (at most 86,399,990).
 */
#include "base/day_time.h"

#include "host/clock.h"

double DaySeconds() {
  const LocalDateTime t = HostNow();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
}

int32_t DayMilliseconds() {
  const LocalDateTime t = HostNow();
  return t.hour * 3600000 + t.minute * 60000 + t.second * 1000 + t.hundredths * 10;
}
