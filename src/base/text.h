// Text helpers shared by every layer: trimming, blank filling, case folding,
// extension stripping and macro replacement.
//
// Texts are std::string holding code-page-437 bytes. Routines that work on a
// shorter copy state their limit; a longer text is cut without a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text cut to at most `n` characters.
std::string Cut(std::string_view text, size_t n);

// Removes trailing, then leading blanks (20h only; tabs stay) from `text` in
// place and returns it.
std::string& TrimBlanks(std::string& text);
// Removes trailing blanks (20h only) from `text` in place and returns it:
// trailing blanks are not part of a path, as on DOS.
std::string& TrimTrailingBlanks(std::string& text);

// Replaces a..z by A..Z in place; every other byte stays. Returns `text`.
std::string& UpperCase(std::string& text);

// The upper-case folding of one code-page-437 character: a..z become A..Z,
// accented letters 81h..A7h become their capital (or plain capital) form,
// every other byte stays as it is.
uint8_t FoldCp437(uint8_t c);

// A copy of `text` cut to 80 characters with every character folded by
// FoldCp437.
std::string UpperCaseCopy(std::string_view text);
// A copy of the whole of `text`, however long, with every character folded by
// FoldCp437 (for paths, which are never cut).
std::string FoldedCopy(std::string_view text);

// The text cut to 80 characters, then padded with blanks on the right or cut
// to exactly `width` characters. A width above 80 counts as 80; a width of 0 or
// less gives an empty text.
std::string PadRight(std::string_view text, int16_t width);

// The text cut to 80 characters, then padded with blanks on the left to
// `width` characters when shorter (a width above 80 counts as 80). A text
// longer than the width is not cut further.
std::string PadLeft(std::string_view text, int16_t width);

// The text cut before its last "." (which may belong to a directory name).
// A text without "." is returned whole. Texts of any length are taken whole.
std::string StripExtension(std::string_view text);

// Replaces occurrences of `macro` in `text` by `value`, at most 10 times.
// Macro and value are cut to 128 characters. Every search starts at the
// beginning of the text, so a value that contains the macro is replaced again
// until the limit. Each replacement cuts the text to 255 characters. An empty
// macro replaces nothing.
void ReplaceAll(std::string& text, std::string_view macro, std::string_view value);
