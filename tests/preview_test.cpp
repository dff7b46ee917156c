// Whole runs with /PREVIEW on generated boards: the board's tree is the same,
// byte for byte and date for date, after a preview; what the preview prints
// (the files it would change, the DIR file diffs, the bulletin, the database
// table, the caller-log lines) is what the real run then does; and both runs
// end with the same exit code.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "board_fixture.h"
#include "console/console.h"
#include "support/dated_log.h"

namespace {

// One entry of a board's tree: the bytes of a file and the modification time
// (ns) of a file or folder.
struct TreeEntry {
  bool folder = false;
  std::string bytes;
  int64_t mtime = 0;
  bool operator==(const TreeEntry&) const = default;
};
using Tree = std::map<std::string, TreeEntry>;

void AddTree(const std::string& folder, Tree* tree) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    TreeEntry& e = (*tree)[path];
    e.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    e.folder = S_ISDIR(st.st_mode);
    if (e.folder) {
      AddTree(path, tree);
    } else {
      e.bytes = ReadFileBytes(path);
    }
  }
  closedir(dir);
}

Tree TakeTree(const std::string& root) {
  Tree tree;
  AddTree(root, &tree);
  return tree;
}

// The files whose bytes or date differ between two trees, or that are in one only.
std::set<std::string> ChangedFiles(const Tree& before, const Tree& after) {
  std::set<std::string> changed;
  for (const auto& [path, entry] : before) {
    if (entry.folder) continue;
    auto it = after.find(path);
    if (it == after.end() || !(it->second == entry)) changed.insert(path);
  }
  for (const auto& [path, entry] : after) {
    if (!entry.folder && before.count(path) == 0) changed.insert(path);
  }
  return changed;
}

// The report's sections by heading (without the "==== " and " ===="), each
// with the lines below it.
struct Report {
  bool found = false;
  std::vector<std::pair<std::string, std::vector<std::string>>> sections;

  // The section whose heading starts with `start`, or nullptr.
  const std::vector<std::string>* Find(const std::string& start, std::string* heading) const {
    for (const auto& [head, lines] : sections) {
      if (head.rfind(start, 0) == 0) {
        if (heading != nullptr) *heading = head;
        return &lines;
      }
    }
    return nullptr;
  }
};

Report ParseReport(const std::string& output) {
  Report report;
  const size_t start = output.find("==== QUIBO PREVIEW");
  if (start == std::string::npos) return report;
  report.found = true;
  size_t at = start;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(at, end - at);
    at = end + 1;
    if (line.size() >= 10 && line.rfind("==== ", 0) == 0 &&
        line.compare(line.size() - 5, 5, " ====") == 0) {
      report.sections.push_back({line.substr(5, line.size() - 10), {}});
    } else if (!report.sections.empty()) {
      report.sections.back().second.push_back(line);
    }
  }
  return report;
}

// A file's lines as the report shows them: without line ends, in UTF-8.
std::vector<std::string> ShownLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    const bool last = end == std::string::npos;
    if (last) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(Cp437ToUtf8(line));
    at = end + 1;
  }
  return lines;
}

