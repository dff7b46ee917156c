#include "console/terminal_look.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace {

// The PC colours 0-7 (black, blue, green, cyan, red, magenta, brown, light
// grey) by their ANSI numbers (black 0, red 1, green 2, yellow 3, blue 4,
// magenta 5, cyan 6, white 7), written out here rather than taken from the
// code under test.
constexpr short kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t Attribute(int foreground, int background, bool blink = false) {
  return static_cast<uint8_t>((blink ? 0x80 : 0) | background << 4 | foreground);
}

// The least a terminal may offer for each scheme to be chosen.
struct Threshold {
  ColourScheme scheme;
  int colours;
  int pairs;
};
constexpr Threshold kThresholds[] = {{ColourScheme::kEight, 8, 64},
                                     {ColourScheme::kSixteen, 16, 129}};

TEST(TerminalLookTest, EveryPairFitsTheSmallestTerminalItsSchemeIsChosenFor) {
  for (const Threshold& t : kThresholds) {
    ASSERT_EQ(ChooseColourScheme(t.colours, t.pairs), t.scheme);
    for (int attribute = 0; attribute < 256; ++attribute) {
      const CellLook look = LookOfAttribute(static_cast<uint8_t>(attribute), t.scheme);
      EXPECT_GE(look.pair, 0) << attribute;
      EXPECT_LT(look.pair, t.pairs) << attribute;  // COLOR_PAIRS - 1 at most
      EXPECT_GE(look.foreground, 0) << attribute;
      EXPECT_LT(look.foreground, t.colours) << attribute;
      EXPECT_GE(look.background, 0) << attribute;
      EXPECT_LT(look.background, t.colours) << attribute;
    }
  }
}

// Each of the 16 x 8 colour combinations, with and without blink, on an
// 8-colour terminal: the dark colour of its foreground with bold for the
// bright ones, its background, in a pair of its own but for the bright and
// dark forms of one colour; pair 0 only where curses paints pair 0, white on
// black.
TEST(TerminalLookTest, EightColoursShowEveryCombinationAsDarkColourPlusBold) {
  std::map<short, std::pair<short, short>> colours_of_pair;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      for (bool blink : {false, true}) {
        SCOPED_TRACE(testing::Message() << "foreground " << foreground << " background "
                                        << background << " blink " << blink);
        const CellLook look =
            LookOfAttribute(Attribute(foreground, background, blink), ColourScheme::kEight);
        EXPECT_EQ(look.foreground, kAnsi[foreground & 7]);
        EXPECT_EQ(look.background, kAnsi[background]);
        EXPECT_EQ(look.bold, foreground >= 8);
        EXPECT_EQ(look.blink, blink);
        EXPECT_FALSE(look.reverse);
        EXPECT_GE(look.pair, 0);
        EXPECT_LE(look.pair, 63);
        if (look.pair == 0) {
          EXPECT_EQ(look.foreground, 7);
          EXPECT_EQ(look.background, 0);
        }
        const auto known =
            colours_of_pair.try_emplace(look.pair, look.foreground, look.background).first;
        EXPECT_EQ(known->second, std::make_pair(look.foreground, look.background))
            << "pair " << look.pair << " shows two colour combinations";
      }
    }
  }
  EXPECT_EQ(colours_of_pair.size(), 64u);
}

// On a 16-colour terminal every attribute but blink has a pair of its own
// (1 to 128) with the bright colours as colours: the look such terminals
// have always had.
TEST(TerminalLookTest, SixteenColoursGiveEachAttributeItsOwnPair) {
  std::set<short> pairs;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      SCOPED_TRACE(testing::Message()
                   << "foreground " << foreground << " background " << background);
      const CellLook look =
          LookOfAttribute(Attribute(foreground, background), ColourScheme::kSixteen);
      const CellLook blinking =
          LookOfAttribute(Attribute(foreground, background, true), ColourScheme::kSixteen);
      EXPECT_EQ(look.foreground, kAnsi[foreground & 7] + (foreground >= 8 ? 8 : 0));
      EXPECT_EQ(look.background, kAnsi[background]);
      EXPECT_FALSE(look.bold || look.reverse || look.blink);
      EXPECT_GE(look.pair, 1);
      EXPECT_LE(look.pair, 128);
      EXPECT_EQ(blinking.pair, look.pair);
      EXPECT_TRUE(blinking.blink);
      pairs.insert(look.pair);
    }
  }
  EXPECT_EQ(pairs.size(), 128u);
}

