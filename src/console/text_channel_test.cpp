#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_fixture.h"

namespace {

using TextChannelTest = ConsoleTest;

TEST_F(TextChannelTest, WritesAtTheCursorInTextAttr) {
  TextColor(10);
  GoToXY(2, 2);
  ConsoleWrite("Records Read: ");
  TextColor(15);
  ConsoleWrite("12");
  EXPECT_EQ(RowText(2).substr(0, 18), " Records Read: 12 ");
  EXPECT_EQ(CellAt(2, 2).attribute, 0x0A);
  EXPECT_EQ(CellAt(16, 2).attribute, 0x0F);
  EXPECT_EQ(CellAt(18, 2).attribute, 0x07);  // untouched
  EXPECT_EQ(WhereX(), 18);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(TextChannelTest, ControlCharactersMoveTheCursor) {
  struct Case {
    std::string text;
    std::string row1, row2;  // the first 8 cells of rows 1 and 2
    int x, y;
  };
  const std::vector<Case> cases = {
      {"abc\rX", "Xbc     ", "        ", 2, 1},
      {"abc\r\nX", "abc     ", "X       ", 2, 2},
      {"abc\nX", "abc     ", "   X    ", 5, 2},          // LF keeps the column
      {"abc\b\bX", "aXc     ", "        ", 3, 1},        // BS does not erase
      {"\bX", "X       ", "        ", 2, 1},             // BS at the left edge stays
      {"a\aB", "aB      ", "        ", 3, 1},            // BEL writes nothing
      {"\x01\x1A", "\x01\x1A      ", "        ", 3, 1},  // other codes are characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetScreen();
    ConsoleWrite(c.text);
    EXPECT_EQ(RowText(1).substr(0, 8), c.row1);
    EXPECT_EQ(RowText(2).substr(0, 8), c.row2);
    EXPECT_EQ(WhereX(), c.x);
    EXPECT_EQ(WhereY(), c.y);
  }
}

// A text is written as its characters one by one would be, wherever a
// control character stands in it (the text is searched for them several
// characters at a time); codes below 20h that are no control stay glyphs.
TEST_F(TextChannelTest, LongTextActsAsItsCharactersOneByOne) {
  const std::string codes = std::string("\r\n\b\a\x01\x06\x0C\x0E\x1A", 9) + "\xFE";
  for (char code : codes) {
    for (size_t at = 0; at < 42; ++at) {
      std::string text = "Scanning work file for Match to: FILE.ZIP!";
      text[at] = code;
      const std::string trace =
          std::to_string(static_cast<unsigned char>(code)) + " at " + std::to_string(at);
      ResetScreen();
      GoToXY(60, 2);
      ConsoleWrite(text);
      const std::vector<std::string> whole = {RowText(1), RowText(2), RowText(3), RowText(4)};
      const int whole_x = WhereX();
      const int whole_y = WhereY();
      ResetScreen();
      GoToXY(60, 2);
      for (char c : text) ConsoleWrite(std::string_view(&c, 1));
      EXPECT_EQ((std::vector<std::string>{RowText(1), RowText(2), RowText(3), RowText(4)}), whole)
          << trace;
      EXPECT_EQ(WhereX(), whole_x) << trace;
      EXPECT_EQ(WhereY(), whole_y) << trace;
    }
  }
}

TEST_F(TextChannelTest, BellIsCountedNotWritten) {
  ConsoleWrite("\a\a");
  EXPECT_EQ(ConsoleBellCount(), 2);
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  EXPECT_EQ(WhereX(), 1);
}

TEST_F(TextChannelTest, WrapsAtTheWindowsRightEdge) {
  SetWindow(11, 3, 15, 6);
  ConsoleWrite("abcdefgh");
  EXPECT_EQ(RowText(3).substr(9, 7), " abcde ");
  EXPECT_EQ(RowText(4).substr(9, 7), " fgh   ");
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 2);
  ConsoleWrite("ij");  // fills the row: the cursor goes on to the next one
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(TextChannelTest, LineFeedOnTheBottomRowScrollsOnlyTheWindow) {
  for (int row = 1; row <= 25; ++row) WriteAt(1, row, std::string(80, '#'), 7, 0);
  SetWindow(11, 6, 20, 8);
  TextBackground(1);
  ClearScreen();
  ConsoleWriteLine("one");
  ConsoleWriteLine("two");
  ConsoleWrite("three");
  EXPECT_EQ(RowText(6).substr(10, 10), "one       ");
  EXPECT_EQ(RowText(8).substr(10, 10), "three     ");
  ConsoleWrite("\r\n");
  TextBackground(4);
  ConsoleWrite("\nfour");  // a second scroll, blanking in the new TextAttr
  EXPECT_EQ(RowText(6).substr(10, 10), "three     ");
  EXPECT_EQ(RowText(7).substr(10, 10), "          ");
  EXPECT_EQ(RowText(8).substr(10, 10), "four      ");
  EXPECT_EQ(CellAt(11, 7).attribute, 0x17);
  EXPECT_EQ(CellAt(15, 8).attribute, 0x47);
  EXPECT_EQ(WhereY(), 3);
  // Outside the window nothing moved.
  EXPECT_EQ(RowText(5), std::string(80, '#'));
  EXPECT_EQ(RowText(9), std::string(80, '#'));
  for (int row = 6; row <= 8; ++row) {
    EXPECT_EQ(RowText(row).substr(0, 10), std::string(10, '#'));
    EXPECT_EQ(RowText(row).substr(20), std::string(60, '#'));
  }
}

TEST_F(TextChannelTest, WritingTheLastCellOfTheScreenScrollsIt) {
  WriteAt(1, 1, "top", 7, 0);
  GoToXY(80, 25);
  ConsoleWrite("Z");
  EXPECT_EQ(RowText(24).substr(79), "Z");
  EXPECT_EQ(RowText(1).substr(0, 3), "   ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
}

TEST_F(TextChannelTest, FitOnRowLeavesTheRowsLastColumnFree) {
  const std::string path = "/srv/bbs/" + std::string(200, 'p') + "/DIR1.$$$";
  struct Case {
    int left, right;  // the window's columns (rows 1 to 25)
    int column;       // the cursor's column in the window
    int keep;
    size_t shown;
  };
  const Case cases[] = {
      {1, 80, 12, 0, 68},  // "Rewriting: " before it: columns 12 to 79
      {1, 80, 10, 4, 66},  // " ..." after it
      {1, 80, 1, 0, 79},  {1, 80, 80, 0, 0},
      {1, 80, 78, 5, 0},  {11, 40, 1, 0, 29},  // a window narrower than the screen
  };
  for (const Case& c : cases) {
    ResetScreen();
    SetWindow(c.left, 1, c.right, 25);
    GoToXY(c.column, 3);
    const std::string_view shown = FitOnRow(path, c.keep);
    EXPECT_EQ(shown, std::string_view(path).substr(0, c.shown)) << c.column << "/" << c.keep;
    // Written, it stays on its row with the cells it kept free.
    ConsoleWrite(shown);
    EXPECT_EQ(WhereY(), 3) << c.column << "/" << c.keep;
    EXPECT_EQ(WhereX(), c.column + static_cast<int>(c.shown));
    EXPECT_EQ(RowText(4), std::string(80, ' '));
  }
  // A text that fits is shown whole.
  ResetScreen();
  GoToXY(12, 12);
  EXPECT_EQ(FitOnRow("C:\\PCB\\MAIN\\DIR1.$$$"), "C:\\PCB\\MAIN\\DIR1.$$$");
  // A cursor left outside the window counts from the window's left edge.
  SetWindow(1, 10, 80, 20);
  Screen().cursor_row = 2;
  Screen().cursor_column = 70;
  EXPECT_EQ(FitOnRow(path).size(), 79u);
}

TEST_F(TextChannelTest, MessagesGoToTheScreenAndTheLog) {
  ConsoleMessage("first");
  ConsoleLog("only logged\r\n");
  ConsoleWriteLine("only shown");
  EXPECT_EQ(RowText(1).substr(0, 6), "first ");
  EXPECT_EQ(RowText(2).substr(0, 11), "only shown ");
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(ConsoleLogLines(), (std::vector<std::string>{"first", "only logged"}));
}

}  // namespace
