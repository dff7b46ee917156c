// The hash of a file name for the open-addressing tables of short names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The hash of a name given as its first 16 bytes, zero-padded and read as two
// words (`first` holds bytes 0..7, `second` bytes 8..15), and its length:
// what ShortNameHash answers for that name. For a store that already holds a
// name packed that way.
inline uint64_t ShortNameHashWords(uint64_t first, uint64_t second, size_t length) {
  uint64_t h = (first * 0x9E3779B97F4A7C15ull) ^ (second * 0xC2B2AE3D27D4EB4Full) ^ length;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return h;
}

// Mixes the first 16 bytes of `name` (zero-padded) and its length. Names in
// the tables hold at most 12 characters; a longer one (a lookup) hashes its
// first 16. An empty name has no bytes to copy (and may have no data).
inline uint64_t ShortNameHash(std::string_view name) {
  unsigned char bytes[16] = {};
  const size_t n = std::min(name.size(), sizeof bytes);
  if (n > 0) std::memcpy(bytes, name.data(), n);
  uint64_t a = 0;
  uint64_t b = 0;
  std::memcpy(&a, bytes, 8);
  std::memcpy(&b, bytes + 8, 8);
  return ShortNameHashWords(a, b, name.size());
}
