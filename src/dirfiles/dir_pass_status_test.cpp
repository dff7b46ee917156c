#include "dirfiles/dir_pass_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "dirfiles/dir_pass_fixture.h"
#include "support/screen_check.h"

namespace {

// The whole visible state a drawing leaves.
ScreenState Take() {
  return Screen();
}

struct RedrawCase {
  const char* what;
  // Runs between the first drawing and the second.
  std::function<void()> between;
};

class StatusRedrawTest : public DirPassTest, public testing::WithParamInterface<RedrawCase> {};

// A drawing that follows an earlier one must leave the screen exactly as a
// drawing of the same state on the earlier screen from scratch would.
TEST_P(StatusRedrawTest, SecondDrawingEqualsAFullDrawing) {
  CurrentDirFile.dir_path = "C:\\PCB\\MAIN\\DIR1";
  CurrentDirFile.description = "Main uploads";
  CurrentDirFile.current_name = "FIRST.ZIP";
  DirPass.FilesLeftToMatch = 40;
  ShowDirPassStatus();
  // The listing rows a block writes between two drawings.
  GoToXY(1, 5);
  ConsoleWrite("FIRST.ZIP   12345  01-02-93  A file");

  GetParam().between();
  const ScreenState before = Take();
  ShowDirPassStatus();
  const ScreenState redrawn = Take();

  // The same state drawn in full over the same earlier screen: a screen the
  // status display has not seen, so nothing of its rows can be skipped.
  g_console_screen = before;
  const std::string path = CurrentDirFile.dir_path;
  CurrentDirFile.dir_path = "C:\\ELSEWHERE\\DIR9";
  ShowDirPassStatus();
  g_console_screen = before;
  CurrentDirFile.dir_path = path;
  ShowDirPassStatus();
  EXPECT_EQ(ScreenDifference(Screen(), redrawn), "") << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusRedrawTest,
    testing::Values(RedrawCase{"counters and name",
                               [] {
                                 CurrentDirFile.current_name = "SECOND.ARJ";
                                 ++DirPass.FileEntriesUpdated;
                                 ++DirPass.TotalEntriesUpdated;
                                 --DirPass.FilesLeftToMatch;
                               }},
                    RedrawCase{"a long block wrote over the steady rows",
                               [] {
                                 for (int row = 5; row <= 23; ++row) {
                                   GoToXY(1, row);
                                   ConsoleWrite(" | line of a long block");
                                 }
                               }},
                    RedrawCase{"the finished file's action row",
                               [] {
                                 GoToXY(1, 12);
                                 ConsoleWrite("Rewriting: C:\\PCB\\MAIN\\DIR1.$$$");
                               }},
                    RedrawCase{"next DIR file",
                               [] {
                                 CurrentDirFile.dir_path = "C:\\PCB\\MAIN\\DIR2";
                                 CurrentDirFile.description = "Games";
                               }},
                    RedrawCase{"next conference", [] { ConferenceInfo.ConferenceName = "Second"; }},
                    RedrawCase{"a description wider than its row",
                               [] { CurrentDirFile.description = std::string(150, 'd'); }},
                    RedrawCase{"a colour left set", [] { TextColor(0x4E); }},
                    RedrawCase{"a smaller window", [] { SetWindow(1, 10, 80, 20); }},
                    RedrawCase{"more than a minute",
                               [] {
                                 DriverProgress.ElapsedSeconds = 75;
                                 DirPass.ElapsedMinutes = 1.25;
                               }}),
    [](const testing::TestParamInfo<RedrawCase>& param) {
      std::string name;
      for (const char* c = param.param.what; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      }
      return name;
    });

}  // namespace
