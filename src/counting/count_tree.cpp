#include "counting/count_tree.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstring>
#include <deque>

#include "console/console.h"
#include "core/end_run.h"
#include "core/exit_codes.h"
#include "core/name_hash.h"
#include "core/numbers.h"
#include "core/run_state.h"
#include "core/run_summary.h"
#include "core/text.h"
#include "host/memory.h"

namespace {

constexpr size_t kNameMax = 12;

// One slot of the name index: the name itself (at most 12 characters, kept
// here so that a lookup touches one slot, not a node, until it matches) and
// what the name leads to. Open addressing with linear probing over a table
// whose size is a power of two; nothing is ever removed but by a reset.
struct NameSlot {
  char name[kNameMax];
  uint8_t length;
  uint8_t state;  // kEmpty, kCounted (index is a node), kNotOnDisk
  // kCounted: the node's position in `nodes`; kNotOnDisk: the generation of
  // the download folder list the answer was given for.
  uint32_t index;
};
constexpr uint8_t kEmpty = 0;
constexpr uint8_t kCounted = 1;
constexpr uint8_t kNotOnDisk = 2;  // looked up once: in no download folder

struct CountTreeState {
  // The nodes in the order they were added; a deque never moves a node.
  std::deque<CountNode> nodes;
  std::vector<NameSlot> slots;  // empty until the first name
  size_t used_slots = 0;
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
CountTreeState tree;

bool SlotHolds(const NameSlot& slot, std::string_view name) {
  // An empty name may have no data at all: nothing to compare.
  return slot.length == name.size() &&
         (name.empty() || std::memcmp(slot.name, name.data(), name.size()) == 0);
}

// The slot of `name` (at most 12 characters), or the empty slot where it
// belongs.
NameSlot* FindSlot(std::string_view name) {
  const size_t mask = tree.slots.size() - 1;
  size_t at = static_cast<size_t>(ShortNameHash(name)) & mask;
  while (true) {
    NameSlot& slot = tree.slots[at];
    if (slot.state == kEmpty || SlotHolds(slot, name)) return &slot;
    at = (at + 1) & mask;
  }
}

void GrowSlots() {
  std::vector<NameSlot> old = std::move(tree.slots);
  tree.slots.assign(old.empty() ? 1024 : old.size() * 2, NameSlot{});
  for (const NameSlot& slot : old) {
    if (slot.state != kEmpty) *FindSlot(std::string_view(slot.name, slot.length)) = slot;
  }
}

// A slot for `name` that is not yet in the index, filled with the name.
NameSlot* NewSlot(std::string_view name) {
  // At most half full, so that probes stay short.
  if ((tree.used_slots + 1) * 2 > tree.slots.size()) GrowSlots();
  NameSlot* slot = FindSlot(name);
  if (!name.empty()) std::memcpy(slot->name, name.data(), name.size());
  slot->length = static_cast<uint8_t>(name.size());
  ++tree.used_slots;
  return slot;
}

// Memory held back while the log is read and given up when an allocation
// fails, so that the memory message and the end of the run can still allocate.
char* reserve = nullptr;
constexpr size_t kReserveBytes = 256 * 1024;

void OnFailedAllocation() {
  delete[] reserve;
  reserve = nullptr;
  // A second failure while the message is written ends in std::bad_alloc
  // instead of calling this handler again.
  std::set_new_handler(nullptr);
  CountTreeOutOfMemory();
}

// The "Memory Available" line of the download pass's status window.
void ShowMemoryAvailable() {
  GoToXY(2, 2);
  TextColor(10);
  ConsoleWrite("Memory Available: ");
  TextColor(15);
  // The figure changes a few times a second at most: formatted only then.
  static int64_t shown_bytes = -1;
  static std::string shown_text;
  const int64_t bytes = HostMemoryAvailable();
  if (bytes != shown_bytes) {
    shown_text = GroupedNumber(static_cast<double>(bytes), 7, 0);
    shown_bytes = bytes;
  }
  ConsoleWrite(shown_text);
  ConsoleWriteLine(" Bytes");
}

}  // namespace

void AddDownload(std::string_view date, std::string_view time, std::string_view name, int count) {
  date = date.substr(0, 16);
  time = time.substr(0, 5);
  name = name.substr(0, kNameMax);

  NameSlot* slot = tree.slots.empty() ? nullptr : FindSlot(name);
  if (slot != nullptr && slot->state == kCounted) {
    CountNode& node = tree.nodes[slot->index];
    node.LastDate.assign(date);
    node.LastTime.assign(time);
    if (count > 0) {
      node.Count = static_cast<uint16_t>(std::min<int64_t>(65535, int64_t{node.Count} + count));
      ++RunTally.DownloadsCounted;
    }
    return;
  }
  // Files are only ever added to the list: a change of its size (or of where
  // it lies) starts a new generation, in which no earlier answer holds.
  if (tree.disk_files_seen != DiskFileList.entries.size() ||
      tree.disk_files_data != DiskFileList.entries.data()) {
    tree.disk_files_seen = DiskFileList.entries.size();
    tree.disk_files_data = DiskFileList.entries.data();
    ++tree.disk_generation;
  }
  if (slot != nullptr && slot->state == kNotOnDisk && slot->index == tree.disk_generation) return;

  const std::string key(name);
  const DiskFileEntry* entry = FindDiskFile(key);
  if (entry == nullptr) {
    // Not in a download folder: not counted, and not looked up again while
    // the list of download folder files stays as it is.
    if (slot == nullptr || slot->state == kEmpty) {
      slot = NewSlot(name);
      TallyNameNotOnDisk(name);
    }
    slot->state = kNotOnDisk;
    slot->index = tree.disk_generation;
    return;
  }

  ShowMemoryAvailable();
  if (tree.fail_after_nodes >= 0 &&
      static_cast<int64_t>(tree.nodes.size()) >= tree.fail_after_nodes) {
    CountTreeOutOfMemory();
  }

  CountNode& node = tree.nodes.emplace_back();
  node.LastDate.assign(date);
  node.LastTime.assign(time);
  node.FileName = key;
  node.Count = static_cast<uint16_t>(std::clamp(count, 0, 65535));
  node.DiskDate = Cut(entry->DiskDate, 8);
  node.OnDisk = true;
  if (count > 0) ++RunTally.DownloadsCounted;
  const bool was_not_on_disk = slot != nullptr && slot->state == kNotOnDisk;
  if (was_not_on_disk) UntallyNameNotOnDisk(name);
  NameSlot* added = was_not_on_disk ? slot : NewSlot(name);
  added->state = kCounted;
  added->index = static_cast<uint32_t>(tree.nodes.size() - 1);
  tree.ordered_valid = false;
}

const CountNode* FindCountNode(std::string_view name) {
  if (tree.slots.empty() || name.size() > kNameMax) return nullptr;
  const NameSlot* slot = FindSlot(name);
  return slot->state == kCounted ? &tree.nodes[slot->index] : nullptr;
}

size_t CountTreeSize() {
  return tree.nodes.size();
}

std::vector<const CountNode*> CountTreeInOrder() {
  if (!tree.ordered_valid) {
    tree.ordered.clear();
    tree.ordered.reserve(tree.nodes.size());
    for (const CountNode& node : tree.nodes) tree.ordered.push_back(&node);
    // std::string compares its bytes as unsigned characters, a prefix first:
    // exactly the order of names the database and its search rely on.
    std::sort(tree.ordered.begin(), tree.ordered.end(),
              [](const CountNode* a, const CountNode* b) { return a->FileName < b->FileName; });
    tree.ordered_valid = true;
  }
  return tree.ordered;
}

void CountTreeOutOfMemory() {
  ConsoleWriteLine();
  ConsoleWrite("\x07");
  ConsoleMessage("Need more memory to process your DOWNLOAD.TXT file!");
  ConsoleMessage("At: ");
  ConsoleWriteLine();
  RestoreCursor();
  EndRun(kExitOutOfMemory);
}

void InstallOutOfMemoryHandler() {
  if (tree.handler_installed) return;
  if (reserve == nullptr) reserve = new (std::nothrow) char[kReserveBytes];
  tree.previous_handler = std::set_new_handler(OnFailedAllocation);
  tree.handler_installed = true;
}

void RemoveOutOfMemoryHandler() {
  if (!tree.handler_installed) return;
  std::set_new_handler(tree.previous_handler);
  tree.previous_handler = nullptr;
  tree.handler_installed = false;
  delete[] reserve;
  reserve = nullptr;
}

void CountTreeFailAfterNodes(int n) {
  tree.fail_after_nodes = n;
}

void ResetCountTree() {
  RemoveOutOfMemoryHandler();
  tree.nodes.clear();
  tree.slots.clear();
  tree.slots.shrink_to_fit();
  tree.used_slots = 0;
  tree.disk_files_seen = 0;
  tree.disk_files_data = nullptr;
  tree.disk_generation = 0;
  tree.ordered.clear();
  tree.ordered_valid = true;
  tree.fail_after_nodes = -1;
}
