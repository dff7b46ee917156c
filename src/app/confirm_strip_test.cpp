/*
 * Checks the strip confirmation at two levels: the key-to-answer table on its own, then whole
 * prompts run against the in-memory console with a fake clock. Keys are queued before ConfirmStrip
 * is called, so each case's answer is already waiting. A quit goes through CatchRunEnd, which
 * hands back the exit code so the test can go on checking. Every case resets the console and run
 * state first, because the flags and the screen are shared globals.
 */
#include "app/confirm_strip.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/clock.h"
#include "run/run_state.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

class ConfirmStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Memory mode keeps the screen in a buffer that RowText and CellAt read back. The run state is
    // reset too, because ConfirmStrip changes the shared RunConfig and DriverProgress flags.
    Reset();
    HostUseFakeClock(LocalDateTime{1992, 3, 5, 9, 7, 0, 0});
    // ConfirmStrip is only asked when stripping is on, so each case starts with the flag set and
    // then checks whether W cleared it.
    RunConfig.StripCounts = true;
  }
  void TearDown() override {
    Reset();
    HostUseRealClock();
  }
  static void Reset() {
    ConsoleSetMode(ConsoleMode::kMemory);
    ConsoleSetOutput(nullptr);
    ConsoleSetInput(nullptr);
    ResetScreen();
    ResetRunState();
  }
  static void PushKeys(const std::string& keys) {
    // The cast keeps a byte above 127 positive, so it cannot turn into -1, which ConfirmStrip
    // takes as the end of the input.
    for (char k : keys) PushKey(static_cast<unsigned char>(k));
  }
};

TEST(StripAnswerForKeyTest, KeysAndAnswers) {
  struct Case {
    int key;
    bool answered;
    StripAnswer answer;
  };
  const Case cases[] = {
      {'C', true, StripAnswer::kContinue}, {'c', true, StripAnswer::kContinue},
      {'W', true, StripAnswer::kWithout},  {'w', true, StripAnswer::kWithout},
      {'Q', true, StripAnswer::kQuit},     {'q', true, StripAnswer::kQuit},
      {-1, true, StripAnswer::kQuit},      {'x', false, StripAnswer::kQuit},
      {'\n', false, StripAnswer::kQuit},   {27, false, StripAnswer::kQuit},
      {'Y', false, StripAnswer::kQuit},
  };
  for (const Case& c : cases) {
    StripAnswer answer = StripAnswer::kQuit;
    EXPECT_EQ(StripAnswerForKey(c.key, &answer), c.answered) << c.key;
    if (c.answered) {
      EXPECT_EQ(answer, c.answer) << c.key;
    }
  }
}

TEST_F(ConfirmStripTest, ContinueOrWithoutRestoresTheScreen) {
  struct Case {
    std::string keys;
    bool strip_after;
    const char* answer_line;
  };
  // The second and fourth rows put ignored keys before the answer, among them carriage return and
  // line feed, and the loop must skip them all.
  const Case cases[] = {
      {"c", true, "Answer: [C]ontinue -- the download tags will be stripped"},
      {"xC", true, "Answer: [C]ontinue -- the download tags will be stripped"},
      {"w", false, "Answer: [W]ithout Stripping -- the download tags will be written"},
      {"\r\n?W", false, "Answer: [W]ithout Stripping -- the download tags will be written"},
  };
  for (const Case& c : cases) {
    Reset();
    RunConfig.StripCounts = true;
    WriteAt(1, 5, "row five before the prompt", 7, 1);
    const std::string row5 = RowText(5);
    const std::string row6 = RowText(6);
    PushKeys(c.keys);
    ConfirmStrip();
    EXPECT_EQ(RunConfig.StripCounts, c.strip_after) << c.keys;
    EXPECT_FALSE(DriverProgress.StripQuit);
    EXPECT_EQ(RowText(5), row5) << c.keys;
    EXPECT_EQ(RowText(6), row6) << c.keys;
    // 0x17 is colour 7 on background 1 as written above (1 * 16 + 7), so the restore brings back
    // attributes and not only text.
    EXPECT_EQ(CellAt(1, 5).attribute, 0x17);
    EXPECT_FALSE(KeyPressed()) << "every key up to the answer is taken";
    const std::vector<std::string> expected = {
        "Warning:  You are about to strip out the DOWNLOAD Count!",
        "Do you Wish to [C]ontinue, [W]ithout Stripping, [Q]uit ? ",
        c.answer_line,
    };
    EXPECT_EQ(ConsoleLogLines(), expected) << c.keys;
  }
}

