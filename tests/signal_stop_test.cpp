// Whole runs of the built quibo binary stopped by a signal in the middle of
// the DIR pass, as a service manager, Ctrl-C or a closed terminal stop it:
// the run ends where ESC would end it, deletes its work file, says why in one
// line and exits with 128 + the signal's number.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "board_fixture.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

struct SignalCase {
  int signal;
  const char* name;
  int exit_code;
};

TEST(SignalStopTest, SignalInTheDirPassEndsTheRunAsEscDoes) {
  const SignalCase cases[] = {
      {SIGTERM, "SIGTERM", 143},
      {SIGINT, "SIGINT", 130},
      {SIGHUP, "SIGHUP", 129},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoards boards;
    TestBoard board;
    ModelBoard model;
    // Long DIR files, so that the pass is still on its first files when the
    // signal comes.
    ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "171", "--listings", "50000", "--names",
                             "2000", "--log-lines", "20000"},
                            &board, &model));
    ModelLog log;
    std::string error;
    ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;
    const std::vector<ModelRecord> records = ModelRecords(model, log.tree, false, {});
    ModelDirResult dir;
    ASSERT_TRUE(ModelDirPass(model, records, false, &dir, &error)) << error;
    const std::vector<DirFileSnapshot> before = DirStates(board, model);

    StartedProcess process;
    ASSERT_TRUE(StartProcess({QuiboBinary(), board.config_arg}, board.env, "", -1, &process));
    // The signal goes as soon as a DIR file's work file is there.
    bool seen = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!seen && std::chrono::steady_clock::now() < end) {
      for (const DirFileSnapshot& file : before) {
        if (Exists(file.path + ".$$$")) seen = true;
      }
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(seen) << "no DIR file's work file was seen";
    ASSERT_EQ(kill(process.pid, c.signal), 0);
    const ProcessResult result = FinishProcess(&process);

    EXPECT_EQ(result.exit_code, c.exit_code) << result.output;
    EXPECT_NE(result.output.find(std::string(c.name) + " received: the run stops here"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Error code " + std::to_string(c.exit_code) + " returned."),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(FilesEndingWith(board.root, ".$$$").empty());
    // Each DIR file is as it was or completely rewritten.
    for (const DirFileSnapshot& file : before) {
      const std::string now = ReadFileBytes(file.path);
      const auto rewritten = dir.rewritten.find(file.path);
      const bool complete = rewritten != dir.rewritten.end() && now == rewritten->second;
      EXPECT_TRUE(now == file.bytes || complete) << file.path << " is damaged";
    }
  }
}

}  // namespace
