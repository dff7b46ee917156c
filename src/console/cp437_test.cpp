/*
 * Checks the code page 437 tables and the UTF-8 encoder. Sample characters are compared with their
 * expected UTF-8 bytes. All 256 characters are checked for a printable glyph and a printable ASCII
 * look-alike, with 20h-7Eh mapping to themselves, and no two glyphs may match except 00h's blank.
 * Frame and block characters are checked against their look-alikes, and AppendUtf8 is checked at
 * each byte-length boundary.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"

namespace {

TEST(Cp437Test, CharactersBecomeTheirGlyphsInUtf8) {
  struct Case {
    std::string cp437, utf8;
  };
  // Each input byte is converted on its own, so multi-byte inputs also check order; CR LF here
  // becomes two glyphs, not a line break, because Cp437ToUtf8 gives control bytes no special
  // meaning.
  const Case cases[] = {
      {"A z~", "A z~"},
      {std::string(1, '\0'), " "},
      {"\x01", "\xE2\x98\xBA"},  // smiling face
      {"\x07", "\xE2\x80\xA2"},  // bullet
      {"\x0D\x0A", "\xE2\x99\xAA\xE2\x97\x99"},
      {"\x1F", "\xE2\x96\xBC"},  // down triangle
      {"\x7F", "\xE2\x8C\x82"},  // house
      {"\x80\x81", "\xC3\x87\xC3\xBC"},
      {"\x9E", "\xE2\x82\xA7"},  // peseta
      {"\xB3\xC4\xCD\xBA", "\xE2\x94\x82\xE2\x94\x80\xE2\x95\x90\xE2\x95\x91"},
      {"\xD5\xB8\xD4\xBE", "\xE2\x95\x92\xE2\x95\x95\xE2\x95\x98\xE2\x95\x9B"},
      {"\xB0\xDB\xFE", "\xE2\x96\x91\xE2\x96\x88\xE2\x96\xA0"},
      {"\xE1", "\xC3\x9F"},
      {"\xE6\xF8", "\xC2\xB5\xC2\xB0"},
      {"\xFF", "\xC2\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp437ToUtf8(c.cp437), c.utf8);
  }
}

// A lower bound of U' ' rules out every C0 control code, and 7Fh is checked apart because it is
// the one control above the space; Cp437Glyph replaces it with its own glyph.
TEST(Cp437Test, EveryCharacterHasOneGlyphAndNoControlCode) {
  for (int c = 0; c < 256; ++c) {
    const char32_t glyph = Cp437Glyph(static_cast<uint8_t>(c));
    EXPECT_GE(glyph, U' ') << c;
    EXPECT_NE(glyph, 0x7F) << c;
    if (c >= 0x20 && c < 0x7F) {
      EXPECT_EQ(glyph, static_cast<char32_t>(c));
    }
    const char ascii = Cp437Ascii(static_cast<uint8_t>(c));
    EXPECT_GE(ascii, ' ') << c;
    EXPECT_LT(ascii, 0x7F) << c;
  }
  // No two characters share a glyph, but for 00h, shown as a blank.
  for (int a = 1; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      EXPECT_NE(Cp437Glyph(static_cast<uint8_t>(a)), Cp437Glyph(static_cast<uint8_t>(b)))
          << a << " " << b;
    }
  }
}

TEST(Cp437Test, AsciiLookAlikesForFramesAndBlocks) {
  struct Case {
    char cp437, ascii;
  };
  // The cases cover frame corners, single and double lines, two kinds of block, an accented
  // letter, a low control character and an unchanged letter.
  const Case cases[] = {{'\xD5', '+'}, {'\xB8', '+'}, {'\xBE', '+'}, {'\xC4', '-'},
                        {'\xB3', '|'}, {'\xCD', '='}, {'\xDB', '#'}, {'\xB1', '#'},
                        {'\x82', 'e'}, {'\x1B', '<'}, {'a', 'a'}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437Ascii(static_cast<uint8_t>(c.cp437)), c.ascii) << int(c.cp437);
  }
}

// Without UTF-8 the progress bar still shows how far it has come: its done
// cells (full blocks) and the cells still to come (small squares) differ.
TEST(Cp437Test, ProgressBarCellsStayApartInAscii) {
  const char done = Cp437Ascii(0xDB);
  const char to_come = Cp437Ascii(0xFE);
  EXPECT_EQ(done, '#');
  EXPECT_EQ(to_come, '.');
  EXPECT_NE(done, to_come);
}

TEST(Cp437Test, Utf8EncodingLengths) {
  struct Case {
    char32_t code_point;
    std::string utf8;
  };
  // The cases sit on either side of each length limit: 0x7FF is the largest two-byte point (0xC0 |
  // 0x1F = DFh, then 0x80 | 0x3F = BFh), 0x800 the smallest three-byte one, and 0x1F600 lies above
  // 0xFFFF, so it takes four bytes.
  const Case cases[] = {{U'A', "A"},
                        {0xDF, "\xC3\x9F"},
                        {0x7FF, "\xDF\xBF"},
                        {0x800, "\xE0\xA0\x80"},
                        {0x2302, "\xE2\x8C\x82"},
                        {0x1F600, "\xF0\x9F\x98\x80"}};
  for (const Case& c : cases) {
    std::string out;
    AppendUtf8(c.code_point, &out);
    EXPECT_EQ(out, c.utf8) << static_cast<unsigned>(c.code_point);
  }
}

}  // namespace
