#include "run/run_state.h"

#include "bbs/board_layout.h"
#include "console/console.h"

RunConfiguration RunConfig;
std::vector<std::string> ConferenceList;
DriverState Driver;
DirPassCounters DirPass;
RunTallies RunTally;

void ResetRunState() {
  RunConfig = RunConfiguration{};
  ConferenceList.clear();
  Driver = DriverState{};
  DirPass = DirPassCounters{};
  RunTally = RunTallies{};
  ResetBoardLayout();
}
