#include "core/run_state.h"

#include "bbs/board_layout.h"
#include "console/console.h"

RunConfiguration RunConfig;
std::vector<std::string> ConferenceList;
DiskFileTable DiskFileList;
DriverState Driver;
DirPassCounters DirPass;
RunTallies RunTally;

void AddDiskFile(const std::string& name, const std::string& disk_date) {
  DiskFileList.entries.push_back(DiskFileEntry{name, disk_date});
  DiskFileList.latest[name] = DiskFileList.entries.size() - 1;
}

const DiskFileEntry* FindDiskFile(const std::string& name) {
  auto it = DiskFileList.latest.find(name);
  if (it == DiskFileList.latest.end()) return nullptr;
  return &DiskFileList.entries[it->second];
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
