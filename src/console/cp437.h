// Internal to the console: the glyphs of code page 437.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point shown for a code page 437 character (00h: a blank).
char32_t Cp437Glyph(uint8_t character);
// A plain ASCII look-alike, for terminals without UTF-8 (frames as + - | =,
// blocks as #, the small square as ., accented letters as their base letter).
char Cp437Ascii(uint8_t character);
// Appends the UTF-8 encoding of a code point.
void AppendUtf8(char32_t code_point, std::string* out);
