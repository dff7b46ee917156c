// The hash of a file name for the open-addressing tables of short names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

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
  uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ name.size();
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return h;
}
