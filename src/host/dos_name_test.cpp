/*
 * Table-driven tests for the 8.3 validity rules, ASCII-only upper-casing, wildcard matching and
 * wildcard detection. Each failing case prints its input.
 */
#include "host/dos_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DosNameTest, ShortNamesFollowTheEightThreeRules) {
  struct Case {
    std::string name;
    bool valid;
  };
  // A trailing dot leaves an empty extension and a leading dot an empty base, so both fail the
  // length checks rather than the character set.
  const Case cases[] = {
      {"A", true},
      {"ABCDEFGH", true},
      {"ABCDEFGHI", false},
      {"A.B", true},
      {"ABCDEFGH.XYZ", true},
      {"A.BCDE", false},
      {"dir1.txt", true},  // letter case does not matter
      {"DIR1.$$$", true},
      {"PKZ204G.EXE", true},
      {"A-B_C!~1.#@&", true},
      {"\x8E\x99.TXT", true},  // code-page-437 letters
      {"", false},
      {".A", false},
      {".hidden", false},
      {"A.", false},
      {"A.B.C", false},
      {"quibo.conf", false},
      {"A B.TXT", false},
      {"A\x01.TXT", false},
      {"A\x1F", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDosShortName(c.name), c.valid) << c.name;
  // Each forbidden punctuation character is placed between two letters, so only that character can
  // make the name invalid.
  for (char bad : std::string("\"*+,/:;<=>?[\\]|")) {
    EXPECT_FALSE(IsDosShortName(std::string("A") + bad + "B")) << bad;
  }
}

TEST(DosNameTest, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(DosUpperCase("dir1.txt"), "DIR1.TXT");
  // Bytes above ASCII and the punctuation next to the letter ranges must pass through unchanged.
  EXPECT_EQ(DosUpperCase("a{z}`@\x84\xE1"), "A{Z}`@\x84\xE1");
}

TEST(DosNameTest, WildcardsMatchAsDosMatchesShortNames) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // In the eleven-column layout "A?C" against "AC" fails, because column 2 holds the pattern's C
  // but the name's blank padding. "A?.TXT" against "A.TXT" passes, since "?" meets padding. The
  // empty pattern is all blanks and so matches no non-empty name.
  const Case cases[] = {
      {"*.*", "A", true},
      {"*.*", "ABCDEFGH.XYZ", true},
      {"*", "README", true},
      {"*", "DIR1.TXT", false},  // "*" alone: names without an extension
      {"*.", "README", true},
      {"*.", "A.B", false},
      {"*.TXT", "dir1.txt", true},
      {"*.txt", "DIR1.TXT", true},
      {"*.TXT", "DIR1.TX", false},
      {"A?.TXT", "A.TXT", true},  // "?" at the end of a part: one character or none
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"A?C", "ABC", true},
      {"A?C", "AC", false},  // inside a part "?" needs a character
      {"*.T?", "X.T", true},
      {"*.T?", "X.TX", true},
      {"*.T?", "X.TXT", false},
      {"????????.???", "ABCDEFGH.XYZ", true},
      {"ABC", "ABC", true},
      {"ABC", "ABCD", false},
      {"ABC", "ABC.D", false},
      {"A*B.TXT", "AXYZ.TXT", true},             // DOS ignores what follows "*" in a part
      {"LONGNAMEXX.TXT", "LONGNAME.TXT", true},  // cut to eight characters
      {"D*.*", "DATA.$$$", true},
      {"D*.*", "README", false},
      {"", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(DosNameTest, WildcardPresence) {
  EXPECT_TRUE(HasDosWildcard("*.TXT"));
  EXPECT_TRUE(HasDosWildcard("A?"));
  EXPECT_FALSE(HasDosWildcard("DIR1.TXT"));
  EXPECT_FALSE(HasDosWildcard(""));
}

}  // namespace
