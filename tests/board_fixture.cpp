/*
 * Helpers shared by the end-to-end tests. MakeBoard builds a board with mkboard in a /tmp/qe
 * folder and fills a TestBoard with the configuration argument and environment that quibo runs
 * with. TestBoards keeps every board it makes and removes them all when it is destroyed. RunQuibo
 * runs the program between two readings of the clock. The checks compare what a run wrote with
 * text built from a ModelBoard; SameBytes reports the first differing CR LF line, and the bulletin
 * and caller log checks read back the times written and require them to fall within the TimedRun's
 * two moments.
 */
#include "board_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Splits at CR LF (a last piece without one is kept as it is).
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    // Each piece keeps its CR LF, so joining the pieces gives the text back.
    lines.push_back(text.substr(at, end - at + 2));
    at = end + 2;
  }
  return lines;
}

std::string Printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Printable ASCII stays as it is; any other byte, CR and LF included, becomes \xHH, so a line
    // end shows as \x0D\x0A.
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    }
  }
  return out;
}

bool ValidTimeText(const std::string& text) {
  // Exactly "(HH:MM)", with digits in four places; the digits are not range-checked, so "(99:99)"
  // passes.
  return text.size() == 7 && text[0] == '(' && isdigit(static_cast<unsigned char>(text[1])) &&
         isdigit(static_cast<unsigned char>(text[2])) && text[3] == ':' &&
         isdigit(static_cast<unsigned char>(text[4])) &&
         isdigit(static_cast<unsigned char>(text[5])) && text[6] == ')';
}

}  // namespace

std::string TestBoard::Host(const std::string& board_path) const {
  // Board paths are resolved against the folder of the configuration file's host path: a file at
  // the root gives "/", and a name without a slash gives ".".
  const std::string config = ModelHostPath(config_arg, drive_c);
  const size_t slash = config.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : config.substr(0, slash);
  return ModelHostPath(board_path, drive_c, folder);
}

bool MakeBoard(const std::vector<std::string>& options, TestBoard* board, std::string* error,
               const std::string& subfolder) {
  *board = TestBoard();
  char pattern[] = "/tmp/qeXXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    *error = "mkdtemp failed";
    return false;
  }
  // scratch is set before mkboard runs, so TestBoards::Make can still remove the folder when
  // mkboard fails.
  board->scratch = pattern;
  // With a subfolder, mkboard writes under scratch/subfolder, while scratch stays the folder to
  // remove.
  board->root = subfolder.empty() ? board->scratch : board->scratch + "/" + subfolder;
  std::vector<std::string> argv = {MkboardBinary(), "--out", board->root};
  argv.insert(argv.end(), options.begin(), options.end());
  // A board is a DOS-path board when the options hold the pair "--paths" "dos".
  for (size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] == "--paths" && options[i + 1] == "dos") board->dos = true;
  }
  const ProcessResult made = RunProcess(argv);
  if (made.exit_code != 0) {
    *error = "mkboard failed: " + made.output;
    return false;
  }
  // Every run of this board gets RETRY_COUNT=1 in its environment.
  board->env = {"RETRY_COUNT=1"};
  if (board->dos) {
    // A DOS-path board is named through drive C set to its root; otherwise the configuration file
    // is named by its host path.
    board->drive_c = board->root;
    board->config_arg = "C:\\PCB\\QUIBO.CFG";
    board->env.push_back("QUIBO_DRIVE_C=" + board->root);
  } else {
    board->config_arg = board->root + "/QUIBO.CFG";
  }
  return true;
}