// Reads "@@ -A[,B] +C[,D] @@": the first old line A and the old line count B
// (1 when left out).
bool HunkHeading(const std::string& line, size_t* a, size_t* b) {
  const std::string start = "@@ -";
  if (line.rfind(start, 0) != 0 || line.size() < 8 ||
      line.compare(line.size() - 3, 3, " @@") != 0) {
    return false;
  }
  const size_t plus = line.find(" +", start.size());
  if (plus == std::string::npos) return false;
  const std::string old_range = line.substr(start.size(), plus - start.size());
  const size_t comma = old_range.find(',');
  const std::string first = old_range.substr(0, comma);
  const std::string count = comma == std::string::npos ? "1" : old_range.substr(comma + 1);
  if (first.empty() || count.empty() ||
      first.find_first_not_of("0123456789") != std::string::npos ||
      count.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *a = std::stoul(first);
  *b = std::stoul(count);
  return true;
}

// Applies the hunks of a printed unified diff (after its "---" and "+++"
// lines) to the old lines, checking every context and removed line.
testing::AssertionResult ApplyDiff(const std::vector<std::string>& diff,
                                   const std::vector<std::string>& old_lines,
                                   std::vector<std::string>* result) {
  result->clear();
  if (diff.size() < 2 || diff[0].rfind("--- ", 0) != 0 || diff[1].rfind("+++ ", 0) != 0) {
    return testing::AssertionFailure() << "no file headings";
  }
  size_t at = 0;
  size_t k = 2;
  while (k < diff.size()) {
    size_t a = 0;
    size_t b = 0;
    if (!HunkHeading(diff[k], &a, &b)) {
      return testing::AssertionFailure() << "not a hunk heading: " << diff[k];
    }
    const size_t start = b == 0 ? a : a - 1;
    if (start < at || start > old_lines.size()) {
      return testing::AssertionFailure() << "hunk out of place: " << diff[k];
    }
    while (at < start) result->push_back(old_lines[at++]);
    for (++k; k < diff.size() && diff[k].rfind("@@ ", 0) != 0; ++k) {
      const std::string& line = diff[k];
      if (line.empty()) return testing::AssertionFailure() << "an empty diff line";
      if (line[0] == '\\') continue;
      const std::string text = line.substr(1);
      if (line[0] == '+') {
        result->push_back(text);
        continue;
      }
      if (at >= old_lines.size() || old_lines[at] != text) {
        return testing::AssertionFailure() << "line " << at + 1 << " is not " << text;
      }
      ++at;
      if (line[0] == ' ') result->push_back(text);
    }
  }
  while (at < old_lines.size()) result->push_back(old_lines[at++]);
  return testing::AssertionSuccess();
}

// `line` without its "@X" colour codes (two hex digits each).
std::string WithoutColourCodes(std::string line) {
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (size_t at = line.find("@X"); at != std::string::npos; at = line.find("@X", at)) {
    if (at + 3 < line.size() && hex(line[at + 2]) && hex(line[at + 3])) {
      line.erase(at, 4);
    } else {
      at += 2;
    }
  }
  return line;
}

// A real run's plain log as a preview of the same run words it: its first
// line says nothing will be written, and what the run did it "would" do.
std::string AsPreviewSays(std::string log) {
  const size_t first_end = log.find('\n');
  if (first_end != std::string::npos) log.insert(first_end, " (preview: nothing will be written)");
  const std::pair<std::string, std::string> wordings[] = {
      {", rewritten", ", would be rewritten"},
      {"\nBulletin written: ", "\nBulletin would be written: "},
      {" or more Downloads written to ", " or more Downloads would be written to "},
      {"\nInstalled ", "\nWould install "},
      {"\nDeleted ", "\nWould delete "},
  };
  for (const auto& [real, preview] : wordings) {
    for (size_t at = log.find(real); at != std::string::npos;
         at = log.find(real, at + preview.size())) {
      log.replace(at, real.size(), preview);
    }
  }
  return log;
}

// Every "(HH:MM)" replaced, so that texts written a minute apart compare.
std::string MaskTimes(std::string text) {
  auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
  for (size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
    if (at + 7 <= text.size() && digit(at + 1) && digit(at + 2) && text[at + 3] == ':' &&
        digit(at + 4) && digit(at + 5) && text[at + 6] == ')') {
      text.replace(at, 7, "(hh:mm)");
    }
  }
  return text;
}

// The records of the report's table, read back by their columns.
std::vector<ModelRecord> TableRecords(const std::vector<std::string>& lines) {
  std::vector<ModelRecord> records;
  auto field = [](const std::string& line, size_t from, size_t width) {
    std::string text = from < line.size() ? line.substr(from, width) : "";
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
  };
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    ModelRecord r;
    r.name = field(line, 0, 12);
    r.count = static_cast<uint16_t>(std::stoul(field(line, 14, 5)));
    r.last_date = field(line, 21, 10);
    r.last_time = field(line, 33, 9);
    r.disk_date = field(line, 44, 9);
    const std::string mark = field(line, 55, 1);
    r.mark = mark.empty() ? 0 : static_cast<uint8_t>(mark[0]);
    records.push_back(r);
  }
  return records;
}

