// Calendar dates as day numbers, and the date texts that board files use.
#pragma once

#include <cstdint>
#include <string>

struct CivilDate {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// Days since 1970-01-01 of a date (proleptic Gregorian calendar).
int64_t DayNumber(const CivilDate& date);

// The date of a day number.
CivilDate DateOfDay(int64_t day_number);

// Reads "YYYY-MM-DD"; false when the text is not a real date from 1980 to 2099.
bool ParseIsoDate(const std::string& text, CivilDate* date);

// Today's date in local time.
CivilDate LocalToday();

// Two digits with a leading zero (the value is taken modulo 100).
std::string TwoDigits(int value);

// "MM-DD-YY", the date of DIR listings and older download logs.
std::string ShortDateText(const CivilDate& date);

// "MM-DD-" followed by the given four-character year text.
std::string DateWithYearText(const CivilDate& date, const std::string& year_text);

// The local-time moment (seconds since the epoch) of a date at the given
// hour and minute, as a file time.
int64_t LocalMoment(const CivilDate& date, int hour, int minute);
