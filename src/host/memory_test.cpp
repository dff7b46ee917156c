#include "host/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MemInfoCase {
  std::string text;
  int64_t bytes;
};

TEST(ParseMemAvailableTest, ReadsTheLineInBytes) {
  const MemInfoCase cases[] = {
      {"MemTotal:       16000000 kB\nMemFree:         1000 kB\nMemAvailable:    8123456 kB\n",
       8123456LL * 1024},
      {"MemAvailable: 1 kB", 1024},                     // last line without a line end
      {"MemAvailable:\t0 kB\n", 0},                     // tab before the value
      {"MemAvailable:    500\n", 500},                  // no unit: bytes
      {"MemFree:  77 kB\nSwapFree: 5 kB\n", -1},        // no such line
      {"XMemAvailable: 5 kB\n", -1},                    // key must start the line
      {"MemAvailable:    kB\n", -1},                    // no digits
      {"MemAvailable: 12 MB\n", -1},                    // unknown unit
      {"MemAvailable: 99999999999999999999 kB\n", -1},  // overflow
      {"", -1},
  };
  for (const MemInfoCase& c : cases) {
    EXPECT_EQ(ParseMemAvailable(c.text), c.bytes) << c.text;
  }
}

TEST(HostMemoryAvailableTest, ReportsThisSystemsAvailableMemory) {
  // The machine running the tests reports its MemAvailable, so the reading
  // is never the 0 of a failed parse.
  EXPECT_GT(HostMemoryAvailable(), 0);
}

}  // namespace
