// Whole runs of the built quibo binary that rewrite DIR files: the tagged
// files compared byte for byte with the reference model, untouched files kept
// with their dates, backups, the /CLEAR answers and the /DB marks.
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace {

// A DIR file whose listings name no file of the board.
const char kExtraDirText[] =
    "@X0E   Files nobody downloads\r\n"
    "==========\r\n"
    "\r\n"
    "NOMATCH.ZIP      1234  01-01-95  A file that is in no download folder\r\n"
    "                               | Still here after every run\r\n"
    "ZZTOP.TXT          12  02-02-96  Another one\r\n"
    "\x1A";

class DirRunTest : public testing::Test {
 protected:
  // Writes a board, adds the extra DIR file to the first conference's list,
  // and reads the board into the model.
  bool Make(const std::vector<std::string>& options, TestBoard* board, ModelBoard* model) {
    if (!boards_.Make(options, board, model)) return false;
    std::string error;
    const ModelConference& first = model->conferences.front();
    const std::string extra = board->dos ? "C:\\PCB\\MAIN\\EXTRA" : board->root + "/MAIN/EXTRA";
    std::string record = extra + std::string(60 - extra.size(), ' ') + "Files nobody wants";
    record += std::string(96 - record.size(), ' ');
    const std::string list = board->Host(first.dir_list);
    if (!WriteFileBytes(list, ReadFileBytes(list) + record) ||
        !WriteFileBytes(board->Host(extra), kExtraDirText) ||
        !LoadModelBoard(board->config_arg, board->drive_c, model, &error)) {
      ADD_FAILURE() << "cannot add the extra DIR file " << error;
      return false;
    }
    return true;
  }

  TestBoards boards_;
};

bool ReadDatabase(const TestBoard& board, const ModelBoard& model,
                  std::vector<ModelRecord>* records) {
  return ParseDatabase(ReadFileBytes(board.Host(model.config.outfile)), records);
}

struct TaggingCase {
  const char* name;
  std::vector<std::string> options;
};

TEST_F(DirRunTest, TaggingRunRewritesDirFilesAsTheModelDoes) {
  const TaggingCase cases[] = {
      {"small board, no backups", {"--size", "small", "--seed", "61"}},
      {"demo board with backups", {"--size", "demo", "--seed", "62", "--baks", "YES"}},
      {"user string, bar in column 1",
       {"--size", "small", "--seed", "63", "--userstring",
        "Hits @USERCOUNT@ last @DLDATE@ @DLTIME@", "--pipe", "1"}},
      {"PIPE 0", {"--size", "small", "--seed", "64", "--pipe", "0"}},
      {"DOS paths", {"--size", "small", "--seed", "65", "--paths", "dos", "--baks", "YES"}},
      // DIR lines over 100 characters and log lines over 80.
      {"long lines", {"--size", "demo", "--seed", "67", "--long-lines"}},
  };
  for (const TaggingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make(c.options, &board, &model));
    ModelLog log;
    std::string error;
    ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;
    const std::vector<ModelRecord> records = ModelRecords(model, log.tree, false, {});
    ASSERT_FALSE(records.empty());
    const std::string caller_path = board.Host(model.caller_log_path);

    // The first run fills the empty database and tags the generated files
    // (which carry tags of "earlier runs"); the second recreates the same
    // database and finds its own tags.
    for (const char* pass : {"first run", "second run with /NEW"}) {
      SCOPED_TRACE(pass);
      const std::vector<DirFileSnapshot> before = DirStates(board, model);
      ModelDirResult expected;
      ASSERT_TRUE(ModelDirPass(model, records, false, &expected, &error)) << error;
      // The second run finds its own tags: a DIR file that would not change
      // keeps its bytes, date and backup (ExpectDirFiles, below).
      if (std::string(pass) == "first run") {
        ASSERT_FALSE(expected.rewritten.empty());
      }
      ASSERT_EQ(expected.untouched.count(board.Host(model.conferences[0].dir_files.end()[-2])), 1u)
          << "the extra DIR file must be read and left alone";
      const std::string caller_before = ReadFileBytes(caller_path);

      const TimedRun run = RunQuibo(board, {"/NEW"});
      EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
      EXPECT_TRUE(SameBytes("database", DatabaseBytes(records),
                            ReadFileBytes(board.Host(model.config.outfile))));
      ExpectDirFiles(before, expected);
      for (const DirFileSnapshot& state : before) {
        const bool rewritten = expected.rewritten.count(state.path) > 0;
        if (model.config.baks == "YES" && rewritten) {
          EXPECT_TRUE(SameBytes("backup of " + state.path, state.bytes,
                                ReadFileBytes(BackupPath(state.path))));
        } else if (model.config.baks != "YES") {
          EXPECT_FALSE(FileExists(BackupPath(state.path))) << BackupPath(state.path);
        }
      }
      EXPECT_TRUE(FilesEndingWith(board.root, ".$$$").empty());
      if (run.SameDay()) {
        std::vector<std::string> added;
        ASSERT_TRUE(AddedCallerLines(caller_before, ReadFileBytes(caller_path), &added));
        EXPECT_TRUE(
            CallerLinesMatch(model, run, added, true, log.size, true, expected.total_updated));
      }
    }
  }
}

