/*
 * Table tests for the text helpers, where each row pairs an input with the exact expected result.
 * The in-place routines are also checked to return the very object they were given.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CutTest, KeepsAtMostN) {
  struct Row {
    std::string text;
    size_t n;
    std::string want;
  };
  // A count of zero gives "", and a count past the end keeps the text unchanged.
  const Row rows[] = {
      {"ABCDEF", 3, "ABC"}, {"ABC", 3, "ABC"}, {"AB", 3, "AB"}, {"ABC", 0, ""}, {"", 5, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(Cut(r.text, r.n), r.want) << r.text << "/" << r.n;
}

TEST(TrimBlanksTest, RemovesOnlyOuterBlanks) {
  struct Row {
    std::string text;
    std::string want;
  };
  // In " \tA " the leading blank goes and the tab stops the scan, so "\tA" remains.
  const Row rows[] = {
      {"  AB C  ", "AB C"}, {"    ", ""}, {"", ""}, {"\tA\t", "\tA\t"},  // tabs are not blanks
      {" \tA ", "\tA"},     {"A", "A"},
  };
  for (const Row& r : rows) {
    std::string s = r.text;
    std::string& returned = TrimBlanks(s);
    EXPECT_EQ(s, r.want) << "[" << r.text << "]";
    // The returned reference must be s itself, not a copy.
    EXPECT_EQ(&returned, &s);
  }
}

TEST(TrimTrailingBlanksTest, RemovesOnlyTrailingBlanks) {
  struct Row {
    std::string text;
    std::string want;
  };
  const std::string long_path = "/srv/" + std::string(300, 'p') + "/QUIBO.DB";
  // The path of more than 300 characters shows that the trim takes texts of any length whole.
  const Row rows[] = {
      {"C:\\PCB\\CALLER   ", "C:\\PCB\\CALLER"},
      {"  lead stays  ", "  lead stays"},
      {"tab\t\t", "tab\t\t"},
      {"tab\t ", "tab\t"},  // a tab is not a blank
      {"   ", ""},
      {"", ""},
      {"\x1A", "\x1A"},  // the line past the end of a file stays what it is
      {long_path + "  ", long_path},
  };
  for (const Row& r : rows) {
    std::string s = r.text;
    std::string& returned = TrimTrailingBlanks(s);
    EXPECT_EQ(s, r.want) << "[" << r.text << "]";
    EXPECT_EQ(&returned, &s);
  }
}

TEST(UpperCaseTest, FoldsAsciiLettersOnly) {
  // \x81 stays because UpperCase folds only a..z, although FoldCp437 would change it.
  std::string s = "m\x81ller az{@`}";
  std::string& returned = UpperCase(s);
  EXPECT_EQ(s, "M\x81LLER AZ{@`}");
  EXPECT_EQ(&returned, &s);
}

TEST(FoldCp437Test, SampleRows) {
  struct Row {
    uint8_t from;
    uint8_t to;
  };
  // 9Bh and 9Fh lie inside 81h..A7h yet stay, since their table entries are 0. 80h and A8h, just
  // outside the range, also stay.
  const Row rows[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'0', '0'},   {0x81, 0x9A},
      {0x82, 0x90}, {0x83, 'A'},  {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99},
      {0x98, 'Y'},  {0x9B, 0x9B}, {0x9F, 0x9F}, {0xA0, 'A'},  {0xA4, 0xA5},
      {0xA7, 'O'},  {0x80, 0x80}, {0xA8, 0xA8}, {0xE1, 0xE1}, {0xFF, 0xFF},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FoldCp437(r.from), r.to) << std::hex << int(r.from);
  }
}

TEST(FoldCp437Test, TouchesOnlyLettersAndAccentRangeAndIsIdempotent) {
  // Runs all 256 bytes and checks three things: outside a..z and 81h..A7h nothing moves, a second
  // fold changes nothing, and no result is a lower-case ASCII letter.
  for (int c = 0; c < 256; ++c) {
    const uint8_t b = static_cast<uint8_t>(c);
    const uint8_t f = FoldCp437(b);
    const bool may_change = (c >= 'a' && c <= 'z') || (c >= 0x81 && c <= 0xA7);
    if (!may_change) {
      EXPECT_EQ(f, b) << std::hex << c;
    }
    EXPECT_EQ(FoldCp437(f), f) << "folding twice differs for " << std::hex << c;
    EXPECT_FALSE(f >= 'a' && f <= 'z') << std::hex << c;
  }
}

TEST(UpperCaseCopyTest, FoldsAndCuts) {
  // Accented bytes fold through the table, unlike with UpperCase, and 100 characters come back as
  // 80.
  EXPECT_EQ(UpperCaseCopy("m\x81ller"), "M\x9ALLER");
  EXPECT_EQ(UpperCaseCopy("caf\x82 \xA4o"), "CAF\x90 \xA5O");
  const std::string long_text(100, 'x');
  EXPECT_EQ(UpperCaseCopy(long_text), std::string(80, 'X'));
}

TEST(FoldedCopyTest, FoldsTheWholeText) {
  EXPECT_EQ(FoldedCopy("c:\\pcb\\m\x81ller"), "C:\\PCB\\M\x9ALLER");
  EXPECT_EQ(FoldedCopy(""), "");
  // However long: a path is never cut.
  const std::string long_path = "/srv/bbs/" + std::string(291, 'g') + "/hotfiles";
  EXPECT_EQ(FoldedCopy(long_path), "/SRV/BBS/" + std::string(291, 'G') + "/HOTFILES");
}

TEST(PadRightTest, PadsOrCutsToWidth) {
  struct Row {
    std::string text;
    int16_t width;
    std::string want;
  };
  const std::string long_text(90, 'Q');
  // Widths 100 and 85 are clamped to 80, so "ABC" gains 77 blanks and the 90-character text keeps
  // 80.
  const Row rows[] = {
      {"ABCDEF", 3, "ABC"},
      {"ABC", 5, "ABC  "},
      {"ABC", 100, "ABC" + std::string(77, ' ')},
      {"ABC", 0, ""},
      {"ABC", -4, ""},
      {"ABC", 3, "ABC"},
      {long_text, 85, std::string(80, 'Q')},
      {"", 2, "  "},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PadRight(r.text, r.width), r.want) << r.text << "/" << r.width;
  }
}

TEST(PadLeftTest, PadsButNeverCutsBelowEighty) {
  struct Row {
    std::string text;
    int16_t width;
    std::string want;
  };
  const std::string long_text(90, 'Q');
  // Width 5 leaves the 90-character text at its 80-character cut rather than at 5. A width of 0 or
  // less returns the text unpadded.
  const Row rows[] = {
      {"7", 3, "  7"}, {"12345", 3, "12345"}, {"7", 100, std::string(79, ' ') + "7"},
      {"7", 0, "7"},   {"7", -2, "7"},        {long_text, 5, std::string(80, 'Q')},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PadLeft(r.text, r.width), r.want) << r.text << "/" << r.width;
  }
}

TEST(StripExtensionTest, CutsBeforeLastPoint) {
  struct Row {
    std::string text;
    std::string want;
  };
  const std::string name46(46, 'N');
  const std::string dotted_past_50 = std::string(50, 'A') + ".TXT";
  const std::string dot_inside_50 = std::string(45, 'A') + ".TXT" + std::string(10, 'B');
  const std::string long_path = "/srv/" + std::string(250, 'f') + "/DIR1.LST";
  // "A.B.C" loses only ".C", and ".TXT" leaves an empty text, since the cut falls before the last
  // point.
  const Row rows[] = {
      {"C:\\PCB.DIR\\DIR1", "C:\\PCB"},
      {"DIR1.TXT", "DIR1"},
      {"A.B.C", "A.B"},
      {".TXT", ""},
      {"NOPOINT", "NOPOINT"},
      {name46, name46},
      // Names of any length are taken whole: the last point counts, wherever
      // it stands.
      {dotted_past_50, std::string(50, 'A')},
      {dot_inside_50, std::string(45, 'A')},
      {long_path, "/srv/" + std::string(250, 'f') + "/DIR1"},
  };
  for (const Row& r : rows) EXPECT_EQ(StripExtension(r.text), r.want) << r.text;
}

TEST(ReplaceAllTest, Replacements) {
  struct Row {
    std::string text;
    std::string macro;
    std::string value;
    std::string want;
  };
  // Each round with "x@M@" adds one x before a fresh macro, so ten rounds give ten x's and leave
  // the macro.
  const Row rows[] = {
      {"A @X@ B @X@ C", "@X@", "12", "A 12 B 12 C"},
      {"no macro here", "@X@", "12", "no macro here"},
      {"@X@@X@", "@X@", "", ""},
      {"abc", "", "Z", "abc"},  // an empty macro is never found
      // The value holds the macro: ten replacements, one macro left over.
      {"[@M@]", "@M@", "x@M@", "[xxxxxxxxxx@M@]"},
      // Eleven occurrences: only the first ten are replaced.
      {"@@@@@@@@@@@", "@", "-", "----------@"},
  };
  for (const Row& r : rows) {
    std::string s = r.text;
    ReplaceAll(s, r.macro, r.value);
    EXPECT_EQ(s, r.want) << r.text << " / " << r.macro << " / " << r.value;
  }
}

TEST(ReplaceAllTest, CutsTextTo255AfterReplacing) {
  // The 253 characters become 260 after the replacement and are then cut to 255: ten V's and 245
  // of the 250 T's.
  std::string s = "@M@" + std::string(250, 'T');
  ReplaceAll(s, "@M@", std::string(10, 'V'));
  EXPECT_EQ(s, std::string(10, 'V') + std::string(245, 'T'));
}

TEST(ReplaceAllTest, CutsMacroAndValueTo128) {
  // A 130-character macro is searched as its first 128 characters.
  const std::string macro = std::string(128, 'M') + "XY";
  // The text holds exactly the first 128 characters of the macro, so it is found. The
  // 130-character value below is likewise cut to 128.
  std::string s = "<" + std::string(128, 'M') + ">";
  ReplaceAll(s, macro, "v");
  EXPECT_EQ(s, "<v>");

  std::string t = "<@>";
  ReplaceAll(t, "@", std::string(130, 'v'));
  EXPECT_EQ(t, "<" + std::string(128, 'v') + ">");
}

}  // namespace
