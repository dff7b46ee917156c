#include "support/letters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

LetterBits Letters(const std::string& upper) {
  LetterBits bits;
  for (char c : upper) bits.set(static_cast<size_t>(c - 'A'));
  return bits;
}

TEST(LetterSetTest, FoldedLettersOnly) {
  struct Row {
    std::string text;
    std::string letters;
  };
  const Row rows[] = {
      {"", ""},
      {"123 -,.!", ""},
      {"Downloaded", "ADELNOW"},
      {"aAaA", "A"},
      {"m\x81ller", "ELMR"},  // u-umlaut folds to a capital outside A..Z
      {"\xA0\x82\x87", "A"},  // a-acute folds to A; e-acute and c-cedilla stay outside
      {"\x88\x8B\x93\x96\x98", "EIOUY"},
  };
  for (const Row& r : rows) EXPECT_EQ(LetterSet(r.text), Letters(r.letters)) << r.text;
}

TEST(MatchRatioTest, WeightedShareOfMissingLetters) {
  struct Row {
    std::string a;
    std::string b;
    double want;
  };
  const Row rows[] = {
      {"MAIL", "DOWNLOADED", 8.0 / 15.0},
      {"LOAD", "DOWNLOADED", 0.0},
      {"DOWNLOADED", "LOAD", 11.0 / 25.0},  // not symmetric: W, N and E are missing
      {"123", "DOWNLOADED", 130.0},
      {"123", "", 130.0},
      {"", "ABC", 130.0},
      {"XYZ", "abc", 1.0},
      {"mail", "MAIL", 0.0},
      {"  | Downloaded -> 12 Time(s)", "| Downloaded -> 3 Time(s)", 0.0},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(MatchRatio(r.a, r.b), r.want) << r.a << " vs " << r.b;
  }
}

TEST(MatchRatioTest, UsesWholeTexts) {
  // A letter far past the 255th character still counts.
  const std::string a = "LOAD" + std::string(300, ' ') + "Z";
  EXPECT_DOUBLE_EQ(MatchRatio(a, "DOWNLOADED"), 9.0 / 23.0);
}

}  // namespace