std::string Describe(const ModelRecord& r) {
  return r.name + "|" + std::to_string(r.count) + "|" + r.last_date + "|" + r.last_time + "|" +
         r.disk_date + "|" + std::to_string(r.mark);
}

// The heading's path: between the section word and the last ": ".
std::string HeadingPath(const std::string& heading, const std::string& word) {
  const size_t colon = heading.rfind(": ");
  return heading.substr(word.size() + 1, colon - word.size() - 1);
}

class PreviewTest : public testing::Test {
 protected:
  bool Make(const std::vector<std::string>& options, TestBoard* board, ModelBoard* model) {
    return boards_.Make(options, board, model);
  }

  // Runs a preview and then the real run with the same switches and input,
  // and checks the preview against what the real run did. Answers the
  // preview's report.
  Report PreviewThenRun(const TestBoard& board, const ModelBoard& model,
                        const std::vector<std::string>& switches, const std::string& input = "") {
    const Tree before = TakeTree(board.root);
    std::vector<std::string> with_preview = switches;
    with_preview.push_back("/preview");
    const TimedRun preview = RunQuibo(board, with_preview, input);
    EXPECT_EQ(preview.result.output.find('\x1b'), std::string::npos) << "plain output only";
    const Tree untouched = TakeTree(board.root);
    EXPECT_TRUE(untouched == before) << "the preview changed the board's tree";
    for (const auto& [path, entry] : before) {
      auto it = untouched.find(path);
      if (it == untouched.end()) {
        ADD_FAILURE() << "the preview deleted " << path;
      } else if (!(it->second == entry)) {
        ADD_FAILURE() << "the preview changed " << path;
      }
    }
    for (const auto& [path, entry] : untouched) {
      if (before.count(path) == 0) ADD_FAILURE() << "the preview created " << path;
    }

    const TimedRun real = RunQuibo(board, switches, input);
    const Tree after = TakeTree(board.root);
    EXPECT_EQ(preview.result.exit_code, real.result.exit_code) << preview.result.output;
    // The plain log is the real run's in the words of a preview, and the
    // report follows it.
    const std::string log =
        preview.result.output.substr(0, preview.result.output.find("==== QUIBO PREVIEW"));
    EXPECT_EQ(MaskDatedLines(MaskTimes(log)),
              MaskDatedLines(MaskTimes(AsPreviewSays(real.result.output))));

    const Report report = ParseReport(preview.result.output);
    EXPECT_TRUE(report.found) << preview.result.output;
    if (!report.found) return report;
    std::string heading;
    report.Find("QUIBO PREVIEW", &heading);
    EXPECT_EQ(heading, "QUIBO PREVIEW: nothing was written, exit code " +
                           std::to_string(real.result.exit_code));
    EXPECT_EQ(report.sections.back().first, "END OF PREVIEW");

    // FILES names exactly the files the real run changed.
    const std::vector<std::string>* files = report.Find("FILES: ", &heading);
    EXPECT_NE(files, nullptr);
    std::set<std::string> listed;
    if (files != nullptr) {
      for (const std::string& line : *files) {
        const size_t at = line.find("  /");
        if (at != std::string::npos) listed.insert(line.substr(at + 2));
      }
      EXPECT_EQ(heading, "FILES: " + std::to_string(files->size()) + " would change");
    }
    // The real run's lock file (beside the database, holding its process id)
    // is the run's own, not a file of the board the preview reports on.
    std::set<std::string> changed = ChangedFiles(before, after);
    for (auto it = changed.begin(); it != changed.end();) {
      const bool lock = it->size() >= 4 && it->compare(it->size() - 4, 4, ".LCK") == 0;
      it = lock ? changed.erase(it) : std::next(it);
    }
    EXPECT_EQ(listed, changed);

    // Each DIR file: the diff turns its lines before into its lines after the
    // real run; without a diff its lines stay.
    std::set<std::string> dir_paths;
    for (const ModelConference& conference : model.conferences) {
      for (const std::string& dir : conference.dir_files) dir_paths.insert(board.Host(dir));
    }
    std::set<std::string> diffed;
    for (const auto& [head, lines] : report.sections) {
      if (head.rfind("DIR FILE ", 0) != 0) continue;
      const std::string path = HeadingPath(head, "DIR FILE");
      diffed.insert(path);
      EXPECT_EQ(dir_paths.count(path), 1u) << head;
      auto was = before.find(path);
      auto now = after.find(path);
      if (was == before.end() || now == after.end()) {
        ADD_FAILURE() << "no such DIR file: " << path;
        continue;
      }
      const std::vector<std::string> new_lines = ShownLines(now->second.bytes);
      if (head.ends_with(": rewritten with the same lines")) {
        EXPECT_TRUE(lines.empty()) << head;
        EXPECT_EQ(ShownLines(was->second.bytes), new_lines) << head;
        continue;
      }
      std::vector<std::string> patched;
      EXPECT_TRUE(ApplyDiff(lines, ShownLines(was->second.bytes), &patched)) << head;
      EXPECT_EQ(patched, new_lines) << head;
    }
    for (const std::string& path : dir_paths) {
      if (diffed.count(path) > 0) continue;
      auto was = before.find(path);
      auto now = after.find(path);
      if (was != before.end() && now != after.end()) {
        EXPECT_EQ(ShownLines(was->second.bytes), ShownLines(now->second.bytes))
            << path << " changed without a diff in the preview";
      }
    }

    // The bulletin, line for line (the start time masked).
    const std::vector<std::string>* bulletin = report.Find("BULLETIN", &heading);
    EXPECT_NE(bulletin, nullptr);
    const std::string blt_path = board.Host(model.config.blt);
    if (bulletin != nullptr && changed.count(blt_path) > 0) {
      EXPECT_EQ(heading,
                "BULLETIN " + blt_path + ": " + std::to_string(bulletin->size()) + " lines");
      // As a caller sees it: the report goes to a pipe here, so without the
      // colour codes.
      std::vector<std::string> want = ShownLines(ReadFileBytes(blt_path));
      std::vector<std::string> got = *bulletin;
      for (std::string& line : want) line = MaskTimes(WithoutColourCodes(line));
      for (std::string& line : got) line = MaskTimes(line);
      if (real.SameDay() && preview.SameDay()) {
        EXPECT_EQ(got, want);
      }
    } else if (bulletin != nullptr) {
      EXPECT_TRUE(bulletin->empty());
      EXPECT_NE(heading.find(": not written"), std::string::npos) << heading;
    }

    // The database table holds the records the real run wrote.
    const std::vector<std::string>* table = report.Find("DATABASE", &heading);
    EXPECT_NE(table, nullptr);
    const std::string db_path = board.Host(model.config.outfile);
    if (table != nullptr && changed.count(db_path) > 0 && FileExists(db_path)) {
      std::vector<ModelRecord> written;
      EXPECT_TRUE(ParseDatabase(ReadFileBytes(db_path), &written));
      EXPECT_EQ(heading,
                "DATABASE " + db_path + ": " + std::to_string(written.size()) + " records");
      EXPECT_FALSE(table->empty());
      if (!table->empty()) {
        EXPECT_EQ((*table)[0], "Name          Count  Last date   Last time  Disk date  Mark");
      }
      std::vector<std::string> want;
      std::vector<std::string> got;
      for (const ModelRecord& r : written) want.push_back(Describe(r));
      for (const ModelRecord& r : TableRecords(*table)) got.push_back(Describe(r));
      EXPECT_EQ(got, want);
    } else if (table != nullptr) {
      EXPECT_TRUE(table->empty());
      EXPECT_EQ(heading, "DATABASE " + db_path +
                             (changed.count(db_path) > 0 ? ": deleted" : ": not written"));
    }

    // The caller-log lines the real run added (times masked).
    const std::vector<std::string>* caller = report.Find("CALLER LOG", &heading);
    EXPECT_NE(caller, nullptr);
    const std::string caller_path = board.Host(model.caller_log_path);
    if (caller != nullptr && changed.count(caller_path) > 0) {
      std::vector<std::string> patched;
      const auto was = before.find(caller_path);
      const std::vector<std::string> old_lines =
          was == before.end() ? std::vector<std::string>{} : ShownLines(was->second.bytes);
      EXPECT_TRUE(ApplyDiff(*caller, old_lines, &patched));
      std::vector<std::string> want = ShownLines(ReadFileBytes(caller_path));
      for (std::string& line : want) line = MaskTimes(line);
      for (std::string& line : patched) line = MaskTimes(line);
      if (real.SameDay() && preview.SameDay()) {
        EXPECT_EQ(patched, want);
      }
    }
    return report;
  }

