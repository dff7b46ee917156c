// Whole runs of the built quibo binary on generated boards: the download
// pass's database, bulletin, caller-log lines and configuration stamp compared
// with the reference model, the once-a-day rule, update mode, both path styles,
// the ways a run ends, and a large log whose names arrive sorted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "board_fixture.h"

namespace {

// Fixture for whole runs. Each test makes its boards through the shared TestBoards and, where it
// needs expected figures, counts the model's downloads through Count before or after running the
// binary.
class DownloadRunTest : public testing::Test {
 protected:
  // Writes a board and reads it into the model.
  bool Make(const std::vector<std::string>& options, TestBoard* board, ModelBoard* model) {
    return boards_.Make(options, board, model);
  }

  // A failed count is recorded as a non-fatal expectation carrying the model's message. The test
  // then goes on with whatever CountModelDownloads left in the log.
  static ModelLog Count(const ModelBoard& model) {
    ModelLog log;
    std::string error;
    EXPECT_TRUE(CountModelDownloads(model, &log, &error)) << error;
    return log;
  }

  // One generator serves every board a test makes, including each pass of a case loop.
  TestBoards boards_;
};

// Host path of the configuration file exactly as it is named on the quibo command line.
std::string ConfigHost(const TestBoard& board) {
  return board.Host(board.config_arg);
}

// Replaces the configuration line that starts with `keyword` (or adds one),
// keeping the file's date.
void SetConfigLine(const TestBoard& board, const std::string& keyword, const std::string& line) {
  const std::string path = ConfigHost(board);
  const int64_t stamp = ModTimeNs(path);
  std::string text = ReadFileBytes(path);
  // The search looks for CR LF, then the keyword, then a space. So it matches only at the start of
  // a line after the first, and never as the front of a longer keyword. A keyword that is missing,
  // or that sits only on the first line, gets a new line appended instead.
  const size_t at = text.find("\r\n" + keyword + " ");
  if (at == std::string::npos) {
    // The new line gets its own CR LF, so the file still ends the way the replacement branch
    // leaves it.
    text += line + "\r\n";
  } else {
    // The search starts past the CR LF that opened the matched line, so it finds that line's own
    // ending.
    const size_t end = text.find("\r\n", at + 2);
    // The leading CR LF (at + 2) and the line's closing CR LF are both kept; only the keyword line
    // itself changes.
    text = text.substr(0, at + 2) + line + text.substr(end);
  }
  ASSERT_TRUE(WriteFileBytes(path, text));
  // The stamp goes back in whole seconds, with the nanoseconds truncated. The tests read this date
  // as the day of the last pass, so editing the file must not look like a pass.
  ASSERT_TRUE(SetModTime(path, static_cast<time_t>(stamp / 1000000000)));
}

// The file's time is truncated to seconds and must lie from 2 s before the run started to 1 s
// after it ended. For a run from second 100 to second 103, times 98 to 104 pass.
bool StampedWithin(const std::string& path, const TimedRun& run) {
  const int64_t seconds = ModTimeNs(path) / 1000000000;
  return seconds >= run.before.seconds - 2 && seconds <= run.after.seconds + 1;
}

// options go to the board generator; switches go to quibo's command line.
struct FirstRunCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> switches;
};

