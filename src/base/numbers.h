// Conversions between numbers and their texts.
//
// Reals are written in fixed-point notation, rounded half away from zero on
// their decimal value (read to 15 significant digits, so 1.005 counts as the
// decimal 1.005 and rounds to 1.01), right-aligned in a minimum width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The decimal text of `value`, "-" in front of negatives, no leading blanks.
std::string IntText(int16_t value);

// The decimal text of `value`, no leading blanks.
std::string WordText(uint16_t value);

// The number formed by all decimal digits of the text (cut to 128 characters),
// read in order; every other character, a sign included, is skipped. No digit,
// or a number above 2147483647, gives 0.
int32_t DigitsValue(std::string_view text);

// DigitsValue of the text kept to its low 16 bits, taken as signed
// (40000 gives -25536).
int16_t DigitsValueShort(std::string_view text);

// The same value as a real.
double WordReal(uint16_t value);

// `value` in fixed-point notation with `decimals` decimals (no point when 0 or
// less), right-aligned in `width` columns (wider when needed), cut to 20
// characters. A value that rounds to zero carries no minus sign.
std::string RealText(double value, int width, int decimals);

// The real that the text (cut to 128 characters) denotes after its leading
// blanks: optional sign, digits with an optional point and fraction (at least
// one digit in all, so "1." and ".5" are numbers), optional exponent "E" or
// "e" with optional sign and digits. Anything else, trailing blanks included,
// or a value beyond the range of a real, gives 0.
double TextReal(std::string_view text);

// `value` written as RealText does (width 0..255, decimals up to 24, no cut to
// 20), with a "," before every group of three integer digits; the commas use
// up leading blanks while there are any, so the width is kept when possible.
// At most 255 characters. Meant for non-negative values.
std::string GroupedNumber(double value, int width, int decimals);
