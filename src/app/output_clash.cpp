/*
 * Stops the run when an output path names the same file as another output or as an input the run
 * reads. Outputs() collects only the output paths that are set. Each check compares them through
 * HostSameFile, and on the first clash StopOnClash prints both names and ends the run, so later
 * pairs are never looked at.
 */
#include "app/output_clash.h"

#include <string>
#include <vector>

#include "base/numbers.h"
#include "bbs/board_layout.h"
#include "bbs/conference.h"
#include "bbs/directory_list.h"
#include "console/console.h"
#include "host/file_identity.h"
#include "run/end_run.h"
#include "run/exit_codes.h"
#include "run/run_state.h"

namespace {

// A file of the run: what it is to the sysop, and its name.
struct NamedFile {
  std::string role;
  std::string name;
};

// The order here decides which of two clashing outputs counts as the earlier one in the message.
std::vector<NamedFile> Outputs() {
  std::vector<NamedFile> outputs;
  if (!RunConfig.OutFile.empty()) outputs.push_back({"OUTFILE", RunConfig.OutFile});
  if (!RunConfig.BulletinPath.empty()) outputs.push_back({"BLT", RunConfig.BulletinPath});
  if (!RunConfig.RecentBulletinPath.empty()) {
    outputs.push_back({"RECENT_BLT", RunConfig.RecentBulletinPath});
  }
  if (!RunConfig.HtmlPath.empty()) outputs.push_back({"HTML", RunConfig.HtmlPath});
  return outputs;
}

// Ends the process through EndRun with kExitBoardLayout after restoring the cursor, so no caller
// continues past a clash.
[[noreturn]] void StopOnClash(const NamedFile& output, const NamedFile& input) {
  TextColor(140);
  ConsoleWrite("\a");
  ConsoleError(output.role + " " + output.name + " is the same file as " + input.role + " " +
               input.name + ": nothing written.");
  RestoreCursor();
  EndRun(kExitBoardLayout);
}

void RefuseAgainst(const std::vector<NamedFile>& inputs) {
  for (const NamedFile& output : Outputs()) {
    for (const NamedFile& input : inputs) {
      if (HostSameFile(output.name, input.name)) StopOnClash(output, input);
    }
  }
}

}  // namespace

void RefuseOutputClashes() {
  std::vector<NamedFile> inputs = {
      {"the configuration file", RunConfig.ConfigPath},
      {"PCBOARD.DAT", RunConfig.BbsConfigPath},
      {"the conference file", ConferenceFilePath()},
      {"the download log", RunConfig.DownloadLogPath},
  };
  if (RunConfig.CallerLog) inputs.push_back({"the caller log", RunConfig.CallerLogPath});
  const std::vector<NamedFile> outputs = Outputs();
  // Each unordered pair of outputs is compared once; if BLT and HTML name one file, the message
  // reads HTML ... is the same file as BLT ....
  for (size_t later = 1; later < outputs.size(); ++later) {
    for (size_t earlier = 0; earlier < later; ++earlier) {
      if (HostSameFile(outputs[earlier].name, outputs[later].name)) {
        StopOnClash(outputs[later], outputs[earlier]);
      }
    }
  }
  RefuseAgainst(inputs);
}

void RefuseConferenceOutputClashes() {
  std::vector<NamedFile> inputs = {{"the directory list", ConferenceInfo.DirListPath}};
  for (const DirListEntry& entry : DirectoryList) inputs.push_back({"the DIR file", entry.Path});
  RefuseAgainst(inputs);
}

void RefuseLaterConferenceClashes() {
  for (size_t i = static_cast<size_t>(DriverProgress.ConferenceIndex) + 1;
       i < ConferenceList.size(); ++i) {
    // The digits of the CONFS entry give the number of the conference whose record is read.
    const uint16_t number = static_cast<uint16_t>(DigitsValueShort(ConferenceList[i]));
    ConferenceFields fields;
    ReadConferenceRecord(number, &fields);
    // A conference without a directory list has no directory files to compare against here.
    if (fields.DirListPath.empty()) continue;
    std::vector<NamedFile> inputs = {{"the directory list", fields.DirListPath}};
    for (const std::string& path : PeekDirFilePaths(fields.DirListPath)) {
      inputs.push_back({"the DIR file", path});
    }
    inputs.push_back({"the DIR file", fields.UploadDirFile});
    RefuseAgainst(inputs);
  }
}