TEST_F(DownloadRunTest, FirstRunWritesTheDatabaseBulletinAndCallerLog) {
  // The cases cover three starts: the default board; /new forcing the pass on a board whose
  // configuration is already dated today; and generator thresholds for download counts.
  const FirstRunCase cases[] = {
      {"empty database", {"--size", "small", "--seed", "3"}, {}},
      {"/NEW on a board stamped today",
       {"--size", "small", "--seed", "11", "--config-date", "today"},
       {"/new"}},
      {"thresholds",
       {"--size", "small", "--seed", "5", "--min-dlcount", "3", "--min-download", "0"},
       {}},
  };
  for (const FirstRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make(c.options, &board, &model));
    const ModelLog log = Count(model);
    // false with an empty date asks for every record, not only recent ones (compare the update
    // test).
    const std::vector<ModelRecord> records = ModelRecords(model, log.tree, false, {});
    // An empty record list would make the database comparison prove nothing.
    ASSERT_FALSE(records.empty());
    // The pass's records are what the DIR files are then matched against.
    const std::vector<DirFileSnapshot> dirs = DirStates(board, model);
    ModelDirResult dir_pass;
    std::string error;
    ASSERT_TRUE(ModelDirPass(model, records, false, &dir_pass, &error)) << error;
    // The caller log is read before the run so AddedCallerLines reports only the lines this run
    // appended.
    const std::string caller_path = board.Host(model.caller_log_path);
    const std::string caller_before = ReadFileBytes(caller_path);

    const TimedRun run = RunQuibo(board, c.switches);
    // The expected bulletin and caller lines are built from the run's date, so a run spanning
    // midnight cannot be checked.
    if (!run.SameDay()) GTEST_SKIP() << "the run crossed midnight";
    EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
    EXPECT_NE(run.result.output.find("Program Completed Normally"), std::string::npos);

    EXPECT_TRUE(SameBytes("database", DatabaseBytes(records),
                          ReadFileBytes(board.Host(model.config.outfile))));
    EXPECT_TRUE(BulletinMatches(model, log.tree, run, ReadFileBytes(board.Host(model.config.blt))));
    std::vector<std::string> added;
    ASSERT_TRUE(AddedCallerLines(caller_before, ReadFileBytes(caller_path), &added));
    // The pass ran, so the log's size is given here. The same-day rerun in the next test passes
    // false and 0 instead.
    EXPECT_TRUE(CallerLinesMatch(model, run, added, true, log.size, true, dir_pass.total_updated));
    // A completed pass re-dates the configuration file, which is what makes a later run the same
    // day skip the pass.
    EXPECT_TRUE(StampedWithin(ConfigHost(board), run));
    // Each DIR file is checked against the model's DIR pass.
    ExpectDirFiles(dirs, dir_pass);
  }
}

TEST_F(DownloadRunTest, SecondRunOfTheDayLeavesDatabaseAndBulletinAlone) {
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make({"--size", "small", "--seed", "4"}, &board, &model));
  const std::string db_path = board.Host(model.config.outfile);
  const std::string blt_path = board.Host(model.config.blt);
  const std::string caller_path = board.Host(model.caller_log_path);

  // The first run dates the configuration today, so the second run counts as already done for the
  // day.
  const TimedRun first = RunQuibo(board);
  ASSERT_EQ(first.result.exit_code, 0) << first.result.output;
  const std::string db = ReadFileBytes(db_path);
  const std::string bulletin = ReadFileBytes(blt_path);
  const int64_t db_time = ModTimeNs(db_path);
  const int64_t blt_time = ModTimeNs(blt_path);
  const int64_t config_time = ModTimeNs(ConfigHost(board));
  const std::string caller_before = ReadFileBytes(caller_path);
  std::vector<ModelRecord> records;
  // The database the first run wrote is the one the second run's DIR pass reads, so the model is
  // fed exactly that.
  ASSERT_TRUE(ParseDatabase(db, &records));
  ASSERT_FALSE(records.empty());
  ModelDirResult dir_pass;
  std::string error;
  ASSERT_TRUE(ModelDirPass(model, records, false, &dir_pass, &error)) << error;

  const TimedRun second = RunQuibo(board);
  if (!second.SameDay() || !first.SameDay()) GTEST_SKIP() << "the runs crossed midnight";
  EXPECT_EQ(second.result.exit_code, 0) << second.result.output;
  // No "Processing " text means the download pass did not start at all.
  EXPECT_EQ(second.result.output.find("Processing "), std::string::npos) << second.result.output;
  EXPECT_TRUE(SameBytes("database", db, ReadFileBytes(db_path)));
  EXPECT_TRUE(SameBytes("bulletin", bulletin, ReadFileBytes(blt_path)));
  // Equal nanosecond times show the files were not even rewritten with the same bytes.
  EXPECT_EQ(ModTimeNs(db_path), db_time);
  EXPECT_EQ(ModTimeNs(blt_path), blt_time);
  EXPECT_EQ(ModTimeNs(ConfigHost(board)), config_time);
  std::vector<std::string> added;
  ASSERT_TRUE(AddedCallerLines(caller_before, ReadFileBytes(caller_path), &added));
  // false and 0 record that no download pass ran. The DIR pass still runs and updates the same
  // total as the model predicts.
  EXPECT_TRUE(CallerLinesMatch(model, second, added, false, 0, true, dir_pass.total_updated));

  // /NEW runs the pass again the same day: the same counts, written anew.
  const std::string caller_mid = ReadFileBytes(caller_path);
  // The model is counted again for the third run's expected database and bulletin.
  const ModelLog log = Count(model);
  // The switch appears in capitals here and in lower case in the first test.
  const TimedRun third = RunQuibo(board, {"/NEW"});
  if (!third.SameDay()) GTEST_SKIP() << "the run crossed midnight";
  EXPECT_EQ(third.result.exit_code, 0) << third.result.output;
  EXPECT_TRUE(SameBytes("database", DatabaseBytes(ModelRecords(model, log.tree, false, {})),
                        ReadFileBytes(db_path)));
  EXPECT_TRUE(BulletinMatches(model, log.tree, third, ReadFileBytes(blt_path)));
  EXPECT_TRUE(StampedWithin(ConfigHost(board), third));
  // caller_mid limits the check to lines the third run added.
  ASSERT_TRUE(AddedCallerLines(caller_mid, ReadFileBytes(caller_path), &added));
  EXPECT_TRUE(CallerLinesMatch(model, third, added, true, log.size, true, dir_pass.total_updated));
}