TEST(TerminalLookTest, WithoutColourBrightIsBoldAndABackgroundIsReverse) {
  struct Case {
    uint8_t attribute;
    bool bold, reverse, blink;
  };
  const Case cases[] = {
      {0x07, false, false, false},  // grey on black
      {0x0F, true, false, false},   // white
      {0x0E, true, false, false},   // yellow: the status window
      {0x06, false, false, false},  // brown
      {0x1F, true, true, false},    // white on blue: the banner
      {0x12, false, true, false},   // green on blue: the status window's frame
      {0x70, false, true, false},   // black on grey
      {0x8C, true, false, true},    // blinking light red: "<ESC>"
      {0xDB, true, true, true},     // the status window's header
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    const CellLook look = LookOfAttribute(c.attribute, ColourScheme::kNone);
    EXPECT_EQ(look.pair, 0);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.reverse, c.reverse);
    EXPECT_EQ(look.blink, c.blink);
  }
}

// The progress bar's done cells are full blocks, white on red for a short
// log: in reverse video a full block would look empty.
TEST(TerminalLookTest, FullBlocksAreNeverReversed) {
  struct Case {
    uint8_t character, attribute;
    ColourScheme scheme;
    bool reverse, bold;
  };
  const Case cases[] = {
      {0xDB, 0x4F, ColourScheme::kNone, false, true},
      {0xDB, 0x0E, ColourScheme::kNone, false, true},
      {' ', 0x4F, ColourScheme::kNone, true, true},
      {0xFE, 0x4F, ColourScheme::kNone, true, true},
      {0xB1, 0x17, ColourScheme::kNone, true, false},  // a shade keeps its reverse
      {0xDB, 0x4F, ColourScheme::kEight, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.character) << " " << int(c.attribute));
    const CellLook look = LookOfCell(ScreenCell{c.character, c.attribute}, c.scheme);
    EXPECT_EQ(look.reverse, c.reverse);
    EXPECT_EQ(look.bold, c.bold);
  }
  // Otherwise a cell looks as its attribute does.
  for (int attribute = 0; attribute < 256; ++attribute) {
    const auto a = static_cast<uint8_t>(attribute);
    for (ColourScheme scheme :
         {ColourScheme::kNone, ColourScheme::kEight, ColourScheme::kSixteen}) {
      const CellLook cell = LookOfCell(ScreenCell{'A', a}, scheme);
      const CellLook plain = LookOfAttribute(a, scheme);
      EXPECT_EQ(cell.pair, plain.pair);
      EXPECT_EQ(cell.foreground, plain.foreground);
      EXPECT_EQ(cell.background, plain.background);
      EXPECT_EQ(cell.bold, plain.bold);
      EXPECT_EQ(cell.blink, plain.blink);
      EXPECT_EQ(cell.reverse, plain.reverse);
    }
  }
}

TEST(TerminalLookTest, SchemeByTheTerminalsColoursAndPairs) {
  struct Case {
    const char* terminal;
    int colours, pairs;
    ColourScheme scheme;
  };
  const Case cases[] = {
      {"xterm-256color", 256, 65536, ColourScheme::kSixteen},
      {"16 colours", 16, 256, ColourScheme::kSixteen},
      {"16 colours, 129 pairs", 16, 129, ColourScheme::kSixteen},
      {"16 colours, 128 pairs", 16, 128, ColourScheme::kEight},
      {"linux, xterm, screen", 8, 64, ColourScheme::kEight},
      {"8 colours, 65 pairs", 8, 65, ColourScheme::kEight},
      {"8 colours, 63 pairs", 8, 63, ColourScheme::kNone},
      {"2 colours", 2, 64, ColourScheme::kNone},
      {"no colour", 0, 0, ColourScheme::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseColourScheme(c.colours, c.pairs), c.scheme) << c.terminal;
  }
}

TEST(TerminalLookTest, NoColourDeclinesColourWithAnyValueButEmpty) {
  struct Case {
    const char* value;
    bool declined;
  };
  const Case cases[] = {{nullptr, false}, {"", false},  {"1", true},
                        {"0", true},      {"no", true}, {" ", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(NoColourWanted(c.value), c.declined) << (c.value ? c.value : "(not set)");
  }
}

TEST(TerminalLookTest, OnlyATerminalOfAtLeast80By25ShowsTheScreen) {
  struct Case {
    int columns, rows;
    bool shown;
  };
  const Case cases[] = {{80, 25, true},  {81, 26, true},  {200, 60, true},  {79, 25, false},
                        {80, 24, false}, {60, 20, false}, {200, 10, false}, {10, 200, false},
                        {0, 0, false},   {-1, 30, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalShowsScreen(c.columns, c.rows), c.shown) << c.columns << "x" << c.rows;
  }
  EXPECT_EQ(SmallTerminalNote(60, 20),
            "quibo: the terminal is 60x20, smaller than 80x25: plain output");
  EXPECT_EQ(SmallTerminalNote(132, 24),
            "quibo: the terminal is 132x24, smaller than 80x25: plain output");
}

}  // namespace
