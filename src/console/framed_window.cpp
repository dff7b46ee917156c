// Framed windows: a border of single vertical and double horizontal lines
// with a centred header, over a saved part of the screen.
#include <algorithm>
#include <new>

#include "console/console.h"
#include "console/console_state.h"

namespace {

constexpr char kTopLeft = '\xD5';
constexpr char kTopRight = '\xB8';
constexpr char kBottomLeft = '\xD4';
constexpr char kBottomRight = '\xBE';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xB3';

// Column and row are 1-based screen coordinates, moved to 0-based indices into cells[row][column].
// There is no bounds check: this relies on MakeFramedWindow having kept the rectangle inside the
// screen.
void PutCell(int column, int row, char character, uint8_t attribute) {
  ScreenCell& cell = Screen().cells[row - 1][column - 1];
  cell.character = static_cast<uint8_t>(character);
  cell.attribute = attribute;
}

// The edge loops stop short of the ends, so the corners are drawn once, afterwards. The header is
// written last, over the top edge, in header_attr.
void DrawFrame(const FramedWindow& w) {
  for (int column = w.left + 1; column < w.right; ++column) {
    PutCell(column, w.top, kHorizontal, w.frame_attr);
    PutCell(column, w.bottom, kHorizontal, w.frame_attr);
  }
  for (int row = w.top + 1; row < w.bottom; ++row) {
    PutCell(w.left, row, kVertical, w.frame_attr);
    PutCell(w.right, row, kVertical, w.frame_attr);
  }
  PutCell(w.left, w.top, kTopLeft, w.frame_attr);
  PutCell(w.right, w.top, kTopRight, w.frame_attr);
  PutCell(w.left, w.bottom, kBottomLeft, w.frame_attr);
  PutCell(w.right, w.bottom, kBottomRight, w.frame_attr);

  const int width = w.right - w.left + 1;
  // The header may use every cell between the two top corners, so it is cut to the width less two.
  const size_t room = static_cast<size_t>(std::max(0, width - 2));
  const std::string_view header = std::string_view(w.header).substr(0, room);
  // The header is centred by integer halving. For example, left 1, right 6 and an eight-letter
  // header give width 6 and room 4, so four letters start at 1 + (6 - 4) / 2 = 2 and fill columns
  // 2-5 between the corners.
  const int start = w.left + (width - static_cast<int>(header.size())) / 2;
  for (size_t i = 0; i < header.size(); ++i) {
    PutCell(start + static_cast<int>(i), w.top, header[i], w.header_attr);
  }
}

}  // namespace

// Only checks the rectangle and records the settings; nothing is drawn or saved until ShowWindow.
// A rectangle that fails the check returns false and leaves *window untouched.
bool MakeFramedWindow(std::unique_ptr<FramedWindow>* window, int left, int top, int right,
                      int bottom, bool draw_frame, bool clear, bool save_covered,
                      uint8_t window_attr, uint8_t frame_attr, uint8_t header_attr,
                      std::string_view header) {
  if (window == nullptr) return false;
  // With a frame, right - left must be at least 2: columns 1 to 3 leave interior column 2, while 1
  // to 2 is refused. Without one, a single cell is allowed, but an inverted rectangle is not.
  const int least = draw_frame ? 2 : 0;  // a frame needs one interior cell
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows ||
      right - left < least || bottom - top < least) {
    return false;
  }
  // With a nothrow allocation, a failed allocation gives false with *window null, instead of
  // throwing.
  window->reset(new (std::nothrow) FramedWindow);
  if (*window == nullptr) return false;
  FramedWindow& w = **window;
  w.left = left;
  w.top = top;
  w.right = right;
  w.bottom = bottom;
  w.draw_frame = draw_frame;
  w.clear = clear;
  w.save_covered = save_covered;
  w.window_attr = window_attr;
  w.frame_attr = frame_attr;
  w.header_attr = header_attr;
  w.header = std::string(header);
  return true;
}

// The old window bounds are kept in old_* so the caller can go back to them. The covered area is
// saved before the frame is drawn, so it holds what lay underneath. The new window is then the
// interior, or the whole rectangle when there is no frame. text_attr is set before ClearScreen so
// the cleared cells take window_attr.
void ShowWindow(FramedWindow* window) {
  if (window == nullptr) return;
  FramedWindow& w = *window;
  ScreenState& s = Screen();
  w.old_left = s.window_left;
  w.old_top = s.window_top;
  w.old_right = s.window_right;
  w.old_bottom = s.window_bottom;
  if (w.save_covered) SaveScreenArea(w.left, w.top, w.right, w.bottom, true, &w.covered);
  if (w.draw_frame) {
    DrawFrame(w);
    SetWindow(w.left + 1, w.top + 1, w.right - 1, w.bottom - 1);
  } else {
    SetWindow(w.left, w.top, w.right, w.bottom);
  }
  s.text_attr = w.window_attr;
  if (w.clear) ClearScreen();
  ConsoleTick();
}

// Only frees the object. The frame stays on screen and the window bounds stay as they are; putting
// back the covered area is up to the caller, using covered and old_*.
void DisposeWindow(std::unique_ptr<FramedWindow>* window) {
  if (window != nullptr) window->reset();
}
