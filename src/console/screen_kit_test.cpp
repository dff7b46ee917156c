/*
 * Tests the screen kit on the fixture's blank 80x25 screen. It covers how TextColor and
 * TextBackground build text_attr, which rectangles SetWindow accepts, window-relative cursor
 * moves, clearing inside the window, saving and restoring screen areas, and FastWrite clipping.
 * RowText and CellAt read 1-based screen places, while Screen().cells and RowText substrings are
 * 0-based.
 */
#include <memory>
#include <string>

#include "console/console.h"
#include "console/console_fixture.h"

namespace {

using ScreenKitTest = ConsoleTest;

TEST_F(ScreenKitTest, TextColorAndTextBackgroundBuildTextAttr) {
  struct Case {
    uint8_t start;
    bool background;  // TextBackground instead of TextColor
    int colour;
    uint8_t expected;
  };
  // Each case starts from `start`. For example, 0xC7 with colour 12 keeps background 0x40 and
  // drops blink, giving 0x4C. TextBackground(0) on 0x7F keeps 0x0F.
  const Case cases[] = {
      {0x07, false, 140, 0x8C},       // blinking light red
      {0x07, false, 12 + 128, 0x8C},  // the same
      {0x47, false, 12, 0x4C},        // background kept
      {0xC7, false, 12, 0x4C},        // below 16: blink goes
      {0x47, false, 0x1A, 0xCA},      // bit 4 alone means blink too
      {0x07, true, 9, 0x17},          // 9 mod 8 = blue
      {0x8C, true, 4, 0xCC},          // blink and foreground kept
      {0x7F, true, 0, 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << int(c.start) << " colour " << c.colour);
    Screen().text_attr = c.start;
    if (c.background) {
      TextBackground(c.colour);
    } else {
      TextColor(c.colour);
    }
    EXPECT_EQ(Screen().text_attr, c.expected);
  }
}

TEST_F(ScreenKitTest, SetWindowIgnoresRectanglesOffTheScreenOrCrossed) {
  struct Case {
    int left, top, right, bottom;
    bool taken;
  };
  const Case cases[] = {
      {2, 11, 76, 19, true}, {1, 1, 80, 25, true},  {5, 5, 5, 5, true},
      {0, 1, 80, 25, false}, {1, 0, 80, 25, false}, {1, 1, 81, 25, false},
      {1, 1, 80, 26, false}, {10, 1, 9, 25, false}, {1, 10, 80, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    ResetScreen();
    // A prior window and cursor let a rejected call show that nothing changed: WhereX and WhereY
    // stay 5 within the window at (3, 4).
    SetWindow(3, 4, 50, 20);
    GoToXY(5, 5);
    SetWindow(c.left, c.top, c.right, c.bottom);
    const ScreenState& s = Screen();
    if (c.taken) {
      EXPECT_EQ(s.window_left, c.left);
      EXPECT_EQ(s.window_top, c.top);
      EXPECT_EQ(s.window_right, c.right);
      EXPECT_EQ(s.window_bottom, c.bottom);
      EXPECT_EQ(s.cursor_column, c.left);
      EXPECT_EQ(s.cursor_row, c.top);
    } else {
      EXPECT_EQ(s.window_left, 3);
      EXPECT_EQ(s.window_bottom, 20);
      EXPECT_EQ(WhereX(), 5);
      EXPECT_EQ(WhereY(), 5);
    }
  }
}

TEST_F(ScreenKitTest, GoToIsRelativeToTheWindowAndIgnoresPlacesOutsideIt) {
  SetWindow(2, 11, 76, 19);
  GoToXY(14, 9);
  EXPECT_EQ(Screen().cursor_column, 15);
  EXPECT_EQ(Screen().cursor_row, 19);
  EXPECT_EQ(WhereX(), 14);
  EXPECT_EQ(WhereY(), 9);
  // This window spans columns 1..75 and rows 1..9, so each of these three moves is rejected.
  GoToXY(76, 1);  // one past the right edge
  GoToXY(1, 10);  // one past the bottom
  GoToXY(0, 1);
  EXPECT_EQ(WhereX(), 14);
  EXPECT_EQ(WhereY(), 9);
}

TEST_F(ScreenKitTest, ClearingStaysInsideTheWindowInTextAttr) {
  for (int row = 1; row <= 25; ++row) WriteAt(1, row, std::string(80, '#'), 7, 0);
  SetWindow(11, 6, 20, 8);
  // The attribute becomes background 1 with foreground 14, which is 0x1E. Cells outside the window
  // keep the 0x07 written above.
  TextBackground(1);
  TextColor(14);
  ClearScreen();
  EXPECT_EQ(RowText(5), std::string(80, '#'));
  EXPECT_EQ(RowText(9), std::string(80, '#'));
  for (int row = 6; row <= 8; ++row) {
    EXPECT_EQ(RowText(row), std::string(10, '#') + std::string(10, ' ') + std::string(60, '#'));
    EXPECT_EQ(CellAt(11, row).attribute, 0x1E);
    EXPECT_EQ(CellAt(10, row).attribute, 0x07);
  }
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);

  WriteAt(11, 7, std::string(10, '*'), 7, 0);
  // Window place (4, 2) is screen column 14, row 7. The clear covers columns 14..20 of row 7 in
  // 0x4E and leaves the first three stars.
  GoToXY(4, 2);
  TextBackground(4);
  ClearToEndOfLine();
  EXPECT_EQ(RowText(7).substr(10, 10), "***       ");
  EXPECT_EQ(CellAt(14, 7).attribute, 0x4E);
  EXPECT_EQ(CellAt(21, 7).character, '#');
  EXPECT_EQ(WhereX(), 4);  // cursor unchanged
}

TEST_F(ScreenKitTest, SavedAreaRoundTripsCellsAndReleases) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Each cell gets a character and attribute that vary with its place, so a copy into the
      // wrong cell would show.
      Screen().cells[row - 1][column - 1] = ScreenCell{
          static_cast<uint8_t>('A' + (row + column) % 26), static_cast<uint8_t>(row * 3 + column)};
    }
  }
  const ScreenState before = Screen();
  std::unique_ptr<SavedArea> whole;
  ASSERT_TRUE(SaveScreenArea(1, 1, 80, 25, true, &whole));
  ASSERT_NE(whole, nullptr);
  // 80x25 cells at two bytes each make 4000 bytes.
  EXPECT_EQ(whole->cells.size() * 2, 4000u);
  std::unique_ptr<SavedArea> part;
  ASSERT_TRUE(SaveScreenArea(5, 3, 7, 4, true, &part));
  ASSERT_EQ(part->cells.size(), 6u);
  // The area covers columns 5..7 and rows 3..4. Index 3 is the first cell of row 4, which is
  // cells[3][4] in 0-based storage.
  EXPECT_EQ(part->cells[3].character, before.cells[3][4].character);  // row 4, column 5

  ResetScreen();
  // With `release` false the buffer is kept, so it could be restored again.
  RestoreScreenArea(1, 1, 80, 25, false, &whole);
  EXPECT_NE(whole, nullptr);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      EXPECT_EQ(Screen().cells[row][column].character, before.cells[row][column].character);
      EXPECT_EQ(Screen().cells[row][column].attribute, before.cells[row][column].attribute);
    }
  }
  ResetScreen();
  RestoreScreenArea(5, 3, 7, 4, true, &part);
  EXPECT_EQ(part, nullptr);
  std::string expected;
  for (int column = 4; column <= 6; ++column) expected += char(before.cells[3][column].character);
  EXPECT_EQ(RowText(4).substr(4, 3), expected);
  EXPECT_EQ(CellAt(7, 4).attribute, before.cells[3][6].attribute);
  // Row 5 lies outside the restored rectangle and stays as ResetScreen left it.
  EXPECT_EQ(RowText(5), std::string(80, ' '));
}

