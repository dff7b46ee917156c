/*
 * Reads the console's cells through CellAt and RowText, starting at a 1-based (column, row). Each
 * index is mapped onto the screen by Advance, so a run of cells wraps from the end of one row onto
 * the next. ScreenMismatch and ScreenDifference stop at the first difference and describe it in a
 * sentence with hex values, or answer "" when nothing differs.
 */
#include "support/screen_check.h"

#include <cstdio>

namespace {

// The place of the `index`-th cell from (column, row) on.
void Advance(int column, int row, int index, int* at_column, int* at_row) {
  // Counts cells row by row from the top left, adds the index, then splits the total back into a
  // place. With 80 columns, (79, 1) and index 3 give flat 81, which is column 2, row 2.
  const int flat = (row - 1) * kScreenColumns + (column - 1) + index;
  *at_column = flat % kScreenColumns + 1;
  *at_row = flat / kScreenColumns + 1;
}

std::string Place(int column, int row) {
  return "column " + std::to_string(column) + ", row " + std::to_string(row);
}

std::string Hex(int value) {
  char text[8];
  // Only the low byte is printed, so the text is always two hex digits and "h", which fits in 8
  // bytes with its terminator.
  std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
  return text;
}

}  // namespace

std::string ScreenChars(int column, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    int c = 0;
    int r = 0;
    Advance(column, row, i, &c, &r);
    text.push_back(static_cast<char>(CellAt(c, r).character));
  }
  return text;
}

std::vector<uint8_t> ScreenAttributes(int column, int row, int count) {
  std::vector<uint8_t> attributes;
  for (int i = 0; i < count; ++i) {
    int c = 0;
    int r = 0;
    Advance(column, row, i, &c, &r);
    attributes.push_back(CellAt(c, r).attribute);
  }
  return attributes;
}

std::string ScreenMismatch(int column, int row, std::string_view text, int attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    int c = 0;
    int r = 0;
    Advance(column, row, static_cast<int>(i), &c, &r);
    const ScreenCell cell = CellAt(c, r);
    // The expected byte is compared as unsigned, so code page characters above 7Fh match their
    // cells.
    if (cell.character != static_cast<uint8_t>(text[i])) {
      return "at " + Place(c, r) + " the screen shows " + Hex(cell.character) + " where " +
             Hex(static_cast<uint8_t>(text[i])) + " was expected (row reads \"" + RowText(r) +
             "\")";
    }
    // Any attribute outside 0..255, such as the default -1, skips this check. The character is
    // checked first, so a cell that is wrong in both is reported for its character.
    if (attribute >= 0 && attribute <= 255 && cell.attribute != attribute) {
      return "at " + Place(c, r) + " the attribute is " + Hex(cell.attribute) + " where " +
             Hex(attribute) + " was expected";
    }
  }
  return "";
}

std::string ScreenDifference(const ScreenState& a, const ScreenState& b) {
  // The arrays are indexed from 0, so places are reported with 1 added to match the 1-based places
  // used elsewhere.
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const ScreenCell& x = a.cells[r][c];
      const ScreenCell& y = b.cells[r][c];
      if (x.character != y.character || x.attribute != y.attribute) {
        return "the cell at " + Place(c + 1, r + 1) + " is " + Hex(x.character) + "/" +
               Hex(x.attribute) + " against " + Hex(y.character) + "/" + Hex(y.attribute);
      }
    }
  }
  // Checks run in a fixed order: cells first, then colour, then cursor, then window. The first
  // difference found is the only one reported.
  if (a.text_attr != b.text_attr) {
    return "the colour is " + Hex(a.text_attr) + " against " + Hex(b.text_attr);
  }
  if (a.cursor_column != b.cursor_column || a.cursor_row != b.cursor_row) {
    return "the cursor is at " + Place(a.cursor_column, a.cursor_row) + " against " +
           Place(b.cursor_column, b.cursor_row);
  }
  if (a.window_left != b.window_left || a.window_top != b.window_top ||
      a.window_right != b.window_right || a.window_bottom != b.window_bottom) {
    return "the window differs";
  }
  return "";
}
