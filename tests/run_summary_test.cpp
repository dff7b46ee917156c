// Whole runs of the built quibo binary whose closing summary is compared with
// the reference model: the log lines and downloads, the log names in no
// download folder, the database records no DIR file lists, the files listed in
// several DIR files, and the DIR files rewritten, kept and backed up; runs
// without a download pass or without DIR files; a DIR file kept after a failed
// write (exit 91); and runs that end with an error, which print no summary.
#include "app/run_summary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "board_fixture.h"
#include "support/dated_log.h"

namespace {

constexpr char kClosing[] = "Program Completed Normally";

class SummaryRunTest : public testing::Test {
 protected:
  // Writes a board and reads it into the model.
  bool Make(const std::vector<std::string>& options, TestBoard* board, ModelBoard* model) {
    return boards_.Make(options, board, model);
  }

  TestBoards boards_;
};

std::string TrimmedName(const std::string& name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// The figures the model gives for a run: `log` is null when the run has no
// download pass; `records` is the database the DIR pass reads, `dir` what the
// model's DIR pass did with it.
RunSummaryFigures ModelFigures(const ModelBoard& model, const ModelLog* log,
                               const std::vector<ModelRecord>& records, const ModelDirResult& dir) {
  RunSummaryFigures f;
  if (log != nullptr) {
    f.log_read = true;
    f.log_lines = log->lines;
    f.downloads = log->downloads;
    f.names_not_on_disk = static_cast<int64_t>(log->not_on_disk.size());
    for (const std::string& name : log->not_on_disk) {
      if (f.first_names_not_on_disk.size() < kSummaryNamesShown) {
        f.first_names_not_on_disk.push_back(name);
      }
    }
  }
  f.records_searched = dir.blocks_read > 0;
  for (const ModelRecord& record : records) {
    const std::string name = TrimmedName(record.name);
    if (dir.matched_names.count(name) > 0) continue;
    ++f.records_not_found;
    if (f.records_searched && f.first_records_not_found.size() < kSummaryNamesShown) {
      f.first_records_not_found.push_back(name);
    }
  }
  f.files_in_several = static_cast<int64_t>(dir.listed_in_several.size());
  f.dir_files_rewritten = dir.files_rewritten;
  f.dir_files_kept = dir.files_read - dir.files_rewritten;
  f.dir_files_backed_up = model.config.baks == "YES" ? dir.files_rewritten : 0;
  return f;
}

// The output after the last closing line is the summary of `expected` and
// nothing else; no summary line stands before the closing line.
testing::AssertionResult SummaryFollows(const std::string& output, const std::string& closing,
                                        const RunSummaryFigures& expected) {
  const std::string marker = closing + "\n";
  const size_t at = output.rfind(marker);
  if (at == std::string::npos) {
    return testing::AssertionFailure() << "no closing line \"" << closing << "\" in:\n" << output;
  }
  if (output.find("Summary: ") < at) {
    return testing::AssertionFailure() << "a summary line before the closing line:\n" << output;
  }
  // Compared line by line (SameBytes splits at CR LF).
  std::string want;
  for (const std::string& line : RunSummaryLines(expected)) want += line + "\r\n";
  std::string got;
  for (char c : WithoutClosingLine(output).substr(at + marker.size()))
    got += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return SameBytes("summary", want, got);
}

// A record of a directory list naming `dir_file`.
std::string DirListRecord(const std::string& dir_file, const std::string& description) {
  std::string record = dir_file + std::string(60 - dir_file.size(), ' ') + description;
  return record + std::string(96 - record.size(), ' ');
}

struct SummaryCase {
  const char* name;
  std::vector<std::string> options;
  // Changes the board before the first run (may be empty).
  std::function<void(const TestBoard&, const ModelBoard&)> change;
  // The generated board must hold more than ten log names in no download
  // folder, so that the summary shows only the first ten.
  bool many_missing_names;
};

TEST_F(SummaryRunTest, SummaryFiguresMatchTheModel) {
  const SummaryCase cases[] = {
      {"small board", {"--size", "small", "--seed", "81"}, nullptr, false},
      {"demo board with backups",
       {"--size", "demo", "--seed", "82", "--baks", "YES"},
       nullptr,
       true},
      // Another conference's DIR file listed again in the first conference
      // under another spelling: read twice, still one DIR file. Log lines
      // without a name and two names alike in their first 12 characters.
      {"DOS board, a shared DIR file, hand-made log lines",
       {"--size", "small", "--seed", "83", "--paths", "dos", "--baks", "YES"},
       [](const TestBoard& board, const ModelBoard& model) {
         const std::string list = board.Host(model.conferences[0].dir_list);
         ASSERT_TRUE(WriteFileBytes(
             list, ReadFileBytes(list) + DirListRecord("C:\\pcb\\conf1\\Dir1", "Shared")));
         const std::string log = board.Host(model.download_log_path);
         ASSERT_TRUE(WriteFileBytes(
             log, ReadFileBytes(log) + "\r\n"
                                       "(D),TEST CALLER,01-02-95,10:00\r\n"
                                       "(D),TEST CALLER,01-02-95,10:01,NOSUCHFILE12345.ZIP,Z\r\n"
                                       "(D),TEST CALLER,01-02-95,10:02,NOSUCHFILE12999.ZIP,Z\r\n"));
       },
       false},
      // DIR files of headers only: the database is never searched.
      {"no listings", {"--size", "small", "--seed", "84", "--listings", "0"}, nullptr, false},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make(c.options, &board, &model));
    if (c.change) {
      c.change(board, model);
      std::string error;
      ASSERT_TRUE(LoadModelBoard(board.config_arg, board.drive_c, &model, &error)) << error;
    }
    ModelLog log;
    std::string error;
    ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;
    const std::vector<ModelRecord> records = ModelRecords(model, log.tree, false, {});
    ASSERT_FALSE(records.empty());
    if (c.many_missing_names) {
      ASSERT_GT(log.not_on_disk.size(), kSummaryNamesShown);
    }

    // The first run has a download pass; the second, the same day, has not
    // and matches the DIR files as the first left them.
    for (bool first : {true, false}) {
      SCOPED_TRACE(first ? "first run" : "second run");
      ModelDirResult dir;
      ASSERT_TRUE(ModelDirPass(model, records, false, &dir, &error)) << error;
      const RunSummaryFigures expected = ModelFigures(model, first ? &log : nullptr, records, dir);
      const TimedRun run = RunQuibo(board);
      if (!run.SameDay()) GTEST_SKIP() << "the run crossed midnight";
      ASSERT_EQ(run.result.exit_code, 0) << run.result.output;
      EXPECT_TRUE(SummaryFollows(run.result.output, kClosing, expected));
    }
  }
}

TEST_F(SummaryRunTest, GeneratedBoardsGiveEveryKindOfFigure) {
  // The model's figures for a generated board are not trivial: names in no
  // download folder, records listed nowhere, files in several DIR files, and
  // the hand-made lines counted as the summary counts them.
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make({"--size", "demo", "--seed", "86"}, &board, &model));
  const std::string log_path = board.Host(model.download_log_path);
  ASSERT_TRUE(
      WriteFileBytes(log_path, ReadFileBytes(log_path) +
                                   "(D),TEST CALLER,01-02-95,10:00\r\n"
                                   "(D),TEST CALLER,01-02-95,10:01,NOSUCHFILE12345.ZIP\r\n"
                                   "(D),TEST CALLER,01-02-95,10:02,NOSUCHFILE12999.ZIP\r\n"));
  ModelLog log;
  std::string error;
  ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;
  const std::vector<ModelRecord> records = ModelRecords(model, log.tree, false, {});
  ModelDirResult dir;
  ASSERT_TRUE(ModelDirPass(model, records, false, &dir, &error));
  const RunSummaryFigures f = ModelFigures(model, &log, records, dir);
  EXPECT_GT(f.names_not_on_disk, static_cast<int64_t>(kSummaryNamesShown));
  EXPECT_EQ(std::count(log.not_on_disk.begin(), log.not_on_disk.end(), "NOSUCHFILE12"), 1);
  EXPECT_EQ(std::count(log.not_on_disk.begin(), log.not_on_disk.end(), ""), 0);
  EXPECT_GT(f.records_not_found, 0);
  EXPECT_GT(f.files_in_several, 0);
  EXPECT_GT(f.downloads, 0);
  EXPECT_LT(f.downloads, f.log_lines);

