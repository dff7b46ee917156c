#include "counting/date_compare.h"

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
  text = text.substr(0, 10);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

  int month = 0, day = 0, year = 0;
  size_t digits = 0;
  if (!TakeNumber(&text, 1, 2, &month, &digits) || !TakeSeparator(&text)) return false;
  if (!TakeNumber(&text, 1, 2, &day, &digits) || !TakeSeparator(&text)) return false;
  if (!TakeNumber(&text, 2, 4, &year, &digits) || !text.empty()) return false;
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;

  if (digits == 2) {
    year += year >= 80 ? 1900 : 2000;
  } else if (digits == 4) {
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
    return true;
  }
  return logged >= reference;
}
