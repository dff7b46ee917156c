/*
 * Reports the system's available memory in bytes, from /proc/meminfo, and keeps the answer for 250
 * ms of coarse monotonic time so that frequent callers rarely touch the file. A test figure set by
 * HostFakeMemoryAvailable overrides both cache and file. ReadMemAvailable reads into a fixed stack
 * buffer and hands the text to ParseMemAvailable. The cache and the test figure are file-scope
 * globals shared by every caller.
 */
#include "host/memory.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

// How long a reading of /proc/meminfo is answered again.
constexpr int64_t kRefreshNanoseconds = 250'000'000;

struct MemoryCache {
  bool valid = false;
  int64_t read_at = 0;  // CLOCK_MONOTONIC_COARSE, nanoseconds
  int64_t bytes = 0;
};
MemoryCache cache;
int64_t fake_bytes = -1;  // >= 0: the test seam's figure

int64_t CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Reads /proc/meminfo without allocating (this also runs while memory is short).
int64_t ReadMemAvailable() {
  // Only the first 4096 bytes are parsed; a MemAvailable line beyond them reads as absent.
  char text[4096];
  const int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  size_t length = 0;
  while (length < sizeof(text)) {
    const ssize_t got = read(fd, text + length, sizeof(text) - length);
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(fd);
  return ParseMemAvailable(std::string_view(text, length));
}

}  // namespace

int64_t ParseMemAvailable(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemAvailable:";
  size_t at = 0;
  while (at < meminfo.size()) {
    size_t end = meminfo.find('\n', at);
    if (end == std::string_view::npos) end = meminfo.size();
    std::string_view line = meminfo.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    int64_t value = 0;
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
      // Stops before value * 10 + 9 could pass INT64_MAX, so a 20-digit figure gives -1 instead of
      // wrapping.
      if (value > (INT64_MAX - 9) / 10) return -1;
      value = value * 10 + (line[digits] - '0');
      ++digits;
    }
    if (digits == 0) return -1;
    std::string_view unit = line.substr(digits);
    while (!unit.empty() && (unit.front() == ' ' || unit.front() == '\t')) unit.remove_prefix(1);
    while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) unit.remove_suffix(1);
    if (unit.empty()) return value;
    // For example 8123456 kB gives 8123456 * 1024 = 8318418944 bytes; a figure whose product would
    // pass INT64_MAX gives -1.
    if (unit == "kB") return value > INT64_MAX / 1024 ? -1 : value * 1024;
    return -1;
  }
  return -1;
}

void HostFakeMemoryAvailable(int64_t bytes) {
  fake_bytes = bytes;
}

int64_t HostMemoryAvailable() {
  if (fake_bytes >= 0) return fake_bytes;
  const int64_t now = CoarseNow();
  // Reads again when nothing was read yet, when 250 ms have passed, or when the clock reads
  // earlier than the last reading.
  if (!cache.valid || now - cache.read_at >= kRefreshNanoseconds || now < cache.read_at) {
    const int64_t bytes = ReadMemAvailable();
    // A failed reading is kept as 0, so the file is not retried until the next refresh either.
    cache.bytes = bytes < 0 ? 0 : bytes;
    cache.read_at = now;
    cache.valid = true;
  }
  return cache.bytes;
}