  const TimedRun run = RunQuibo(board);
  ASSERT_EQ(run.result.exit_code, 0) << run.result.output;
  EXPECT_TRUE(SummaryFollows(run.result.output, kClosing, f));
}

struct NoDirPassCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> switches;
  std::string input;
  bool log_read;
};

TEST_F(SummaryRunTest, CompletedRunsWithoutADirPass) {
  const NoDirPassCase cases[] = {
      // [Q]uit at the /CLEAR prompt ends the run before either pass.
      {"/CLEAR and Quit", {"--size", "small", "--seed", "87"}, {"/CLEAR"}, "q", false},
      // No file reaches MIN_DLCOUNT: the log is read, no DIR file is.
      {"no new records",
       {"--size", "small", "--seed", "88", "--min-dlcount", "30000"},
       {},
       "",
       true},
  };
  for (const NoDirPassCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make(c.options, &board, &model));
    ModelLog log;
    std::string error;
    ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;
    const RunSummaryFigures expected =
        ModelFigures(model, c.log_read ? &log : nullptr, {}, ModelDirResult());
    const TimedRun run = RunQuibo(board, c.switches, c.input);
    ASSERT_EQ(run.result.exit_code, 0) << run.result.output;
    EXPECT_TRUE(SummaryFollows(run.result.output, kClosing, expected));
    EXPECT_NE(run.result.output.find("Summary: no DIR file read\n"), std::string::npos);
  }
}

