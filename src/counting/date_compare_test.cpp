#include "counting/date_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReadCase {
  std::string text;
  bool readable;
  int day_number;  // when readable
};

TEST(ReadLogDateTest, ReadsMonthDayYear) {
  const ReadCase cases[] = {
      {"03-14-95", true, 19950314},
      {"03/14/95", true, 19950314},
      {"03-14/95", true, 19950314},  // either separator at each place
      {"03-14-1995", true, 19950314},
      {"03/14/1995", true, 19950314},
      {"03-14-80", true, 19800314},  // two-digit years 80..99: 1980..1999
      {"03-14-99", true, 19990314},
      {"03-14-00", true, 20000314},  // 00..79: 2000..2079
      {"03-14-79", true, 20790314},
      {"03-14-1903", true, 20030314},  // a fixed "19" before a two-digit year
      {"03-14-1900", true, 20000314},
      {"03-14-1979", true, 20790314},
      {"03-14-1980", true, 19800314},  // four digits otherwise as they are
      {"03-14-2024", true, 20240314},
      {"03-14-1899", true, 18990314},
      {"1-2-95", true, 19950102},    // one-digit month and day are read
      {" 3-14-95", true, 19950314},  // blanks around the date are ignored
      {"03-14-95  ", true, 19950314},
      {"03-14-1995 21:07", true, 19950314},  // only the first 10 characters count
      {"12-31-99", true, 19991231},
      {"01-01-00", true, 20000101},
      {"", false, 0},
      {"garbage", false, 0},
      {"03.14.95", false, 0},   // other separators
      {"03-14-995", false, 0},  // three-digit year
      {"03-14-9", false, 0},    // one-digit year
      {"03-14-95x", false, 0},  // something after the year
      {"13-01-95", false, 0},   // month out of range
      {"00-01-95", false, 0},
      {"01-32-95", false, 0},  // day out of range
      {"01-00-95", false, 0},
      {"003-14-95", false, 0},  // three-digit month
      {"03--14-95", false, 0},
      {"03-14", false, 0},
      {"95-03-14", false, 0},  // year first: day 03 month 95
      {"-03-14-95", false, 0},
  };
  for (const ReadCase& c : cases) {
    int day = -1;
    EXPECT_EQ(ReadLogDate(c.text, &day), c.readable) << "[" << c.text << "]";
    if (c.readable) {
      EXPECT_EQ(day, c.day_number) << "[" << c.text << "]";
    }
  }
}

struct CompareCase {
  std::string log_date;
  std::string reference;
  bool on_or_after;
};

TEST(LogDateOnOrAfterTest, ComparesWithTheReferenceDay) {
  const CompareCase cases[] = {
      {"03-14-1995", "03-14-1995", true},  // the reference day itself
      {"03-14-95", "03-14-1995", true},
      {"03-13-95", "03-14-1995", false},  // a day before
      {"03-15-95", "03-14-1995", true},   // a day after
      {"02-28-95", "03-01-1995", false},  // month boundary
      {"03-01-95", "02-28-1995", true},
      {"12-31-99", "01-01-2000", false},  // century boundary, two-digit year
      {"01-01-00", "12-31-1999", true},
      {"12-31-1999", "01-01-2000", false},
      {"01-01-1900", "12-31-1999", true},  // 1900 read as 2000
      {"12-31-1903", "01-01-2004", false},
      {"01-01-1904", "01-01-2004", true},
      {"12-31-79", "01-01-2080", false},  // 79 is 2079
      {"01-01-80", "12-31-2079", false},  // 80 is 1980
      {"", "03-14-1995", true},           // unreadable dates are written
      {"garbage", "03-14-1995", true},
      {"13-40-95", "03-14-1995", true},
      {"01-01-80", "", true},  // an unreadable reference too
      {"01-01-80", "bad", true},
  };
  for (const CompareCase& c : cases) {
    EXPECT_EQ(LogDateOnOrAfter(c.log_date, c.reference), c.on_or_after)
        << "[" << c.log_date << "] vs [" << c.reference << "]";
  }
}

}  // namespace

namespace {

// Days between two dates counted the slow way: a day at a time.
int StepBack(int day_number, int days) {
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = day_number / 10000, month = day_number / 100 % 100, day = day_number % 100;
  for (int i = 0; i < days; ++i) {
    if (--day > 0) continue;
    if (--month == 0) {
      month = 12;
      --year;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    day = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
  }
  return year * 10000 + month * 100 + day;
}

TEST(DayNumberDaysBeforeTest, CrossesMonthsYearsAndLeapDays) {
  struct Case {
    int day;
    int days;
    int expect;
  };
  const Case cases[] = {
      {20261213, 0, 20261213}, {20261213, 29, 20261114},   {20260301, 1, 20260228},
      {20240301, 1, 20240229}, {20000301, 1, 20000229},    {19000301, 1, 19000228},
      {20270101, 1, 20261231}, {20261213, 3649, 20161216},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumberDaysBefore(c.day, c.days), c.expect) << c.day << " - " << c.days;
  }
  // Every day of ten years against the day-by-day count.
  for (int days = 0; days <= 3650; ++days) {
    EXPECT_EQ(DayNumberDaysBefore(20261213, days), StepBack(20261213, days)) << days;
  }
}

}  // namespace
