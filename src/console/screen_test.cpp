/*
 * Tests the direct screen writes against the fixture's blank screen in attribute 0x07. It covers
 * centring of the banner line, the header on the bottom row, WriteAt's attribute arithmetic and
 * its run across rows regardless of the window, the cursor shape, reads off the screen, and what
 * ResetScreen clears.
 */
#include <string>

#include "console/console.h"
#include "console/console_fixture.h"
#include "support/version_text.h"

namespace {

using ScreenTest = ConsoleTest;

TEST_F(ScreenTest, CentredLinePlacesTheOddBlankOnTheRight) {
  struct Case {
    size_t length;
    size_t left_blanks;  // npos: the text comes back unchanged
  };
  // With 80 columns, a length that leaves an odd number of blanks puts the extra one on the right.
  // 71 gives 4 on the left and 5 on the right, 0 gives 40 each side, and 79 gives 0 and 1.
  const Case cases[] = {{70, 5},
                        {71, 4},
                        {79, 0},
                        {1, 39},
                        {0, 40},
                        {80, std::string::npos},
                        {85, std::string::npos}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'x');
    const std::string line = CentredLine(text);
    if (c.left_blanks == std::string::npos) {
      EXPECT_EQ(line, text);
      continue;
    }
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line, std::string(c.left_blanks, ' ') + text +
                        std::string(80 - c.length - c.left_blanks, ' '));
  }
}

TEST_F(ScreenTest, ShowHeaderPaintsTheBannerWhiteOnBlueOnRowTwentyFive) {
  WriteAt(1, 10, "old text", 7, 0);
  TextColor(14);
  // The clear uses text attribute 0x2E. ShowHeader then sets a black background, leaving 0x0E.
  TextBackground(2);  // the clear uses TextAttr 2Eh
  GoToXY(30, 7);
  ShowHeader();

  const std::string banner = ExpectedVersionText() + std::string(kCopyrightNotice);
  ASSERT_LT(banner.size(), 80u);
  // This follows CentredLine's rule: the left gap is rounded down.
  const size_t left = (80 - banner.size()) / 2;
  EXPECT_EQ(RowText(25),
            std::string(left, ' ') + banner + std::string(80 - left - banner.size(), ' '));
  for (int column = 1; column <= 80; ++column) {
    // Foreground 15 on background 1 gives 0x1F across the whole row, blanks included, because the
    // centred line fills all 80 columns.
    EXPECT_EQ(CellAt(column, 25).attribute, 0x1F) << "column " << column;
  }
  // The rest of the screen was cleared in the TextAttr of the call.
  EXPECT_EQ(RowText(10), std::string(80, ' '));
  EXPECT_EQ(CellAt(1, 10).attribute, 0x2E);
  EXPECT_EQ(Screen().text_attr, 0x0E);  // background black, foreground kept
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(ScreenTest, ShowHeaderClearsOnlyTheCurrentWindow) {
  WriteAt(1, 1, "keep", 7, 0);
  // ShowHeader clears only this window, so the cursor ends on screen row 5 and row 1 is untouched.
  // The banner still goes to row 25 because WriteAt ignores the window.
  SetWindow(1, 5, 80, 10);
  WriteAt(1, 5, "gone", 7, 0);
  ShowHeader();
  EXPECT_EQ(RowText(1).substr(0, 4), "keep");
  EXPECT_EQ(RowText(5).substr(0, 4), "    ");
  EXPECT_EQ(Screen().cursor_row, 5);
}

TEST_F(ScreenTest, WriteAtSetsCharactersAndAttributeWithoutMovingTheCursor) {
  struct Case {
    int foreground, background;
    uint8_t attribute;
  };
  // The attribute is (background*16 + foreground) & 0xFF, so 7 on 17 gives 0x117, masked to 0x17.
  const Case cases[] = {{140, 0, 0x8C}, {15, 1, 0x1F}, {12, 4, 0x4C}, {7, 17, 0x17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foreground << "/" << c.background);
    ResetScreen();
    GoToXY(3, 4);
    WriteAt(7, 22, "<ESC>", c.foreground, c.background);
    EXPECT_EQ(RowText(22).substr(6, 5), "<ESC>");
    for (int column = 7; column <= 11; ++column) {
      EXPECT_EQ(CellAt(column, 22).attribute, c.attribute);
    }
    EXPECT_EQ(CellAt(6, 22).attribute, 0x07);
    EXPECT_EQ(CellAt(12, 22).attribute, 0x07);
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 4);
  }
}

TEST_F(ScreenTest, WriteAtIgnoresTheWindowAndRunsOntoTheNextRow) {
  SetWindow(10, 10, 20, 12);
  // Cells are indexed as one run, so the text fills columns 78..80 of row 3 and continues at row
  // 4, column 1.
  WriteAt(78, 3, "ABCDE", 15, 0);
  EXPECT_EQ(RowText(3).substr(77), "ABC");
  EXPECT_EQ(RowText(4).substr(0, 2), "DE");
  EXPECT_EQ(CellAt(1, 4).attribute, 0x0F);
}

TEST_F(ScreenTest, WriteAtStopsAtTheLastCell) {
  // Only columns 79 and 80 of the last row remain, so "Z" is dropped.
  WriteAt(79, 25, "XYZ", 15, 0);
  EXPECT_EQ(RowText(25).substr(78), "XY");
  EXPECT_EQ(RowText(1).substr(0, 1), " ");  // nothing wrapped to the top
}

TEST_F(ScreenTest, WriteAtWithEmptyTextChangesNothing) {
  WriteAt(5, 5, "", 15, 4);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(row), std::string(80, ' '));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(CellAt(column, row).attribute, 7);
  }
}

TEST_F(ScreenTest, CursorShapeHidesAndAlwaysRestoresToSixSeven) {
  EXPECT_TRUE(CursorVisible());
  HideCursor();
  EXPECT_EQ(Screen().cursor_start, 0x20);
  EXPECT_EQ(Screen().cursor_end, 0x20);
  EXPECT_FALSE(CursorVisible());
  // RestoreCursor sets 6 and 7 whatever shape came before.
  Screen().cursor_start = 11;  // some other shape before the restore
  Screen().cursor_end = 12;
  RestoreCursor();
  EXPECT_EQ(Screen().cursor_start, 6);
  EXPECT_EQ(Screen().cursor_end, 7);
  EXPECT_TRUE(CursorVisible());
}

TEST_F(ScreenTest, OffScreenReadsAreBlankAndResetClearsEverything) {
  // Reads outside 1..80 by 1..25 give a blank cell and an empty row string.
  EXPECT_EQ(CellAt(0, 1).character, ' ');
  EXPECT_EQ(CellAt(81, 1).character, ' ');
  EXPECT_EQ(CellAt(1, 26).character, ' ');
  EXPECT_EQ(RowText(0), "");
  EXPECT_EQ(RowText(26), "");

  WriteAt(1, 1, "x", 4, 4);
  SetWindow(2, 2, 3, 3);
  HideCursor();
  PushKey('a');
  ConsoleLog("line");
  // One reset clears cells, window, cursor shape, key queue and log together.
  ResetScreen();
  EXPECT_EQ(CellAt(1, 1).character, ' ');
  EXPECT_EQ(CellAt(1, 1).attribute, 0x07);
  EXPECT_EQ(Screen().window_left, 1);
  EXPECT_EQ(Screen().window_bottom, 25);
  EXPECT_TRUE(CursorVisible());
  EXPECT_FALSE(KeyPressed());
  EXPECT_TRUE(ConsoleLogLines().empty());
}

}  // namespace
