// The download counts of one run, kept per file name.
//
// Every line of the download log is added here. A name is counted only when
// the file lies in a download (DLFILE) folder. The nodes are walked in the
// order of names: byte by byte on the character codes, no case folding, a
// name that is a prefix of another first (the order std::string compares in).
// The store never degrades to a chain, whatever order the names arrive in,
// and nothing recurses to its depth.
#pragma once

#include <cstddef>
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

// The window as SetRecentWindow set it: a counted download dated `day`
// (YYYYMMDD, 0 for a date that cannot be read) adds to its name's recent count
// when InRecentWindow, and to month RecentMonthSlot when that is not -1.
constexpr int kRecentMonths = 24;
struct RecentWindowBounds {
  bool on = false;
  int first_day = 0;    // the window's first day
  int last_day = 0;     // today
  int first_month = 0;  // year * 12 + month - 1 of the oldest month counted
};
RecentWindowBounds CurrentRecentWindow();
bool InRecentWindow(const RecentWindowBounds& window, int day);
int RecentMonthSlot(const RecentWindowBounds& window, int day);

// The day of a log line's date field as ReadLogDate reads its first 10
// characters (0 when it is no date). Lines come in date order, so the last
// text read and its day are kept in `cache`: one cache per reader.
struct LogDayCache {
  char text[10] = {};
  size_t length = SIZE_MAX;  // SIZE_MAX: nothing kept yet
  int day = 0;
};
int LogDayOf(std::string_view date, LogDayCache* cache);

// The lines of one name in one stretch of the log, added up by a reader that
// could not touch the store (download_pass.h): what AddDownload would have
// been handed line by line.
struct NameTotals {
  std::string_view name;  // cut to 12
  std::string_view date;  // the last line's date (cut to 16) and time (cut to 5)
  std::string_view time;
  uint64_t downloads = 0;  // lines counting 1
  uint64_t recent = 0;     // of those, dated within the recent window
  // Of those, the number dated in each of the kRecentMonths months, oldest
  // first, or nullptr for none.
  const uint32_t* months = nullptr;
};
// Adds a name's totals (of one line or more) exactly as AddDownload adds the
// lines one by one, so that a stretch added this way after the lines before
// it leaves the store, its nodes and the run's tallies as the lines would.
// Each name's totals are added once: a name in no download folder is tallied
// (TallyNameNotOnDisk) but not kept.
void AddDownloadTotals(const NameTotals& totals);

// Makes room for `names` more names, so that adding them moves nothing.
void ReserveCountStore(size_t names);
// Hint before AddDownloadTotals (as CountSlotHint before AddDownload): brings
// the index slot of the name with this hash (ShortNameHash of the name cut to
// 12) toward the processor's cache.
void CountTotalsHint(uint64_t hash);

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
// The handler ends the run only on the thread that installed it, after
// calling the hook set by SetOutOfMemoryStopHook (which stops and joins the
// other threads). A failure on another thread stops that thread for good and
// makes CountingThreadOutOfMemory true, for the installing thread to see and
// end the run through CountStoreOutOfMemory.
bool CountingThreadOutOfMemory();
// Ends the run for the other thread's lack of memory, as the handler ends it
// for this thread's.
[[noreturn]] void EndRunForThreadOutOfMemory();
void SetOutOfMemoryStopHook(void (*stop_others)());
// Puts back the new-handler that was in place before and frees the reserve.
void RemoveOutOfMemoryHandler();

// Test seam: after `n` nodes exist, the next new node acts as a failed
// allocation (CountStoreOutOfMemory). A negative `n` turns the seam off.
void CountStoreFailAfterNodes(int n);

// Empties the store, turns the seam off and removes the handler. For tests.
void ResetCountStore();
