// End-to-end tests of the command line and the ways a run ends, on the built binary.
#include <gtest/gtest.h>

#include <map>

#include "board_fixture.h"
#include "process.h"
#include "support/dated_log.h"

namespace {

TEST(CommandLineEndToEnd, NoArgumentEndsWith81AndTheBell) {
  ProcessResult r = RunProcess({QuiboBinary()});
  EXPECT_EQ(r.exit_code, 81);
  std::string middle;
  ASSERT_TRUE(DatedLog(r.output, "(none)", 81, &middle)) << r.output;
  EXPECT_EQ(middle,
            "\aError...Config File not specified!\n"
            "Program Ended abnormally... Error code 81 returned.\n");
}

TEST(CommandLineEndToEnd, VersionAndHelpExitZero) {
  for (const char* option : {"--version", "-V"}) {
    ProcessResult version = RunProcess({QuiboBinary(), option});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.output, "quibo " QUIBO_VERSION_STRING "\n");  // plain ASCII, as usual
  }

  ProcessResult help = RunProcess({QuiboBinary(), "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("Usage: quibo [OPTION]... CONFIG-FILE"), std::string::npos);
  // The manual is installed as a man page; README.md is not installed.
  EXPECT_NE(help.output.find("man quibo"), std::string::npos);
  EXPECT_EQ(help.output.find("README"), std::string::npos);
}

TEST(CommandLineEndToEnd, HelpAnywhereOnTheLineIsHelp) {
  // After the configuration path too: the run does not start.
  ProcessResult r = RunProcess({QuiboBinary(), "/nonexistent/QUIBO.CFG", "/NEW", "--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output.rfind("Usage: quibo", 0), 0u) << r.output;
  EXPECT_EQ(r.output.find("Can't find file"), std::string::npos) << r.output;
}

TEST(CommandLineEndToEnd, PlainOutputHoldsNoEscapeByte) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {QuiboBinary()}, {QuiboBinary(), "--version"}, {QuiboBinary(), "/nonexistent.cfg"}}) {
    ProcessResult r = RunProcess(args);
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
  }
}

// Whole runs with the Linux options: a mistyped option touches nothing; a
// mistyped switch is named but changes nothing of the run; --quiet keeps
// only the errors and the last line.
TEST(CommandLineEndToEnd, OptionsOnRealBoards) {
  TestBoards boards;
  TestBoard board;
  ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "201"}, &board));
  const std::map<std::string, std::string> before = SnapshotFiles(board.root);

  for (const char* option : {"--dry-rn", "-x", "--preview"}) {
    SCOPED_TRACE(option);
    const std::string errors = board.root + "/../errors.txt";
    const ProcessResult r = RunProcess({"/bin/sh", "-c", "exec \"$0\" \"$1\" \"$2\" 2>\"$3\"",
                                        QuiboBinary(), board.config_arg, option, errors},
                                       board.env);
    EXPECT_EQ(r.exit_code, 64);
    EXPECT_EQ(r.output, "");
    const std::string error_text = ReadFileBytes(errors);
    EXPECT_EQ(
        error_text.rfind("quibo: unknown option '" + std::string(option) + "'\nUsage: quibo", 0),
        0u)
        << error_text;
    EXPECT_EQ(SnapshotFiles(board.root), before) << "the board was touched";
  }

  // -q: a good run prints its last line only; the ignored switch is a warning
  // and so printed too.
  const ProcessResult quiet =
      RunProcess({QuiboBinary(), board.config_arg, "-q", "/PREVEW"}, board.env);
  EXPECT_EQ(quiet.exit_code, 0);
  std::string middle;
  ASSERT_TRUE(DatedLogEnd(quiet.output, 0, &middle)) << quiet.output;
  EXPECT_EQ(middle, "ignored argument /PREVEW: not a switch\n") << quiet.output;
  EXPECT_NE(SnapshotFiles(board.root), before) << "the real run was to go ahead";
}

}  // namespace
