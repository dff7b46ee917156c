// Whole runs of the built quibo binary on a board that runs out of room: under
// a file-size limit (what `ulimit -f` sets: a write past it stores what fits
// and then fails, as on a full disk) and, where the machine allows mounting,
// on a small tmpfs that fills up. A DIR file whose new text does not fit
// stays as it was and the run ends with exit code 91; a database that does
// not fit stops the run with the disk write error, leaves the earlier
// database and the pass due, and the next run rebuilds it; a caller log that
// cannot grow stops the run at once. After every run each file of the board
// holds either its bytes from before the run or the complete bytes of an
// uninterrupted run on a copy: nothing half-written is ever installed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

using Files = std::map<std::string, std::string>;

// How the run is kept short of room.
enum class Room {
  kFileSizeLimit,  // a limit on the size of every file the run writes
  kSmallDisk,      // the board on a tmpfs with only so many bytes free
};

constexpr int64_t kPage = 4096;  // tmpfs hands out whole pages
constexpr size_t kCallerLineSize = 64;

int64_t Pages(int64_t bytes) {
  return (bytes + kPage - 1) / kPage;
}

int64_t PagesOf(const Files& files) {
  int64_t pages = 0;
  for (const auto& entry : files) pages += Pages(static_cast<int64_t>(entry.second.size()));
  return pages;
}

bool IsTimeText(const std::string& text, size_t at) {
  auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(text[at + i])); };
  return at + 7 <= text.size() && text[at] == '(' && digit(1) && digit(2) && text[at + 3] == ':' &&
         digit(4) && digit(5) && text[at + 6] == ')';
}

// What a run takes from the clock -- every "(HH:MM)" and the dates of `days`
// in the bulletin's and the caller log's forms -- replaced by fixed marks, so
// that two runs a minute or a midnight apart compare equal.
std::string MaskMoments(std::string text, const std::vector<ModelDate>& days) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (IsTimeText(text, at)) text.replace(at, 7, "(hh:mm)");
  }
  for (const ModelDate& day : days) {
    for (const std::string& form : {TodayText(day), CallerDateText(day)}) {
      for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + 1)) {
        text.replace(at, form.size(), std::string(form.size(), '#'));
      }
    }
  }
  return text;
}

// The caller log after a run: its old bytes, then whole lines only (62
// characters and CR LF each). `added` receives the new lines.
testing::AssertionResult OldLogThenWholeLines(const std::string& before, const std::string& after,
                                              std::vector<std::string>* added) {
  if (after.compare(0, before.size(), before) != 0) {
    return testing::AssertionFailure() << "the caller log lost or changed earlier bytes";
  }
  const std::string tail = after.substr(before.size());
  if (tail.size() % kCallerLineSize != 0) {
    return testing::AssertionFailure()
           << "the caller log holds a piece of a line: " << tail.size() << " bytes were added";
  }
  added->clear();
  for (size_t at = 0; at < tail.size(); at += kCallerLineSize) {
    const std::string line = tail.substr(at, kCallerLineSize);
    if (line.compare(62, 2, "\r\n") != 0 || line.find_first_of("\r\n") != 62) {
      return testing::AssertionFailure() << "caller log line is not whole: " << line;
    }
    added->push_back(line);
  }
  return testing::AssertionSuccess();
}

class FullDiskTest : public testing::TestWithParam<Room> {
 protected:
  void SetUp() override {
    if (MkboardBinary().empty()) GTEST_SKIP() << "the board generator is not built";
    days_.push_back(Now().date);
    if (GetParam() == Room::kSmallDisk) {
      std::string error;
      if (!MountSmallDisk(kPage * 16, &error)) {
        GTEST_SKIP() << "this machine does not let the test mount a tmpfs: " << error;
      }
      Unmount();
    }
  }

  void TearDown() override { Unmount(); }  // the boards are deleted after it

