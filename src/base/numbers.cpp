/*
 * Converts 16-bit integers and reals to decimal text and reads numbers back from text.
 * RoundedUnits reads a real as a 15-significant-digit decimal and rounds it to a digit string
 * counting units of 10^-decimals. FixedText then adds the point, the sign and the left padding.
 * RealText and GroupedNumber cut that result, and GroupedNumber inserts commas first. TextReal
 * checks the whole syntax itself before handing the unsigned part to std::from_chars.
 */
#include "base/numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "base/text.h"

namespace {

constexpr size_t kDigitsLimit = 128;
constexpr size_t kRealTextLimit = 20;
constexpr size_t kTextLimit = 255;
constexpr int kGroupedMaxDecimals = 24;
constexpr int kSignificantDigits = 15;

// Adds one to a text of decimal digits, growing it when the carry runs out.
void IncrementDigits(std::string& digits) {
  // Each trailing 9 becomes 0 and passes the carry to its left, and the first digit that is not 9
  // takes it. When every digit was 9, a 1 goes in front, so "999" gives "1000".
  for (size_t i = digits.size(); i > 0; --i) {
    if (digits[i - 1] != '9') {
      ++digits[i - 1];
      return;
    }
    digits[i - 1] = '0';
  }
  digits.insert(0, 1, '1');
}

// The magnitude of a finite `value` in units of 10^-decimals, rounded half
// away from zero, as a text of decimal digits without leading zeros ("0" for
// zero). The value is first read as a decimal of 15 significant digits.
std::string RoundedUnits(double value, int decimals) {
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) return "0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                 kSignificantDigits - 1);
  // buf holds d.dddddddddddddde[+-]xx.
  std::string digits;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  }
  int exponent = 0;
  // A "+" after the e is stepped over because from_chars takes none, while a "-" stays as the
  // sign, so "e-02" reads as -2.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
  // digits[0] has the weight 10^exponent; the last kept digit has index k.
  const long k = static_cast<long>(exponent) + decimals;
  const long count = static_cast<long>(digits.size());
  std::string units;
  bool round_up = false;
  // Example: 1.005 at 2 decimals gives the digits "100500000000000", exponent 0 and k = 2. The
  // middle branch keeps "100", and the digit 5 at index 3 rounds it to "101".
  if (k >= count - 1) {
    units = digits;
    units.append(static_cast<size_t>(k - (count - 1)), '0');
  } else if (k >= 0) {
    units = digits.substr(0, static_cast<size_t>(k + 1));
    round_up = digits[static_cast<size_t>(k + 1)] >= '5';
  } else {
    // Every digit lies below the last kept place, and only k = -1 can still round up. 0.05 at 1
    // decimal gives "1", while 0.04 gives "0".
    units = "0";
    round_up = k == -1 && digits[0] >= '5';
  }
  if (round_up) IncrementDigits(units);
  const size_t first = units.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : units.substr(first);
}

// The fixed-point text of `value` right-aligned in `width` columns, uncut.
std::string FixedText(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  std::string s;
  if (std::isnan(value)) {
    s = "NAN";
  } else if (std::isinf(value)) {
    s = value < 0 ? "-INF" : "INF";
  } else {
    std::string units = RoundedUnits(value, decimals);
    // Zero is judged after rounding, so -0.004 at 2 decimals prints "0.00" with no minus.
    const bool zero = units == "0";
    if (decimals > 0) {
      const size_t d = static_cast<size_t>(decimals);
      if (units.size() < d + 1) units.insert(0, d + 1 - units.size(), '0');
      units.insert(units.size() - d, 1, '.');
    }
    if (value < 0 && !zero) s = "-";
    s += units;
  }
  if (width > 0 && s.size() < static_cast<size_t>(width)) {
    s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  }
  return s;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string IntText(int16_t value) {
  return std::to_string(value);
}

std::string WordText(uint16_t value) {
  return std::to_string(value);
}

int32_t DigitsValue(std::string_view text) {
  const std::string_view s = text.substr(0, kDigitsLimit);
  int64_t value = 0;
  for (char c : s) {
    if (!IsDigit(c)) continue;
    value = value * 10 + (c - '0');
    // Checking after every digit keeps the int64 at most INT32_MAX * 10 + 9, so it cannot
    // overflow. Leading zeros leave it at 0.
    if (value > INT32_MAX) return 0;
  }
  return static_cast<int32_t>(value);
}

int16_t DigitsValueShort(std::string_view text) {
  const uint32_t low = static_cast<uint32_t>(DigitsValue(text)) & 0xFFFFu;
  return static_cast<int16_t>(static_cast<uint16_t>(low));
}

double WordReal(uint16_t value) {
  return static_cast<double>(value);
}

std::string RealText(double value, int width, int decimals) {
  return Cut(FixedText(value, width, decimals), kRealTextLimit);
}

double TextReal(std::string_view text) {
  std::string_view s = text.substr(0, kDigitsLimit);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const size_t number_start = i;
  size_t mantissa_digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++mantissa_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return 0.0;
  }
  if (i != s.size()) return 0.0;
  // from_chars takes no leading "+"; the sign was read above.
  double value = 0.0;
  // Parsing begins after the sign. A magnitude beyond a double's range sets ec, which gives 0.
  const auto res = std::from_chars(s.data() + number_start, s.data() + s.size(), value,
                                   std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return 0.0;
  return negative ? -value : value;
}

std::string GroupedNumber(double value, int width, int decimals) {
  if (decimals > kGroupedMaxDecimals) decimals = kGroupedMaxDecimals;
  if (decimals < 0) decimals = 0;
  if (width > static_cast<int>(kTextLimit)) width = static_cast<int>(kTextLimit);
  std::string s = Cut(FixedText(value, width, decimals), kTextLimit);
  // p counts from 1: the position before the last three integer digits.
  long p = static_cast<long>(s.size()) - (decimals == 0 ? 2 : decimals + 3);
  int commas = 0;
  // For "1234567" with no decimals p is 5. s[p-2] is the digit left of the comma placed at index
  // p-1, giving "1234,567", and then p = 2 gives "1,234,567". A blank or a minus on the left ends
  // the loop.
  while (p > 1 && static_cast<size_t>(p) <= s.size() && IsDigit(s[static_cast<size_t>(p - 2)])) {
    s.insert(static_cast<size_t>(p - 1), 1, ',');
    ++commas;
    p -= 3;
  }
  // Each comma takes one leading blank while any remain. For example, "   1234567" at width 10
  // gains two commas and keeps one blank.
  for (int i = 0; i < commas && !s.empty() && s.front() == ' '; ++i) s.erase(0, 1);
  // The commas can push the text past 255 again.
  return Cut(s, kTextLimit);
}
