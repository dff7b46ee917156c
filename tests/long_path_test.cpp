// Whole runs of the built quibo binary on boards in a folder whose path is
// over 100 characters long, in both path styles (Linux paths named whole in
// the board's files; DOS paths on a drive C: mapped to the long folder). Every
// path is used whole, so the run is the run of a board in a short folder: exit
// 0, the database, every DIR file, the bulletin and the caller-log lines as
// the reference model says, the configuration stamped so that the next run
// finds the pass done, and the log naming every file by its whole path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

// Two folders inside the board's temporary folder: with /tmp/qeXXXXXX/ in
// front, the board's folder has 142 characters.
const std::string kLongFolder =
    "sysop-boards-" + std::string(50, 'l') + "/the-board-of-a-long-path-" + std::string(39, 'b');

struct LongPathCase {
  const char* name;
  std::vector<std::string> options;
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(LongPathTest, RunOnABoardInALongFolderIsTheRunOfAShortOne) {
  const LongPathCase cases[] = {
      {"Linux paths", {"--size", "small", "--seed", "171"}},
      {"Linux paths, backups and a user string",
       {"--size", "small", "--seed", "172", "--baks", "YES", "--userstring",
        "Got @USERCOUNT@ hits, last @DLDATE@"}},
      {"DOS paths", {"--size", "small", "--seed", "173", "--paths", "dos", "--baks", "YES"}},
  };
  for (const LongPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoards boards;
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(boards.Make(c.options, &board, &model, kLongFolder));
    ASSERT_EQ(board.root.size(), 142u) << board.root;
    if (!board.dos) {
      // Every path the board names in its text files holds the long folder:
      // far past the widths DOS gave them.
      ASSERT_GT(board.config_arg.size(), 40u);
      for (const std::string* path :
           {&model.config.pcb, &model.config.outfile, &model.caller_log_path,
            &model.conference_base, &model.download_log_path, &model.config.dlfiles.front()}) {
        ASSERT_EQ(path->rfind(board.root + "/", 0), 0u) << *path;
      }
      ASSERT_GT(model.config.blt.size(), board.root.size());  // upper-cased
    }

    ModelLog log;
    std::string error;
    ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;
    const std::vector<ModelRecord> records = ModelRecords(model, log.tree, false, {});
    ASSERT_FALSE(records.empty());
    const std::vector<DirFileSnapshot> before = DirStates(board, model);
    ModelDirResult expected;
    ASSERT_TRUE(ModelDirPass(model, records, false, &expected, &error)) << error;
    ASSERT_FALSE(expected.rewritten.empty());
    const std::string caller_path = board.Host(model.caller_log_path);
    const std::string caller_before = ReadFileBytes(caller_path);

    const TimedRun run = RunQuibo(board);
    if (!run.SameDay()) GTEST_SKIP() << "the run crossed midnight";
    const std::string& output = run.result.output;
    ASSERT_EQ(run.result.exit_code, 0) << output;
    EXPECT_NE(output.find("Program Completed Normally"), std::string::npos) << output;

    EXPECT_TRUE(SameBytes("database", DatabaseBytes(records),
                          ReadFileBytes(board.Host(model.config.outfile))));
    EXPECT_TRUE(BulletinMatches(model, log.tree, run, ReadFileBytes(board.Host(model.config.blt))));
    std::vector<std::string> added;
    ASSERT_TRUE(AddedCallerLines(caller_before, ReadFileBytes(caller_path), &added));
    EXPECT_TRUE(CallerLinesMatch(model, run, added, true, log.size, true, expected.total_updated));
    ExpectDirFiles(before, expected);
    for (const DirFileSnapshot& state : before) {
      if (model.config.baks == "YES" && expected.rewritten.count(state.path) != 0) {
        EXPECT_TRUE(SameBytes("backup of " + state.path, state.bytes,
                              ReadFileBytes(BackupPath(state.path))));
      }
    }
    EXPECT_TRUE(FilesEndingWith(board.scratch, ".$$$").empty());
    EXPECT_TRUE(FilesEndingWith(board.scratch, ".NEW").empty());

    // The log names each file whole (the screen cuts them to its rows).
    const std::vector<std::string> named = {
        "Reading configuration file " + board.config_arg,
        "Database " + model.config.outfile + ": 0 records",
        "records in " + model.download_log_path,
        "Bulletin written: " + model.config.blt + ", ",
        "or more Downloads written to " + model.config.outfile,
    };
    for (const std::string& line : named) {
      EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    }
    for (const std::string& dir : model.conferences.front().dir_files) {
      EXPECT_NE(output.find("\n" + dir + ": "), std::string::npos) << dir << "\n" << output;
    }

    // The stamp reached the configuration file by its whole name: the next
    // run finds the pass done, and every file as the first run left it.
    const std::map<std::string, std::string> after_first = SnapshotFiles(board.root);
    const TimedRun second = RunQuibo(board);
    if (!second.SameDay()) GTEST_SKIP() << "the second run crossed midnight";
    EXPECT_EQ(second.result.exit_code, 0) << second.result.output;
    EXPECT_NE(second.result.output.find("Download pass: not due today"), std::string::npos)
        << second.result.output;
    std::map<std::string, std::string> after_second = SnapshotFiles(board.root);
    after_second.erase(board.Host(model.caller_log_path).substr(board.root.size() + 1));
    std::map<std::string, std::string> unchanged = after_first;
    unchanged.erase(board.Host(model.caller_log_path).substr(board.root.size() + 1));
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : unchanged) {
      if (after_second.count(name) == 0 || after_second.at(name) != bytes) changed.push_back(name);
    }
    EXPECT_TRUE(changed.empty()) << Lines(changed);
    EXPECT_EQ(after_second.size(), unchanged.size());
  }
}

}  // namespace
