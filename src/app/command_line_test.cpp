#include "app/command_line.h"

#include <gtest/gtest.h>

#include "run/run_state.h"

namespace {

struct SwitchCase {
  std::vector<std::string> args;
  CommandLineKind kind;
  std::string config_path;
  bool db, recreate, notag, clear;
  bool preview;
};

class CommandLineTest : public testing::TestWithParam<SwitchCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

TEST_P(CommandLineTest, SetsPathAndFlags) {
  const SwitchCase& c = GetParam();
  EXPECT_EQ(ReadCommandLine(c.args), c.kind);
  EXPECT_EQ(RunConfig.ConfigPath, c.config_path);
  EXPECT_EQ(RunConfig.MarkFoundRecords, c.db);
  EXPECT_EQ(RunConfig.RecreateDatabase, c.recreate);
  EXPECT_EQ(RunConfig.OmitCredit, c.notag);
  EXPECT_EQ(RunConfig.StripCounts, c.clear);
  EXPECT_EQ(RunConfig.Preview, c.preview);
  EXPECT_FALSE(RunConfig.UpdateDatabase);
}

const std::string k45(45, 'x');
// A Linux path of 41 characters, and one far longer.
const std::string k41Path = "/home/sysop/bbs/" + std::string(17, 'b') + "/for.cfg";
const std::string kLongPath = "/srv/dosemu/" + std::string(200, 'd') + "/PCB/QUIBO.CFG";

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        SwitchCase{{}, CommandLineKind::kNoConfig, "", false, false, false, false, false},
        SwitchCase{{"q.cfg"}, CommandLineKind::kRun, "q.cfg", false, false, false, false, false},
        // Lower case switches match after upper-casing.
        SwitchCase{{"q.cfg", "/new", "/db"},
                   CommandLineKind::kRun,
                   "q.cfg",
                   true,
                   true,
                   false,
                   false,
                   false},
        SwitchCase{{"q.cfg", "/NoTag", "/CLEAR"},
                   CommandLineKind::kRun,
                   "q.cfg",
                   false,
                   false,
                   true,
                   true,
                   false},
        SwitchCase{{"q.cfg", "/preview"},
                   CommandLineKind::kRun,
                   "q.cfg",
                   false,
                   false,
                   false,
                   false,
                   true},
        // The first argument is always the path, and is a switch too.
        SwitchCase{{"/DB"}, CommandLineKind::kRun, "/DB", true, false, false, false, false},
        SwitchCase{{"/Preview", "/NEW"},
                   CommandLineKind::kRun,
                   "/Preview",
                   false,
                   true,
                   false,
                   false,
                   true},
        // Only exact matches count.
        SwitchCase{{"q.cfg", "/DBX", "NEW", "-new", "/CLEAR ", "/PREV", "/PREVIEWS", "PREVIEW"},
                   CommandLineKind::kRun,
                   "q.cfg",
                   false,
                   false,
                   false,
                   false,
                   false},
        // The path keeps its letter case and its whole length (41 characters
        // were once cut to 40: "Can't find file" and exit 90).
        SwitchCase{{"C:\\Pcb\\" + k45},
                   CommandLineKind::kRun,
                   "C:\\Pcb\\" + k45,
                   false,
                   false,
                   false,
                   false,
                   false},
        SwitchCase{
            {k41Path, "/new"}, CommandLineKind::kRun, k41Path, false, true, false, false, false},
        SwitchCase{
            {kLongPath}, CommandLineKind::kRun, kLongPath, false, false, false, false, false},
        // Trailing blanks are not part of a path (as on DOS); leading ones stay.
        SwitchCase{{kLongPath + "   ", "/DB"},
                   CommandLineKind::kRun,
                   kLongPath,
                   true,
                   false,
                   false,
                   false,
                   false},
        SwitchCase{
            {" q.cfg \t "}, CommandLineKind::kRun, " q.cfg \t", false, false, false, false, false},
        SwitchCase{{"--help"}, CommandLineKind::kHelp, "", false, false, false, false, false},
        SwitchCase{{"--version"}, CommandLineKind::kVersion, "", false, false, false, false, false},
        SwitchCase{{"--version", "/new"},
                   CommandLineKind::kRun,
                   "--version",
                   false,
                   true,
                   false,
                   false,
                   false}));

}  // namespace