// options go to the board generator; the update run itself takes no switch.
struct UpdateCase {
  const char* name;
  std::vector<std::string> options;
};

TEST_F(DownloadRunTest, UpdateRunWritesOnlyFilesDownloadedSinceTheLastPass) {
  // --today moves the board's "today", so the update rule is tested against old and two-digit log
  // years.
  const UpdateCase cases[] = {
      {"four-digit years of today", {"--size", "small", "--seed", "21"}},
      // Years of the 2000s logged as 19xx (and some as two digits).
      {"years 1905 meaning 2005", {"--size", "small", "--seed", "22", "--today", "2005-06-15"}},
      {"two-digit years of the 1990s",
       {"--size", "small", "--seed", "23", "--today", "1997-03-10"}},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make(c.options, &board, &model));
    const std::string config = ConfigHost(board);
    // The configuration's date when generated stands for the pass before; it is saved before the
    // fill run moves it.
    const time_t last_pass = static_cast<time_t>(ModTimeNs(config) / 1000000000);
    struct tm parts {};
    localtime_r(&last_pass, &parts);
    // Local calendar date of that stamp. For example, tm_year 105, tm_mon 5, tm_mday 15 gives
    // 2005-06-15.
    const ModelDate reference = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};

    // A first pass fills the database; then the configuration gets back the
    // date of the pass before, as if the first pass had run that day.
    const TimedRun fill = RunQuibo(board, {"/NEW"});
    ASSERT_EQ(fill.result.exit_code, 0) << fill.result.output;
    std::vector<ModelRecord> filled;
    ASSERT_TRUE(ParseDatabase(ReadFileBytes(board.Host(model.config.outfile)), &filled));
    // The configuration is stamped back to the earlier date, so the next plain run is not the
    // second of the day and runs in update mode.
    ASSERT_TRUE(SetModTime(config, last_pass));

    const ModelLog log = Count(model);
    const std::vector<ModelRecord> all = ModelRecords(model, log.tree, false, {});
    // true with the reference date keeps only records downloaded since that day; these are what
    // the update run writes.
    const std::vector<ModelRecord> recent = ModelRecords(model, log.tree, true, reference);
    ASSERT_EQ(filled.size(), all.size());
    // The board must tell the modes apart: some files are newer, most older.
    ASSERT_FALSE(recent.empty());
    // If every record were recent, update mode and a full pass would write the same database.
    ASSERT_LT(recent.size(), all.size());
    ModelDirResult dir_pass;
    std::string error;
    // The DIR files are matched against what the pass wrote.
    const std::vector<DirFileSnapshot> dirs = DirStates(board, model);
    // The model's DIR pass is fed the recent records, because that is the database the update run
    // leaves for its DIR pass.
    ASSERT_TRUE(ModelDirPass(model, recent, false, &dir_pass, &error)) << error;
    const std::string caller_path = board.Host(model.caller_log_path);
    const std::string caller_before = ReadFileBytes(caller_path);

    // No /NEW switch, so the run takes the update path.
    const TimedRun run = RunQuibo(board);
    if (!run.SameDay()) GTEST_SKIP() << "the run crossed midnight";
    EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
    EXPECT_TRUE(SameBytes("database", DatabaseBytes(recent),
                          ReadFileBytes(board.Host(model.config.outfile))));
    EXPECT_TRUE(BulletinMatches(model, log.tree, run, ReadFileBytes(board.Host(model.config.blt))));
    std::vector<std::string> added;
    ASSERT_TRUE(AddedCallerLines(caller_before, ReadFileBytes(caller_path), &added));
    EXPECT_TRUE(CallerLinesMatch(model, run, added, true, log.size, true, dir_pass.total_updated));
    EXPECT_TRUE(StampedWithin(config, run));
    ExpectDirFiles(dirs, dir_pass);
  }
}

