/*
 * Converts between calendar dates and day numbers counted from 1970-01-01, parses ISO dates, and
 * formats the two-digit date texts of board files. DayNumber and DateOfDay are exact inverses over
 * the proleptic Gregorian calendar, and ParseIsoDate relies on that to reject days past a month's
 * end. LocalMoment turns a date and a time of day into a local-time file moment through mktime.
 */
#include "mkboard/civil_date.h"

#include <ctime>

int64_t DayNumber(const CivilDate& date) {
  int64_t y = date.year;
  const unsigned m = static_cast<unsigned>(date.month);
  const unsigned d = static_cast<unsigned>(date.day);
  // Years are counted from March, so February and its leap day end the year. 146097 is the number
  // of days in 400 years, and 719468 the days from the March of year 0 to the start of 1970.
  // Worked: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and
  // 4*146097+135080-719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

CivilDate DateOfDay(int64_t day_number) {
  const int64_t z = day_number + 719468;
  // The era division rounds toward minus infinity for days before year 0, which keeps doe within
  // 0..146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February get one year added, because the March-based count placed them in the
  // previous year.
  date.year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (date.month <= 2));
  return date;
}

bool ParseIsoDate(const std::string& text, CivilDate* date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8};
  const size_t lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p) {
    for (size_t i = 0; i < lengths[p]; ++i) {
      const char c = text[starts[p] + i];
      if (c < '0' || c > '9') return false;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  }
  // The ranges are checked before the round trip, so a month of 13 or a day of 0 never reaches
  // DayNumber.
  CivilDate parsed{parts[0], parts[1], parts[2]};
  if (parsed.year < 1980 || parsed.year > 2099 || parsed.month < 1 || parsed.month > 12 ||
      parsed.day < 1) {
    return false;
  }
  // A day past the month's end comes back as another date.
  const CivilDate round_trip = DateOfDay(DayNumber(parsed));
  // Only month and day need comparing: a February 30 comes back as a day in March, so the month
  // differs and the text is rejected.
  if (round_trip.month != parsed.month || round_trip.day != parsed.day) return false;
  *date = parsed;
  return true;
}

CivilDate LocalToday() {
  const time_t now = time(nullptr);
  struct tm parts {};
  localtime_r(&now, &parts);
  return CivilDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

std::string TwoDigits(int value) {
  // Negative values wrap around: -1 gives 99, and 2003 gives 03.
  value %= 100;
  if (value < 0) value += 100;
  std::string text(2, '0');
  text[0] = static_cast<char>('0' + value / 10);
  text[1] = static_cast<char>('0' + value % 10);
  return text;
}

std::string ShortDateText(const CivilDate& date) {
  return TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" + TwoDigits(date.year);
}

std::string DateWithYearText(const CivilDate& date, const std::string& year_text) {
  return TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" + year_text;
}

int64_t LocalMoment(const CivilDate& date, int hour, int minute) {
  struct tm parts {};
  parts.tm_year = date.year - 1900;
  parts.tm_mon = date.month - 1;
  parts.tm_mday = date.day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  // A value of -1 lets mktime decide whether daylight saving applies on that date.
  parts.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&parts));
}
