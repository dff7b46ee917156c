// Whole runs of the built quibo binary on boards whose files had text added
// after a DOS end-of-file mark (Ctrl-Z) by Linux tools: a DIR file's appended
// listings are read, tagged and kept; a caller log keeps the lines after its
// mark, and the run's lines go at its physical end.
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace {

std::string WithoutBlanks(const std::string& name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

TEST(EndMarkTest, TextAfterAnEndMarkIsKeptInDirFilesAndTheCallerLog) {
  TestBoards boards;
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "161"}, &board, &model));
  ModelLog log;
  std::string error;
  ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;
  const std::vector<ModelRecord> records = ModelRecords(model, log.tree, false, {});
  ASSERT_FALSE(records.empty());

  // A DIR file that ends in a mark, as a DOS editor leaves it, then a listing
  // of a counted file appended with `>>` (LF line ends), then a listing
  // written by a Mac-era tool (CR line ends).
  const std::string dir_file = board.Host(model.conferences[0].dir_files[0]);
  std::string listing = ReadFileBytes(dir_file);
  if (listing.empty() || listing.back() != '\x1A') listing += '\x1A';
  const std::string appended =
      WithoutBlanks(records[0].name) + "  4096  01-02-95  Appended by a script\n";
  const std::string mac_made = "OLDMAC.SIT  2048  01-03-95  Made on a Mac\r continued\r";
  ASSERT_TRUE(WriteFileBytes(dir_file, listing + appended + mac_made));

  const std::string caller_log = board.Host(model.caller_log_path);
  const std::string caller_before =
      ReadFileBytes(caller_log) + "\x1A" + "Noted by the sysop's script\n";
  ASSERT_TRUE(WriteFileBytes(caller_log, caller_before));

  ModelDirResult dir;
  ASSERT_TRUE(ModelDirPass(model, records, false, &dir, &error)) << error;
  ASSERT_EQ(dir.rewritten.count(dir_file), 1u);

  const TimedRun run = RunQuibo(board);
  ASSERT_EQ(run.result.exit_code, 0) << run.result.output;
  const std::string after = ReadFileBytes(dir_file);
  EXPECT_TRUE(SameBytes(dir_file, dir.rewritten.at(dir_file), after));
  // The appended listing got its tag; the CR-ended lines are lines of their own.
  const std::string head =
      WithoutBlanks(records[0].name) + "  4096  01-02-95  Appended by a script\r\n";
  const size_t at = after.find(head);
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(after.find("Downloaded -> ", at), std::string::npos);
  EXPECT_NE(after.find("OLDMAC.SIT  2048  01-03-95  Made on a Mac\r\n continued\r\n"),
            std::string::npos);
  EXPECT_EQ(after.find('\x1A'), std::string::npos);

  std::vector<std::string> added;
  EXPECT_TRUE(AddedCallerLines(caller_before, ReadFileBytes(caller_log), &added));
  EXPECT_FALSE(added.empty());
}

}  // namespace
