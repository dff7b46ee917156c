/*
 * Table tests for the number conversions, where each row gives the inputs and the exact expected
 * text or value, and a failure names its row. The rows cover rounding, signs on zero, overflow,
 * 16-bit wrapping, the syntax TextReal accepts, and comma grouping with its widths and cuts.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

TEST(IntTextTest, Texts) {
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(-32768), "-32768");
  EXPECT_EQ(IntText(32767), "32767");
  EXPECT_EQ(WordText(0), "0");
  EXPECT_EQ(WordText(65535), "65535");
}

TEST(DigitsValueTest, CollectsDigitsInOrder) {
  struct Row {
    std::string text;
    int32_t want;
  };
  // Digits join across any other characters, so "1-3" reads 13 and a sign is lost. "2147483648"
  // passes INT32_MAX and gives 0, while the 20-character row with leading zeros still fits.
  const Row rows[] = {
      {"", 0},
      {"no digits", 0},
      {"123", 123},
      {"-5", 5},
      {"1-3", 13},
      {" 12 Time(s) 3", 123},
      {"0042", 42},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"99999999999999", 0},
      {"00000000002147483647", 2147483647},
  };
  for (const Row& r : rows) EXPECT_EQ(DigitsValue(r.text), r.want) << r.text;
}

TEST(DigitsValueTest, ReadsOnlyFirst128Characters) {
  // Index 127 holds the "4", and the "5" lies past the 128-character cut.
  const std::string text = std::string(127, 'x') + "45";
  EXPECT_EQ(DigitsValue(text), 4);
}

TEST(DigitsValueShortTest, KeepsLow16BitsSigned) {
  struct Row {
    std::string text;
    int16_t want;
  };
  // Only the low 16 bits stay: 70000 - 65536 = 4464, and 65535 becomes -1.
  const Row rows[] = {
      {"40000", -25536}, {"70000", 4464}, {"32767", 32767},
      {"32768", -32768}, {"65535", -1},   {"-12", 12},
  };
  for (const Row& r : rows) EXPECT_EQ(DigitsValueShort(r.text), r.want) << r.text;
}

TEST(WordRealTest, SameValue) {
  EXPECT_EQ(WordReal(0), 0.0);
  EXPECT_EQ(WordReal(65535), 65535.0);
}

TEST(RealTextTest, FixedNotationRoundedHalfAwayFromZero) {
  struct Row {
    double value;
    int width;
    int decimals;
    std::string want;
  };
  // Half-way cases round away from zero. For 9.995 the units "999" round up to "1000", so the
  // integer part grows to 10.
  const Row rows[] = {
      {0.0, 0, 0, "0"},
      {0.0, 0, 2, "0.00"},
      {12.0, 5, 0, "   12"},
      {12.0, 1, 0, "12"},  // wider than the width when needed
      {3.14159, 8, 2, "    3.14"},
      {0.5, 0, 0, "1"},
      {1.5, 0, 0, "2"},
      {2.5, 0, 0, "3"},  // not to even
      {-2.5, 0, 0, "-3"},
      {0.125, 0, 2, "0.13"},
      {1.005, 0, 2, "1.01"},  // the decimal value 1.005, not its binary neighbour
      {2.675, 0, 2, "2.68"},
      {-1.005, 0, 2, "-1.01"},
      {0.05, 0, 1, "0.1"},
      {0.04, 0, 1, "0.0"},
      {9.995, 0, 2, "10.00"},  // carry into a new integer digit
      {999.5, 6, 0, "  1000"},
      {0.001, 0, 2, "0.00"},
      {123456.789, 0, 1, "123456.8"},
      {19920315.143006, 0, 6, "19920315.143006"},
      {1e18, 0, 0, "1000000000000000000"},
      {7.0, 0, -3, "7"},  // negative decimals count as none
  };
  for (const Row& r : rows) {
    EXPECT_EQ(RealText(r.value, r.width, r.decimals), r.want)
        << r.value << ":" << r.width << ":" << r.decimals;
  }
}

TEST(RealTextTest, NoMinusOnZero) {
  struct Row {
    double value;
    int decimals;
    std::string want;
  };
  // The minus is written only when the rounded units are not zero, so -0.4 gives "0" while -0.5
  // rounds to "-1".
  const Row rows[] = {
      {-0.0, 0, "0"}, {-0.0, 2, "0.00"}, {-0.004, 2, "0.00"}, {-0.4, 0, "0"}, {-0.5, 0, "-1"},
  };
  for (const Row& r : rows) EXPECT_EQ(RealText(r.value, 0, r.decimals), r.want) << r.value;
}

TEST(RealTextTest, CutTo20Characters) {
  // 1e25 has 26 digits and keeps its first 20. With 25 decimals the 27 characters are cut to "1."
  // and 18 zeros. Width 30 puts 29 blanks first, so only blanks remain.
  EXPECT_EQ(RealText(1e25, 0, 0), "10000000000000000000");
  EXPECT_EQ(RealText(1.0, 0, 25), "1.000000000000000000");
  EXPECT_EQ(RealText(1.0, 30, 0), std::string(20, ' '));
}

TEST(TextRealTest, Numbers) {
  struct Row {
    std::string text;
    double want;
  };
  const Row rows[] = {
      {"12", 12.0},  {"   12.5", 12.5}, {"-3.25", -3.25}, {"+4", 4.0},     {"1.", 1.0}, {".5", 0.5},
      {"-.5", -0.5}, {"1e3", 1000.0},   {"2.5E-1", 0.25}, {"1E+2", 100.0}, {"0", 0.0},
  };
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(TextReal(r.text), r.want) << r.text;
}

TEST(TextRealTest, NotANumberGivesZero) {
  // Only 20h counts as a leading blank, so the tab row gives 0. "1e999" lies out of range and also
  // gives 0.
  const std::string rows[] = {
      "",    "   ", "abc", "12 ", "12abc", "1.2.3", ".",   "-",     "+.",   "1e",
      "1e+", "e5",  "1,5", "--1", "0x10",  "inf",   "nan", "1e999", "\t12",
  };
  for (const std::string& text : rows) EXPECT_EQ(TextReal(text), 0.0) << "[" << text << "]";
}

TEST(TextRealTest, ReadsOnlyFirst128Characters) {
  // The blanks fill the cut, so only "1" of "12" is left.
  const std::string text = std::string(127, ' ') + "12";
  EXPECT_EQ(TextReal(text), 1.0);
}

TEST(GroupedNumberTest, CommasBeforeGroupsOfThree) {
  struct Row {
    double value;
    int width;
    int decimals;
    std::string want;
  };
  // In the width 7 and 8 rows the commas widen the text because too few leading blanks exist. The
  // row {0, 3, 0} starts with p = 1, so no comma is tried.
  const Row rows[] = {
      {1234567, 10, 0, " 1,234,567"},
      {1234567, 0, 0, "1,234,567"},
      {1234567, 7, 0, "1,234,567"},
      {1234567, 8, 0, "1,234,567"},
      {999, 0, 0, "999"},
      {999, 5, 0, "  999"},
      {1000, 0, 0, "1,000"},
      {0, 3, 0, "  0"},
      {1234.5, 0, 2, "1,234.50"},
      {1234567.891, 14, 2, "  1,234,567.89"},
      {123456, 0, 1, "123,456.0"},
      {12, 0, 30, "12." + std::string(24, '0')},  // decimals above 24 count as 24
      {-1234, 0, 0, "-1,234"},
      {-123, 0, 0, "-123"},  // no comma after the sign
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GroupedNumber(r.value, r.width, r.decimals), r.want)
        << r.value << ":" << r.width << ":" << r.decimals;
  }
}

TEST(GroupedNumberTest, AtMost255Characters) {
  // 1234 at width 255 has 251 blanks, and its one comma takes one of them. 1e200 has 201 digits
  // and 66 commas, which makes 267 characters before the final cut.
  const std::string s = GroupedNumber(1234, 255, 0);
  EXPECT_EQ(s, std::string(250, ' ') + "1,234");
  const std::string big = GroupedNumber(1e200, 255, 0);
  EXPECT_EQ(big.size(), 255u);
}

}  // namespace
