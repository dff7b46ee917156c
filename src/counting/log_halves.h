// The download log counted in two parts at once (the "halves", though the
// download pass cuts them unequally).
//
// Each part is read and counted by its own thread into a table of its names
// (HalfTally), which touches nothing shared; then the dates of the files the
// parts name are read on both threads, and the tables are added to the count
// store in the order of the log (first part, then second), so that the store
// ends exactly as if every line had been added one by one (count_store.h,
// AddDownloadTotals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_table.h"
#include "counting/count_store.h"
#include "counting/download_pass.h"

struct DiskFileEntry;

// Reads the lines of a stretch of the open download log as the download
// pass's line reader reads the file: a line ends at a line feed or a Ctrl-Z,
// carriage returns anywhere are dropped, only the first 80 characters are
// kept; a Ctrl-Z where a line would start, or a last piece holding nothing
// but carriage returns, ends the log. The stretch is read through a buffer of
// its own with reads that do not move the file's pointer, so two readers may
// read one log at once; a failed read is the end of the data.
class LogRangeReader {
 public:
  static constexpr size_t kBufferSize = 1024 * 1024;
  // Bytes `begin` up to `end` (or up to the end of the file, however long it
  // has grown, for kToTheEnd) of the file open as `handle`.
  static constexpr int64_t kToTheEnd = INT64_MAX;
  LogRangeReader(int handle, int64_t begin, int64_t end, size_t buffer_size = kBufferSize);
  // The next line (valid until the next call), or false at the log's end.
  bool Next(std::string_view* line);
  // True when the log ended before the stretch did (a Ctrl-Z where a line
  // starts, carriage returns alone ended by a Ctrl-Z, or a read that failed).
  // Once Next has answered false it answers false for good.
  bool EndedEarly() const { return ended_early_; }

 private:
  bool Refill();
  size_t FindStop() const;
  void KeepText(const char* from, const char* to, bool* had_text);
  int handle_;
  int64_t next_;  // where the next read starts
  int64_t end_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t pos_ = 0;
  size_t fill_ = 0;
  bool at_end_ = false;    // nothing more to read
  bool has_mark_ = false;  // the buffer holds a Ctrl-Z
  bool ended_early_ = false;
  bool done_ = false;  // Next answered false
  std::string scratch_;
};

// Where the second part of the log open as `handle` (`size` bytes) starts
// when it is cut near byte `near`: the first line start at or after it, just
// after a line feed (every line feed ends a line the reader reads), or `size`
// when there is none.
int64_t LogSplitPoint(int handle, int64_t size, int64_t near);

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

// Counts the lines of one half into a HalfTally, with no access to anything
// the other half's counter uses. Lines are taken a few at a time: each one's
// name is hashed and its place in the table fetched toward the processor's
// cache before the first of them is counted, so that the waits for memory
// overlap.
class HalfCounter {
 public:
  // `expected_names`: room made at once for about that many names.
  HalfCounter(LogRangeReader* reader, const RecentWindowBounds& window, HalfTally* tally,
              size_t expected_names = 0);
  // Counts the next lines, at most kBatch of them; answers how many (0 at the
  // half's end, with nothing counted).
  static constexpr size_t kBatch = 16;
  size_t Step();

  // Test seam: a counter that holds `n` names and meets another acts as a
  // failed allocation (the new-handler is called, as operator new does). A
  // negative `n` turns the seam off.
  static void FailAfterNames(long n);

 private:
  struct Pending {
    char text[80];
    LogLineFields fields;
    uint64_t hash;
  };
  HalfName* Find(std::string_view name, uint64_t hash);
  void Count(const Pending& line);
  LogRangeReader* reader_;
  RecentWindowBounds window_;
  LogDayCache days_;
  HalfTally* tally_;
  Pending batch_[kBatch];
};

// True when `tally` holds a line of `name`.
bool HalfHolds(const HalfTally& tally, std::string_view name);

// The entries of the download-file table whose dates the names of `names`
// need and that are still to be read, in the table's order (the folders',
// and the names' within one); with `skip`, only those of names it does not
// hold. Reads nothing but the tables: the two halves' lists (the second
// skipping the first) may be made at once, and hold no entry twice.
std::vector<DiskFileEntry*> DatesToRead(const HalfTally& names, const HalfTally* skip);

// Adds both halves to the count store, the first half's names in their order
// (with the second half's lines of the same name), then the names only the
// second half holds in theirs. `second` may be empty.
void AddHalvesToStore(const HalfTally& first, HalfTally* second);
