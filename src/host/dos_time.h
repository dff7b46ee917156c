// File times in DOS form: a date word and a time word of local time.
//
// Date word = (year - 1980) * 512 + month * 32 + day;
// time word = hour * 2048 + minute * 32 + second / 2.
#pragma once

#include <cstdint>

struct DosDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
};

// Packs a local date and time into DOS words. Seconds are rounded down to
// even; moments before 1980-01-01 00:00:00 give that moment, moments after
// 2107-12-31 23:59:58 give that one. Fields must be in their normal ranges.
DosDateTime DosDateTimeFromFields(int year, int month, int day, int hour, int minute, int second);

// The DOS date and time of a Unix time (seconds since 1970 UTC), taken as
// local time in the process's time zone.
DosDateTime DosDateTimeFromUnix(int64_t unix_seconds);

// The Unix time of DOS words read as local time. Fields out of range are
// brought into range first (month and day at least 1, hour at most 23,
// minute at most 59, second at most 58).
int64_t UnixFromDosDateTime(uint16_t dos_date, uint16_t dos_time);
