/*
 * Builds the bytes of four small board files from a BoardPlan, the BoardLayout and the options.
 * Every line goes through AppendLine, so each ends in CR LF. Paths go through WrittenPath, so
 * every file follows the chosen path style. Only CallerLogText draws random numbers.
 */
#include "mkboard/text_files.h"

#include <vector>

#include "mkboard/rng.h"
#include "mkboard/text_util.h"

namespace {

// Filler paths for the filler lines of the main configuration file, used in turn and started again
// after the last.
const char* const kDatPaths[] = {
    "GEN/BLT.LST",      "MAIN/USERS",     "MAIN/USERS.INF", "GEN/NEWS",          "GEN/WELCOME",
    "GEN/NEWUSER",      "GEN/CLOSED",     "GEN/INTRO",      "GEN/LOGOFF",        "MAIN/PCBTEXT",
    "MAIN/PCBPROT.DAT", "MAIN/CMD.LST",   "GEN/SCRIPT.LST", "MAIN/DOORS.LST",    "MAIN/PWRD",
    "GEN/TCAN",         "GEN/FSEC",       "GEN/UPSEC",      "MAIN/ALLFILES.LST", "MAIN/MSGS",
    "GEN/CHAT",         "MAIN/COLOR.DEF", "GEN/BRDM",       "HELP/HLPA",         "WORK/TMP"};

// Filler numbers for the same lines, also taken in turn.
const char* const kDatNumbers[] = {"38400", "60",   "10", "3",   "255", "110", "1",   "20",
                                   "5",     "1024", "2",  "100", "30",  "15",  "9600"};

}  // namespace

std::string ConfigFileText(const BoardPlan& plan, const BoardLayout& layout,
                           const BoardOptions& options) {
  std::string out;
  AppendLine(&out, "; QUIBO configuration for " + plan.board_name);
  AppendLine(&out,
             "; mkboard " + options.size_name + " board, seed " + std::to_string(options.seed));
  AppendLine(&out, "");
  AppendLine(&out, "PCB " + WrittenPath(layout, plan.pcboard_dat));
  if (options.caller_log) AppendLine(&out, "CALLERLOG");
  AppendLine(&out, "OUTFILE " + WrittenPath(layout, plan.database));
  AppendLine(&out, "BLT " + WrittenPath(layout, plan.bulletin));
  AppendLine(&out, "; download folders");
  for (const DownloadFolder& folder : plan.folders) {
    AppendLine(&out, "DLFILE " + DownloadFolderValue(folder, layout));
  }
  // One line lists every conference number; conferences 0, 1 and 2 give "CONFS 0 1 2".
  std::string confs = "CONFS";
  for (const Conference& conference : plan.conferences) {
    confs += " " + std::to_string(conference.number);
  }
  AppendLine(&out, confs);
  AppendLine(&out, "BAKS " + options.baks);
  AppendLine(&out, "PIPE " + std::to_string(options.pipe));
  AppendLine(&out, "MIN_DOWNLOAD " + options.min_download);
  AppendLine(&out, "MIN_DLCOUNT " + std::to_string(options.min_dlcount) +
                       "   ; least downloads for a record");
  if (options.has_user_string) AppendLine(&out, "USERSTRING " + options.user_string);
  // Zero means unset, matching the BoardOptions defaults, so these lines appear only when a flag
  // gave 1 or more.
  if (options.recent_days != 0) {
    AppendLine(&out, "RECENT_DAYS " + std::to_string(options.recent_days));
  }
  if (options.recent_top != 0) AppendLine(&out, "RECENT_TOP " + std::to_string(options.recent_top));
  if (options.recent_blt)
    AppendLine(&out, "RECENT_BLT " + WrittenPath(layout, plan.recent_bulletin));
  if (options.html) AppendLine(&out, "HTML " + WrittenPath(layout, plan.web_page));
  return out;
}

std::string PcboardDatText(const BoardPlan& plan, const BoardLayout& layout) {
  // One slot more than the line count, so index i holds line i; slot 0 is never written out.
  std::vector<std::string> lines(kPcboardDatLines + 1);
  size_t next_path = 0;
  size_t next_number = 0;
  for (int i = 1; i <= kPcboardDatLines; ++i) {
    std::string& line = lines[static_cast<size_t>(i)];
    switch (i % 9) {
      case 0:
      case 5:
        line = "-1";
        break;
      case 2:
      case 6: {
        const size_t count = sizeof(kDatPaths) / sizeof(kDatPaths[0]);
        line = WrittenPath(layout, InBoard(layout, kDatPaths[next_path++ % count]));
        break;
      }
      case 3:
      case 7: {
        const size_t count = sizeof(kDatNumbers) / sizeof(kDatNumbers[0]);
        line = kDatNumbers[next_number++ % count];
        break;
      }
      default:
        line = "0";
        break;
    }
  }
  // Fixed lines overwrite the filler after the loop, so the pattern never has to skip them.
  lines[1] = "*** PCBoard Version 15.0 data file ***";
  lines[2] = plan.sysop;
  lines[3] = "";
  lines[kCallerLogLine] = WrittenPath(layout, plan.caller_log);
  lines[kConferenceFileLine] = WrittenPath(layout, plan.conference_base);
  lines[kDownloadLogLine] = WrittenPath(layout, plan.download_log);
  lines[kBoardNameLine] = plan.board_name;
  std::string out;
  for (int i = 1; i <= kPcboardDatLines; ++i) AppendLine(&out, lines[static_cast<size_t>(i)]);
  return out;
}

std::string CallerLogText(const BoardPlan& plan, const BoardOptions& options) {
  // A generator of its own, seeded from the seed, so the log does not shift when other files draw
  // more or fewer numbers.
  Rng rng = MakeRng(options.seed ^ 0xCA11E2ULL);
  const CivilDate yesterday = DateOfDay(DayNumber(options.today) - 1);
  const std::string date = ShortDateText(yesterday);
  std::string out;
  // Visits start between 19:00 and 19:59, and the second comes 20 to 79 minutes later: a first
  // visit at 19:37 is followed by one from 19:57 to 20:56.
  int minute = 19 * 60 + static_cast<int>(RandBelow(&rng, 60));
  for (int visit = 0; visit < 2; ++visit) {
    const std::string caller = PickText(&rng, plan.callers);
    const std::string time = "(" + TwoDigits(minute / 60) + ":" + TwoDigits(minute % 60) + ")";
    AppendLine(&out, PadRight(date + " " + time + " " + caller + " (Node 1)", 62));
    AppendLine(&out, PadRight("      Logged on at 28800 bps", 62));
    AppendLine(&out, PadRight("      Joined conference " + std::to_string(visit), 62));
    // Every visit shows the first planned file, so plan.files must not be empty.
    AppendLine(&out, PadRight("      (D) " + plan.files.front().name, 62));
    AppendLine(&out, PadRight("      Logged off normally", 62));
    AppendLine(&out, std::string(62, '*'));
    minute += 20 + static_cast<int>(RandBelow(&rng, 60));
  }
  return out;
}

// Three fixed lines; only the board name varies.
std::string DirHeaderText(const BoardPlan& plan) {
  std::string out;
  AppendLine(&out, "@X0B   Welcome to the file libraries of " + plan.board_name);
  AppendLine(&out, "@X07   Download with (D)ownload, list new files with (N)ew.");
  AppendLine(&out, "@X07   Please upload what you can; ratios are enforced.");
  return out;
}
