// A small deterministic random number generator (splitmix64).
//
// The board generator must give the same bytes for the same seed on every
// machine and library version, so it draws all its randomness from this
// generator and never from the standard distributions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rng {
  uint64_t state = 0;
};

// A generator seeded with `seed`.
Rng MakeRng(uint64_t seed);

// The next 64 random bits.
uint64_t NextBits(Rng* rng);

// A number in 0 .. bound-1 (0 when bound is 0).
uint64_t RandBelow(Rng* rng, uint64_t bound);

// A number in lo .. hi (both included); lo when hi < lo.
int64_t RandRange(Rng* rng, int64_t lo, int64_t hi);

// A real number in [0, 1).
double RandUnit(Rng* rng);

// True with about `percent` chances in 100.
bool Chance(Rng* rng, double percent);

// A random entry of a non-empty list.
const std::string& PickText(Rng* rng, const std::vector<std::string>& list);

// Puts the entries of `items` into a random order.
template <typename T>
void Shuffle(Rng* rng, std::vector<T>* items) {
  for (size_t i = items->size(); i > 1; --i) {
    const size_t j = static_cast<size_t>(RandBelow(rng, i));
    std::swap((*items)[i - 1], (*items)[j]);
  }
}
