// Whole runs on boards where one of the board's files is not a regular file:
// a FIFO (whose open waits for a writer, for ever) or a link to /dev/zero
// (whose reading never ends). Each run must refuse the file by its name and
// end by itself, soon, with the exit code its failed open has; the special
// file is left as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "process.h"

namespace {

// Long enough for a run on a busy machine; a hanging run is killed then.
constexpr int kRunSeconds = 20;

enum class Special { kFifo, kLinkToZero };

struct SpecialCase {
  std::string dos_name;  // the board file replaced, as the board names it
  Special kind;
  int exit_code;                        // the end of a failed open of that file
  std::vector<std::string> switches{};  // e.g. /PREVIEW
};

void PrintTo(const SpecialCase& c, std::ostream* out) {
  *out << c.dos_name << (c.kind == Special::kFifo ? " as a FIFO" : " linked to /dev/zero");
  for (const std::string& s : c.switches) *out << " " << s;
}

std::vector<SpecialCase> SpecialCases() {
  return {
      {"C:\\PCB\\MAIN\\DIR1", Special::kFifo, 83},
      {"C:\\PCB\\MAIN\\DIR2", Special::kLinkToZero, 83},
      {"C:\\PCB\\MAIN\\DOWNLOAD.TXT", Special::kFifo, 88},
      {"C:\\PCB\\MAIN\\DOWNLOAD.TXT", Special::kLinkToZero, 88},
      {"C:\\PCB\\MAIN\\DIR.LST", Special::kFifo, 5},
      {"C:\\PCB\\CNAMES.@@@", Special::kFifo, 92},
      {"C:\\PCB\\PCBOARD.DAT", Special::kFifo, 5},
      // The configuration file: its open's DOS error, access denied.
      {"C:\\PCB\\QUIBO.CFG", Special::kFifo, 5},
      {"C:\\PCB\\QUIBO.DB", Special::kFifo, 5},
      // The caller log is appended to: a FIFO is not taken for a missing file.
      {"C:\\PCB\\MAIN\\CALLER", Special::kFifo, 5},
      // A preview reads the board through its own overlay.
      {"C:\\PCB\\MAIN\\DIR1", Special::kFifo, 83, {"/PREVIEW"}},
  };
}

class SpecialFileTest : public testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialFileTest, IsRefusedByNameAndTheRunEnds) {
  if (MkboardBinary().empty()) GTEST_SKIP() << "the board generator is not built";
  const SpecialCase& c = GetParam();
  TestBoards boards;
  TestBoard board;
  ASSERT_TRUE(boards.Make(
      {"--paths", "dos", "--size", "small", "--today", "2026-06-15", "--config-date", "yesterday"},
      &board));
  const std::string path = board.Host(c.dos_name);
  ASSERT_EQ(unlink(path.c_str()), 0) << path;
  if (c.kind == Special::kFifo) {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
  } else {
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0) << path;
  }

  std::vector<std::string> argv = {QuiboBinary(), board.config_arg};
  argv.insert(argv.end(), c.switches.begin(), c.switches.end());
  const ProcessResult run = RunProcessWithin(argv, board.env, kRunSeconds);

  ASSERT_FALSE(run.timed_out) << "still running after " << kRunSeconds << " s:\n" << run.output;
  EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
  EXPECT_NE(
      run.output.find(" DOS error [NOT A REGULAR FILE] on file [" + c.dos_name + "] during [OPEN]"),
      std::string::npos)
      << run.output;
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(c.kind == Special::kFifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Boards, SpecialFileTest, testing::ValuesIn(SpecialCases()),
                         [](const testing::TestParamInfo<SpecialCase>& case_info) {
                           std::string name = case_info.param.dos_name.substr(3);
                           name += case_info.param.kind == Special::kFifo ? "_fifo" : "_zero";
                           for (const std::string& s : case_info.param.switches) name += s;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