TEST_F(DirRunTest, BackupHoldsTheFileOfThePreviousRun) {
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make({"--size", "small", "--seed", "66", "--baks", "YES"}, &board, &model));
  ASSERT_EQ(RunQuibo(board).result.exit_code, 0);
  ASSERT_EQ(RunQuibo(board, {"/NEW"}).result.exit_code, 0);
  std::vector<ModelRecord> records;
  ASSERT_TRUE(ReadDatabase(board, model, &records));
  ASSERT_FALSE(records.empty());
  const std::vector<DirFileSnapshot> after_second = DirStates(board, model);

  // New downloads of one listed file change its tag in the third run.
  ModelDirResult second;
  std::string error;
  ASSERT_TRUE(ModelDirPass(model, records, false, &second, &error));
  ASSERT_FALSE(second.matched_names.empty());
  const std::string popular = *second.matched_names.begin();
  const LocalMoment now = Now();
  std::string lines;
  for (int i = 0; i < 7; ++i) {
    lines += "(D),TEST CALLER," + TodayText(now.date) + ",00:01," + popular + ",Z,0,2400\r\n";
  }
  const std::string log_path = board.Host(model.download_log_path);
  ASSERT_TRUE(WriteFileBytes(log_path, ReadFileBytes(log_path) + lines));
  ModelLog log;
  ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;
  const std::vector<ModelRecord> third_records = ModelRecords(model, log.tree, false, {});
  ModelDirResult third;
  ASSERT_TRUE(ModelDirPass(model, third_records, false, &third, &error));

  const TimedRun run = RunQuibo(board, {"/NEW"});
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  ExpectDirFiles(after_second, third);
  bool some_changed = false;
  for (const DirFileSnapshot& state : after_second) {
    if (third.rewritten.count(state.path) == 0) continue;
    EXPECT_TRUE(
        SameBytes("backup of " + state.path, state.bytes, ReadFileBytes(BackupPath(state.path))));
    some_changed = some_changed || third.rewritten.at(state.path) != state.bytes;
  }
  EXPECT_TRUE(some_changed) << "the new downloads of " << popular << " changed no tag";
}

struct ClearCase {
  const char* name;
  std::string input;
  bool strips;     // tags are taken out
  bool keeps_dir;  // no DIR file changes at all
  bool database_kept;
};

TEST_F(DirRunTest, ClearAnswersDecideWhatIsStripped) {
  const ClearCase cases[] = {
      {"[C]ontinue", "C", true, false, false},
      {"[W]ithout stripping, after an ignored key", "xw", false, false, true},
      {"[Q]uit", "q", false, true, true},
      {"end of input quits", "", false, true, true},
  };
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make({"--size", "small", "--seed", "71"}, &board, &model));
    ASSERT_EQ(RunQuibo(board).result.exit_code, 0);
    const std::string db_path = board.Host(model.config.outfile);
    const std::string db = ReadFileBytes(db_path);
    std::vector<ModelRecord> records;
    ASSERT_TRUE(ParseDatabase(db, &records));
    ASSERT_FALSE(records.empty());
    const std::vector<DirFileSnapshot> before = DirStates(board, model);
    ModelDirResult expected;
    std::string error;
    if (!c.keeps_dir) {
      ASSERT_TRUE(ModelDirPass(model, records, c.strips, &expected, &error)) << error;
      // Without stripping the tags are written as they are: nothing changes.
      ASSERT_EQ(expected.rewritten.empty(), !c.strips);
    }

    // The same day: no download pass, the DIR files are worked on the database.
    const TimedRun run = RunQuibo(board, {"/CLEAR"}, c.input);
    EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
    EXPECT_NE(run.result.output.find("Warning:  You are about to strip out the DOWNLOAD Count!"),
              std::string::npos)
        << run.result.output;
    EXPECT_NE(run.result.output.find("Program Completed Normally"), std::string::npos);
    ExpectDirFiles(before, expected);
    EXPECT_EQ(FileExists(db_path), c.database_kept);
    if (c.database_kept) {
      EXPECT_TRUE(SameBytes("database", db, ReadFileBytes(db_path)));
    }
  }
}

TEST_F(DirRunTest, DbSwitchMarksTheRecordsFoundInDirFiles) {
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make({"--size", "small", "--seed", "72"}, &board, &model));
  ASSERT_EQ(RunQuibo(board).result.exit_code, 0);
  std::vector<ModelRecord> records;
  ASSERT_TRUE(ReadDatabase(board, model, &records));
  const std::vector<DirFileSnapshot> before = DirStates(board, model);
  ModelDirResult expected;
  std::string error;
  ASSERT_TRUE(ModelDirPass(model, records, false, &expected, &error));
  std::vector<ModelRecord> marked = records;
  size_t marks = 0;
  for (ModelRecord& r : marked) {
    if (expected.matched_names.count(r.name) > 0) r.mark = '*', ++marks;
  }
  // Some records are found and some are not, so the marks tell them apart.
  ASSERT_GT(marks, 0u);
  ASSERT_LT(marks, marked.size());

  const TimedRun run = RunQuibo(board, {"/db"});
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  EXPECT_TRUE(SameBytes("database", DatabaseBytes(marked),
                        ReadFileBytes(board.Host(model.config.outfile))));
  ExpectDirFiles(before, expected);
}

}  // namespace
