/*
 * Checks the key queue and the sound calls. Queued keys come out in push order, and asking does
 * not consume them. Plain mode reads standard input after the queue until EOF gives -1. A chime
 * makes four sleeps of the given length and ends silent, and plain mode skips every display wait,
 * all measured against a fake clock.
 */
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/console_fixture.h"
#include "host/clock.h"

namespace {

using KeyboardSoundTest = ConsoleTest;

const LocalDateTime kNoon{2024, 5, 6, 12, 0, 0, 0};

TEST_F(KeyboardSoundTest, QueuedKeysComeOutInOrder) {
  EXPECT_FALSE(KeyPressed());
  PushKey('q');
  PushKey(27);
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed());  // asking does not consume
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_FALSE(KeyPressed());
  // With the fixture's memory mode and the queue empty, ReadKey returns -1 without waiting.
  EXPECT_EQ(ReadKey(), -1);  // memory mode: nothing to wait for
}

TEST_F(KeyboardSoundTest, PlainModeReadsStandardInputAfterQueuedKeys) {
  char input[] = "wC";
  FILE* in = fmemopen(input, std::strlen(input), "r");
  ASSERT_NE(in, nullptr);
  ConsoleSetMode(ConsoleMode::kPlain);
  ConsoleSetInput(in);
  // KeyPressed looks only at the queue and the terminal, never at the input stream, so the unread
  // "wC" does not count as pending.
  EXPECT_FALSE(KeyPressed());  // standard input is never "pending"
  PushKey('x');
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(ReadKey(), 'w');
  EXPECT_EQ(ReadKey(), 'C');
  EXPECT_EQ(ReadKey(), -1);
  EXPECT_EQ(ReadKey(), -1);
  ConsoleSetInput(nullptr);
  std::fclose(in);
}

TEST_F(KeyboardSoundTest, ChimeTakesFourTonesAndEndsSilent) {
  for (int ms : {60, 30}) {
    SCOPED_TRACE(ms);
    HostUseFakeClock(kNoon);
    Chime(ms);
    // Chime sounds 200, 400, 600 and 800 Hz, each followed by one Delay(ms). For 60 ms that is 4
    // sleeps totalling 240 ms.
    EXPECT_EQ(HostFakeSleptMs(), 4 * ms);
    EXPECT_EQ(HostFakeSleepCalls(), 4);
    EXPECT_EQ(SoundFrequency(), 0);
  }
}

TEST_F(KeyboardSoundTest, SoundRunsUntilNoSound) {
  Sound(1000);
  EXPECT_EQ(SoundFrequency(), 1000);
  Sound(400);
  EXPECT_EQ(SoundFrequency(), 400);
  NoSound();
  EXPECT_EQ(SoundFrequency(), 0);
}

TEST_F(KeyboardSoundTest, PlainModeSkipsDisplayWaits) {
  HostUseFakeClock(kNoon);
  EXPECT_TRUE(ConsoleDisplayWaits());
  Delay(2000);
  EXPECT_EQ(HostFakeSleptMs(), 2000);

  ConsoleSetMode(ConsoleMode::kPlain);
  HostUseFakeClock(kNoon);
  EXPECT_FALSE(ConsoleDisplayWaits());
  Delay(2000);
  Chime(60);
  // Delay returns before sleeping when display waits are off, so neither Delay nor Chime sleeps.
  EXPECT_EQ(HostFakeSleepCalls(), 0);
  EXPECT_EQ(SoundFrequency(), 0);
}

}  // namespace
