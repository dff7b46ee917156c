// Letter sets and the weighted letter similarity: the plain reference form of
// tag-line recognition that the program's TagMatcher is checked against.
#pragma once

#include <array>
#include <bitset>
#include <string_view>

// The weight of each letter A..Z in MatchRatio; rare letters weigh more.
inline constexpr std::array<int, 26> LetterWeight = {
    3, 6, 5, 4, 3, 5, 5, 4, 3, 8, 7, 4, 5,  // A..M
    3, 3, 5, 7, 4, 3, 3, 4, 6, 5, 8, 8, 9,  // N..Z
};

// Bit i set when letter 'A' + i occurs in the text after code-page-437
// folding (so accented letters count as their plain or capital form).
using LetterBits = std::bitset<26>;

// The letters A..Z that occur in the text after folding; digits, blanks,
// punctuation and other characters add nothing.
LetterBits LetterSet(std::string_view text);

// The weighted share of A's letters that B lacks: 0 when B has every letter
// of A, 1 when it has none; 130 when A has no letter. Not symmetric. Both
// texts are used whole.
double MatchRatio(std::string_view a, std::string_view b);