TEST_F(DownloadRunTest, BothPathStylesWriteTheSameDatabaseAndBulletin) {
  TestBoard linux_board;
  TestBoard dos_board;
  ModelBoard linux_model;
  ModelBoard dos_model;
  // Both boards share seed 31 and differ only in path style, so the runs must agree byte for byte
  // except for times.
  ASSERT_TRUE(Make({"--size", "small", "--seed", "31"}, &linux_board, &linux_model));
  ASSERT_TRUE(Make({"--size", "small", "--seed", "31", "--paths", "dos"}, &dos_board, &dos_model));
  ASSERT_TRUE(dos_board.dos);
  // The DOS board names its download log by drive and backslash path, as the program reads it.
  ASSERT_EQ(dos_model.download_log_path, "C:\\PCB\\MAIN\\DOWNLOAD.TXT");

  const TimedRun linux_run = RunQuibo(linux_board);
  const TimedRun dos_run = RunQuibo(dos_board);
  if (!linux_run.SameDay() || !dos_run.SameDay()) GTEST_SKIP() << "a run crossed midnight";
  ASSERT_EQ(linux_run.result.exit_code, 0) << linux_run.result.output;
  ASSERT_EQ(dos_run.result.exit_code, 0) << dos_run.result.output;

  const std::string linux_db = ReadFileBytes(linux_board.Host(linux_model.config.outfile));
  const std::string dos_db = ReadFileBytes(dos_board.Host(dos_model.config.outfile));
  const ModelLog log = Count(dos_model);
  // The DOS run alone is compared with the model; the Linux run is then held to the same bytes.
  EXPECT_TRUE(
      SameBytes("database", DatabaseBytes(ModelRecords(dos_model, log.tree, false, {})), dos_db));
  EXPECT_TRUE(SameBytes("database of the two styles", linux_db, dos_db));

  const std::string linux_blt = ReadFileBytes(linux_board.Host(linux_model.config.blt));
  std::string dos_blt = ReadFileBytes(dos_board.Host(dos_model.config.blt));
  EXPECT_TRUE(BulletinMatches(dos_model, log.tree, dos_run, dos_blt));
  // The start times may differ by a minute; the rest must be the same bytes.
  const size_t at = linux_blt.find("@X0A at@X0F ");
  ASSERT_NE(at, std::string::npos);
  // The marker must stand at the same offset in both bulletins, so everything before it already
  // matches in length.
  ASSERT_EQ(dos_blt.find("@X0A at@X0F "), at);
  // 19 bytes are the 12-byte marker plus the 7 bytes after it. Copying them from the Linux
  // bulletin removes the only allowed difference.
  dos_blt.replace(at, 19, linux_blt.substr(at, 19));
  EXPECT_TRUE(SameBytes("bulletin of the two styles", linux_blt, dos_blt));
}