TEST_F(ScreenKitTest, SaveAnswersFalseWithoutABufferOrForABadRectangle) {
  std::unique_ptr<SavedArea> none;
  // Without `allocate`, an empty pointer cannot be filled. The bad rectangles fail before any
  // allocation, so `none` stays empty.
  EXPECT_FALSE(SaveScreenArea(1, 1, 80, 25, false, &none));
  EXPECT_FALSE(SaveScreenArea(1, 1, 81, 25, true, &none));
  EXPECT_FALSE(SaveScreenArea(5, 1, 4, 25, true, &none));
  EXPECT_EQ(none, nullptr);
  RestoreScreenArea(1, 1, 80, 25, true, &none);  // nothing to put back: no change
  EXPECT_EQ(RowText(1), std::string(80, ' '));
}

TEST_F(ScreenKitTest, FastWriteUsesWindowPlacesAndKeepsTheCursor) {
  SetWindow(2, 11, 76, 19);
  GoToXY(3, 3);
  // Window row 9, column 2 is screen row 19, column 3. RowText's substr(2, 3) covers columns 3..5.
  FastWrite(" 42", 9, 2, 0x0F);
  EXPECT_EQ(RowText(19).substr(2, 3), " 42");
  EXPECT_EQ(CellAt(3, 19).attribute, 0x0F);
  EXPECT_EQ(CellAt(6, 19).attribute, 0x07);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 3);

  // Starting at screen column 74, only three characters fit before the window edge at column 76,
  // and the rest of the row stays blank.
  FastWrite("abcdef", 1, 73, 0x0F);  // columns 74 to 76 of the screen, then the edge
  EXPECT_EQ(RowText(11).substr(73), "abc    ");
  // Window row 10 is screen row 20, below the window, so nothing is written.
  FastWrite("zz", 10, 1, 0x0F);  // below the window
  EXPECT_EQ(RowText(20), std::string(80, ' '));
}

}  // namespace