  // A demo board with DOS paths, 1500 files in its download folders and the
  // configuration dated yesterday (the download pass is due).
  bool Make(const std::string& seed, TestBoard* board, ModelBoard* model) {
    if (!boards_.Make({"--paths", "dos", "--size", "demo", "--names", "1500", "--seed", seed},
                      board, model)) {
      return false;
    }
    caller_log_ = Relative(*board, board->Host(model->caller_log_path));
    bulletin_ = Relative(*board, board->Host(model->config.blt));
    database_ = Relative(*board, board->Host(model->config.outfile));
    config_ = Relative(*board, board->Host(board->config_arg));
    for (const ModelConference& conference : model->conferences) {
      for (const std::string& dir : conference.dir_files) {
        dir_files_.insert(Relative(*board, board->Host(dir)));
      }
    }
    return true;
  }

  static std::string Relative(const TestBoard& board, const std::string& host_path) {
    return host_path.substr(board.root.size() + 1);
  }

  // A run without any limit on a copy of the board: the complete new bytes.
  bool ReferenceRun(const TestBoard& board, Files* files,
                    const std::vector<std::string>& switches = {}) {
    char folder[] = "/tmp/qeXXXXXX";
    if (mkdtemp(folder) == nullptr) return false;
    TestBoard copy;
    std::string error;
    if (!CopyBoard(board, folder, &copy, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    boards_.Keep(copy);
    const TimedRun run = RunQuibo(copy, switches);
    EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
    *files = SnapshotFiles(copy.root);
    days_.push_back(Now().date);
    return run.result.exit_code == 0;
  }

  // Where the short run happens. With a file-size limit, the board itself.
  // On the small disk, a copy of the board on a fresh tmpfs that has exactly
  // `free_bytes` (whole pages) left beside it.
  bool Place(const TestBoard& board, int64_t free_bytes, TestBoard* placed) {
    if (GetParam() == Room::kFileSizeLimit) {
      *placed = board;
      return true;
    }
    std::string error;
    const int64_t size = (PagesOf(SnapshotFiles(board.root)) + Pages(free_bytes) + 64) * kPage;
    if (!MountSmallDisk(size, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    const std::string drive = mount_point_ + "/c";
    if (mkdir(drive.c_str(), 0755) != 0 || !CopyBoard(board, drive, placed, &error)) {
      ADD_FAILURE() << "cannot copy the board onto the small disk " << error;
      return false;
    }
    int64_t available = 0;
    if (!Available(&available) || available < free_bytes) {
      ADD_FAILURE() << "the small disk has only " << available << " bytes free";
      return false;
    }
    filler_ = mount_point_ + "/FILLER";
    if (!WriteFileBytes(filler_, std::string(static_cast<size_t>(available - free_bytes), '\0')) ||
        !Available(&available) || available != free_bytes) {
      ADD_FAILURE() << "cannot leave " << free_bytes << " bytes free (" << available << " are)";
      return false;
    }
    return true;
  }

  // Gives the small disk its room back (the file-size limit ends with its run).
  void FreeRoom() {
    if (!filler_.empty()) unlink(filler_.c_str());
    filler_.clear();
  }

  // Runs quibo short of room: under `limit` bytes per file, or on the small
  // disk as placed.
  ProcessResult RunShort(const TestBoard& board, int64_t limit,
                         const std::vector<std::string>& switches = {}) {
    const int64_t file_limit = GetParam() == Room::kFileSizeLimit ? limit : -1;
    std::vector<std::string> argv = {QuiboBinary(), board.config_arg};
    argv.insert(argv.end(), switches.begin(), switches.end());
    ProcessResult result = RunProcess(argv, board.env, "", "", file_limit);
    days_.push_back(Now().date);
    return result;
  }

  std::string Mask(const std::string& name, const std::string& bytes) const {
    return name == bulletin_ || name == caller_log_ ? MaskMoments(bytes, days_) : bytes;
  }

  // Every file after a short run holds its old bytes or those of the
  // uninterrupted run; none is gone and none is new but what that run made;
  // the caller log is the old log and whole lines.
  void ExpectOldOrNew(const Files& before, const Files& after, const Files& reference) const {
    for (const auto& [name, bytes] : after) {
      if (name == caller_log_) continue;
      const bool old = before.count(name) != 0 && before.at(name) == bytes;
      const bool complete_new =
          reference.count(name) != 0 && Mask(name, reference.at(name)) == Mask(name, bytes);
      EXPECT_TRUE(old || complete_new)
          << name << " holds neither its old bytes nor the uninterrupted run's";
    }
    for (const auto& entry : before) EXPECT_EQ(after.count(entry.first), 1u) << entry.first;
    std::vector<std::string> added;
    EXPECT_TRUE(OldLogThenWholeLines(before.at(caller_log_), after.at(caller_log_), &added));
  }

  // Every file but those of `skip` and the caller log equals the
  // uninterrupted run's.
  void ExpectAsReference(const Files& after, const Files& reference,
                         const std::set<std::string>& skip) const {
    for (const auto& [name, bytes] : reference) {
      if (name == caller_log_ || skip.count(name) != 0) continue;
      ASSERT_EQ(after.count(name), 1u) << name << " is missing";
      EXPECT_TRUE(SameBytes(name, Mask(name, bytes), Mask(name, after.at(name))));
    }
    for (const auto& entry : after) {
      EXPECT_EQ(reference.count(entry.first), 1u) << "new file " << entry.first;
    }
  }

  std::string caller_log_, bulletin_, database_, config_;
  std::set<std::string> dir_files_;

 private:
  bool MountSmallDisk(int64_t size, std::string* error) {
    Unmount();
    char folder[] = "/tmp/qeXXXXXX";
    if (mkdtemp(folder) == nullptr) {
      *error = "mkdtemp failed";
      return false;
    }
    mount_point_ = folder;
    const std::string options = "size=" + std::to_string(size) + ",mode=0755";
    if (mount("tmpfs", folder, "tmpfs", 0, options.c_str()) != 0) {
      *error = std::strerror(errno);
      rmdir(folder);
      mount_point_.clear();
      return false;
    }
    return true;
  }

  void Unmount() {
    if (mount_point_.empty()) return;
    umount2(mount_point_.c_str(), MNT_DETACH);
    rmdir(mount_point_.c_str());
    mount_point_.clear();
    filler_.clear();
  }

  bool Available(int64_t* bytes) const {
    struct statvfs st {};
    if (statvfs(mount_point_.c_str(), &st) != 0) return false;
    *bytes = static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
    return true;
  }

  TestBoards boards_;
  std::vector<ModelDate> days_;
  std::string mount_point_;
  std::string filler_;
};

TEST_P(FullDiskTest, DirFileWhoseNewTextDoesNotFitStaysAsItWas) {
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make("82", &board, &model));
  // One DIR file becomes far larger than anything else the run writes: 400 KB
  // of header lines in front of its listings.
  const std::string big_dir = model.conferences[0].dir_files[0];
  const std::string big = Relative(board, board.Host(big_dir));
  std::string header;
  for (int i = 0; i < 5000; ++i) {
    std::string line = "Archive notes, volume " + std::to_string(i) + ": kept for the sysop";
    header += line + std::string(78 - line.size(), '.') + "\r\n";
  }
  ASSERT_TRUE(WriteFileBytes(board.Host(big_dir), header + ReadFileBytes(board.Host(big_dir))));

  Files reference;
  ASSERT_TRUE(ReferenceRun(board, &reference));
  const Files original = SnapshotFiles(board.root);
  ASSERT_NE(reference.at(big), original.at(big)) << "the run must want to rewrite " << big;
  // The room lies between everything else the run writes and the big file's
  // new text.
  int64_t other_largest = 0;
  int64_t other_pages = 0;
  for (const auto& [name, bytes] : reference) {
    if (name == big || (original.count(name) != 0 && original.at(name) == bytes)) continue;
    other_largest = std::max(other_largest, static_cast<int64_t>(bytes.size()));
    other_pages += Pages(static_cast<int64_t>(bytes.size()));
  }
  const int64_t big_new = static_cast<int64_t>(reference.at(big).size());
  const int64_t limit = (other_largest + big_new) / 2;
  const int64_t free_bytes = (other_pages + 2) * kPage;
  ASSERT_LT(other_largest, limit);
  ASSERT_LT(free_bytes, big_new);

  TestBoard placed;
  ASSERT_TRUE(Place(board, free_bytes, &placed));
  const Files before = SnapshotFiles(placed.root);
  const int64_t big_time = ModTimeNs(placed.root + "/" + big);

  const ProcessResult run = RunShort(placed, limit);
  EXPECT_EQ(run.exit_code, 91) << run.output;
  EXPECT_NE(run.output.find(big_dir + ": write failed, kept as it was"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("DOS error"), std::string::npos) << run.output;
  const Files after = SnapshotFiles(placed.root);
  EXPECT_TRUE(after.at(big) == before.at(big)) << big << " changed";
  EXPECT_EQ(ModTimeNs(placed.root + "/" + big), big_time);
  EXPECT_TRUE(FilesEndingWith(placed.root, ".$$$").empty());
  ExpectOldOrNew(before, after, reference);
  // Everything else was written as in the uninterrupted run.
  ExpectAsReference(after, reference, {big});
  std::vector<std::string> added;
  std::vector<std::string> reference_added;
  ASSERT_TRUE(OldLogThenWholeLines(before.at(caller_log_), after.at(caller_log_), &added));
  ASSERT_TRUE(
      OldLogThenWholeLines(before.at(caller_log_), reference.at(caller_log_), &reference_added));
  EXPECT_EQ(Mask(caller_log_, after.at(caller_log_)), Mask(caller_log_, reference.at(caller_log_)));
}

TEST_P(FullDiskTest, DatabaseThatDoesNotFitStopsTheRunAndTheNextRunRebuildsIt) {
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make("83", &board, &model));
  ASSERT_EQ(RunQuibo(board).result.exit_code, 0);
  // New downloads today, and the configuration dated yesterday again: the
  // pass is due and, with /NEW, writes the whole database anew.
  std::vector<ModelRecord> records;
  ASSERT_TRUE(ParseDatabase(ReadFileBytes(board.root + "/" + database_), &records));
  ASSERT_GT(records.size(), 20u * 7);
  std::string lines;
  for (size_t i = 0; i < 20; ++i) {
    lines += "(D),NIGHT CALLER," + TodayText(Now().date) + ",00:01," + records[i * 7].name +
             ",Z,0,2400\r\n";
  }
  const std::string log_path = board.Host(model.download_log_path);
  ASSERT_TRUE(WriteFileBytes(log_path, ReadFileBytes(log_path) + lines));
  const std::string config_path = board.root + "/" + config_;
  ASSERT_TRUE(SetModTime(config_path, time(nullptr) - 24 * 60 * 60));

  Files reference;
  ASSERT_TRUE(ReferenceRun(board, &reference, {"/NEW"}));
  const Files original = SnapshotFiles(board.root);
  ASSERT_NE(reference.at(database_), original.at(database_));
  // The room holds the bulletin and the caller log's lines but not the new
  // database. On the small disk the old bulletin's pages come free when the
  // new one replaces it, and the old database keeps its own.
  const int64_t database_new = static_cast<int64_t>(reference.at(database_).size());
  const int64_t other_largest = static_cast<int64_t>(
      std::max(reference.at(bulletin_).size(), reference.at(caller_log_).size()));
  const int64_t limit = (other_largest + database_new) / 2;
  const int64_t free_bytes =
      (Pages(static_cast<int64_t>(reference.at(bulletin_).size())) + 1) * kPage;
  ASSERT_LT(other_largest, limit);
  ASSERT_LT(free_bytes + Pages(static_cast<int64_t>(original.at(bulletin_).size())) * kPage,
            database_new);

  TestBoard placed;
  ASSERT_TRUE(Place(board, free_bytes, &placed));
  const Files before = SnapshotFiles(placed.root);
  const int64_t config_time = ModTimeNs(placed.root + "/" + config_);

  const ProcessResult run = RunShort(placed, limit, {"/NEW"});
  EXPECT_EQ(run.exit_code, 101) << run.output;
  EXPECT_NE(run.output.find("Disk write error"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("DOS error"), std::string::npos) << run.output;
  const Files after = SnapshotFiles(placed.root);
  EXPECT_TRUE(after.at(database_) == before.at(database_)) << "the earlier database changed";
  EXPECT_EQ(ModTimeNs(placed.root + "/" + config_), config_time) << "the pass was stamped done";
  for (const std::string& dir : dir_files_) {
    EXPECT_TRUE(after.at(dir) == before.at(dir)) << dir << " changed";
  }
  EXPECT_TRUE(FilesEndingWith(placed.root, ".$$$").empty());
  ExpectOldOrNew(before, after, reference);

  // The next run, with room again, repeats the pass and ends as the
  // uninterrupted run did.
  FreeRoom();
  const TimedRun next = RunQuibo(placed, {"/NEW"});
  EXPECT_EQ(next.result.exit_code, 0) << next.result.output;
  const Files final_files = SnapshotFiles(placed.root);
  ExpectAsReference(final_files, reference, {});
  EXPECT_GT(ModTimeNs(placed.root + "/" + config_), config_time);
  std::vector<std::string> added;
  std::vector<std::string> reference_added;
  ASSERT_TRUE(OldLogThenWholeLines(before.at(caller_log_), final_files.at(caller_log_), &added));
  ASSERT_TRUE(
      OldLogThenWholeLines(before.at(caller_log_), reference.at(caller_log_), &reference_added));
  ASSERT_GE(added.size(), reference_added.size());
  // The stopped run's lines, then the lines of a complete run.
  for (size_t i = 0; i < reference_added.size(); ++i) {
    const std::string& line = added[added.size() - reference_added.size() + i];
    EXPECT_EQ(Mask(caller_log_, line), Mask(caller_log_, reference_added[i]));
  }
}

TEST_P(FullDiskTest, CallerLogThatCannotGrowStopsTheRunAtOnce) {
  // The room past the log's end: none, or part of a line.
  for (const int64_t room : {0, 30}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(Make("84", &board, &model));
    // The log ends `room` bytes before a page boundary (so that on the small
    // disk the same room is left in its last page).
    const std::string log_path = board.root + "/" + caller_log_;
    std::string log = ReadFileBytes(log_path);
    int64_t end = static_cast<int64_t>(log.size()) + 2;
    while ((end + room) % kPage != 0) ++end;
    const std::string pad = "Earlier notes ";
    log += pad + std::string(static_cast<size_t>(end) - log.size() - pad.size() - 2, '.') + "\r\n";
    ASSERT_TRUE(WriteFileBytes(log_path, log));

    TestBoard placed;
    ASSERT_TRUE(Place(board, 0, &placed));
    const Files before = SnapshotFiles(placed.root);
    const ProcessResult run = RunShort(placed, static_cast<int64_t>(log.size()) + room);
    EXPECT_EQ(run.exit_code, 101) << run.output;
    EXPECT_NE(run.output.find("Disk write error"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("DOS error"), std::string::npos) << run.output;
    // Nothing was written: not even a piece of the opening line.
    const Files after = SnapshotFiles(placed.root);
    EXPECT_TRUE(SameBytes("caller log", before.at(caller_log_), after.at(caller_log_)));
    EXPECT_TRUE(after == before) << "a file of the board changed";
    FreeRoom();
  }
}

INSTANTIATE_TEST_SUITE_P(Rooms, FullDiskTest,
                         testing::Values(Room::kFileSizeLimit, Room::kSmallDisk),
                         [](const testing::TestParamInfo<Room>& room) {
                           return room.param == Room::kFileSizeLimit ? std::string("FileSizeLimit")
                                                                     : std::string("SmallDisk");
                         });

}  // namespace
