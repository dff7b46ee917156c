// Whole runs of the built quibo binary twice on one day with BAKS YES: the
// second run changes no byte of a DIR file, so it leaves every DIR file with
// its date and every .BAK with the listing as it was before the first run.
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace {

TEST(SameDayTest, SecondRunLeavesDirFilesAndTheirBackups) {
  TestBoards boards;
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "181", "--baks", "YES"}, &board, &model));
  const std::vector<DirFileSnapshot> before_first = DirStates(board, model);

  const TimedRun first = RunQuibo(board);
  ASSERT_EQ(first.result.exit_code, 0) << first.result.output;
  std::vector<DirFileSnapshot> after_first = DirStates(board, model);
  size_t rewritten = 0;
  for (size_t i = 0; i < after_first.size(); ++i) {
    if (after_first[i].bytes == before_first[i].bytes) continue;
    ++rewritten;
    // Dated in the past, so that a rewrite by the second run would show.
    ASSERT_TRUE(SetModTime(after_first[i].path, 1000000000));
    after_first[i].mtime = ModTimeNs(after_first[i].path);
  }
  ASSERT_GT(rewritten, 0u);

  const TimedRun second = RunQuibo(board);
  ASSERT_EQ(second.result.exit_code, 0) << second.result.output;
  EXPECT_NE(second.result.output.find("no byte changed, kept"), std::string::npos)
      << second.result.output;
  for (size_t i = 0; i < after_first.size(); ++i) {
    const DirFileSnapshot& file = after_first[i];
    SCOPED_TRACE(file.path);
    EXPECT_EQ(ReadFileBytes(file.path), file.bytes);
    EXPECT_EQ(ModTimeNs(file.path), file.mtime);
    if (file.bytes != before_first[i].bytes) {
      EXPECT_EQ(ReadFileBytes(BackupPath(file.path)), before_first[i].bytes);
    }
  }
  EXPECT_TRUE(FilesEndingWith(board.root, ".$$$").empty());
}

}  // namespace
