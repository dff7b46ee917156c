/*
 * Converts between Unix seconds and the two 16-bit DOS words of a local date and time.
 * DosDateTimeFromUnix splits a moment with localtime_r and packs it through DosDateTimeFromFields.
 * UnixFromDosDateTime unpacks the bit fields, pulls them into range and hands them to mktime. Both
 * directions depend on the time zone in force when they are called.
 */
#include "host/dos_time.h"

#include <ctime>

DosDateTime DosDateTimeFromFields(int year, int month, int day, int hour, int minute, int second) {
  DosDateTime dt;
  // Earlier years have no DOS encoding, so they give the first representable moment: month 1 at
  // bit 5 (32) plus day 1, time 0.
  if (year < 1980) {
    dt.date = 1 * 32 + 1;  // 1980-01-01, 00:00:00
    dt.time = 0;
    return dt;
  }
  // 127 years past 1980 is the most the 7-bit year field holds, so later moments become 2107-12-31
  // 23:59:58.
  if (year > 2107) {
    year = 2107;
    month = 12;
    day = 31;
    hour = 23;
    minute = 59;
    second = 58;
  }
  // Example: 1992-03-15 gives 12*512 + 3*32 + 15 = 6255.
  dt.date = static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
  // Seconds have only 5 bits and are stored halved: 14:30:07 gives 14*2048 + 30*32 + 3, which
  // loses the odd second.
  dt.time = static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
  return dt;
}

DosDateTime DosDateTimeFromUnix(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm lt;
  if (localtime_r(&t, &lt) == nullptr) {
    // Beyond what the C library can represent: clamp by direction.
    return unix_seconds < 0 ? DosDateTimeFromFields(1979, 1, 1, 0, 0, 0)
                            : DosDateTimeFromFields(2108, 1, 1, 0, 0, 0);
  }
  // A leap second (60) counts as the last second of its minute.
  const int second = lt.tm_sec > 59 ? 59 : lt.tm_sec;
  // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
  return DosDateTimeFromFields(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min,
                               second);
}

int64_t UnixFromDosDateTime(uint16_t dos_date, uint16_t dos_time) {
  int month = (dos_date >> 5) & 15;
  int day = dos_date & 31;
  int hour = dos_time >> 11;
  int minute = (dos_time >> 5) & 63;
  // Hour has 5 bits (up to 31), minute 6 (up to 63) and seconds up to 31*2 = 62, so each is
  // clamped below.
  int second = (dos_time & 31) * 2;
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  if (day < 1) day = 1;
  if (hour > 23) hour = 23;
  if (minute > 59) minute = 59;
  if (second > 58) second = 58;
  struct tm lt = {};
  // The top 7 bits are years since 1980; struct tm wants years since 1900.
  lt.tm_year = 1980 + (dos_date >> 9) - 1900;
  lt.tm_mon = month - 1;
  lt.tm_mday = day;
  lt.tm_hour = hour;
  lt.tm_min = minute;
  lt.tm_sec = second;
  lt.tm_isdst = -1;  // let the time zone rules decide
  // A day past the month's end is not clamped here; mktime normalizes it into the following month.
  return static_cast<int64_t>(mktime(&lt));
}
