/*
 * Computes letter sets by folding each byte with FoldCp437, and MatchRatio by summing LetterWeight
 * over the set bits of A and of A's letters shared with B.
 */
#include "support/letters.h"

#include <cmath>
#include <cstdint>

#include "base/text.h"

namespace {

// Above every ratio of letters, which lies in 0..1.
constexpr double kNoLetterRatio = 130.0;

int WeightOf(const LetterBits& letters) {
  int sum = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (letters[i]) sum += LetterWeight[i];
  }
  return sum;
}

}  // namespace

LetterBits LetterSet(std::string_view text) {
  LetterBits letters;
  for (char c : text) {
    const uint8_t folded = FoldCp437(static_cast<uint8_t>(c));
    if (folded >= 'A' && folded <= 'Z') letters.set(folded - 'A');
  }
  return letters;
}

double MatchRatio(std::string_view a, std::string_view b) {
  const LetterBits sa = LetterSet(a);
  const LetterBits sb = LetterSet(b);
  const int wa = WeightOf(sa);
  if (wa == 0) return kNoLetterRatio;
  const int wab = WeightOf(sa & sb);
  // E.g. "MAIL" vs "DOWNLOADED": weights 5+3+3+4 = 15, shared A and L weigh 7, so (15 - 7) / 15 =
  // 8/15.
  return std::fabs(static_cast<double>(wa - wab) / wa);
}
