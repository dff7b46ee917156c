// Reading the console's 80x25 cell array in tests: the characters and
// attributes at a place, and comparisons that name the first difference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

// The characters of `count` cells from (column, row) on, along the screen
// (past column 80 on the next row); cells off the screen read as blanks.
std::string ScreenChars(int column, int row, int count);
// The attributes of the same cells.
std::vector<uint8_t> ScreenAttributes(int column, int row, int count);

// Empty when the cells from (column, row) on show `text` and, when
// `attribute` is 0..255, every one of them has that attribute; otherwise the
// first cell that differs, as a sentence for the failure message.
std::string ScreenMismatch(int column, int row, std::string_view text, int attribute = -1);

// Empty when two screens hold the same cells, colour, cursor place and
// window; otherwise the first thing that differs.
std::string ScreenDifference(const ScreenState& a, const ScreenState& b);
