/*
 * Drives MakeFramedWindow, ShowWindow and DisposeWindow against the in-memory screen, reset for
 * each test by ConsoleTest, and reads the results back through RowText and CellAt. The tests cover
 * frame and header layout, the cutting and centring of headers, cell attributes, and the interior
 * becoming the current window. They also restore the saved covered area, check which rectangles
 * are refused, and cover a window with neither frame nor clear.
 */
#include <memory>
#include <string>

#include "console/console.h"
#include "console/console_fixture.h"

namespace {

using FramedWindowTest = ConsoleTest;

// The download pass's status window: columns 1-77, rows 10-20.
std::unique_ptr<FramedWindow> StatusWindow() {
  // EXPECT_TRUE is used because gtest's ASSERT macros need a void function; callers check the
  // returned pointer themselves.
  std::unique_ptr<FramedWindow> window;
  EXPECT_TRUE(
      MakeFramedWindow(&window, 1, 10, 77, 20, true, true, true, 0x0E, 0x12, 0xDB, "[ Status ]"));
  return window;
}

TEST_F(FramedWindowTest, StatusWindowFrameHeaderAndInterior) {
  // Rows of dots show which cells the window changes and which it leaves alone.
  for (int row = 1; row <= 25; ++row) WriteAt(1, row, std::string(80, '.'), 7, 0);
  std::unique_ptr<FramedWindow> window = StatusWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(RowText(10), std::string(80, '.'));  // making draws nothing
  ShowWindow(window.get());

  // Width 77, header 10: offset (77 - 10) div 2 = 33, so columns 34 to 43.
  const std::string top = RowText(10);
  // Corner and 32 lines fill columns 1-33, the header fills 34-43, and 33 lines plus a corner fill
  // 44-77. Columns 78-80 keep their dots.
  EXPECT_EQ(top.substr(0, 33), "\xD5" + std::string(32, '\xCD'));
  EXPECT_EQ(top.substr(33, 10), "[ Status ]");
  EXPECT_EQ(top.substr(43, 34), std::string(33, '\xCD') + "\xB8");
  EXPECT_EQ(top.substr(77), "...");
  EXPECT_EQ(RowText(20).substr(0, 78), "\xD4" + std::string(75, '\xCD') + "\xBE.");
  for (int row = 11; row <= 19; ++row) {
    const std::string text = RowText(row);
    // Clearing blanks the 75 interior columns 2-76 but leaves the frame's vertical lines in
    // columns 1 and 77.
    EXPECT_EQ(text, "\xB3" + std::string(75, ' ') + "\xB3...") << "row " << row;
    EXPECT_EQ(CellAt(1, row).attribute, 0x12);
    EXPECT_EQ(CellAt(2, row).attribute, 0x0E);
    EXPECT_EQ(CellAt(76, row).attribute, 0x0E);
    EXPECT_EQ(CellAt(77, row).attribute, 0x12);
  }
  // header_attr covers only the header's columns 34-43; the rest of the top edge keeps frame_attr.
  EXPECT_EQ(CellAt(1, 10).attribute, 0x12);
  EXPECT_EQ(CellAt(33, 10).attribute, 0x12);
  EXPECT_EQ(CellAt(34, 10).attribute, 0xDB);
  EXPECT_EQ(CellAt(43, 10).attribute, 0xDB);
  EXPECT_EQ(CellAt(44, 10).attribute, 0x12);
  EXPECT_EQ(RowText(9), std::string(80, '.'));
  EXPECT_EQ(RowText(21), std::string(80, '.'));

  // The interior is the current window, in the window attribute.
  const ScreenState& s = Screen();
  EXPECT_EQ(s.window_left, 2);
  EXPECT_EQ(s.window_top, 11);
  EXPECT_EQ(s.window_right, 76);
  EXPECT_EQ(s.window_bottom, 19);
  EXPECT_EQ(s.text_attr, 0x0E);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  // Coordinates are relative to the window: column 14 is screen column 2 + 13 = 15, and row 9 is
  // screen row 11 + 8 = 19, the interior's last row.
  GoToXY(14, 9);
  ConsoleWrite("\xFE");
  EXPECT_EQ(CellAt(15, 19).character, 0xFE);

  // The covered area was saved before drawing: putting it back restores the dots.
  ASSERT_NE(window->covered, nullptr);
  // 80 is the right edge of the whole-screen window that was current before ShowWindow.
  EXPECT_EQ(window->old_right, 80);
  // The same rectangle and flag that ShowWindow used for saving put the dots back, frame and
  // interior alike.
  RestoreScreenArea(1, 10, 77, 20, true, &window->covered);
  EXPECT_EQ(RowText(10), std::string(80, '.'));
  EXPECT_EQ(RowText(15), std::string(80, '.'));

  DisposeWindow(&window);
  EXPECT_EQ(window, nullptr);
}

TEST_F(FramedWindowTest, DisposeLeavesTheScreenAsItIs) {
  std::unique_ptr<FramedWindow> window = StatusWindow();
  ShowWindow(window.get());
  const std::string top = RowText(10);
  DisposeWindow(&window);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(RowText(10), top);
}

TEST_F(FramedWindowTest, LongHeaderIsCutToTheWidthLessTwo) {
  struct Case {
    int left, right;
    std::string header, top;
  };
  // At 8 columns, (8 - 3) / 2 = 2, so the odd spare cell of line goes to the right of the header.
  // An empty header leaves the top edge unbroken.
  const Case cases[] = {
      {1, 6, "ABCDEFGH", "\xD5" + std::string("ABCD") + "\xB8"},
      {1, 7, "ABC", "\xD5\xCD" + std::string("ABC") + "\xCD\xB8"},  // (7 - 3) div 2 = 2
      {1, 8, "ABC", "\xD5\xCD" + std::string("ABC") + "\xCD\xCD\xB8"},
      {1, 5, "", "\xD5\xCD\xCD\xCD\xB8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // The screen is reset for each case so one case's frame cannot show in the next.
    ResetScreen();
    std::unique_ptr<FramedWindow> window;
    ASSERT_TRUE(MakeFramedWindow(&window, c.left, 3, c.right, 6, true, true, false, 0x07, 0x07,
                                 0x07, c.header));
    ShowWindow(window.get());
    EXPECT_EQ(RowText(3).substr(0, c.top.size()), c.top);
    EXPECT_EQ(window->covered, nullptr);  // not asked to save
  }
}

TEST_F(FramedWindowTest, MakeRefusesRectanglesWithoutRoom) {
  struct Case {
    int left, top, right, bottom;
    bool frame, made;
  };
  // Cases: the full screen; the smallest framed rectangle; one column too narrow; off the left;
  // off the right; bottom above top, even without a frame; and a single unframed cell, allowed
  // because least is 0 there.
  const Case cases[] = {
      {1, 1, 80, 25, true, true}, {1, 1, 3, 3, true, true},   {1, 1, 2, 3, true, false},
      {0, 1, 10, 5, true, false}, {1, 1, 81, 5, true, false}, {1, 5, 10, 4, false, false},
      {4, 4, 4, 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    std::unique_ptr<FramedWindow> window;
    EXPECT_EQ(MakeFramedWindow(&window, c.left, c.top, c.right, c.bottom, c.frame, true, true, 7, 7,
                               7, "h"),
              c.made);
    // Each case starts from an empty pointer, so a refused call must leave it null.
    EXPECT_EQ(window != nullptr, c.made);
  }
}

TEST_F(FramedWindowTest, WithoutFrameOrClearTheRectangleIsTheWindow) {
  // Without clear and without frame, the covered row keeps its dots, yet the window bounds and the
  // text attribute are still set.
  WriteAt(1, 5, std::string(80, '.'), 7, 0);
  std::unique_ptr<FramedWindow> window;
  ASSERT_TRUE(MakeFramedWindow(&window, 3, 5, 10, 8, false, false, true, 0x1F, 0x07, 0x07, "h"));
  ShowWindow(window.get());
  EXPECT_EQ(RowText(5), std::string(80, '.'));
  EXPECT_EQ(Screen().window_left, 3);
  EXPECT_EQ(Screen().window_bottom, 8);
  EXPECT_EQ(Screen().text_attr, 0x1F);
}

}  // namespace
