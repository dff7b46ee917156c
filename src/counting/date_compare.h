// The date test of an update run: was a file's newest download on or after
// the day of the previous download pass?
#pragma once

#include <string_view>

// True when the first 10 characters of `log_date` name a day on or after
// `reference_mm_dd_yyyy`. Both are read the same way (ReadLogDate); when
// either cannot be read the answer is true, so the file is written rather
// than silently dropped.
bool LogDateOnOrAfter(std::string_view log_date, std::string_view reference_mm_dd_yyyy);

// A date text read as a day: the text (cut to 10 characters, blanks at both
// ends removed) must be month, separator, day, separator, year and nothing
// else. Month and day are one or two digits (1..12, 1..31; the month's own
// length is not checked); each separator is "-" or "/"; the year has two or
// four digits. A two-digit year 80..99 is 1980..1999 and 00..79 is
// 2000..2079; a four-digit year is taken as it is, except 1900..1979, which
// stands for 2000..2079 (logs that wrote a fixed "19" before a two-digit
// year). Sets *day_number to year * 10000 + month * 100 + day and answers
// true, or answers false for a text that is not such a date.
bool ReadLogDate(std::string_view text, int* day_number);

// The date `days` days before `day_number` (both YYYYMMDD, the Gregorian
// calendar; a day past its month's end counts on into the next month).
int DayNumberDaysBefore(int day_number, int days);