  TestBoards boards_;
};

size_t DirDiffs(const Report& report) {
  size_t count = 0;
  for (const auto& [head, lines] : report.sections) {
    if (head.rfind("DIR FILE ", 0) == 0 && !lines.empty()) ++count;
  }
  return count;
}

struct BoardCase {
  const char* name;
  std::vector<std::string> options;
};

TEST_F(PreviewTest, FirstAndSecondNightArePreviewedExactly) {
  const BoardCase cases[] = {
      {"small board, no backups", {"--size", "small", "--seed", "81"}},
      {"demo board with backups", {"--size", "demo", "--seed", "82", "--baks", "YES"}},
      {"DOS paths, long lines",
       {"--size", "small", "--seed", "83", "--paths", "dos", "--baks", "YES", "--long-lines"}},
  };
  for (const BoardCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make(c.options, &board, &model));
    ASSERT_EQ(FileExists(board.Host(model.config.outfile)) &&
                  ReadFileBytes(board.Host(model.config.outfile)).empty(),
              true)
        << "the first night starts from an empty database";

    // First night: the database is empty, the download pass is due.
    {
      SCOPED_TRACE("first night");
      const Report report = PreviewThenRun(board, model, {});
      EXPECT_GT(DirDiffs(report), 0u);
      std::string heading;
      ASSERT_NE(report.Find("DATABASE", &heading), nullptr);
      EXPECT_EQ(heading.find("not written"), std::string::npos) << heading;
    }

    // Second night: a day later, with new downloads of one listed file.
    {
      SCOPED_TRACE("second night");
      const std::string config = board.Host(board.config_arg);
      ASSERT_TRUE(SetModTime(config, time(nullptr) - 86400));
      std::vector<ModelRecord> records;
      ASSERT_TRUE(ParseDatabase(ReadFileBytes(board.Host(model.config.outfile)), &records));
      ASSERT_FALSE(records.empty());
      const LocalMoment now = Now();
      std::string lines;
      for (int i = 0; i < 5; ++i) {
        lines += "(D),TEST CALLER," + TodayText(now.date) + ",00:01," + records.front().name +
                 ",Z,0,2400\r\n";
      }
      const std::string log_path = board.Host(model.download_log_path);
      ASSERT_TRUE(WriteFileBytes(log_path, ReadFileBytes(log_path) + lines));
      PreviewThenRun(board, model, {});
    }

    // The same day again, marking the records found (/DB): only the DIR
    // files that the database tags and the marks change.
    {
      SCOPED_TRACE("same day with /DB");
      PreviewThenRun(board, model, {"/DB"});
    }
  }
}

