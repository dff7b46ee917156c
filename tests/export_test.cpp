// End-to-end tests of `quibo --export csv|json`: the built binary prints the
// database of a generated board, which a Python script decodes on its own and
// compares record by record; the board is left exactly as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "process.h"
#include "support/record_bytes.h"

namespace {

// What one run printed, standard output and standard error apart.
struct SplitRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs quibo with `args`, its standard output and standard error going to
// files in `folder` (outside the board), and reads them back.
SplitRun RunSplit(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::string& folder) {
  const std::string out = folder + "/stdout";
  const std::string err = folder + "/stderr";
  std::vector<std::string> argv = {
      "/bin/sh", "-c",         "o=$1; e=$2; shift 2; exec \"$@\" >\"$o\" 2>\"$e\"", "sh", out,
      err,       QuiboBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  const ProcessResult result = RunProcess(argv, env);
  EXPECT_EQ(result.output, "");
  SplitRun run;
  run.exit_code = result.exit_code;
  run.out = ReadFileBytes(out);
  run.err = ReadFileBytes(err);
  return run;
}

// Every entry under `root` (lock files and folders included): its path ->
// its bytes and modification time, or "folder".
std::map<std::string, std::string> EveryEntry(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    entries[fs::relative(entry.path(), root).string()] =
        entry.is_directory() ? "folder"
                             : ReadFileBytes(path) + "@" + std::to_string(ModTimeNs(path));
  }
  return entries;
}

// The value of the configuration file's OUTFILE line, as the board writes it.
std::string OutFileValue(const TestBoard& board) {
  const std::string config = ReadFileBytes(board.Host(board.config_arg));
  const size_t at = config.find("OUTFILE ");
  if (at == std::string::npos) return "";
  const size_t end = config.find_first_of("\r\n", at);
  return config.substr(at + 8, end - at - 8);
}

// How messages name a board file: as written, and its Linux path when that differs.
std::string Named(const TestBoard& board, const std::string& name) {
  const std::string host = board.Host(name);
  return host == name ? name : name + " (" + host + ")";
}

// Exports the board's database in both forms (and CSV through
// "--export=csv", which must print the same), checks that each exits 0 with
// an empty standard error and the board untouched, and has the Python
// script compare both outputs with the database file: answers its report.
std::string ExportAndCompare(const TestBoard& board) {
  const std::string database = board.Host(OutFileValue(board));
  const std::map<std::string, std::string> before = EveryEntry(board.root);
  std::map<std::string, std::string> outputs;
  for (const std::vector<std::string>& form : std::vector<std::vector<std::string>>{
           {"--export", "csv"}, {"--export=csv"}, {"--export", "json"}}) {
    std::vector<std::string> args = form;
    args.push_back(board.config_arg);
    const SplitRun run = RunSplit(args, board.env, board.scratch);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    outputs[form.back()] = run.out;
  }
  EXPECT_EQ(outputs["--export=csv"], outputs["csv"]);
  EXPECT_EQ(EveryEntry(board.root), before) << "the export changed the board";

  const std::string csv = board.scratch + "/export.csv";
  const std::string json = board.scratch + "/export.json";
  EXPECT_TRUE(WriteFileBytes(csv, outputs["csv"]));
  EXPECT_TRUE(WriteFileBytes(json, outputs["json"]));
  const ProcessResult check =
      RunProcess({"/usr/bin/env", "python3",
                  std::string(QUIBO_SOURCE_DIR) + "/tests/export_check.py", database, csv, json});
  EXPECT_EQ(check.exit_code, 0) << check.output;
  return check.output;
}

// A run writes the database of a generated board (Linux paths, then DOS
// paths through QUIBO_DRIVE_C); the export prints every record of it.
TEST(ExportEndToEnd, ExportsTheDatabaseARunWrote) {
  for (const char* paths : {"linux", "dos"}) {
    SCOPED_TRACE(paths);
    TestBoards boards;
    TestBoard board;
    ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "311", "--paths", paths}, &board, nullptr,
                            "board"));
    const TimedRun run = RunQuibo(board, {"/NEW", "/DB"});
    ASSERT_EQ(run.result.exit_code, 0) << run.result.output;
    const std::string database = board.Host(OutFileValue(board));
    const std::string bytes = ReadFileBytes(database);
    ASSERT_GT(bytes.size(), 0u);
    ASSERT_EQ(bytes.size() % 43, 0u);
    // The run's lock file goes, so that one made by the export would show.
    for (const std::string& lock : FilesEndingWith(board.root, ".LCK")) std::remove(lock.c_str());

    EXPECT_EQ(ExportAndCompare(board),
              "checked " + std::to_string(bytes.size() / 43) + " records\n");
    EXPECT_TRUE(FilesEndingWith(board.root, ".LCK").empty()) << "the export took a lock";
  }
}

// A 43-byte record written field by field.
std::string Record(const std::string& name, uint16_t count, const std::string& date,
                   const std::string& time, const std::string& disk_date, char mark,
                   int name_length = -1) {
  return RawRecordBytes(name, count, date, time, disk_date, mark, name_length);
}

