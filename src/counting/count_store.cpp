#include "counting/count_store.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <thread>

#include "base/name_hash.h"
#include "base/name_table.h"
#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "counting/date_compare.h"
#include "counting/disk_files.h"
#include "host/memory.h"
#include "run/end_run.h"
#include "run/exit_codes.h"
#include "run/run_state.h"
#include "run/run_tally.h"

namespace {

constexpr size_t kNameMax = 12;

// What the index knows of one name: the name itself (at most 12 characters)
// and, for a counted name, the fields every log line of it changes, so that
// a line touches one entry and nothing else. The node's copies of those
// fields are brought up to date only when a node is handed out (SyncNodes).
struct NameEntry {
  char name[kNameMax];
  uint8_t name_length;
  uint8_t state;  // kCounted (index is a node) or kNotOnDisk
  uint8_t date_length;
  uint8_t time_length;
  char date[16];
  char time[5];
  uint8_t unused = 0;
  uint16_t count;
  // kCounted: the node's position in `nodes`; kNotOnDisk: the generation of
  // the download folder list the answer was given for.
  uint32_t index;
  uint32_t recent;  // downloads within the recent window, at most 65535
};
static_assert(sizeof(NameEntry) == 48);
constexpr uint8_t kCounted = 1;
constexpr uint8_t kNotOnDisk = 2;  // looked up once: in no download folder

struct CountStoreState {
  // The nodes in the order they were added; a deque never moves a node.
  std::deque<CountNode> nodes;
  std::vector<uint32_t> node_entries;  // the entry of each node
  std::vector<NameEntry> entries;
  // The index of the entries by name: a slot's tag is 32 bits of the name's
  // hash, to pass over most other names without touching their entries. Eight
  // bytes a slot keep the table small enough to stay in the processor's cache
  // for tens of thousands of names.
  NameTable<NameIndexSlot> index;
  // Some counted entry changed since the nodes were last brought up to date.
  bool nodes_stale = false;
  // The list of download folder files as last seen, and its generation: a
  // kNotOnDisk answer holds only while it was given for the current one.
  size_t disk_files_seen = 0;
  const DiskFileEntry* disk_files_data = nullptr;
  uint32_t disk_generation = 0;
  // The nodes in name order, rebuilt only after a node was added.
  std::vector<const CountNode*> ordered;
  bool ordered_valid = true;
  // Test seam: new nodes allowed before an allocation "fails"; < 0 for no limit.
  int64_t fail_after_nodes = -1;
  std::new_handler previous_handler = nullptr;
  bool handler_installed = false;
};
CountStoreState store;

constexpr int kMonthsShown = kRecentMonths;

// The recent window of the run, the month totals counted beside it, and the
// date reader of the lines added one by one.
struct RecentWindowState {
  RecentWindowBounds bounds;
  uint64_t months[kMonthsShown] = {};
  LogDayCache days;
};
RecentWindowState recent;

// Adds one counted download dated `date` to the window of `entry` and to its
// month.
void TallyRecent(NameEntry* entry, std::string_view date) {
  const int day = LogDayOf(date, &recent.days);
  const int slot = RecentMonthSlot(recent.bounds, day);
  if (slot >= 0) ++recent.months[slot];
  if (InRecentWindow(recent.bounds, day) && entry->recent < 65535) ++entry->recent;
}

bool EntryHolds(const NameEntry& entry, std::string_view name) {
  // An empty name may have no data at all: nothing to compare.
  return entry.name_length == name.size() &&
         (name.empty() || std::memcmp(entry.name, name.data(), name.size()) == 0);
}

// The predicate of the index that accepts the slot of `name`.
auto SlotOf(std::string_view name, uint64_t hash) {
  return [name, tag = NameHashTag(hash)](const NameIndexSlot& slot) {
    return slot.tag == tag && EntryHolds(store.entries[slot.position - 1], name);
  };
}

uint64_t RehashSlot(const NameIndexSlot& slot) {
  const NameEntry& entry = store.entries[slot.position - 1];
  return ShortNameHash(std::string_view(entry.name, entry.name_length));
}

// A new entry for `name` (hashed to `hash`), which is not in the index.
NameEntry* NewEntry(std::string_view name, uint64_t hash) {
  bool added = false;
  NameIndexSlot* slot = NameTableInsert(&store.index, hash, SlotOf(name, hash), RehashSlot, &added);
  NameEntry& entry = store.entries.emplace_back();
  if (!name.empty()) std::memcpy(entry.name, name.data(), name.size());
  entry.name_length = static_cast<uint8_t>(name.size());
  slot->tag = NameHashTag(hash);
  slot->position = static_cast<uint32_t>(store.entries.size());
  return &entry;
}

// Sets the fields a log line changes: date (at most 16) and time (at most 5).
void SetDateTime(NameEntry* entry, std::string_view date, std::string_view time) {
  if (!date.empty()) std::memcpy(entry->date, date.data(), date.size());
  entry->date_length = static_cast<uint8_t>(date.size());
  if (!time.empty()) std::memcpy(entry->time, time.data(), time.size());
  entry->time_length = static_cast<uint8_t>(time.size());
}

// Copies the entry's date, time and count into its node.
void SyncNode(size_t node_index) {
  const NameEntry& entry = store.entries[store.node_entries[node_index]];
  CountNode& node = store.nodes[node_index];
  node.LastDate.assign(entry.date, entry.date_length);
  node.LastTime.assign(entry.time, entry.time_length);
  node.Count = entry.count;
  node.RecentCount = entry.recent;
}

void SyncNodes() {
  if (!store.nodes_stale) return;
  for (size_t i = 0; i < store.nodes.size(); ++i) SyncNode(i);
  store.nodes_stale = false;
}

// Memory held back while the log is read and given up when an allocation
// fails, so that the memory message and the end of the run can still allocate.
char* reserve = nullptr;
constexpr size_t kReserveBytes = 256 * 1024;

// The thread that installed the handler, the one that may end the run; a
// failure on any other thread is only marked (CountingThreadOutOfMemory).
std::thread::id handler_thread;
std::atomic<bool> other_thread_out_of_memory{false};
void (*stop_other_threads)() = nullptr;

void OnFailedAllocation() {
  if (std::this_thread::get_id() != handler_thread) {
    // This thread stops for good (returning would only fail again); the
    // installing thread sees the mark and ends the run.
    other_thread_out_of_memory.store(true);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (stop_other_threads != nullptr) stop_other_threads();
  delete[] reserve;
  reserve = nullptr;
  // A second failure while the message is written ends in std::bad_alloc
  // instead of calling this handler again.
  std::set_new_handler(nullptr);
  CountStoreOutOfMemory();
}

// What the last full drawing of the "Memory Available" line left: while the
// screen still shows exactly that row, in the same window and colours, and
// the figure is the same, drawing it again would write the same cells, so
// only the cursor and colour are left where the drawing leaves them. The
// line is drawn for every new name, tens of thousands of times a run.
struct MemoryRowMemo {
  bool valid = false;
  int left = 0, top = 0, right = 0, bottom = 0;  // the window drawn in
  uint8_t background = 0;                        // TextAttr's background bits on entry
  int64_t bytes = 0;
  uint8_t attr_after = 0;
  int cursor_column = 0, cursor_row = 0;  // where the drawing left the cursor
  ScreenCell row[kScreenColumns];         // screen row top + 1
};
MemoryRowMemo memory_row;

// The "Memory Available" line of the download pass's status window.
void ShowMemoryAvailable() {
  ScreenState& screen = Screen();
  MemoryRowMemo& m = memory_row;
  const int64_t bytes = HostMemoryAvailable();
  if (m.valid && m.bytes == bytes && m.left == screen.window_left && m.top == screen.window_top &&
      m.right == screen.window_right && m.bottom == screen.window_bottom &&
      (screen.text_attr & 0x70) == m.background &&
      (ConsoleGetMode() == ConsoleMode::kMemory || ConsoleTakenOver()) &&
      std::memcmp(m.row, screen.cells[m.top], sizeof m.row) == 0) {
    screen.text_attr = m.attr_after;
    screen.cursor_column = m.cursor_column;
    screen.cursor_row = m.cursor_row;
    return;
  }
  const uint8_t background = screen.text_attr & 0x70;
  GoToXY(2, 2);
  TextColor(10);
  ConsoleWrite("Memory Available: ");
  TextColor(15);
  // The figure changes a few times a second at most: formatted only then.
  static int64_t shown_bytes = -1;
  static std::string shown_text;
  if (bytes != shown_bytes) {
    shown_text = GroupedNumber(static_cast<double>(bytes), 7, 0);
    shown_bytes = bytes;
  }
  ConsoleWrite(shown_text);
  ConsoleWriteLine(" Bytes");
  // Remembered only when the text stayed on its row (no wrap, hence no
  // scroll): then the cells written are exactly those of that row.
  const size_t width = static_cast<size_t>(screen.window_right - screen.window_left + 1);
  m.valid = 1 + std::string_view("Memory Available: ").size() + shown_text.size() + 6 < width &&
            screen.cursor_column == screen.window_left &&
            screen.cursor_row == screen.window_top + 2 && screen.window_top < kScreenRows;
  if (!m.valid) return;
  m.left = screen.window_left;
  m.top = screen.window_top;
  m.right = screen.window_right;
  m.bottom = screen.window_bottom;
  m.background = background;
  m.bytes = bytes;
  m.attr_after = screen.text_attr;
  m.cursor_column = screen.cursor_column;
  m.cursor_row = screen.cursor_row;
  std::memcpy(m.row, screen.cells[m.top], sizeof m.row);
}

// Files are only ever added to the download-file list: a change of its size
// (or of where it lies) starts a new generation, in which no earlier "not on
// disk" answer holds.
void NoteDiskGeneration() {
  if (store.disk_files_seen != DiskFileList.entries.size() ||
      store.disk_files_data != DiskFileList.entries.data()) {
    store.disk_files_seen = DiskFileList.entries.size();
    store.disk_files_data = DiskFileList.entries.data();
    ++store.disk_generation;
  }
}

// A new node for `name`, a file of the download folders, and its entry
// (`entry` when the name had one, in no folder until now), with no download
// yet; EndNode once the caller has set its lines.
NameEntry* StartNode(std::string_view name, uint64_t hash, NameEntry* entry,
                     const DiskFileEntry& disk_file) {
  ShowMemoryAvailable();
  if (store.fail_after_nodes >= 0 &&
      static_cast<int64_t>(store.nodes.size()) >= store.fail_after_nodes) {
    CountStoreOutOfMemory();
  }
  CountNode& node = store.nodes.emplace_back();
  node.FileName.assign(name);
  node.DiskDate = Cut(disk_file.DiskDate, 8);
  node.OnDisk = true;
  if (entry != nullptr) {
    UntallyNameNotOnDisk(name);
  } else {
    entry = NewEntry(name, hash);
  }
  entry->state = kCounted;
  entry->index = static_cast<uint32_t>(store.nodes.size() - 1);
  entry->count = 0;
  entry->recent = 0;
  store.node_entries.push_back(static_cast<uint32_t>(entry - store.entries.data()));
  return entry;
}

void EndNode(const NameEntry* entry) {
  SyncNode(entry->index);
  store.ordered_valid = false;
}

}  // namespace

void AddDownload(std::string_view date, std::string_view time, std::string_view name, int count) {
  date = date.substr(0, 16);
  time = time.substr(0, 5);
  name = name.substr(0, kNameMax);

  const uint64_t hash = ShortNameHash(name);
  const NameIndexSlot* slot = NameTableFind(store.index, hash, SlotOf(name, hash));
  NameEntry* entry = slot == nullptr ? nullptr : &store.entries[slot->position - 1];
  if (entry != nullptr && entry->state == kCounted) {
    SetDateTime(entry, date, time);
    if (count > 0) {
      entry->count = static_cast<uint16_t>(std::min<int64_t>(65535, int64_t{entry->count} + count));
      ++RunTally.DownloadsCounted;
      if (recent.bounds.on) TallyRecent(entry, date);
    }
    store.nodes_stale = true;
    return;
  }
  NoteDiskGeneration();
  if (entry != nullptr && entry->index == store.disk_generation) return;

  const DiskFileEntry* disk_file = FindDiskFile(name);
  if (disk_file == nullptr) {
    // Not in a download folder: not counted, and not looked up again while
    // the list of download folder files stays as it is.
    if (entry == nullptr) {
      entry = NewEntry(name, hash);
      TallyNameNotOnDisk(name);
    }
    entry->state = kNotOnDisk;
    entry->index = store.disk_generation;
    return;
  }

  entry = StartNode(name, hash, entry, *disk_file);
  SetDateTime(entry, date, time);
  if (count > 0) {
    entry->count = static_cast<uint16_t>(std::min(count, 65535));
    ++RunTally.DownloadsCounted;
    if (recent.bounds.on) TallyRecent(entry, date);
  }
  EndNode(entry);
}

void AddDownloadTotals(const NameTotals& totals) {
  const std::string_view name = totals.name.substr(0, kNameMax);
  const std::string_view date = totals.date.substr(0, 16);
  const std::string_view time = totals.time.substr(0, 5);
  const uint64_t hash = ShortNameHash(name);
  const NameIndexSlot* slot = NameTableFind(store.index, hash, SlotOf(name, hash));
  NameEntry* entry = slot == nullptr ? nullptr : &store.entries[slot->position - 1];
  // What the lines add to an entry that counts them.
  auto add_lines = [&](NameEntry* counted) {
    SetDateTime(counted, date, time);
    counted->count =
        static_cast<uint16_t>(std::min<uint64_t>(65535, counted->count + totals.downloads));
    RunTally.DownloadsCounted += static_cast<int64_t>(totals.downloads);
    if (!recent.bounds.on || totals.downloads == 0) return;
    counted->recent =
        static_cast<uint32_t>(std::min<uint64_t>(65535, counted->recent + totals.recent));
    if (totals.months != nullptr) {
      for (int i = 0; i < kMonthsShown; ++i) recent.months[i] += totals.months[i];
    }
  };
  if (entry != nullptr && entry->state == kCounted) {
    add_lines(entry);
    store.nodes_stale = true;
    return;
  }
  NoteDiskGeneration();
  if (entry != nullptr && entry->index == store.disk_generation) return;

  const DiskFileEntry* disk_file = FindDiskFile(name);
  if (disk_file == nullptr) {
    // Tallied, but not kept: a name's totals come once, so nothing asks
    // for it again (a log of a million names long deleted would otherwise
    // fill the store with them).
    if (entry == nullptr) TallyNameNotOnDisk(name);
    return;
  }

  entry = StartNode(name, hash, entry, *disk_file);
  add_lines(entry);
  EndNode(entry);
}

void ReserveCountStore(size_t names) {
  store.entries.reserve(store.entries.size() + names);
  store.node_entries.reserve(store.node_entries.size() + names);
  NameTableReserve(&store.index, store.index.used + names, RehashSlot);
}

void CountTotalsHint(uint64_t hash) {
  if (store.index.slots.empty()) return;
  __builtin_prefetch(
      &store.index.slots[static_cast<size_t>(hash) & (store.index.slots.size() - 1)]);
}

uint64_t CountSlotHint(std::string_view name) {
  const uint64_t hash = ShortNameHash(name.substr(0, kNameMax));
  if (!store.index.slots.empty()) {
    const size_t at = static_cast<size_t>(hash) & (store.index.slots.size() - 1);
    __builtin_prefetch(&store.index.slots[at]);
  }
  return hash;
}

void CountEntryHint(uint64_t hash) {
  const std::vector<NameIndexSlot>& slots = store.index.slots;
  if (slots.empty()) return;
  // The first slot of the probe whose tag agrees: almost always the name's.
  const size_t mask = slots.size() - 1;
  const uint32_t tag = NameHashTag(hash);
  for (size_t at = static_cast<size_t>(hash) & mask, probes = 0; probes < 4;
       at = (at + 1) & mask, ++probes) {
    const NameIndexSlot& slot = slots[at];
    if (!slot.InUse()) return;
    if (slot.tag == tag) {
      // An entry of 48 bytes may cross into a second cache line.
      const char* entry = reinterpret_cast<const char*>(&store.entries[slot.position - 1]);
      __builtin_prefetch(entry);
      __builtin_prefetch(entry + sizeof(NameEntry) - 1);
      return;
    }
  }
}

int LogDayOf(std::string_view date, LogDayCache* cache) {
  date = date.substr(0, sizeof cache->text);
  if (date.size() == cache->length &&
      (date.empty() || std::memcmp(date.data(), cache->text, date.size()) == 0)) {
    return cache->day;
  }
  int day = 0;
  if (!ReadLogDate(date, &day)) day = 0;
  if (!date.empty()) std::memcpy(cache->text, date.data(), date.size());
  cache->length = date.size();
  cache->day = day;
  return day;
}

int RecentMonthSlot(const RecentWindowBounds& window, int day) {
  if (!window.on || day == 0 || day > window.last_day) return -1;
  const int month = (day / 10000) * 12 + (day / 100) % 100 - 1;
  return month >= window.first_month ? month - window.first_month : -1;
}

bool InRecentWindow(const RecentWindowBounds& window, int day) {
  return window.on && day != 0 && day >= window.first_day && day <= window.last_day;
}

void SetRecentWindow(int today, int days) {
  recent = RecentWindowState{};
  if (days <= 0) return;
  RecentWindowBounds& b = recent.bounds;
  b.on = true;
  b.last_day = today;
  b.first_day = DayNumberDaysBefore(today, days - 1);
  b.first_month = (today / 10000) * 12 + (today / 100) % 100 - 1 - (kMonthsShown - 1);
}

RecentWindowBounds CurrentRecentWindow() {
  return recent.bounds;
}

std::vector<MonthTotal> RecentMonthTotals() {
  std::vector<MonthTotal> totals;
  for (int i = 0; i < kMonthsShown; ++i) {
    const int month = recent.bounds.first_month + i;
    totals.push_back(MonthTotal{month / 12, month % 12 + 1, recent.months[i]});
  }
  return totals;
}

const CountNode* FindCountNode(std::string_view name) {
  if (name.size() > kNameMax) return nullptr;
  const uint64_t hash = ShortNameHash(name);
  const NameIndexSlot* slot = NameTableFind(store.index, hash, SlotOf(name, hash));
  if (slot == nullptr) return nullptr;
  const NameEntry& entry = store.entries[slot->position - 1];
  if (entry.state != kCounted) return nullptr;
  SyncNode(entry.index);
  return &store.nodes[entry.index];
}

size_t CountStoreSize() {
  return store.nodes.size();
}

std::vector<const CountNode*> CountStoreInNameOrder() {
  SyncNodes();
  if (!store.ordered_valid) {
    // std::string compares its bytes as unsigned characters, a prefix first:
    // exactly the order of names the database and its search rely on. A name
    // of at most 12 bytes, zero-padded and read as two big-endian words with
    // its length in the lowest byte, sorts the same way (where the padding
    // makes two names equal, one is the other with NULs after it, and the
    // shorter comes first), and the sort then never reads a node.
    struct Key {
      uint64_t high;
      uint64_t low;
      const CountNode* node;
    };
    std::vector<Key> keys;
    keys.reserve(store.nodes.size());
    for (const CountNode& node : store.nodes) {
      unsigned char bytes[16] = {};
      const size_t length = std::min(node.FileName.size(), kNameMax);
      if (length > 0) std::memcpy(bytes, node.FileName.data(), length);
      uint64_t high = 0;
      uint64_t low = 0;
      for (int i = 0; i < 8; ++i) high = high << 8 | bytes[i];
      for (int i = 8; i < 16; ++i) low = low << 8 | bytes[i];
      keys.push_back(Key{high, low | length, &node});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      return a.high != b.high ? a.high < b.high : a.low < b.low;
    });
    store.ordered.clear();
    store.ordered.reserve(keys.size());
    for (const Key& key : keys) store.ordered.push_back(key.node);
    store.ordered_valid = true;
  }
  return store.ordered;
}