// A preview after the download log was cut short (rotated away, say) with
// /NEW: its first line says nothing will be written, and the counts that
// would fall below half are flagged in a section of their own.
TEST_F(PreviewTest, SharpDropsAfterAShortenedLogAreFlagged) {
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make({"--size", "demo", "--seed", "193"}, &board, &model));
  ASSERT_EQ(RunQuibo(board).result.exit_code, 0);
  std::vector<ModelRecord> before;
  ASSERT_TRUE(ParseDatabase(ReadFileBytes(board.Host(model.config.outfile)), &before));
  // The log keeps only its first tenth of lines.
  const std::string log_path = board.Host(model.download_log_path);
  const std::string log = ReadFileBytes(log_path);
  size_t cut = 0;
  for (size_t lines = std::count(log.begin(), log.end(), '\n') / 10; lines > 0; --lines) {
    cut = log.find('\n', cut) + 1;
  }
  ASSERT_TRUE(WriteFileBytes(log_path, log.substr(0, cut)));
  ModelLog shortened;
  std::string error;
  ASSERT_TRUE(CountModelDownloads(model, &shortened, &error)) << error;
  std::set<std::string> expected;
  for (const ModelRecord& after : ModelRecords(model, shortened.tree, false, {})) {
    for (const ModelRecord& old : before) {
      if (old.name == after.name && after.count * 2 < old.count) {
        char line[64];
        std::snprintf(line, sizeof line, "%-12s  %u -> %u", after.name.c_str(), old.count,
                      after.count);
        expected.insert(line);
      }
    }
  }
  ASSERT_FALSE(expected.empty());

  const TimedRun preview = RunQuibo(board, {"/NEW", "/PREVIEW"});
  EXPECT_EQ(preview.result.exit_code, 0) << preview.result.output;
  const std::string first_line = preview.result.output.substr(0, preview.result.output.find('\n'));
  EXPECT_NE(first_line.find(" (preview: nothing will be written)"), std::string::npos)
      << first_line;
  const Report report = ParseReport(preview.result.output);
  std::string heading;
  const std::vector<std::string>* drops = report.Find("SHARP DROPS", &heading);
  ASSERT_NE(drops, nullptr) << preview.result.output;
  EXPECT_EQ(heading,
            "SHARP DROPS: " + std::to_string(expected.size()) + " counts would fall below half");
  EXPECT_EQ(std::set<std::string>(drops->begin(), drops->end()), expected);
}

