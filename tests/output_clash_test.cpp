// Whole runs whose configuration names an output (OUTFILE, the bulletins BLT
// and RECENT_BLT, the web page HTML) that is one of the board's input files,
// or another output: each is
// refused before anything is written, with a message naming both files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "process.h"

namespace {

struct ClashCase {
  std::string name;
  std::vector<std::string> lines;  // configuration lines replacing the ones of their keyword
  std::string message;             // names both files
  std::function<bool(const TestBoard&)> prepare = nullptr;
  // A conference's directory list and DIR files are known only when the run
  // reaches that conference, after the caller log got the run's opening line.
  bool caller_log_opened = false;
};

void PrintTo(const ClashCase& c, std::ostream* out) {
  *out << c.name;
}

// The configuration with the line of each keyword in `lines` replaced (or
// added at the end when the file has none).
std::string ReplaceLines(std::string config, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string keyword = line.substr(0, line.find(' ') + 1);
    const size_t at = config.find("\n" + keyword);
    if (at == std::string::npos) {
      config += line + "\r\n";
      continue;
    }
    const size_t end = config.find("\r\n", at + 1);
    config.replace(at + 1, end - at - 1, line);
  }
  return config;
}

std::vector<ClashCase> ClashCases() {
  return {
      {"database over the download log",
       {"OUTFILE C:\\PCB\\MAIN\\DOWNLOAD.TXT"},
       "OUTFILE C:\\PCB\\MAIN\\DOWNLOAD.TXT is the same file as the download log "
       "C:\\PCB\\MAIN\\DOWNLOAD.TXT"},
      {"database over the configuration file",
       {"OUTFILE c:\\pcb\\quibo.cfg"},
       "OUTFILE c:\\pcb\\quibo.cfg is the same file as the configuration file C:\\PCB\\QUIBO.CFG"},
      {"bulletin over a DIR file",
       {"BLT C:\\PCB\\MAIN\\DIR1"},
       "BLT C:\\PCB\\MAIN\\DIR1 is the same file as the DIR file C:\\PCB\\MAIN\\DIR1",
       nullptr,
       true},
      {"bulletin over the upload DIR file",
       {"BLT C:\\PCB\\MAIN\\UPLOAD"},
       "BLT C:\\PCB\\MAIN\\UPLOAD is the same file as the DIR file C:\\PCB\\MAIN\\UPLOAD",
       nullptr,
       true},
      // Known before the download pass writes the bulletin, though its
      // conference comes later.
      {"bulletin over a DIR file of a later conference",
       {"BLT C:\\PCB\\CONF1\\DIR1"},
       "BLT C:\\PCB\\CONF1\\DIR1 is the same file as the DIR file C:\\PCB\\CONF1\\DIR1",
       nullptr,
       true},
      {"bulletin over the directory list",
       {"BLT C:\\PCB\\MAIN\\DIR.LST"},
       "BLT C:\\PCB\\MAIN\\DIR.LST is the same file as the directory list C:\\PCB\\MAIN\\DIR.LST",
       nullptr,
       true},
      {"bulletin over PCBOARD.DAT",
       {"BLT C:\\PCB\\PCBOARD.DAT"},
       "BLT C:\\PCB\\PCBOARD.DAT is the same file as PCBOARD.DAT C:\\PCB\\PCBOARD.DAT"},
      {"bulletin over the database",
       {"BLT C:\\PCB\\QUIBO.DB"},
       "BLT C:\\PCB\\QUIBO.DB is the same file as OUTFILE C:\\PCB\\QUIBO.DB"},
      // Two names of one file not there yet, in different letter case.
      {"bulletin and database under one new name",
       {"OUTFILE C:\\PCB\\new.db", "BLT C:\\PCB\\NEW.DB"},
       "BLT C:\\PCB\\NEW.DB is the same file as OUTFILE C:\\PCB\\new.db"},
      // The newer outputs: against each other, the older ones and the inputs.
      {"recent bulletin over the HOT FILES bulletin",
       {"RECENT_BLT C:\\PCB\\GEN\\HOTFILES"},
       "RECENT_BLT C:\\PCB\\GEN\\HOTFILES is the same file as BLT C:\\PCB\\GEN\\HOTFILES"},
      {"web page over the download log",
       {"HTML C:\\PCB\\MAIN\\DOWNLOAD.TXT"},
       "HTML C:\\PCB\\MAIN\\DOWNLOAD.TXT is the same file as the download log "
       "C:\\PCB\\MAIN\\DOWNLOAD.TXT"},
      {"web page over a DIR file of a later conference",
       {"HTML C:\\PCB\\CONF1\\DIR1"},
       "HTML C:\\PCB\\CONF1\\DIR1 is the same file as the DIR file C:\\PCB\\CONF1\\DIR1",
       nullptr,
       true},
      {"web page and recent bulletin under one new name",
       {"RECENT_BLT C:\\PCB\\GEN\\RECENT", "HTML c:\\pcb\\gen\\recent"},
       "HTML c:\\pcb\\gen\\recent is the same file as RECENT_BLT C:\\PCB\\GEN\\RECENT"},
      // A link to the caller log is the caller log.
      {"bulletin through a link to the caller log",
       {"BLT C:\\PCB\\GEN\\NEWS"},
       "BLT C:\\PCB\\GEN\\NEWS is the same file as the caller log C:\\PCB\\MAIN\\CALLER",
       [](const TestBoard& board) {
         return symlink("../MAIN/CALLER", board.Host("C:\\PCB\\GEN\\NEWS").c_str()) == 0;
       }},
  };
}

class OutputClashTest : public testing::TestWithParam<ClashCase> {};

TEST_P(OutputClashTest, IsRefusedWithNothingWritten) {
  if (MkboardBinary().empty()) GTEST_SKIP() << "the board generator is not built";
  const ClashCase& c = GetParam();
  TestBoards boards;
  TestBoard board;
  ASSERT_TRUE(boards.Make(
      {"--paths", "dos", "--size", "small", "--today", "2026-06-15", "--config-date", "yesterday"},
      &board));
  const std::string config_path = board.Host(board.config_arg);
  const std::string config = ReplaceLines(ReadFileBytes(config_path), c.lines);
  ASSERT_FALSE(config.empty());
  ASSERT_TRUE(WriteFileBytes(config_path, config));
  // A stamp in the past: the download pass, which writes both outputs, is due.
  ASSERT_TRUE(SetModTime(config_path, 1000000000));
  if (c.prepare) {
    ASSERT_TRUE(c.prepare(board));
  }
  const std::map<std::string, std::string> before = SnapshotFiles(board.root);

  const ProcessResult run = RunProcessWithin({QuiboBinary(), board.config_arg}, board.env, 60);

  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.exit_code, 92) << run.output;
  EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  std::map<std::string, std::string> after = SnapshotFiles(board.root);
  if (c.caller_log_opened) {
    const std::string caller = "PCB/MAIN/CALLER";
    ASSERT_EQ(after[caller].compare(0, before.at(caller).size(), before.at(caller)), 0);
    EXPECT_NE(after[caller].find("DL/Count Processing.", before.at(caller).size()),
              std::string::npos);
    after[caller] = before.at(caller);
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(ModTimeNs(config_path), int64_t{1000000000} * 1000000000);
}

INSTANTIATE_TEST_SUITE_P(Configurations, OutputClashTest, testing::ValuesIn(ClashCases()),
                         [](const testing::TestParamInfo<ClashCase>& case_info) {
                           std::string name = case_info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
