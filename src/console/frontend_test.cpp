#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/console_fixture.h"

namespace {

// Captures what the frontends write to "standard output".
class FrontendTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    sink_ = open_memstream(&buffer_, &size_);
    ASSERT_NE(sink_, nullptr);
    ConsoleSetOutput(sink_);
  }
  void TearDown() override {
    ConsoleTest::TearDown();  // back to stdout before the sink goes
    std::fclose(sink_);
    std::free(buffer_);
  }
  std::string Output() {
    std::fflush(sink_);
    return std::string(buffer_, size_);
  }

  FILE* sink_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

// True when `text` is well-formed UTF-8 with no control byte but LF and BEL.
bool CleanUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    if (c < 0x80) {
      if ((c < 0x20 && c != '\n' && c != '\a') || c == 0x7F) return false;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

TEST_F(FrontendTest, MemoryModeWritesNothing) {
  ConsoleMessage("hello");
  ConsoleWrite("\a");
  ConsoleLog("log");
  ConsoleTakeOver();
  ConsoleMessage("after");
  ConsoleShutdown();
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(ConsoleLogLines().size(), 3u);
}

TEST_F(FrontendTest, PlainModeBeforeTakeOverPassesTheChannelAsUtf8) {
  ConsoleSetMode(ConsoleMode::kPlain);
  TextColor(140);
  ConsoleWrite("\a");
  ConsoleWriteLine("Error...Config File not specified!");
  ConsoleWrite("QUIBO Ver " QUIBO_VERSION_STRING "\xE1 \xC9\xCD\xBB\x01\r\n");
  ConsoleWrite("ab\bc\r");  // a lone CR: what follows starts a line
  ConsoleWrite("de");
  ConsoleWrite("\rfg\r");
  ConsoleWrite("\n");
  const std::string out = Output();
  EXPECT_EQ(out,
            "\aError...Config File not specified!\n"
            "QUIBO Ver " QUIBO_VERSION_STRING
            "\xC3\x9F \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x98\xBA\n"
            "abc\nde\nfg\n");
  EXPECT_EQ(out.find('\x1B'), std::string::npos);
  EXPECT_TRUE(CleanUtf8(out));
  // The array got the text too.
  EXPECT_EQ(RowText(1).substr(0, 34), "Error...Config File not specified!");
  EXPECT_EQ(CellAt(1, 1).attribute, 0x8C);
}

TEST_F(FrontendTest, PlainModeAfterTakeOverPrintsOnlyTheLog) {
  ConsoleSetMode(ConsoleMode::kPlain);
  ConsoleMessage("before");
  ConsoleLog("logged before");
  ConsoleTakeOver();
  EXPECT_TRUE(ConsoleTakenOver());
  ConsoleWrite("screen only\a\r\n");
  WriteAt(1, 25, "banner", 15, 1);
  ConsoleMessage("DIR1 \xB3 3 entries");
  ConsoleLog("Program Completed Normally");
  ConsoleShutdown();
  ConsoleShutdown();  // a second call prints nothing again
  const std::string out = Output();
  EXPECT_EQ(out,
            "before\nlogged before\n"
            "DIR1 \xE2\x94\x82 3 entries\nProgram Completed Normally\n");
  EXPECT_TRUE(CleanUtf8(out));
  EXPECT_EQ(ConsoleLogLines().size(), 4u);
  EXPECT_FALSE(ConsoleTakenOver());
}

TEST_F(FrontendTest, ShutdownOfANeverShownTerminalPrintsNothingTwice) {
  // Terminal mode before its takeover behaves like plain: straight to the
  // stream, each line once.
  ConsoleSetMode(ConsoleMode::kTerminal);
  ConsoleMessage("usage line");
  ConsoleLog("only logged");
  ConsoleShutdown();
  EXPECT_EQ(Output(), "usage line\nonly logged\n");
}

TEST_F(FrontendTest, DetectModeIsPlainForADumbTerminal) {
  const char* old = std::getenv("TERM");
  const std::string saved = old != nullptr ? old : "";
  setenv("TERM", "dumb", 1);
  EXPECT_EQ(ConsoleDetectMode(), ConsoleMode::kPlain);
  unsetenv("TERM");
  EXPECT_EQ(ConsoleDetectMode(), ConsoleMode::kPlain);
  if (old != nullptr) setenv("TERM", saved.c_str(), 1);
}

TEST_F(FrontendTest, SetModeKeepsTheScreen) {
  WriteAt(1, 1, "kept", 7, 0);
  ConsoleSetMode(ConsoleMode::kPlain);
  EXPECT_EQ(ConsoleGetMode(), ConsoleMode::kPlain);
  EXPECT_EQ(RowText(1).substr(0, 4), "kept");
  ResetScreen();
  EXPECT_EQ(ConsoleGetMode(), ConsoleMode::kPlain);  // reset keeps the mode
}

// What the exit handlers below were called with.
int g_handled_code = -1;
struct LeftByHandler {};

[[noreturn]] void LeaveByThrowing(int code) {
  g_handled_code = code;
  throw LeftByHandler{};
}

void ReturnAtOnce(int code) {
  g_handled_code = code;
}

TEST_F(FrontendTest, ExitHandlerIsCalledAfterTheShutdownInsteadOfTheEnd) {
  ConsoleSetMode(ConsoleMode::kPlain);
  ConsoleTakeOver();
  ConsoleLog("last line");
  g_handled_code = -1;
  ConsoleSetExitHandler(LeaveByThrowing);
  bool left = false;
  try {
    ConsoleExit(93);
  } catch (const LeftByHandler&) {
    left = true;
  }
  ConsoleSetExitHandler(nullptr);
  EXPECT_TRUE(left);
  EXPECT_EQ(g_handled_code, 93);
  EXPECT_FALSE(ConsoleTakenOver());  // the display was given back first
  EXPECT_EQ(Output(), "last line\n");
}

// The real end of the process is the point here: a forked child each.
TEST_F(FrontendTest, ExitHandlerThatReturnsStillEndsTheProcess) {
  EXPECT_EXIT(
      {
        ConsoleSetMode(ConsoleMode::kPlain);
        ConsoleSetOutput(stderr);
        ConsoleSetExitHandler(ReturnAtOnce);
        ConsoleLog("logged before the end");
        ConsoleExit(17);
      },
      testing::ExitedWithCode(17), "logged before the end");
  // No handler: the plain end, after the log.
  EXPECT_EXIT(
      {
        ConsoleSetMode(ConsoleMode::kPlain);
        ConsoleSetOutput(stderr);
        ConsoleLog("the last line");
        ConsoleExit(0);
      },
      testing::ExitedWithCode(0), "the last line");
}

}  // namespace
