/*
 * Feeds the run summary's counters in RunTally from what the passes meet.
 */
#include "run/run_tally.h"

#include <algorithm>

#include "host/host_file.h"
#include "run/run_state.h"

void TallyNameNotOnDisk(std::string_view name) {
  if (name.empty()) return;
  ++RunTally.NamesNotOnDisk;
  // Only the first ten names are kept, while the count goes on.
  if (RunTally.FirstNamesNotOnDisk.size() < kSummaryNamesShown) {
    RunTally.FirstNamesNotOnDisk.emplace_back(name);
  }
}

void UntallyNameNotOnDisk(std::string_view name) {
  if (name.empty()) return;
  --RunTally.NamesNotOnDisk;
  std::vector<std::string>& first = RunTally.FirstNamesNotOnDisk;
  const auto it = std::find(first.begin(), first.end(), name);
  if (it != first.end()) first.erase(it);
}

void TallyDirFileStart(const std::string& dir_path) {
  std::string host_path;
  // A path that cannot be resolved is keyed as it was given.
  if (HostResolvePath(dir_path, &host_path) != kDosOk) host_path = dir_path;
  // Numbers start at 1, in order of first sight. try_emplace keeps the number of a path already
  // met, so reading DIR1, DIR2 and then DIR1 again gives 1, 2, 1.
  const uint32_t next = static_cast<uint32_t>(RunTally.DirFileNumbers.size() + 1);
  RunTally.CurrentDirFile = RunTally.DirFileNumbers.try_emplace(host_path, next).first->second;
}

void TallyListedName(std::string_view name) {
  NoteListedName(&RunTally.ListedNameTally, name, RunTally.CurrentDirFile);
}

void PrefetchListedNameTally(std::string_view name) {
  PrefetchListedName(RunTally.ListedNameTally, name);
}
