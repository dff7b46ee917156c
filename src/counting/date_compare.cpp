/*
 * Reads month-day-year log dates into YYYYMMDD numbers, so that an integer comparison orders them,
 * and moves a YYYYMMDD back by a number of days. ReadLogDate parses with small helpers that each
 * consume from the front of a string_view. The day arithmetic goes through a day count that starts
 * each year in March.
 */
#include "counting/date_compare.h"

#include <cstdint>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsSeparator(char c) {
  return c == '-' || c == '/';
}

// Reads a run of `min_digits`..`max_digits` digits from the front of *text.
bool TakeNumber(std::string_view* text, size_t min_digits, size_t max_digits, int* value,
                size_t* digits) {
  size_t n = 0;
  int v = 0;
  // The digit run stops at max_digits, so "003" reads "00" and then fails at the separator check.
  while (n < text->size() && n < max_digits && IsDigit((*text)[n])) {
    v = v * 10 + ((*text)[n] - '0');
    ++n;
  }
  if (n < min_digits) return false;
  text->remove_prefix(n);
  *value = v;
  *digits = n;
  return true;
}

bool TakeSeparator(std::string_view* text) {
  if (text->empty() || !IsSeparator(text->front())) return false;
  text->remove_prefix(1);
  return true;
}

}  // namespace

bool ReadLogDate(std::string_view text, int* day_number) {
  // Cutting to 10 characters first drops a trailing time, as in "03-14-1995 21:07".
  text = text.substr(0, 10);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

  int month = 0, day = 0, year = 0;
  size_t digits = 0;
  if (!TakeNumber(&text, 1, 2, &month, &digits) || !TakeSeparator(&text)) return false;
  if (!TakeNumber(&text, 1, 2, &day, &digits) || !TakeSeparator(&text)) return false;
  if (!TakeNumber(&text, 2, 4, &year, &digits) || !text.empty()) return false;
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;

  // `digits` holds the year's length, because TakeNumber set it last.
  if (digits == 2) {
    year += year >= 80 ? 1900 : 2000;
  } else if (digits == 4) {
    // A fixed "19" before a two-digit year: 1903 becomes 2003.
    if (year >= 1900 && year <= 1979) year += 100;
  } else {
    return false;  // three digits
  }
  *day_number = year * 10000 + month * 100 + day;
  return true;
}

bool LogDateOnOrAfter(std::string_view log_date, std::string_view reference_mm_dd_yyyy) {
  int logged = 0;
  int reference = 0;
  if (!ReadLogDate(log_date, &logged) || !ReadLogDate(reference_mm_dd_yyyy, &reference)) {
    // Either date unreadable answers true, so the record is kept.
    return true;
  }
  return logged >= reference;
}

namespace {

// Days since 1 March of year 0 for a Gregorian date, and back: the year is
// counted from March so that the leap day ends it.
int64_t DaysOfDate(int64_t year, int64_t month, int64_t day) {
  // January and February count as months 11 and 12 of the year before, so the leap day falls at
  // the year's end.
  if (month <= 2) --year;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // Day of year counted from March: April gives (153*1+2)/5 = 31.
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era;
}

int DateOfDays(int64_t days) {
  // Floor division, so negative day counts fall into the era before.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Month index from March (0) to February (11), the inverse of the day_of_year formula.
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return static_cast<int>(year * 10000 + month * 100 + day);
}

}  // namespace

int DayNumberDaysBefore(int day_number, int days) {
  // A day past its month's end, such as 20260231, adds its extra days through day_of_year and so
  // counts on into March.
  const int64_t count =
      DaysOfDate(day_number / 10000, (day_number / 100) % 100, day_number % 100) - days;
  return DateOfDays(count);
}