// Cuts the text file at `path` after its first `count` lines.
void KeepLines(const std::string& path, int count) {
  const std::string bytes = ReadFileBytes(path);
  size_t end = 0;
  // The loop stops after count newlines or when none is left. For count 29, end ends just past the
  // 29th '\n'; count 0 keeps nothing.
  for (int i = 0; i < count && end != std::string::npos; ++i) {
    end = bytes.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  // A file with fewer than count lines leaves end at npos and fails here instead of writing.
  ASSERT_NE(end, std::string::npos);
  ASSERT_TRUE(WriteFileBytes(path, bytes.substr(0, end)));
}

// Replaces line `number` (from 1) of the CR LF text file at `path`.
void SetLine(const std::string& path, int number, const std::string& text) {
  std::string bytes = ReadFileBytes(path);
  size_t start = 0;
  for (int i = 1; i < number; ++i) {
    start = bytes.find('\n', start);
    ASSERT_NE(start, std::string::npos);
    ++start;
  }
  const size_t end = bytes.find("\r\n", start);
  ASSERT_NE(end, std::string::npos);
  // Only the text before the CR LF is replaced, so the line ending and the line count stay the
  // same.
  bytes.replace(start, end - start, text);
  ASSERT_TRUE(WriteFileBytes(path, bytes));
}

// change breaks the freshly made board; exit_code is the expected status; message must appear
// somewhere in the output.
struct EndCase {
  const char* name;
  std::function<void(const TestBoard&, const ModelBoard&)> change;
  int exit_code;
  // What the output must hold, built from the model.
  std::function<std::string(const ModelBoard&)> message;
};

TEST_F(DownloadRunTest, RunsEndWithTheirExitCodesAndMessages) {
  const std::string abnormal = "Program Ended abnormally... Error code ";
  // Each case starts from the same seed, so the messages depend only on the change made.
  const EndCase cases[] = {
      {"download log missing",
       [](const TestBoard& b, const ModelBoard& m) {
         // Exit 88 covers both a missing log and a folder in its place.
         ASSERT_EQ(unlink(b.Host(m.download_log_path).c_str()), 0);
       },
       88,
       [&](const ModelBoard& m) {
         return "Cant open the file " + m.download_log_path + ": missing\n" + abnormal +
                "88 returned.\n";
       }},
      {"download log a folder",
       [](const TestBoard& b, const ModelBoard& m) {
         ASSERT_EQ(unlink(b.Host(m.download_log_path).c_str()), 0);
         ASSERT_EQ(mkdir(b.Host(m.download_log_path).c_str(), 0755), 0);
       },
       88,
       [&](const ModelBoard& m) {
         return " DOS error [IS A FOLDER] on file [" + m.download_log_path +
                "] during [OPEN]\nCant open the file " + m.download_log_path +
                ": a folder, not a file\n" + abnormal + "88 returned.\n";
       }},
      {"database file missing",
       [](const TestBoard& b, const ModelBoard& m) {
         ASSERT_EQ(unlink(b.Host(m.config.outfile).c_str()), 0);
       },
       2,
       [&](const ModelBoard& m) {
         return "The database file " + m.config.outfile +
                " does not exist: create it as an empty file (touch " + m.config.outfile + ")\n" +
                abnormal + "2 returned.\n";
       }},
      {"PCBOARD.DAT too short for the caller log's line",
       [](const TestBoard& b, const ModelBoard& m) {
         ASSERT_TRUE(m.config.caller_log);
         KeepLines(b.Host(m.config.pcb), 29);
       },
       92,
       [&](const ModelBoard& m) {
         return m.config.pcb +
                ": line 30 (the caller log's path) is missing: the file ends before it\n" +
                abnormal + "92 returned.\n";
       }},
      {"PCBOARD.DAT without the download log's line",
       [](const TestBoard& b, const ModelBoard& m) { SetLine(b.Host(m.config.pcb), 46, "  "); }, 92,
       [&](const ModelBoard& m) {
         return m.config.pcb + ": line 46 (the download log's path) is empty\n" + abnormal +
                "92 returned.\n";
       }},
      {"unknown keyword",
       [](const TestBoard& b, const ModelBoard&) { SetConfigLine(b, "BOGUS", "BOGUS value"); }, 99,
       [&](const ModelBoard&) { return "Invalid config keyword: BOGUS value\n(line "; }},
      {"conference past the conference file's end",
       [](const TestBoard& b, const ModelBoard&) { SetConfigLine(b, "CONFS", "CONFS 0 7"); }, 92,
       [&](const ModelBoard& m) { return m.conference_base + ".@@@"; }},
      {"no file reaches MIN_DLCOUNT",
       [](const TestBoard& b, const ModelBoard&) {
         // No generated file reaches 30000 downloads, so the run ends normally with nothing
         // written.
         SetConfigLine(b, "MIN_DLCOUNT", "MIN_DLCOUNT 30000");
       },
       0,
       [](const ModelBoard&) {
         return std::string("No New Records to update!\nProgram Completed Normally\n");
       }},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make({"--size", "small", "--seed", "41"}, &board, &model));
    // The change is applied after the model is read, so the messages use the board's configured
    // names.
    c.change(board, model);
    const TimedRun run = RunQuibo(board);
    EXPECT_EQ(run.result.exit_code, c.exit_code) << run.result.output;
    EXPECT_NE(run.result.output.find(c.message(model)), std::string::npos) << run.result.output;
    // Some exit-92 messages, such as the conference one, omit the closing line, so it is checked
    // separately.
    if (c.exit_code == 92) {
      EXPECT_NE(run.result.output.find(abnormal + "92 returned.\n"), std::string::npos);
    }
  }

  // The missing configuration file, named on the command line.
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make({"--size", "small", "--seed", "42"}, &board, &model));
  // A file under the board root that does not exist, passed as the configuration.
  board.config_arg = board.root + "/NOSUCH.CFG";
  const TimedRun run = RunQuibo(board);
  EXPECT_EQ(run.result.exit_code, 90);
  EXPECT_NE(run.result.output.find("Can't find file " + board.config_arg + "\n" + abnormal +
                                   "90 returned.\n"),
            std::string::npos)
      << run.result.output;
}

