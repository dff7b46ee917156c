// Small text helpers for the board's DOS text files.
#pragma once

#include <string>

// Appends `line` and a carriage return and line feed.
void AppendLine(std::string* out, const std::string& line);

// `text` filled with `fill` on the right to `width` characters (longer texts
// stay as they are).
std::string PadRight(const std::string& text, size_t width, char fill = ' ');

// `text` filled with blanks on the left to `width` characters.
std::string PadLeft(const std::string& text, size_t width);
