/*
 * Holds the run's global state and an index of download-folder files by name. AddDiskFile appends
 * every file to `entries`, and a linear-probing table keeps, for each name, the 1-based position
 * of its newest entry. FindDiskFile answers that newest entry. ResetRunState returns every global
 * and the board layout to their defaults.
 */
#include "core/run_state.h"

#include "bbs/board_layout.h"
#include "console/console.h"
#include "core/name_hash.h"

RunConfiguration RunConfig;
std::vector<std::string> ConferenceList;
DiskFileTable DiskFileList;
DriverState Driver;
DirPassCounters DirPass;
RunTallies RunTally;

namespace {

// The index slot of `name`: the one holding it, or the empty one where it
// belongs. The index must not be empty.
uint32_t* DiskFileSlot(std::string_view name) {
  DiskFileTable& t = DiskFileList;
  // The table size is always a power of two (1024, then doubled), so masking wraps the probe.
  const size_t mask = t.latest.size() - 1;
  size_t at = static_cast<size_t>(ShortNameHash(name)) & mask;
  while (true) {
    uint32_t* slot = &t.latest[at];
    // Zero marks an empty slot, which is why positions are stored 1-based.
    if (*slot == 0 || t.entries[*slot - 1].Name == name) return slot;
    at = (at + 1) & mask;
  }
}

void GrowDiskFileIndex() {
  DiskFileTable& t = DiskFileList;
  std::vector<uint32_t> old = std::move(t.latest);
  t.latest.assign(old.empty() ? 1024 : old.size() * 2, 0);
  for (uint32_t position : old) {
    if (position != 0) *DiskFileSlot(t.entries[position - 1].Name) = position;
  }
}

}  // namespace

void AddDiskFile(const std::string& name, const std::string& disk_date) {
  DiskFileTable& t = DiskFileList;
  t.entries.push_back(DiskFileEntry{name, disk_date});
  // Keeps the table at most half full, so a probe always reaches an empty slot. For example, with
  // 512 names in 1024 slots, (512+1)*2 > 1024 doubles it to 2048.
  if ((t.names + 1) * 2 > t.latest.size()) GrowDiskFileIndex();
  uint32_t* slot = DiskFileSlot(name);
  // A repeated name reuses its slot, so the slot now points at the newest entry.
  if (*slot == 0) ++t.names;
  *slot = static_cast<uint32_t>(t.entries.size());
}

const DiskFileEntry* FindDiskFile(std::string_view name) {
  // An empty index would make the mask wrap, so the lookup is skipped.
  if (DiskFileList.latest.empty()) return nullptr;
  const uint32_t position = *DiskFileSlot(name);
  return position == 0 ? nullptr : &DiskFileList.entries[position - 1];
}

void ResetRunState() {
  RunConfig = RunConfiguration{};
  ConferenceList.clear();
  DiskFileList = DiskFileTable{};
  Driver = DriverState{};
  DirPass = DirPassCounters{};
  RunTally = RunTallies{};
  ResetBoardLayout();
}