TEST_F(SummaryRunTest, DirFileKeptAfterAFailedWriteIsCountedInRun91) {
  if (geteuid() != 0 || access("/usr/bin/chattr", X_OK) != 0) {
    GTEST_SKIP() << "making a file immutable needs root and chattr";
  }
  for (const char* baks : {"YES", "NO"}) {
    SCOPED_TRACE(baks);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make({"--size", "small", "--seed", "89", "--baks", baks}, &board, &model));
    ModelLog log;
    std::string error;
    ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;
    const std::vector<ModelRecord> records = ModelRecords(model, log.tree, false, {});
    ModelDirResult dir;
    ASSERT_TRUE(ModelDirPass(model, records, false, &dir, &error));
    // The first DIR file is immutable: its work file cannot take its place
    // (its backup, a copy, is still made), so it is kept and the run ends
    // with 91.
    const std::string failing = board.Host(model.conferences[0].dir_files[0]);
    ASSERT_EQ(dir.rewritten.count(failing), 1u);
    if (RunProcess({"/usr/bin/chattr", "+i", failing}).exit_code != 0)
      GTEST_SKIP() << "no chattr +i here";

    RunSummaryFigures expected = ModelFigures(model, &log, records, dir);
    --expected.dir_files_rewritten;
    ++expected.dir_files_kept;
    expected.dir_files_failed = 1;
    const TimedRun run = RunQuibo(board);
    RunProcess({"/usr/bin/chattr", "-i", failing});
    ASSERT_EQ(run.result.exit_code, 91) << run.result.output;
    EXPECT_TRUE(SummaryFollows(run.result.output,
                               "Program Ended abnormally... Error code 91 returned.", expected));
    EXPECT_NE(
        run.result.output.find("Summary: 1 DIR file kept as it was after a failed read or write\n"),
        std::string::npos);
  }
}

struct ErrorCase {
  const char* name;
  std::function<void(const TestBoard&, const ModelBoard&, std::vector<std::string>*)> change;
  int exit_code;
};

TEST_F(SummaryRunTest, RunsEndingWithAnErrorPrintNoSummary) {
  const ErrorCase cases[] = {
      {"no configuration file named",
       [](const TestBoard&, const ModelBoard&, std::vector<std::string>* argv) { argv->resize(1); },
       81},
      {"a DIR file missing after the download pass",
       [](const TestBoard& b, const ModelBoard& m, std::vector<std::string>*) {
         ASSERT_EQ(unlink(b.Host(m.conferences[0].dir_files[0]).c_str()), 0);
       },
       83},
      {"a missing DIR file whose work file cannot be created",
       [](const TestBoard& b, const ModelBoard& m, std::vector<std::string>*) {
         const std::string dir_file = b.Host(m.conferences[0].dir_files[0]);
         ASSERT_EQ(unlink(dir_file.c_str()), 0);
         ASSERT_EQ(mkdir((dir_file + ".$$$").c_str(), 0755), 0);
       },
       84},
      {"the download log missing",
       [](const TestBoard& b, const ModelBoard& m, std::vector<std::string>*) {
         ASSERT_EQ(unlink(b.Host(m.download_log_path).c_str()), 0);
       },
       88},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make({"--size", "small", "--seed", "90"}, &board, &model));
    std::vector<std::string> argv = {QuiboBinary(), board.config_arg};
    c.change(board, model, &argv);
    const ProcessResult result = RunProcess(argv, board.env);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.output;
    EXPECT_NE(result.output.find("Error code " + std::to_string(c.exit_code) + " returned."),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Summary:"), std::string::npos) << result.output;
  }
}

}  // namespace
