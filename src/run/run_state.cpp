/*
 * Defines the run-wide globals and a few small readers of them; ResetRunState puts each global
 * back to its defaults.
 */
#include "run/run_state.h"

#include <utility>

#include "base/name_hash.h"
#include "console/console.h"
#include "host/host_file.h"
#include "run/end_run.h"

RunConfiguration RunConfig;
std::vector<std::string> ConferenceList;
DriverState DriverProgress;
DirPassCounters DirPass;
RunTallies RunTally;

const std::string& ConfigFileName() {
  return RunConfig.ConfigFile.empty() ? RunConfig.ConfigPath : RunConfig.ConfigFile;
}

void ResetRunState() {
  RunConfig = RunConfiguration{};
  ConferenceList.clear();
  DriverProgress = DriverState{};
  DirPass = DirPassCounters{};
  RunTally = RunTallies{};
  // The end steps are cleared first, then the run end is installed again, as for a fresh run.
  ResetEndSteps();
  InstallRunEnd();
}

int RecentWindowDays() {
  constexpr int kDefaultRecentDays = 30;
  // Example: RECENT_DAYS 90 with neither output set gives 0; RECENT_BLT set and no RECENT_DAYS
  // gives 30.
  if (RunConfig.RecentBulletinPath.empty() && RunConfig.HtmlPath.empty()) return 0;
  return RunConfig.RecentDays != 0 ? RunConfig.RecentDays : kDefaultRecentDays;
}

std::string PreviewWording(std::string_view real, std::string_view preview) {
  return std::string(RunConfig.Preview ? preview : real);
}