void CountStoreOutOfMemory() {
  ConsoleWriteLine();
  ConsoleWrite("\x07");
  ConsoleError("Need more memory to process your DOWNLOAD.TXT file!");
  ConsoleError("At: ");
  ConsoleWriteLine();
  RestoreCursor();
  EndRun(kExitOutOfMemory);
}

void InstallOutOfMemoryHandler() {
  if (store.handler_installed) return;
  if (reserve == nullptr) reserve = new (std::nothrow) char[kReserveBytes];
  handler_thread = std::this_thread::get_id();
  other_thread_out_of_memory.store(false);
  store.previous_handler = std::set_new_handler(OnFailedAllocation);
  store.handler_installed = true;
}

void RemoveOutOfMemoryHandler() {
  if (!store.handler_installed) return;
  std::set_new_handler(store.previous_handler);
  store.previous_handler = nullptr;
  store.handler_installed = false;
  delete[] reserve;
  reserve = nullptr;
}

bool CountingThreadOutOfMemory() {
  return other_thread_out_of_memory.load();
}

void EndRunForThreadOutOfMemory() {
  // As on a failure of this thread: the reserve given up, so that the
  // message can be written, and no second call of the handler.
  delete[] reserve;
  reserve = nullptr;
  std::set_new_handler(nullptr);
  CountStoreOutOfMemory();
}

void SetOutOfMemoryStopHook(void (*stop_others)()) {
  stop_other_threads = stop_others;
}

void CountStoreFailAfterNodes(int n) {
  store.fail_after_nodes = n;
}

void ResetCountStore() {
  RemoveOutOfMemoryHandler();
  store.nodes.clear();
  store.node_entries.clear();
  store.entries.clear();
  store.entries.shrink_to_fit();
  store.index = NameTable<NameIndexSlot>{};
  store.nodes_stale = false;
  store.disk_files_seen = 0;
  store.disk_files_data = nullptr;
  store.disk_generation = 0;
  store.ordered.clear();
  store.ordered_valid = true;
  store.fail_after_nodes = -1;
  recent = RecentWindowState{};
  memory_row.valid = false;
}
