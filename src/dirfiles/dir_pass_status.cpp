#include "dirfiles/dir_pass_status.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "base/numbers.h"
#include "base/text.h"
#include "bbs/board_layout.h"
#include "console/console.h"
#include "dirfiles/dir_rewrite.h"
#include "run/run_state.h"

namespace {

constexpr double kSecondsShown = 59.0;
constexpr size_t kShownNameMax = 12;

// The rows drawn from the DIR file and the conference alone.
constexpr int kSteadyRows[] = {3, 4, 11, 12, 14, 15, 16, 17, 18, 21};
constexpr size_t kSteadyRowCount = sizeof kSteadyRows / sizeof kSteadyRows[0];

// What the steady rows showed after their last drawing, and the texts they
// were drawn from.
struct SteadyRows {
  bool valid = false;
  std::string dir_path;
  std::string description;
  std::string conference;
  ScreenCell cells[kSteadyRowCount][kScreenColumns];
};
SteadyRows g_steady;

// The characters of the path after its last "\" or "/".
std::string_view LastComponent(std::string_view path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

void DrawAbortHint() {
  GoToXY(1, 21);
  TextColor(15);
  ConsoleWrite("Press ");
  TextColor(140);
  TextBackground(1);
  ConsoleWrite("<ESC>");
  TextColor(15);
  TextBackground(0);
  ConsoleWriteLine(" to Abort");
}

void DrawElapsedTime() {
  GoToXY(1, 22);
  TextColor(10);
  ConsoleWrite("Elapsed Time : ");
  TextColor(15);
  if (DriverProgress.ElapsedSeconds <= kSecondsShown) {
    ConsoleWrite(std::to_string(std::lround(DriverProgress.ElapsedSeconds)) + " Seconds");
  } else {
    ConsoleWrite(RealText(DirPass.ElapsedMinutes, 5, 2) + " Min(s)");
  }
  ClearToEndOfLine();
}

void DrawEntriesUpdated(const DirFileState& state) {
  GoToXY(1, 23);
  TextColor(11);
  ConsoleWrite("Updated (");
  TextColor(13);
  ConsoleWrite(WordText(DirPass.FileEntriesUpdated));
  TextColor(11);
  ConsoleWrite(") Entries in file -> ");
  TextColor(15);
  ConsoleWrite(Cut(LastComponent(state.dir_path), kShownNameMax));
  ClearToEndOfLine();
  GoToXY(46, 23);
  TextColor(11);
  ConsoleWrite("Total Dir Entries Updated : ");
  TextColor(13);
  ConsoleWrite(PadLeft(WordText(DirPass.TotalEntriesUpdated), 4));
}

void DrawDirFileAndConference(const DirFileState& state) {
  GoToXY(1, 14);
  TextColor(4);
  ConsoleWrite("Current Dir File: ");
  ClearToEndOfLine();
  TextColor(15);
  ConsoleWriteLine(state.description);

  GoToXY(1, 15);
  TextColor(10);
  ConsoleWrite("Current Conference: ");
  TextColor(15);
  ConsoleWrite(ConferenceInfo.ConferenceName);
  ClearToEndOfLine();
  for (int row = 16; row <= 18; ++row) {
    GoToXY(1, row);
    ClearToEndOfLine();
  }
}

void DrawListingHeader() {
  GoToXY(1, 3);
  TextColor(6);
  ConsoleWriteLine("Filename      Size     Date     File Description");

  std::string rule(kScreenColumns, '\xDF');
  rule[13] = rule[22] = rule[31] = ' ';
  GoToXY(1, 4);
  TextColor(15);
  ConsoleWriteLine(rule);
}

void DrawReading(const DirFileState& state) {
  GoToXY(1, 11);
  TextColor(2);
  ConsoleWrite("Last File Action");
  ClearToEndOfLine();

  GoToXY(1, 12);
  TextColor(14);
  ConsoleWrite("Reading  : ");
  TextColor(15);
  ConsoleWrite(FitOnRow(state.dir_path));
  ClearToEndOfLine();
}

void DrawFilesLeft() {
  GoToXY(1, 13);
  TextColor(14);
  ConsoleWrite("# of Files Left to Match: ");
  TextColor(15);
  ConsoleWrite(IntText(DirPass.FilesLeftToMatch));
  ClearToEndOfLine();
}

void DrawSearchedName(const DirFileState& state) {
  GoToXY(1, 1);
  TextColor(10);
  ConsoleWrite("Scanning work file for Match to: ");
  ClearToEndOfLine();
  TextColor(15);
  RestoreCursor();
  ConsoleWrite(state.current_name);
  HideCursor();
}

bool WholeScreenWindow() {
  const ScreenState& s = Screen();
  return s.window_left == 1 && s.window_top == 1 && s.window_right == kScreenColumns &&
         s.window_bottom == kScreenRows;
}

// True when each steady text stays inside its own row, so drawing one row
// never touches another (the path is cut to its row).
bool SteadyTextsFit(const DirFileState& state) {
  return 18 + state.description.size() < kScreenColumns &&
         20 + ConferenceInfo.ConferenceName.size() < kScreenColumns;
}

// True when drawing the steady rows again would change nothing: they were
// drawn from the same texts, nothing has written over them since, and the
// window is the one they were drawn in.
bool SteadyRowsCurrent(const DirFileState& state) {
  if (!g_steady.valid || !WholeScreenWindow() || !SteadyTextsFit(state)) return false;
  if (g_steady.dir_path != state.dir_path || g_steady.description != state.description ||
      g_steady.conference != ConferenceInfo.ConferenceName) {
    return false;
  }
  const ScreenState& s = Screen();
  for (size_t i = 0; i < kSteadyRowCount; ++i) {
    if (std::memcmp(g_steady.cells[i], s.cells[kSteadyRows[i] - 1], sizeof g_steady.cells[i]) !=
        0) {
      return false;
    }
  }
  return true;
}

void RememberSteadyRows(const DirFileState& state) {
  g_steady.valid = WholeScreenWindow() && SteadyTextsFit(state);
  if (!g_steady.valid) return;
  g_steady.dir_path = state.dir_path;
  g_steady.description = state.description;
  g_steady.conference = ConferenceInfo.ConferenceName;
  const ScreenState& s = Screen();
  for (size_t i = 0; i < kSteadyRowCount; ++i) {
    std::memcpy(g_steady.cells[i], s.cells[kSteadyRows[i] - 1], sizeof g_steady.cells[i]);
  }
}

}  // namespace

void ShowDirPassStatus() {
  const DirFileState& state = CurrentDirFile;
  TextBackground(0);
  if (SteadyRowsCurrent(state)) {
    // Every row below is self-contained, so the order of drawing is free;
    // the searched name comes last, as in the full drawing, for the cursor.
    DrawElapsedTime();
    DrawEntriesUpdated(state);
    DrawFilesLeft();
    DrawSearchedName(state);
    return;
  }
  DrawAbortHint();
  DrawElapsedTime();
  DrawEntriesUpdated(state);
  DrawDirFileAndConference(state);
  DrawListingHeader();
  DrawReading(state);
  DrawFilesLeft();
  DrawSearchedName(state);
  RememberSteadyRows(state);
}
