// Whole runs of the built quibo binary while the board goes on around it, as
// when other nodes are up during the nightly run: one party appends lines to
// the caller log, another appends downloads to DOWNLOAD.TXT, a third opens and
// reads every DIR file again and again.
//
// The run is held at the /CLEAR prompt (answered "W": go on without
// stripping) until the first lines of both logs have been appended, so that
// every run meets lines appended after it opened the caller log and before it
// measured the download log; the parties then go on until the run ends.
//
// What the run must do: every caller-log line, the board's and its own,
// stays whole and appears once, in the order each party wrote its lines (the
// log is appended to at its current end, never written at a remembered
// place); a reader finds each DIR file complete, old or new, and never
// missing (a DIR file is replaced by a rename); and download lines appended
// while the log is read are counted as far as the reading got: the log is
// measured once for the estimate, then read to the end it has when the
// reading reaches it, so the database counts the measured part and any lines
// that arrived before the reading ended -- the counts of the log cut after
// some whole appended line, never fewer than were there when it was measured.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"

namespace {

constexpr size_t kCallerLineSize = 64;
// Lines each appending party writes before the run is let go on, and at most
// in all.
constexpr int kLinesBeforeAnswer = 5;
constexpr int kMostLines = 1500;
// Reads of all DIR files the reader makes at most.
constexpr int kMostReadRounds = 20000;

// One line in the caller log's record format: 62 characters, CR LF.
std::string BoardCallerLine(int number) {
  char text[80];
  std::snprintf(text, sizeof text, "01-02-03 (04:05) Node 2: CALLER %05d logged on", number);
  return CallerLine(text);
}

// Appends `text` in one write at the file's end, as the board does.
bool AppendOnce(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = write(fd, text.data(), text.size());
  close(fd);
  return n == static_cast<ssize_t>(text.size());
}

bool ReadWhole(const std::string& path, std::string* bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes->clear();
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes->append(buffer, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

// A party that appends numbered lines to a file until told to stop.
struct Appender {
  std::string path;
  std::string (*line)(int number, const std::string& text) = nullptr;
  std::string text;
  int written = 0;
  bool failed = false;

  bool Append() {
    if (!AppendOnce(path, line(written, text))) {
      failed = true;
      return false;
    }
    ++written;
    return true;
  }

  void Run(const std::atomic<bool>* done) {
    while (!done->load() && written < kMostLines && Append()) usleep(100);
  }
};

std::string CallerLogLine(int number, const std::string&) {
  return BoardCallerLine(number);
}

// A download of `name` on `day`.
std::string DownloadLine(const std::string& name, const ModelDate& day) {
  return "(D),NIGHT CALLER," + TodayText(day) + ",23:59," + name + ",Z,0,2400\r\n";
}

std::string SameLine(int, const std::string& line) {
  return line;
}

// Reads every DIR file again and again; notes what differs from its old
// bytes, and any read that found no file.
struct DirReader {
  std::vector<DirFileSnapshot> files;
  std::map<std::string, std::set<std::string>> other_versions;  // at most a few per file
  std::vector<std::string> missing;
  int rounds = 0;

  void Run(const std::atomic<bool>* done) {
    std::string bytes;
    // At least one whole round, then until the run has ended.
    do {
      for (const DirFileSnapshot& file : files) {
        if (!ReadWhole(file.path, &bytes)) {
          if (missing.size() < 20) missing.push_back(file.path + ": " + std::strerror(errno));
          continue;
        }
        if (bytes == file.bytes) continue;
        std::set<std::string>& versions = other_versions[file.path];
        if (versions.size() < 5) versions.insert(bytes);
      }
      ++rounds;
    } while (!done->load() && rounds < kMostReadRounds);
  }
};

// The name of a file in the download folders of which no other such file's
// name is the beginning, so that a line cut inside the name counts nothing.
std::string NameWithoutPrefixes(const ModelBoard& model) {
  for (const auto& [name, date] : model.disk_dates) {
    bool prefix = false;
    for (const auto& other : model.disk_dates) {
      prefix = prefix || (other.first != name && name.rfind(other.first, 0) == 0);
    }
    if (!prefix) return name;
  }
  return "";
}

// Waits until the file grows past `size`, while the process runs; false when
// it ended first or the file did not grow in the many polls allowed.
bool WaitForGrowth(const std::string& path, size_t size, int pid) {
  for (int poll = 0; poll < 30000; ++poll) {
    std::string bytes;
    if (ReadWhole(path, &bytes) && bytes.size() > size) return true;
    // Ended? (Asked without collecting it: FinishProcess does that.)
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == pid) {
      return false;
    }
    usleep(1000);
  }
  return false;
}

struct ConcurrencyCase {
  const char* name;
  std::vector<std::string> options;
};

// Test names and failure messages show a case by its name.
void PrintTo(const ConcurrencyCase& c, std::ostream* out) {
  *out << c.name;
}

class ConcurrencyTest : public testing::TestWithParam<ConcurrencyCase> {
 protected:
  void TearDown() override { RemoveBoard(board_); }
  TestBoard board_;
};

TEST_P(ConcurrencyTest, OtherNodesAppendAndReadWhileTheRunWorks) {
  if (MkboardBinary().empty()) GTEST_SKIP() << "the board generator is not built";
  std::vector<std::string> options = {"--size",     "demo", "--log-lines", "100000",
                                      "--listings", "3000", "--paths",     "dos"};
  options.insert(options.end(), GetParam().options.begin(), GetParam().options.end());
  std::string error;
  ASSERT_TRUE(MakeBoard(options, &board_, &error)) << error;
  ModelBoard model;
  ASSERT_TRUE(LoadModelBoard(board_.config_arg, board_.drive_c, &model, &error)) << error;
  const std::string caller_path = board_.Host(model.caller_log_path);
  const std::string log_path = board_.Host(model.download_log_path);
  const std::string caller_before = ReadFileBytes(caller_path);
  const std::string log_before = ReadFileBytes(log_path);
  const std::string popular = NameWithoutPrefixes(model);
  ASSERT_FALSE(popular.empty());
  ModelLog base;
  ASSERT_TRUE(CountModelDownloads(model, &base, &error)) << error;
  const uint32_t base_count = base.tree.count(popular) ? base.tree.at(popular).count : 0;

  // Every appended download is the same line: one more download of `popular`.
  const std::string appended_line = DownloadLine(popular, Now().date);
  Appender caller{caller_path, CallerLogLine, ""};
  Appender downloads{log_path, SameLine, appended_line};
  DirReader reader;
  reader.files = DirStates(board_, model);

  TimedRun run;
  run.before = Now();
  StartedProcess quibo;
  ASSERT_TRUE(
      StartProcess({QuiboBinary(), board_.config_arg, "/CLEAR"}, board_.env, "", -1, &quibo));
  // The run has opened the caller log and written its first line; it waits
  // at the prompt while the first lines of both logs are appended.
  const bool opened = WaitForGrowth(caller_path, caller_before.size(), quibo.pid);
  for (int i = 0; opened && i < kLinesBeforeAnswer; ++i) {
    caller.Append();
    downloads.Append();
  }
  std::atomic<bool> done{false};
  std::thread caller_thread([&] { caller.Run(&done); });
  std::thread download_thread([&] { downloads.Run(&done); });
  std::thread reader_thread([&] { reader.Run(&done); });
  SendInput(&quibo, "W");
  run.result = FinishProcess(&quibo);
  done = true;
  caller_thread.join();
  download_thread.join();
  reader_thread.join();
  run.after = Now();

  ASSERT_TRUE(opened) << "the run wrote no caller-log line:\n" << run.result.output;
  ASSERT_FALSE(caller.failed || downloads.failed);
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  EXPECT_NE(run.result.output.find("Program Completed Normally"), std::string::npos)
      << run.result.output;

  // The download log holds every appended line whole; the database counts
  // the log cut after `counted` of them, at least those there before the run
  // measured it.
  ASSERT_EQ(ReadFileBytes(log_path).size(),
            log_before.size() + appended_line.size() * static_cast<size_t>(downloads.written));
  std::vector<ModelRecord> records;
  ASSERT_TRUE(ParseDatabase(ReadFileBytes(board_.Host(model.config.outfile)), &records));
  int counted = -1;
  for (const ModelRecord& record : records) {
    if (record.name == popular) counted = static_cast<int>(record.count - base_count);
  }
  ASSERT_GE(counted, kLinesBeforeAnswer) << popular << " lacks downloads that were measured";
  ASSERT_LE(counted, downloads.written);
  std::string cut_log = log_before;
  for (int i = 0; i < counted; ++i) cut_log += appended_line;
  ASSERT_TRUE(WriteFileBytes(log_path, cut_log));
  ModelLog log;
  ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;
  const std::vector<ModelRecord> expected_records = ModelRecords(model, log.tree, false, {});
  EXPECT_TRUE(SameBytes("database", DatabaseBytes(expected_records),
                        ReadFileBytes(board_.Host(model.config.outfile))));
  if (run.SameDay()) {
    EXPECT_TRUE(
        BulletinMatches(model, log.tree, run, ReadFileBytes(board_.Host(model.config.blt))));
  }

  // Every DIR file is the model's new text (or its old one where the model
  // leaves it); every read found it whole, old or new.
  ModelDirResult expected_dirs;
  std::map<std::string, std::string> dir_bytes;
  for (const DirFileSnapshot& file : reader.files) dir_bytes[file.path] = file.bytes;
  ASSERT_TRUE(ModelDirPass(model, expected_records, false, &expected_dirs, &error, &dir_bytes))
      << error;
  ExpectDirFiles(reader.files, expected_dirs);
  EXPECT_GT(reader.rounds, 0);
  EXPECT_TRUE(reader.missing.empty()) << "a reader found no DIR file: " << reader.missing[0];
  for (const auto& [path, versions] : reader.other_versions) {
    const std::string final_bytes = ReadFileBytes(path);
    for (const std::string& version : versions) {
      EXPECT_TRUE(version == final_bytes)
          << "a reader saw " << path << " neither old nor new (" << version.size() << " of "
          << final_bytes.size() << " bytes)";
    }
  }

  // The caller log: the old log, then whole lines only; the board's lines
  // each once and in order; the run's own lines those of a complete run,
  // whatever size the download log had when the run measured it.
  const std::string caller_after = ReadFileBytes(caller_path);
  ASSERT_EQ(caller_after.compare(0, caller_before.size(), caller_before), 0)
      << "the caller log lost or changed earlier lines";
  const std::string tail = caller_after.substr(caller_before.size());
  ASSERT_EQ(tail.size() % kCallerLineSize, 0u) << "the caller log holds a piece of a line";
  std::vector<std::string> own_lines;
  int next_board_line = 0;
  for (size_t at = 0; at < tail.size(); at += kCallerLineSize) {
    const std::string line = tail.substr(at, kCallerLineSize);
    if (next_board_line < caller.written && line == BoardCallerLine(next_board_line)) {
      ++next_board_line;
    } else {
      own_lines.push_back(line);
    }
  }
  EXPECT_EQ(next_board_line, caller.written) << "a board line is lost, split or out of order";
  if (run.SameDay()) {
    bool matched = false;
    testing::AssertionResult last = testing::AssertionFailure();
    for (int measured = kLinesBeforeAnswer; measured <= counted && !matched; ++measured) {
      const int64_t size = static_cast<int64_t>(
          log_before.size() + appended_line.size() * static_cast<size_t>(measured));
      last = CallerLinesMatch(model, run, own_lines, true, size, true, expected_dirs.total_updated);
      matched = static_cast<bool>(last);
    }
    EXPECT_TRUE(matched) << last.message();
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, ConcurrencyTest,
                         testing::Values(ConcurrencyCase{"NoBackups", {"--seed", "91"}},
                                         ConcurrencyCase{"Backups",
                                                         {"--seed", "92", "--baks", "YES"}}),
                         [](const testing::TestParamInfo<ConcurrencyCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