// DLFILE folders that cannot be read are named (in the log and on standard
// error); when none can be read, the pass would find every file gone, so the
// run stops and keeps the database and the bulletin. An empty folder is a
// download folder like any other.
TEST_F(DownloadRunTest, DownloadFoldersThatCannotBeReadAreNamedAndNoneKeepsTheDatabase) {
  struct Case {
    const char* name;
    bool misspell_first;
    bool misspell_rest;
    bool empty_folders;
    int exit_code;
  };
  // The empty-folder case misspells nothing, so standard error must stay empty.
  const Case cases[] = {
      {"every DLFILE misspelled", true, true, false, 94},
      {"one DLFILE misspelled", true, false, false, 0},
      {"every download folder empty", false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make({"--size", "small", "--seed", "44"}, &board, &model));
    ASSERT_GE(model.config.dlfiles.size(), 2u);
    // A first run gives the database and bulletin that exit 94 must leave untouched.
    ASSERT_EQ(RunQuibo(board).result.exit_code, 0);
    const std::string database = ReadFileBytes(board.Host(model.config.outfile));
    const std::string bulletin = ReadFileBytes(board.Host(model.config.blt));

    const std::string config = ConfigHost(board);
    std::string text = ReadFileBytes(config);
    std::vector<std::string> misspelled;
    for (size_t i = 0; i < model.config.dlfiles.size(); ++i) {
      const std::string& folder = model.config.dlfiles[i];
      if (c.empty_folders) {
        // Every file that FilesEndingWith lists for an empty ending is removed, leaving the folder
        // itself.
        for (const std::string& file : FilesEndingWith(board.Host(folder), "")) {
          ASSERT_EQ(unlink(file.c_str()), 0);
        }
      }
      // The first folder follows misspell_first; each later folder follows misspell_rest.
      if (i == 0 ? !c.misspell_first : !c.misspell_rest) continue;
      // The DLFILE line must end right after the folder, or the insert below would land in the
      // wrong place.
      const size_t at = text.find("DLFILE " + folder + "\r\n");
      ASSERT_NE(at, std::string::npos) << folder;
      // The typo goes before a closing backslash, which the scan drops.
      const bool closed = !folder.empty() && folder.back() == '\\';
      const std::string stem = closed ? folder.substr(0, folder.size() - 1) : folder;
      // An offset of 7 skips "DLFILE ". The typo goes right after the stem, so "C:\DL\" becomes
      // "C:\DLTYPO\".
      text.insert(at + 7 + stem.size(), "TYPO");
      // The name is recorded without the backslash, as the message about it is expected.
      misspelled.push_back(stem + "TYPO");
    }
    ASSERT_TRUE(WriteFileBytes(config, text));

    // Standard error apart from the output, as cron sees them.
    const std::string errors = board.root + "/errors.txt";
    // The shell sends standard error to a file while standard output stays in run.output. /NEW
    // forces the pass after the same-day first run.
    const ProcessResult run = RunProcess({"/bin/sh", "-c", "exec \"$0\" \"$1\" /NEW 2>\"$2\"",
                                          QuiboBinary(), board.config_arg, errors},
                                         board.env);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    const std::string error_text = ReadFileBytes(errors);
    for (const std::string& folder : misspelled) {
      const std::string line = "DLFILE folder " + folder + " is missing";
      EXPECT_NE(run.output.find(line + "\n"), std::string::npos) << run.output;
      // Each missing folder is named in both streams; the standard-error copy carries the "quibo:
      // " prefix.
      EXPECT_NE(error_text.find("quibo: " + line + "\n"), std::string::npos) << error_text;
    }
    if (misspelled.empty()) {
      EXPECT_EQ(error_text, "");
    }
    if (c.exit_code == 94) {
      EXPECT_NE(run.output.find("No DLFILE folder could be read: the download pass is not run, "
                                "the database and the bulletin are left as they were\n"
                                "Program Ended abnormally... Error code 94 returned.\n"),
                std::string::npos)
          << run.output;
      // With exit 94, the database and bulletin must be the bytes of the first run.
      EXPECT_EQ(ReadFileBytes(board.Host(model.config.outfile)), database);
      EXPECT_EQ(ReadFileBytes(board.Host(model.config.blt)), bulletin);
    }
  }
}

