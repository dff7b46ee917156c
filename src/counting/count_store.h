// The download counts of one run, kept per file name.
//
// Every line of the download log is added here. A name is counted only when
// the file lies in a download (DLFILE) folder. The nodes are walked in the
// order of names: byte by byte on the character codes, no case folding, a
// name that is a prefix of another first (the order std::string compares in).
// The store never degrades to a chain, whatever order the names arrive in,
// and nothing recurses to its depth.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CountNode {
  std::string LastDate;  // date field of the newest log line, at most 16
  std::string LastTime;  // time field of that line, at most 5
  std::string FileName;  // the key, at most 12
  uint16_t Count = 0;    // downloads; stops at 65535 instead of wrapping
  std::string DiskDate;  // the file's date on disk, yy/mm/dd
  bool OnDisk = false;   // found in a download folder (set on every node)
  // Downloads dated within the recent window (SetRecentWindow); stops at
  // 65535, as Count does, so it never exceeds Count.
  uint32_t RecentCount = 0;
};

// Adds one log line: date (cut to 16), time (cut to 5), name (cut to 12) and
// count (0 or 1). A known name takes the new date and time and adds the
// count; a new name gets a node only when the file is in DiskFileList
// (counting/disk_files.h).
// For the run summary, every counted download line adds to
// RunTally.DownloadsCounted, and a new name in no download folder is tallied
// (TallyNameNotOnDisk).
void AddDownload(std::string_view date, std::string_view time, std::string_view name, int count);

// Turns on the count of recent downloads for the following AddDownload calls:
// a counted download (count 1, of a file in a download folder) whose date
// (read as ReadLogDate reads it) falls within the `days` days ending on
// `today` (YYYYMMDD) adds to its node's RecentCount, and one dated within the
// 24 months ending with today's month adds to that month's total. A date that
// cannot be read, or lies after today, adds to neither. `days` 0 turns the
// count off (as it starts).
void SetRecentWindow(int today, int days);

// Downloads of one month.
struct MonthTotal {
  int year = 0;
  int month = 0;  // 1..12
  uint64_t downloads = 0;
};
// The 24 months ending with the window's month, oldest first, with the
// downloads counted in each (all 0 when the window is off).
std::vector<MonthTotal> RecentMonthTotals();

// Hints for the download pass, which reads lines ahead of the one it adds:
// each changes nothing the store answers. CountSlotHint brings the index slot
// where a lookup of `name` (cut to 12, as AddDownload cuts it) starts toward
// the processor's cache and answers the name's hash; some lines later
// CountEntryHint(hash) does the same for the entry that slot leads to, so
// that AddDownload then finds both in the cache.
uint64_t CountSlotHint(std::string_view name);
void CountEntryHint(uint64_t hash);

// The node of `name`, or nullptr.
const CountNode* FindCountNode(std::string_view name);
// Number of nodes.
size_t CountStoreSize();
// The nodes in ascending name order (pointers stay valid until the next
// AddDownload of a new name or ResetCountStore).
std::vector<const CountNode*> CountStoreInNameOrder();

// Ends the run for lack of memory: the message lines, the cursor restored,
// exit code 89. Installed as the new-handler while the log is read.
[[noreturn]] void CountStoreOutOfMemory();

// Makes a failed allocation end the run through CountStoreOutOfMemory (the
// memory floor of the download pass). A reserve of memory is held back while
// installed and given up on the failure, so the message can still be written.
void InstallOutOfMemoryHandler();
// Puts back the new-handler that was in place before and frees the reserve.
void RemoveOutOfMemoryHandler();

// Test seam: after `n` nodes exist, the next new node acts as a failed
// allocation (CountStoreOutOfMemory). A negative `n` turns the seam off.
void CountStoreFailAfterNodes(int n);

// Empties the store, turns the seam off and removes the handler. For tests.
void ResetCountStore();
