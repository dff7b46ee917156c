#include "app/confirm_strip.h"

#include <memory>
#include <string_view>

#include "console/console.h"
#include "host/stop_signal.h"
#include "run/end_run.h"
#include "run/run_state.h"

namespace {

constexpr std::string_view kWarning = "Warning:  You are about to strip out the DOWNLOAD Count!";
constexpr std::string_view kPrompt = "Do you Wish to [C]ontinue, [W]ithout Stripping, [Q]uit ? ";

// One tone of the alarm. Without a display (plain mode) the wait is skipped.
void AlarmTone(int ms) {
  Sound(1000);
  Delay(ms);
  NoSound();
}

}  // namespace

bool StripAnswerForKey(int key, StripAnswer* answer) {
  switch (key) {
    case 'C':
    case 'c':
      *answer = StripAnswer::kContinue;
      return true;
    case 'W':
    case 'w':
      *answer = StripAnswer::kWithout;
      return true;
    case 'Q':
    case 'q':
    case -1:
      *answer = StripAnswer::kQuit;
      return true;
    default:
      return false;
  }
}

void ConfirmStrip() {
  std::unique_ptr<SavedArea> saved;
  const bool have_saved = SaveScreenArea(1, 1, kScreenColumns, kScreenRows, true, &saved);

  AlarmTone(305);
  AlarmTone(305);
  AlarmTone(310);
  Chime(60);

  WriteAt(5, 5, kWarning, 14, 0);
  WriteAt(5, 6, kPrompt, 15, 0);
  ConsoleLogKept(kWarning);  // a question is printed even in a quiet log
  ConsoleLogKept(kPrompt);
  ConsolePresent();

  StripAnswer answer = StripAnswer::kQuit;
  int key = 0;
  do {
    key = ReadKey();
    if (StopSignal() != 0) {
      // Stopped at the prompt: nothing has been changed.
      RestoreCursor();
      EndRun(StopExitCode(StopSignal()));
    }
  } while (!StripAnswerForKey(key, &answer));

  switch (answer) {
    case StripAnswer::kContinue:
      ConsoleLog("Answer: [C]ontinue -- the download tags will be stripped");
      if (have_saved) RestoreScreenArea(1, 1, kScreenColumns, kScreenRows, true, &saved);
      return;
    case StripAnswer::kWithout:
      ConsoleLog("Answer: [W]ithout Stripping -- the download tags will be written");
      RunConfig.StripCounts = false;
      if (have_saved) RestoreScreenArea(1, 1, kScreenColumns, kScreenRows, true, &saved);
      return;
    case StripAnswer::kQuit:
      ConsoleLog(key == -1 ? "Answer: [Q]uit (end of input) -- nothing is changed"
                           : "Answer: [Q]uit -- nothing is changed");
      // Quitting leaves the DIR files and the database file as they are.
      DriverProgress.StripQuit = true;
      RestoreCursor();
      EndRun(0);
  }
}