TEST_F(DownloadRunTest, NoNewRecordsStampsTheConfigurationAndLogsTheEnd) {
  TestBoard board;
  ModelBoard model;
  // The threshold is set through the generator here rather than by editing the configuration.
  ASSERT_TRUE(Make({"--size", "small", "--seed", "43", "--min-dlcount", "30000"}, &board, &model));
  const ModelLog log = Count(model);
  const std::string caller_path = board.Host(model.caller_log_path);
  const std::string caller_before = ReadFileBytes(caller_path);

  const TimedRun run = RunQuibo(board);
  if (!run.SameDay()) GTEST_SKIP() << "the run crossed midnight";
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  // With no file reaching the threshold, the database is left empty.
  EXPECT_EQ(ReadFileBytes(board.Host(model.config.outfile)), "");
  // The configuration is still stamped even though no record was written.
  EXPECT_TRUE(StampedWithin(ConfigHost(board), run));
  EXPECT_TRUE(BulletinMatches(model, log.tree, run, ReadFileBytes(board.Host(model.config.blt))));
  std::vector<std::string> added;
  ASSERT_TRUE(AddedCallerLines(caller_before, ReadFileBytes(caller_path), &added));
  // No record was written, so the DIR pass updates nothing and the total is 0.
  EXPECT_TRUE(CallerLinesMatch(model, run, added, true, log.size, true, 0));
}

TEST_F(DownloadRunTest, LargeLogWithSortedNamesGivesTheRightDatabase) {
  TestBoard board;
  ModelBoard model;
  // 200000 log lines over 50000 names in sorted order give the log a large, ordered input.
  ASSERT_TRUE(Make({"--size", "small", "--seed", "51", "--order", "sorted", "--log-lines", "200000",
                    "--names", "50000"},
                   &board, &model));
  const ModelLog log = Count(model);
  // The count confirms the generator wrote exactly the requested lines.
  ASSERT_EQ(log.lines, 200000);
  const std::vector<ModelRecord> records = ModelRecords(model, log.tree, false, {});
  // More than 1000 records makes the database comparison cover a large output.
  ASSERT_GT(records.size(), 1000u);

  const TimedRun run = RunQuibo(board);
  if (!run.SameDay()) GTEST_SKIP() << "the run crossed midnight";
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  EXPECT_TRUE(SameBytes("database", DatabaseBytes(records),
                        ReadFileBytes(board.Host(model.config.outfile))));
  EXPECT_TRUE(BulletinMatches(model, log.tree, run, ReadFileBytes(board.Host(model.config.blt))));
}

}  // namespace
