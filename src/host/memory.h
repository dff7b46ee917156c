// The memory the system can still give the program, for the progress display.
#pragma once

#include <cstdint>
#include <string_view>

// Bytes of memory the system reports as available (MemAvailable of
// /proc/meminfo). Read at most a few times a second: between readings the
// last value is answered, so callers may ask for every line they process.
// 0 when the system does not report it.
int64_t HostMemoryAvailable();
// Test seam: HostMemoryAvailable answers `bytes` from now on; a negative
// value goes back to the system's figure.
void HostFakeMemoryAvailable(int64_t bytes);

// The MemAvailable value of a /proc/meminfo text, in bytes; -1 when the text
// has no readable MemAvailable line.
int64_t ParseMemAvailable(std::string_view meminfo);
