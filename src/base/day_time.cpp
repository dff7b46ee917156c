#include "base/day_time.h"

#include "host/clock.h"

namespace {

// How long one given-up time slice lasts.
constexpr int32_t kSliceMs = 1;

int g_multitasker_kind = kMultitaskerUndetected;

}  // namespace

int MultitaskerKind() {
  return g_multitasker_kind;
}

void ResetMultitaskerKind() {
  g_multitasker_kind = kMultitaskerUndetected;
}

double DaySeconds() {
  const LocalDateTime t = HostNow();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
}

int32_t DayMilliseconds() {
  const LocalDateTime t = HostNow();
  return t.hour * 3600000 + t.minute * 60000 + t.second * 1000 + t.hundredths * 10;
}

void DelayMs(int32_t ms) {
  const int64_t start = DayMilliseconds();
  const int64_t end = start + ms;
  int64_t now = 0;
  do {
    GiveUpTimeSlice();
    now = DayMilliseconds();
  } while (!(now > end || now < start));
}

void GiveUpTimeSlice() {
  if (g_multitasker_kind == kMultitaskerUndetected) DetectMultitasker();
  HostSleepMs(kSliceMs);
}

void DetectMultitasker() {
  g_multitasker_kind = kMultitaskerNone;
}
