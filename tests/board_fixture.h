// Boards for end-to-end runs: a board written by the generator into a fresh
// temporary folder, runs of the built quibo binary on it, and the file and
// time readings the tests compare with the reference model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "process.h"
#include "reference_model.h"

struct TestBoard {
  std::string root;              // the folder holding the board
  std::string scratch;           // the temporary folder made for it: root or a folder above it
  bool dos = false;              // the board's files hold C:\ paths
  std::string config_arg;        // the configuration path as quibo is given it
  std::string drive_c;           // the folder of drive C: for DOS paths, else ""
  std::vector<std::string> env;  // QUIBO_DRIVE_C and a short RETRY_COUNT

  // The host path of a name as the board's files write it (a relative name
  // from the configuration file's folder, as the program takes it).
  std::string Host(const std::string& board_path) const;
};

// Writes a board with the generator (`options` are its flags after --out;
// "--paths dos" makes a DOS board) into a new folder /tmp/qeXXXXXX, or, when
// `subfolder` is given, into that folder inside it (made with the folders on
// its way: a board in a deep folder, whose paths are long).
bool MakeBoard(const std::vector<std::string>& options, TestBoard* board, std::string* error,
               const std::string& subfolder = "");
// Deletes the board's temporary folder.
void RemoveBoard(const TestBoard& board);

// The boards one test makes, each deleted when the test ends.
class TestBoards {
 public:
  TestBoards() = default;
  TestBoards(const TestBoards&) = delete;
  TestBoards& operator=(const TestBoards&) = delete;
  ~TestBoards();
  // Writes a board with the generator (see MakeBoard) and, when `model` is
  // given, reads it into the model; a failure is a test failure and false.
  bool Make(const std::vector<std::string>& options, TestBoard* board, ModelBoard* model = nullptr,
            const std::string& subfolder = "");
  // Deletes `board` at the end too (a copy made by the test).
  void Keep(const TestBoard& board) { boards_.push_back(board); }

 private:
  std::vector<TestBoard> boards_;
};
// Copies a DOS-path board into `folder` (an existing, empty folder), every
// file with its bytes, permission bits and modification time, and describes
// the copy in `copy` (its drive C: is `folder`). A Linux-path board names its
// own folder in its files and cannot be copied.
bool CopyBoard(const TestBoard& board, const std::string& folder, TestBoard* copy,
               std::string* error);
// Every regular file under `root`: its path relative to `root` -> its bytes;
// but for the lock file of the board (OUTFILE.LCK), which holds the process
// id of the last run and is the runs' own, not a file of the board.
std::map<std::string, std::string> SnapshotFiles(const std::string& root);

// The text with every "(HH:MM)" turned into "(--:--)": texts that name the
// minute a run started (the bulletin's second line) compared across runs.
std::string MaskTimesOfDay(std::string text);

// The local date and minute of the day, read once.
struct LocalMoment {
  ModelDate date;
  int minute = 0;  // hour * 60 + minute
  time_t seconds = 0;
};
LocalMoment Now();

// One run of quibo with the moments just before and after it.
struct TimedRun {
  ProcessResult result;
  LocalMoment before;
  LocalMoment after;
  // False when the run crossed midnight (date-bearing texts are then ambiguous).
  bool SameDay() const;
  // True when "(HH:MM)" names a minute within the run.
  bool TimeWithin(const std::string& time_text) const;
};

// Runs quibo on the board's configuration with `switches` and `input` on
// standard input.
TimedRun RunQuibo(const TestBoard& board, const std::vector<std::string>& switches = {},
                  const std::string& input = "");

std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The modification time in nanoseconds since the epoch (-1 when missing).
int64_t ModTimeNs(const std::string& path);
bool SetModTime(const std::string& path, time_t seconds);
// Regular files under `folder`, at any depth, whose names end with `suffix`.
std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& suffix);

// "MM-DD-YYYY".
std::string TodayText(const ModelDate& date);

// Compares two texts, naming the first line that differs.
testing::AssertionResult SameBytes(const std::string& what, const std::string& expected,
                                   const std::string& actual);

// Checks the bulletin the run wrote against the model: every line byte for
// byte, the start time in line 2 read back from the file and checked to lie
// within the run, the closing credit line by its fixed start and end.
testing::AssertionResult BulletinMatches(const ModelBoard& model, const ModelTree& tree,
                                         const TimedRun& run, const std::string& bulletin);

// The caller-log lines a run added: `after` must begin with `before`.
testing::AssertionResult AddedCallerLines(const std::string& before, const std::string& after,
                                          std::vector<std::string>* lines);

// Checks a run's caller-log lines: the opening line, the download pass's two
// lines when `download_pass`, and the three closing lines with
// `total_updated` when `closing`; times read back and checked to lie within
// the run.
testing::AssertionResult CallerLinesMatch(const ModelBoard& model, const TimedRun& run,
                                          const std::vector<std::string>& lines, bool download_pass,
                                          int64_t log_size, bool closing, unsigned total_updated);

// A DIR file's bytes and date before a run.
struct DirFileSnapshot {
  std::string path;  // host path
  std::string bytes;
  int64_t mtime = 0;
};

// Every DIR file of the board's conferences, in the order a run reads them.
std::vector<DirFileSnapshot> DirStates(const TestBoard& board, const ModelBoard& model);

// The backup name of a DIR file: cut before the last point of its name, then ".BAK".
std::string BackupPath(const std::string& host_path);

// Every DIR file is either the model's rewritten text or, when the model
// leaves it, the same bytes with the same date as before the run.
void ExpectDirFiles(const std::vector<DirFileSnapshot>& before, const ModelDirResult& model);