// Databases written by hand: texts that need quoting or escaping and code
// page 437 letters, an empty one, a damaged one, a missing one.
TEST(ExportEndToEnd, CraftedDatabases) {
  TestBoards boards;
  TestBoard board;
  ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "312"}, &board, nullptr, "board"));
  const std::string name = OutFileValue(board);
  const std::string database = board.Host(name);

  // The generator's database is empty: the header alone, an empty array.
  ASSERT_EQ(ReadFileBytes(database), "");
  for (const auto& [format, expected] : std::vector<std::pair<std::string, std::string>>{
           {"csv", "name,count,last_date,last_time,file_date,mark\r\n"}, {"json", "[]\n"}}) {
    const SplitRun run = RunSplit({"--export", format, board.config_arg}, board.env, board.scratch);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
  }

  ASSERT_TRUE(WriteFileBytes(
      database, Record("\"Q\".ZIP", 1, "01-02-1993", "10:11", "92/12/31", '*') +
                    Record("A,B.ZIP", 65535, "12-31-1999", "23:59", "", 0) +
                    Record("<B>&C.ARC", 258, "", "", "", 'X') +
                    Record("\x82T\xE1\x9B.ZIP", 7, "\xB0\xB1\xB2", "\xC9\xCD\xBB", "\xFE\xFF", 0) +
                    Record("\",\"\",\"", 0, "a,\"b\"", ",", "\"", '"') +
                    Record("ABCDEFGHIJKLMN", 9, "", "", "", 0, 255)));
  EXPECT_EQ(ExportAndCompare(board), "checked 6 records\n");

  // Standard output that cannot be written (a full disk) is a failure too.
  const ProcessResult full =
      RunProcess({"/bin/sh", "-c", "exec \"$0\" --export csv \"$1\" >/dev/full", QuiboBinary(),
                  board.config_arg},
                 board.env);
  EXPECT_EQ(full.exit_code, 101);
  EXPECT_EQ(full.output, "quibo: standard output could not be written: No space left on device\n");

  // Damaged: 44 bytes, not a whole number of records.
  ASSERT_TRUE(WriteFileBytes(database, Record("A.ZIP", 1, "", "", "", 0) + "x"));
  for (const char* format : {"csv", "json"}) {
    const SplitRun run = RunSplit({"--export", format, board.config_arg}, board.env, board.scratch);
    EXPECT_EQ(run.exit_code, 95);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quibo: the database file " + Named(board, name) +
                           " is damaged: its size, 44 bytes, is not a whole number of 43-byte "
                           "records\n");
  }

  // Missing: the code a run ends with for a missing database.
  ASSERT_EQ(std::remove(database.c_str()), 0);
  const SplitRun missing =
      RunSplit({"--export", "json", board.config_arg}, board.env, board.scratch);
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "quibo: the database file " + Named(board, name) + " does not exist\n");
}

// A configuration file that is missing, or holds an unknown keyword: the
// export ends with the run's code and prints the run's message on standard
// error (the run's closing line aside), with nothing on standard output. A wrong command line is a
// usage error.
TEST(ExportEndToEnd, ConfigurationAndCommandLineProblems) {
  TestBoards boards;
  TestBoard board;
  ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "313", "--paths", "dos"}, &board, nullptr,
                          "board"));
  const std::string config = board.Host(board.config_arg);
  const std::string good = ReadFileBytes(config);

  struct Case {
    std::string config_text;  // "" for no configuration file
    int code;
  };
  const Case cases[] = {{"", 90}, {good + "DLFILES C:\\PCB\\MORE\r\n", 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    if (c.config_text.empty()) {
      ASSERT_EQ(std::remove(config.c_str()), 0);
    } else {
      ASSERT_TRUE(WriteFileBytes(config, c.config_text));
    }
    const std::map<std::string, std::string> before = EveryEntry(board.root);
    const SplitRun exported =
        RunSplit({"--export", "csv", board.config_arg}, board.env, board.scratch);
    const SplitRun run = RunSplit({board.config_arg}, board.env, board.scratch);
    EXPECT_EQ(run.exit_code, c.code);
    EXPECT_EQ(exported.exit_code, c.code);
    EXPECT_EQ(exported.out, "");
    // The run's errors, without the run's closing line.
    EXPECT_NE(exported.err, "");
    EXPECT_EQ(exported.err + "quibo: Program Ended abnormally... Error code " +
                  std::to_string(c.code) + " returned.\n",
              run.err);
    EXPECT_EQ(EveryEntry(board.root), before);
  }

  // No OUTFILE line.
  ASSERT_TRUE(WriteFileBytes(config, "PCB C:\\PCB\\PCBOARD.DAT\r\n"));
  const SplitRun no_outfile =
      RunSplit({"--export", "json", board.config_arg}, board.env, board.scratch);
  EXPECT_EQ(no_outfile.exit_code, 2);
  EXPECT_EQ(no_outfile.out, "");
  EXPECT_EQ(no_outfile.err, "quibo: the configuration file " + Named(board, board.config_arg) +
                                " names no database: it has no OUTFILE line with a name\n");

  ASSERT_TRUE(WriteFileBytes(config, good));
  const std::map<std::string, std::string> before = EveryEntry(board.root);
  const std::pair<std::vector<std::string>, std::string> usage_errors[] = {
      {{"--export", "xml", board.config_arg}, "quibo: unknown export format 'xml': csv or json\n"},
      {{"--export", "csv"}, "quibo: --export needs a configuration file\n"},
      {{"--export", "csv", board.config_arg, "/NEW"},
       "quibo: --export takes no argument after the configuration file: /NEW\n"},
  };
  for (const auto& [args, first_line] : usage_errors) {
    SCOPED_TRACE(first_line);
    const SplitRun run = RunSplit(args, board.env, board.scratch);
    EXPECT_EQ(run.exit_code, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(first_line + "Usage: quibo", 0), 0u) << run.err;
  }
  EXPECT_EQ(EveryEntry(board.root), before);
}

}  // namespace
