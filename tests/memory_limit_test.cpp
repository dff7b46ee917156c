// A whole run under a memory limit on a board whose DIR file holds one line
// longer than the memory the run may have: DIR lines are kept whole, so
// memory runs out while the file is read, and the run must end with the
// out-of-memory exit and the file named, never with an abort.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board_fixture.h"
#include "process.h"

namespace {

// The address space allowed, and a line well past it.
constexpr int64_t kMemoryLimit = int64_t{160} << 20;
constexpr size_t kLineBytes = size_t{200} << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer's shadow memory needs terabytes of address space
#else
constexpr bool kSanitized = false;
#endif

TEST(MemoryLimitTest, AHugeDirLineEndsWithTheOutOfMemoryExitNamingTheFile) {
  if (MkboardBinary().empty()) GTEST_SKIP() << "the board generator is not built";
  if (kSanitized) GTEST_SKIP() << "a memory limit cannot be set under AddressSanitizer";
  TestBoards boards;
  TestBoard board;
  ASSERT_TRUE(boards.Make({"--paths", "dos", "--size", "small", "--today", "2026-06-15"}, &board));
  // DIR1 of the main board ends without a Ctrl-Z: the line is read.
  const std::string dir_file = board.Host("C:\\PCB\\MAIN\\DIR1");
  {
    FILE* out = std::fopen(dir_file.c_str(), "ab");
    ASSERT_NE(out, nullptr);
    const std::string chunk(1 << 20, 'X');
    for (size_t written = 0; written < kLineBytes; written += chunk.size()) {
      ASSERT_EQ(std::fwrite(chunk.data(), 1, chunk.size(), out), chunk.size());
    }
    ASSERT_GE(std::fputs("\r\n", out), 0);
    ASSERT_EQ(std::fclose(out), 0);
  }
  const int64_t stamp = ModTimeNs(dir_file);
  const ProcessResult run =
      RunProcessWithin({QuiboBinary(), board.config_arg}, board.env, 120, kMemoryLimit);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 89) << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find("Need more memory to process C:\\PCB\\MAIN\\DIR1!"), std::string::npos)
      << run.output.substr(0, 4000);
  // The DIR file was not replaced.
  EXPECT_EQ(ModTimeNs(dir_file), stamp);
}

}  // namespace
