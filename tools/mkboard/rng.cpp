/*
 * Splitmix64: a counter stepped by a fixed odd constant, then mixed, so each result depends only
 * on the seed and the number of earlier calls.
 */
#include "mkboard/rng.h"

Rng MakeRng(uint64_t seed) {
  Rng rng;
  rng.state = seed ^ 0x51554942'4f4d4b42ULL;
  return rng;
}

uint64_t NextBits(Rng* rng) {
  rng->state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = rng->state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

uint64_t RandBelow(Rng* rng, uint64_t bound) {
  if (bound == 0) return 0;
  // Multiply-shift keeps the bias negligible for the small bounds used here.
  const unsigned __int128 product = static_cast<unsigned __int128>(NextBits(rng)) * bound;
  // The high 64 bits of the bits times bound lie in 0 .. bound-1; with bound 10 and bits 2^63 the
  // result is 5.
  return static_cast<uint64_t>(product >> 64);
}

int64_t RandRange(Rng* rng, int64_t lo, int64_t hi) {
  if (hi <= lo) return lo;
  const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
  return lo + static_cast<int64_t>(RandBelow(rng, span));
}

double RandUnit(Rng* rng) {
  // The top 53 bits are scaled by 2^-53, so every result is exact and below 1.
  return static_cast<double>(NextBits(rng) >> 11) * (1.0 / 9007199254740992.0);
}

bool Chance(Rng* rng, double percent) {
  return RandUnit(rng) * 100.0 < percent;
}

const std::string& PickText(Rng* rng, const std::vector<std::string>& list) {
  return list[static_cast<size_t>(RandBelow(rng, list.size()))];
}
