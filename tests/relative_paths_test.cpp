// Relative names in the configuration file are taken from the configuration
// file's folder, wherever the process was started: cron starts it in the
// home folder, where no board file lies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

// Every C:\PCB\ and C:\ path of the configuration made relative to the
// configuration file's folder (C:\PCB).
std::string RelativeConfiguration(std::string text) {
  const std::vector<std::pair<std::string, std::string>> swaps = {
      {"C:\\PCB\\", ""}, {"C:\\", "..\\"}, {"c:\\", "..\\"}};
  for (const auto& [from, to] : swaps) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), to);
      at += to.size();
    }
  }
  return text;
}

TEST(RelativePathsTest, RelativeNamesAreTakenFromTheConfigurationsFolder) {
  TestBoards boards;
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "141", "--paths", "dos"}, &board, &model));
  const std::string config = board.Host("C:\\PCB\\QUIBO.CFG");
  const std::string relative = RelativeConfiguration(ReadFileBytes(config));
  ASSERT_EQ(relative.find("C:\\"), std::string::npos) << relative;
  ASSERT_TRUE(WriteFileBytes(config, relative));

  // Started in the root folder, as far from the board as it gets, with the
  // configuration named by its Linux path.
  const ProcessResult run = RunProcess({QuiboBinary(), config, "/NEW"}, board.env, "", "/");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(ReadFileBytes(board.Host("C:\\PCB\\QUIBO.DB")).empty()) << run.output;
  EXPECT_FALSE(ReadFileBytes(board.Host("C:\\PCB\\GEN\\HOTFILES")).empty()) << run.output;
  EXPECT_FALSE(FileExists("/QUIBO.DB.$$$"));
  // The configuration file itself is stamped by its own name, wherever the run
  // stands: a second run finds the download pass done.
  const ProcessResult second = RunProcess({QuiboBinary(), config}, board.env, "", "/");
  EXPECT_EQ(second.exit_code, 0) << second.output;
  EXPECT_NE(second.output.find("Download pass: not due today"), std::string::npos) << second.output;
}

}  // namespace