TEST_F(ConfirmStripTest, KeysAfterTheAnswerStayQueued) {
  PushKeys("wq");
  ConfirmStrip();
  EXPECT_FALSE(RunConfig.StripCounts);
  // Only the keys up to the answer are read: after w, the q is still the next key.
  EXPECT_EQ(ReadKey(), 'q');
}

TEST_F(ConfirmStripTest, AlarmSoundsThreeTonesAndAChime) {
  PushKeys("c");
  ConfirmStrip();
  // 305 + 305 + 310 ms of 1000 Hz, then four chime tones of 60 ms.
  EXPECT_GE(HostFakeSleptMs(), 920 + 240);
  // The upper bound allows 100 ms beyond the 1160 ms of sound, so a longer alarm fails here.
  EXPECT_LT(HostFakeSleptMs(), 920 + 240 + 100);
  EXPECT_EQ(SoundFrequency(), 0);
}

// Quitting ends the run with exit code 0 and leaves the database file: the
// run's end deletes it only for a /CLEAR run that was not quit.
TEST_F(ConfirmStripTest, QuitEndsTheRunAndKeepsTheDatabase) {
  char tmpl[] = "/tmp/quibo-confirm-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  const std::string database = root + "/DLCOUNT.DAT";
  // Each key sequence starts with the database written anew. The empty sequence queues no keys at
  // all.
  for (const std::string keys : {"q", "Q", "xq", ""}) {
    { std::ofstream(database, std::ios::binary) << "records"; }
    Reset();
    RunConfig.StripCounts = true;
    RunConfig.OutFile = database;
    PushKeys(keys);
    // An empty queue is the end of the input: it counts as [Q]uit.
    EXPECT_EQ(CatchRunEnd(ConfirmStrip), 0) << keys;
    EXPECT_TRUE(DriverProgress.StripQuit) << keys;
    EXPECT_TRUE(LogMentions("Program Completed Normally")) << keys << "\n" << LogText();
    EXPECT_TRUE(std::filesystem::exists(database)) << keys;
  }
  std::filesystem::remove_all(root);
}

TEST_F(ConfirmStripTest, PlainModeReadsStandardInputWithoutWaits) {
  struct Case {
    std::string input;
    bool strip_after;
  };
  const Case cases[] = {
      {"x\nw\n", false},
      {"\nC\n", true},
  };
  for (const Case& c : cases) {
    Reset();
    HostUseFakeClock(LocalDateTime{1992, 3, 5, 9, 7, 0, 0});
    RunConfig.StripCounts = true;
    FILE* in = tmpfile();
    FILE* out = tmpfile();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    fputs(c.input.c_str(), in);
    // The input is rewound so ConfirmStrip reads it from the start; x and the empty line are
    // ignored before the answer.
    rewind(in);
    ConsoleSetMode(ConsoleMode::kPlain);
    ConsoleSetInput(in);
    ConsoleSetOutput(out);
    ConfirmStrip();
    EXPECT_EQ(RunConfig.StripCounts, c.strip_after) << c.input;
    EXPECT_EQ(HostFakeSleptMs(), 0) << "no display waits in plain mode";
    // The prompt reached the operator's log output.
    fflush(out);
    rewind(out);
    std::string printed;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, out) != nullptr) printed += buffer;
    EXPECT_NE(printed.find("Do you Wish to [C]ontinue, [W]ithout Stripping, [Q]uit ?"),
              std::string::npos);
    // The console is reset before the files are closed, so it no longer holds their handles.
    Reset();
    fclose(in);
    fclose(out);
  }
}

}  // namespace
