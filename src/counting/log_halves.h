// The download log counted in two halves at once, from memory.
//
// The log's bytes are read whole; each half is counted by its own thread into
// a table of its names (HalfTally), which touches nothing shared; then the
// dates of the files both halves name are read on both threads, and the
// tables are added to the count store in the order of the log (first half,
// then second), so that the store ends exactly as if every line had been
// added one by one (count_store.h, AddDownloadTotals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_table.h"
#include "counting/count_store.h"

struct DiskFileEntry;

// Reads the lines of log bytes held in memory as the download pass reads the
// file: a line ends at a line feed or a Ctrl-Z, carriage returns anywhere are
// dropped, only the first 80 characters are kept; a Ctrl-Z where a line would
// start, or a last piece holding nothing but carriage returns, ends the log.
class MemoryLogReader {
 public:
  explicit MemoryLogReader(std::string_view bytes);
  // The next line (valid until the next call), or false at the log's end.
  bool Next(std::string_view* line);
  // True when the log ended before its last byte (a Ctrl-Z where a line
  // starts, or nothing but carriage returns after the last line).
  bool EndedEarly() const { return ended_early_; }

 private:
  const char* pos_;
  const char* end_;
  bool has_mark_;  // the bytes hold a Ctrl-Z somewhere
  bool ended_early_ = false;
  std::string scratch_;
};

// Where the second half of `bytes` starts: the first line start at or after
// the middle, just after a line feed (every line feed ends a line the reader
// reads), or the size when there is none.
size_t LogSplitPoint(std::string_view bytes);

// One name's lines within a half.
struct HalfName {
  char name[12];
  uint8_t name_length;
  uint8_t date_length;
  uint8_t time_length;
  uint8_t taken;  // added to the store with the other half's entry
  char date[16];  // the last line's date and time, cut as the store cuts them
  char time[5];
  uint32_t downloads;  // lines counting 1 (stops at the largest uint32_t)
  uint32_t recent;     // of those, dated within the recent window

  std::string_view Name() const { return {name, name_length}; }
};

// The names of one half in the order first seen, with their totals.
struct HalfTally {
  std::vector<HalfName> names;
  NameTable<NameIndexSlot> index;
  // kRecentMonths counts per name when the window is on, else empty.
  std::vector<uint32_t> months;
  long lines = 0;
  bool ended_early = false;  // the log ended within this half
};

// Counts the lines of one half into a HalfTally, a line at a time, with no
// access to anything the other half's counter uses.
class HalfCounter {
 public:
  HalfCounter(std::string_view bytes, const RecentWindowBounds& window, HalfTally* tally);
  // Counts the next line; false (counting nothing) at the half's end.
  bool Step();

 private:
  HalfName* Find(std::string_view name, uint64_t hash);
  MemoryLogReader reader_;
  RecentWindowBounds window_;
  LogDayCache days_;
  HalfTally* tally_;
};

// The entries of the download-file table whose dates the names of both
// halves need and are not read yet, each once, in the table's order.
std::vector<DiskFileEntry*> DatesToRead(const HalfTally& first, const HalfTally& second);

// Adds both halves to the count store, the first half's names in their order
// (with the second half's lines of the same name), then the names only the
// second half holds in theirs. `second` may be empty.
void AddHalvesToStore(const HalfTally& first, HalfTally* second);
