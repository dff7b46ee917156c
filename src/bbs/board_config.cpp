#include "bbs/board_config.h"

#include <string>

#include "base/text.h"
#include "bbs/board_layout.h"
#include "console/console.h"
#include "fileio/file_names.h"
#include "fileio/runtime_error.h"
#include "fileio/text_file.h"
#include "run/end_run.h"
#include "run/exit_codes.h"
#include "run/run_state.h"

namespace {

constexpr size_t kBoardNameMax = 80;

// A path as the line gives it: whole, trailing blanks removed.
std::string PathOfLine(std::string line) {
  return TrimTrailingBlanks(line);
}

// Stops the run when the configuration named no main configuration file.
[[noreturn]] void StopWithoutBoardFile() {
  TextColor(140);
  ConsoleWrite("\a");
  ConsoleError(
      "No PCB line in the configuration file: the board's main configuration file is not "
      "known.");
  RestoreCursor();
  EndRun(kExitBoardLayout);
}

}  // namespace

void RequireBoardLine(int number, const std::string& value, std::string_view what) {
  const bool missing = value == std::string(1, kCtrlZ);
  if (!missing && !TrimTrailing(value).empty()) return;
  TextColor(140);
  ConsoleWrite("\a");
  ConsoleError(FileAndPath(RunConfig.BbsConfigPath) + ": line " + std::to_string(number) + " (" +
               std::string(what) + ") is " +
               (missing ? "missing: the file ends before it" : "empty"));
  RestoreCursor();
  EndRun(kExitBoardLayout);
}

void ReadBoardConfiguration() {
  const std::string& path = RunConfig.BbsConfigPath;
  if (TrimTrailing(path).empty()) StopWithoutBoardFile();

  TextFileRecord file;
  AssignStandard(&file, path);
  TextReset(&file);
  const int code = TextResult(&file);
  if (code != 0) RunTimeError(code, path);

  // Reading the lines in one pass gives what reading the file again from its
  // start for each wanted line gives: the same lines, numbered the same way,
  // and the Ctrl-Z line for every line past the end.
  std::string line;
  for (int number = 1; number <= kBoardNameLine; ++number) {
    ReadLineWhole(&file, &line);
    switch (number) {
      case kCallerLogLine:
        RunConfig.CallerLogPath = PathOfLine(line);
        break;
      case kConferenceFileLine:
        RunConfig.ConferenceFileBase = PathOfLine(line);
        break;
      case kDownloadLogLine:
        RunConfig.DownloadLogPath = PathOfLine(line);
        break;
      case kBoardNameLine:
        RunConfig.BoardName = Cut(line, kBoardNameMax);
        break;
      default:
        break;
    }
  }
  TextClose(&file);
  TextResult(&file);
}