void RemoveBoard(const TestBoard& board) {
  const std::string& folder = board.scratch.empty() ? board.root : board.scratch;
  // Any folder not under /tmp/qe is refused, so a board whose fields are empty or point elsewhere
  // removes nothing; errors while removing are ignored.
  if (folder.rfind("/tmp/qe", 0) != 0) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TestBoards::~TestBoards() {
  for (const TestBoard& board : boards_) RemoveBoard(board);
}

bool TestBoards::Make(const std::vector<std::string>& options, TestBoard* board, ModelBoard* model,
                      const std::string& subfolder) {
  std::string error;
  const bool made = MakeBoard(options, board, &error, subfolder);
  // The board is recorded whenever a folder was created, before the result is checked, so a failed
  // make is cleaned up too.
  if (!board->scratch.empty()) boards_.push_back(*board);
  if (!made) {
    ADD_FAILURE() << error;
    return false;
  }
  // The model is loaded only when asked for; if loading fails, the test fails but the board stays
  // recorded for removal.
  if (model != nullptr && !LoadModelBoard(board->config_arg, board->drive_c, model, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  return true;
}

bool CopyBoard(const TestBoard& board, const std::string& folder, TestBoard* copy,
               std::string* error) {
  // A non-DOS board's config_arg names a host path under the original root, so the copy would
  // still point at the original.
  if (!board.dos) {
    *error = "only a DOS-path board can be copied";
    return false;
  }
  namespace fs = std::filesystem;
  std::error_code failed;
  // An error while iterating ends the loop and fails the copy below; create_directories reports
  // into the same error_code.
  for (const auto& entry : fs::recursive_directory_iterator(board.root, failed)) {
    const fs::path target = fs::path(folder) / fs::relative(entry.path(), board.root);
    if (entry.is_directory()) {
      fs::create_directories(target, failed);
    } else if (entry.is_regular_file()) {
      struct stat st {};
      const std::string from = entry.path().string();
      // The bytes are copied first, then the original's permission bits.
      if (stat(from.c_str(), &st) != 0 || !WriteFileBytes(target.string(), ReadFileBytes(from)) ||
          chmod(target.c_str(), st.st_mode & 07777) != 0) {
        *error = "cannot copy " + from;
        return false;
      }
      // Access and modification times are set to the original's, to the nanosecond, so tests that
      // compare file dates see the same dates in the copy.
      const struct timespec kept[2] = {st.st_atim, st.st_mtim};
      if (utimensat(AT_FDCWD, target.c_str(), kept, 0) != 0) {
        *error = "cannot date " + target.string();
        return false;
      }
    }
    if (failed) break;
  }
  if (failed) {
    *error = "cannot copy the board: " + failed.message();
    return false;
  }
  *copy = board;
  // Everything else, config_arg included, stays as in the original; for a DOS-path board that
  // argument is on drive C, which the new environment sets to folder.
  copy->root = folder;
  // The copy's folder becomes its scratch, so RemoveBoard deletes it when it lies under /tmp/qe.
  copy->scratch = folder;
  copy->drive_c = folder;
  copy->env = {"RETRY_COUNT=1", "QUIBO_DRIVE_C=" + folder};
  return true;
}

std::map<std::string, std::string> SnapshotFiles(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  std::error_code failed;
  for (const auto& entry : fs::recursive_directory_iterator(root, failed)) {
    // Files whose extension is ".LCK" are left out; the keys are paths relative to root, and
    // std::map keeps them sorted, so two snapshots compare in one step.
    if (entry.is_regular_file() && entry.path().extension() != ".LCK") {
      files[fs::relative(entry.path(), root).string()] = ReadFileBytes(entry.path().string());
    }
  }
  return files;
}

// The text with every "(HH:MM)" turned into "(--:--)".
std::string MaskTimesOfDay(std::string text) {
  // Every start position is scanned; a replacement keeps the length, so later positions stay
  // valid. Example: "at (09:41)" becomes "at (--:--)".
  const auto digit = [&text](size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  for (size_t at = 0; at + 7 <= text.size(); ++at) {
    if (text[at] == '(' && digit(at + 1) && digit(at + 2) && text[at + 3] == ':' && digit(at + 4) &&
        digit(at + 5) && text[at + 6] == ')') {
      text.replace(at + 1, 5, "--:--");
    }
  }
  return text;
}

LocalMoment Now() {
  // The local date and the minute of the day, hour * 60 + minute, so 14:05 gives 845.
  LocalMoment moment;
  // The precise clock, as the program reads it: time() may lag it by a few
  // milliseconds, enough to put a run's own minute after "after" at a minute's end.
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  moment.seconds = now.tv_sec;
  struct tm parts {};
  localtime_r(&moment.seconds, &parts);
  moment.date = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
  moment.minute = parts.tm_hour * 60 + parts.tm_min;
  return moment;
}

bool TimedRun::SameDay() const {
  // Neither date comes before the other, using only the date's operator<.
  return !(before.date < after.date) && !(after.date < before.date);
}

bool TimedRun::TimeWithin(const std::string& time_text) const {
  if (!ValidTimeText(time_text)) return false;
  // Example: "(14:05)" is minute 845, which lies within a run from 844 to 846 inclusive; a run
  // that crosses midnight has after.minute below before.minute, so no time lies within it.
  const int minute = std::stoi(time_text.substr(1, 2)) * 60 + std::stoi(time_text.substr(4, 2));
  return minute >= before.minute && minute <= after.minute;
}

TimedRun RunQuibo(const TestBoard& board, const std::vector<std::string>& switches,
                  const std::string& input) {
  std::vector<std::string> argv = {QuiboBinary(), board.config_arg};
  argv.insert(argv.end(), switches.begin(), switches.end());
  TimedRun run;
  // The two moments are read just around the process, so any time it writes lies between them.
  run.before = Now();
  run.result = RunProcess(argv, board.env, input);
  run.after = Now();
  return run;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// -1 when the file cannot be stat'ed; otherwise nanoseconds since the epoch, so comparisons keep
// the part below a second.
int64_t ModTimeNs(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool SetModTime(const std::string& path, time_t seconds) {
  // Sets both the access and the modification time, in whole seconds.
  struct utimbuf times {};
  times.actime = seconds;
  times.modtime = seconds;
  return utime(path.c_str(), &times) == 0;
}

std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> found;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return found;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    // lstat: links are matched by name and never followed into folders.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // Matches from a subfolder are full paths, added at that folder's place in readdir order;
      // the result is not sorted.
      for (const std::string& inner : FilesEndingWith(path, suffix)) found.push_back(inner);
    } else if (name.size() >= suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found.push_back(path);
    }
  }
  closedir(dir);
  return found;
}

std::string TodayText(const ModelDate& date) {
  char buffer[16];
  // MM-DD-YYYY; for example, month 6, day 1, year 2024 gives "06-01-2024".
  snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", date.month, date.day, date.year);
  return buffer;
}

testing::AssertionResult SameBytes(const std::string& what, const std::string& expected,
                                   const std::string& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  const std::vector<std::string> want = SplitLines(expected);
  const std::vector<std::string> got = SplitLines(actual);
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  return testing::AssertionFailure()
         << what << " differs (" << expected.size() << " bytes expected, " << actual.size()
         << " written) first at line " << i + 1
         << ":\n  expected: " << (i < want.size() ? Printable(want[i]) : "<end>")
         << "\n  written:  " << (i < got.size() ? Printable(got[i]) : "<end>");
}

testing::AssertionResult BulletinMatches(const ModelBoard& model, const ModelTree& tree,
                                         const TimedRun& run, const std::string& bulletin) {
  // The start time is the 7 characters after the first occurrence of this marker, such as
  // "(14:05)".
  const std::string marker = "@X0A at@X0F ";
  const size_t at = bulletin.find(marker);
  if (at == std::string::npos) {
    return testing::AssertionFailure() << "no start time in the bulletin";
  }
  const std::string start_time = bulletin.substr(at + marker.size(), 7);
  if (!run.TimeWithin(start_time)) {
    return testing::AssertionFailure()
           << "bulletin start time " << Printable(start_time) << " is not within the run";
  }
  // The expected body is built with the start time the run wrote, so only its range is checked, by
  // TimeWithin above; the date is that of the moment before the run.
  const std::string body =
      ExpectedBulletinBody(model, tree, TodayText(run.before.date), start_time);
  // Compared over the body's length only; what follows is the closing line.
  const std::string head = bulletin.substr(0, std::min(body.size(), bulletin.size()));
  testing::AssertionResult same = SameBytes("bulletin", body, head);
  if (!same) return same;
  // Reached only when head equals body, so here the bulletin is at least as long as body.
  const std::string closing = bulletin.substr(body.size());
  const std::string prefix = kBulletinClosingPrefix;
  const std::string suffix = kBulletinClosingSuffix;
  // The rest must start with the prefix, end with the suffix, and hold its only CR LF at its very
  // end: one line.
  if (closing.size() < prefix.size() + suffix.size() || closing.rfind(prefix, 0) != 0 ||
      closing.compare(closing.size() - suffix.size(), suffix.size(), suffix) != 0 ||
      closing.find("\r\n") != closing.size() - 2) {
    return testing::AssertionFailure()
           << "bulletin closing line is not one credit line: " << Printable(closing);
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult AddedCallerLines(const std::string& before, const std::string& after,
                                          std::vector<std::string>* lines) {
  // The earlier log must be an exact prefix of the later one; only what follows it is split into
  // lines.
  if (after.compare(0, before.size(), before) != 0) {
    return testing::AssertionFailure() << "the caller log lost or changed earlier lines";
  }
  *lines = SplitLines(after.substr(before.size()));
  return testing::AssertionSuccess();
}

testing::AssertionResult CallerLinesMatch(const ModelBoard& model, const TimedRun& run,
                                          const std::vector<std::string>& lines, bool download_pass,
                                          int64_t log_size, bool closing, unsigned total_updated) {
  const std::string date = CallerDateText(run.before.date);
  std::vector<std::string> expected;
  // The times are read back from the lines and checked to lie within the run.
  auto time_of = [&](size_t index) {
    // The 7 characters from offset 9 of a line, or an empty string when the line is missing, which
    // TimeWithin rejects.
    return index < lines.size() ? lines[index].substr(9, 7) : std::string();
  };
  // Times read from the written lines go into the expected lines, so the byte comparison checks
  // everything else and TimeWithin checks the times.
  expected.push_back(
      CallerLine(date + " " + time_of(0) + " " + kModelVersionText + " DL/Count Processing."));
  if (download_pass) {
    expected.push_back(CallerEstimateLine(model, log_size));
    expected.push_back(CallerLine("      Popular Files Bulletin Updated."));
    if (!model.config.recent_blt.empty()) {
      expected.push_back(CallerLine("      Recent Files Bulletin Updated."));
    }
  }
  const size_t closing_at = expected.size() + 1;
  if (closing) {
    expected.push_back(
        CallerLine("      " + std::to_string(total_updated) + " Total Records Updated."));
    expected.push_back(CallerLine(date + " " + time_of(closing_at) + " " + kModelVersionText +
                                  " Processing Completed"));
    // The closing row: 62 asterisks.
    expected.push_back(CallerLine(std::string(62, '*')));
  }
  std::string want;
  std::string got;
  for (const std::string& line : expected) want += line;
  for (const std::string& line : lines) got += line;
  testing::AssertionResult same = SameBytes("caller log lines", want, got);
  if (!same) return same;
  if (!run.TimeWithin(time_of(0)) || (closing && !run.TimeWithin(time_of(closing_at)))) {
    return testing::AssertionFailure() << "a caller log time is not within the run";
  }
  return testing::AssertionSuccess();
}

std::vector<DirFileSnapshot> DirStates(const TestBoard& board, const ModelBoard& model) {
  // In conference order, and in DIR order within each conference; each state holds the host path,
  // the bytes and the mtime, for ExpectDirFiles to compare later.
  std::vector<DirFileSnapshot> states;
  for (const ModelConference& conference : model.conferences) {
    for (const std::string& dir : conference.dir_files) {
      const std::string path = board.Host(dir);
      states.push_back({path, ReadFileBytes(path), ModTimeNs(path)});
    }
  }
  return states;
}

std::string BackupPath(const std::string& host_path) {
  const size_t slash = host_path.rfind('/');
  const size_t dot = host_path.rfind('.');
  // The extension is cut only when the last dot comes after the last slash: "/b/DIR1" gives
  // "/b/DIR1.BAK", "/b/NOTES.TXT" gives "/b/NOTES.BAK", and a dot in a folder name is ignored.
  const std::string base =
      dot != std::string::npos && dot > slash ? host_path.substr(0, dot) : host_path;
  return base + ".BAK";
}

void ExpectDirFiles(const std::vector<DirFileSnapshot>& before, const ModelDirResult& model) {
  for (const DirFileSnapshot& state : before) {
    auto rewritten = model.rewritten.find(state.path);
    // A file the model rewrites must hold the model's bytes; any other file must keep both its
    // bytes and its mtime, to the nanosecond.
    if (rewritten != model.rewritten.end()) {
      EXPECT_TRUE(SameBytes(state.path, rewritten->second, ReadFileBytes(state.path)));
    } else {
      EXPECT_TRUE(SameBytes(state.path + " (left alone)", state.bytes, ReadFileBytes(state.path)));
      EXPECT_EQ(ModTimeNs(state.path), state.mtime) << state.path << " was rewritten";
    }
  }
}
