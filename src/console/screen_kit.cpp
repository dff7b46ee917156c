// The screen kit: window, cursor, colours, clearing, saved areas, fast write.
#include <cstdint>
#include <cstring>
#include <new>

#include "console/console.h"
#include "console/console_state.h"

namespace {

// True only for a rectangle inside the 1-based 80x25 screen with left <= right and top <= bottom.
// A single cell passes.
bool OnScreen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= kScreenColumns && bottom <= kScreenRows &&
         left <= right && top <= bottom;
}

// Blanks columns [left, right] of a screen row in `attribute`. The cells are
// stored as 16-bit copies of one blank cell, which compiles to vector stores
// (storing the two bytes of a cell one by one does not).
void BlankRow(int row, int left, int right, uint8_t attribute) {
  static_assert(sizeof(ScreenCell) == sizeof(uint16_t));
  // An empty span (right < left) writes nothing.
  if (right < left) return;
  const ScreenCell cell{' ', attribute};
  uint16_t blank;
  std::memcpy(&blank, &cell, sizeof blank);
  unsigned char* out = reinterpret_cast<unsigned char*>(&Screen().cells[row - 1][left - 1]);
  const size_t count = static_cast<size_t>(right - left + 1);
  for (size_t i = 0; i < count; ++i) std::memcpy(out + i * sizeof blank, &blank, sizeof blank);
}

}  // namespace

void ClearScreen() {
  ScreenState& s = Screen();
  // Only the window is blanked, in the current text_attr. The cursor then goes to the window's
  // top-left corner.
  for (int row = s.window_top; row <= s.window_bottom; ++row) {
    BlankRow(row, s.window_left, s.window_right, s.text_attr);
  }
  s.cursor_column = s.window_left;
  s.cursor_row = s.window_top;
  ConsoleTick();
}

void ClearToEndOfLine() {
  ScreenState& s = Screen();
  // Blanks from the cursor to the window's right edge and leaves the cursor where it was.
  BlankRow(s.cursor_row, s.cursor_column, s.window_right, s.text_attr);
  ConsoleTick();
}

void GoToXY(int column, int row) {
  ScreenState& s = Screen();
  // Positions are 1-based within the window, and a place outside it is ignored. With the window at
  // columns 2..76 and rows 11..19, GoToXY(14, 9) puts the cursor at screen column 15, row 19.
  const int x = s.window_left + column - 1;
  const int y = s.window_top + row - 1;
  if (column < 1 || row < 1 || x > s.window_right || y > s.window_bottom) return;
  s.cursor_column = x;
  s.cursor_row = y;
}

int WhereX() {
  return Screen().cursor_column - Screen().window_left + 1;
}

int WhereY() {
  return Screen().cursor_row - Screen().window_top + 1;
}

void SetWindow(int left, int top, int right, int bottom) {
  // A rectangle off the screen or crossed leaves the window and cursor as they were. An accepted
  // one homes the cursor to its top-left.
  if (!OnScreen(left, top, right, bottom)) return;
  ScreenState& s = Screen();
  s.window_left = left;
  s.window_top = top;
  s.window_right = right;
  s.window_bottom = bottom;
  s.cursor_column = left;
  s.cursor_row = top;
}

void TextColor(int colour) {
  const unsigned c = static_cast<unsigned>(colour) & 0xFF;
  // A colour above 15 keeps its low four bits and sets blink (0x80), so 140 and 26 give 0x8C and
  // 0x8A. The background bits (0x70) are kept, and a colour below 16 clears blink.
  const unsigned foreground = c > 15 ? (c & 0x0F) | 0x80 : c;
  ScreenState& s = Screen();
  s.text_attr = static_cast<uint8_t>((s.text_attr & 0x70) | foreground);
}

void TextBackground(int colour) {
  // Only the low three bits count, so 9 becomes 1. Blink and the foreground (0x8F) are kept.
  const unsigned background = static_cast<unsigned>(colour) & 0x07;
  ScreenState& s = Screen();
  s.text_attr = static_cast<uint8_t>((s.text_attr & 0x8F) | (background << 4));
}

bool SaveScreenArea(int left, int top, int right, int bottom, bool allocate,
                    std::unique_ptr<SavedArea>* area) {
  if (area == nullptr || !OnScreen(left, top, right, bottom)) return false;
  // With `allocate`, a fresh area replaces any held one. Without it, the area the caller already
  // holds is reused. An empty pointer or a failed allocation gives false.
  if (allocate) {
    area->reset(new (std::nothrow) SavedArea);
  }
  if (*area == nullptr) return false;
  SavedArea& saved = **area;
  saved.left = left;
  saved.top = top;
  saved.right = right;
  saved.bottom = bottom;
  // Cells are stored row by row, left to right. A 3x2 area holds 6 cells, and index 3 is the first
  // cell of its second row.
  saved.cells.resize(static_cast<size_t>(right - left + 1) * (bottom - top + 1));
  size_t i = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      saved.cells[i++] = Screen().cells[row - 1][column - 1];
    }
  }
  return true;
}

void RestoreScreenArea(int left, int top, int right, int bottom, bool release,
                       std::unique_ptr<SavedArea>* area) {
  if (area == nullptr || *area == nullptr) return;
  // An off-screen rectangle copies nothing, yet `release` still frees the area. The copy also
  // stops when the saved cells run out, so a smaller saved area fills only the first cells.
  if (OnScreen(left, top, right, bottom)) {
    const std::vector<ScreenCell>& cells = (*area)->cells;
    size_t i = 0;
    for (int row = top; row <= bottom && i < cells.size(); ++row) {
      for (int column = left; column <= right && i < cells.size(); ++column) {
        Screen().cells[row - 1][column - 1] = cells[i++];
      }
    }
    ConsoleTick();
  }
  if (release) area->reset();
}

void FastWrite(std::string_view text, int row, int column, uint8_t attribute) {
  ScreenState& s = Screen();
  const int y = s.window_top + row - 1;
  int x = s.window_left + column - 1;
  // Positions are window-relative like GoToXY, but the cursor is not moved. Text is clipped at the
  // window's right edge, and a row below the window writes nothing.
  if (row < 1 || column < 1 || y > s.window_bottom) return;
  for (char c : text) {
    if (x > s.window_right) break;
    ScreenCell& cell = s.cells[y - 1][x - 1];
    cell.character = static_cast<uint8_t>(c);
    cell.attribute = attribute;
    ++x;
  }
  ConsoleTick();
}