TEST_F(PreviewTest, ClearingIsPreviewedWithTheDatabaseDeleted) {
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make({"--size", "small", "--seed", "84"}, &board, &model));
  ASSERT_EQ(RunQuibo(board).result.exit_code, 0);
  const Report report = PreviewThenRun(board, model, {"/CLEAR"}, "C");
  std::string heading;
  ASSERT_NE(report.Find("DATABASE", &heading), nullptr);
  EXPECT_TRUE(heading.ends_with(": deleted")) << heading;
  EXPECT_GT(DirDiffs(report), 0u);
  EXPECT_FALSE(FileExists(board.Host(model.config.outfile)));
}

TEST_F(PreviewTest, FailingRunsEndWithTheSameCode) {
  // A DIR file that cannot be opened ends the run with 83 and leaves its
  // (empty) work file: the preview says so and creates nothing.
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make({"--size", "small", "--seed", "85"}, &board, &model));
  const std::string missing = board.Host(model.conferences.front().dir_files.front());
  ASSERT_EQ(unlink(missing.c_str()), 0);
  const Report report = PreviewThenRun(board, model, {});
  std::string heading;
  report.Find("QUIBO PREVIEW", &heading);
  EXPECT_EQ(heading, "QUIBO PREVIEW: nothing was written, exit code 83");
  const std::vector<std::string>* files = report.Find("FILES", &heading);
  ASSERT_NE(files, nullptr);
  bool work_file = false;
  for (const std::string& line : *files)
    work_file = work_file || line == "created  " + missing + ".$$$";
  EXPECT_TRUE(work_file) << heading;

  // A configuration file that does not exist: exit 90, nothing to change.
  TestBoard none = board;
  none.config_arg = board.dos ? "C:\\PCB\\NOSUCH.CFG" : board.root + "/NOSUCH.CFG";
  const TimedRun preview = RunQuibo(none, {"/PREVIEW"});
  const TimedRun real = RunQuibo(none, {});
  EXPECT_EQ(preview.result.exit_code, 90);
  EXPECT_EQ(real.result.exit_code, 90);
  const Report failed = ParseReport(preview.result.output);
  ASSERT_TRUE(failed.found) << preview.result.output;
  ASSERT_NE(failed.Find("FILES", &heading), nullptr);
  EXPECT_EQ(heading, "FILES: 0 would change");
  EXPECT_NE(failed.Find("BULLETIN: not written", nullptr), nullptr);
}

}  // namespace
