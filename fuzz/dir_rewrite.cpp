// Feeds a DIR file to the directory file pass (RewriteDirFiles over one DIR
// file, reading it block by block and placing tags with PlaceTag). Input:
// byte 0 is the PIPE column; byte 1 holds flags (1 /CLEAR, 2 /DB, 4 BAKS YES,
// 8 a user string follows, the high four bits choose which names the
// database holds); with flag 8 the user string runs to the first line feed;
// the rest is the DIR file. The database is made from the block names of the
// file itself (a chosen part of them, with counts, dates and times).
// Checks: the pass never ends the run and leaves no work file; a DIR file
// without a matched block is untouched; a rewritten one is CR LF text whose
// lines that are not tag lines are those of the old file (as the pass splits
// it into lines: past Ctrl-Z marks, at lone CRs), byte for byte and in order, and with BAKS YES the
// backup holds the old file; a second pass with the same database changes nothing (when the tag
// line starts with a blank and holds a letter, so that a later pass can know it).
#include "dirfiles/dir_rewrite.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/day_time.h"
#include "base/text.h"
#include "bbs/board_layout.h"
#include "bbs/download_record.h"
#include "dirfiles/finish_dir_file.h"
#include "dirfiles/tag.h"
#include "fuzz_support.h"
#include "run/run_state.h"
#include "support/dir_lines_model.h"

namespace {

constexpr uint8_t kFlagClear = 1;
constexpr uint8_t kFlagMark = 2;
constexpr uint8_t kFlagBackups = 4;
constexpr uint8_t kFlagUserString = 8;

const std::string kDirName = "DIR1";
const std::string kWorkName = "DIR1.$$$";
const std::string kBackupName = "DIR1.BAK";
const std::string kDatabaseName = "QUIBO.DAT";

struct Setup {
  std::string dir_file;
  std::vector<DownloadRecord> records;  // ascending names
  std::vector<std::string> tags;        // the tag line of each record
};

std::string Digits(uint64_t value, int count) {
  std::string text;
  for (int i = 0; i < count; ++i, value /= 10) text.insert(text.begin(), char('0' + value % 10));
  return text;
}

// The database: every name that can head a block, a part of them chosen by
// the hash and the flag bits, with a count, a date and a time of digits.
std::vector<DownloadRecord> MakeRecords(const std::string& dir_file, unsigned choice) {
  std::vector<std::string> names;
  for (const std::string& line : DirTextLines(dir_file)) {
    if (line.empty() || line[0] == ' ') continue;
    const std::string name = BlockFileName(line);
    if (FuzzHash(name, choice) % 4 != 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<DownloadRecord> records;
  for (const std::string& name : names) {
    const uint64_t h = FuzzHash(name, 77);
    DownloadRecord r;
    r.FileName = name;
    r.Count = static_cast<uint16_t>(h >> 16);
    r.LastDate =
        Digits(h % 12 + 1, 2) + "-" + Digits(h / 12 % 28 + 1, 2) + "-19" + Digits(h / 400 % 100, 2);
    r.LastTime = Digits(h / 50000 % 24, 2) + ":" + Digits(h / 3000000 % 60, 2);
    r.DiskDate = "95/03/01";
    records.push_back(r);
  }
  return records;
}

void WriteDatabase(const std::vector<DownloadRecord>& records) {
  std::string bytes;
  for (const DownloadRecord& r : records) {
    const DownloadRecordBytes b = EncodeDownloadRecord(r);
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  WriteScratchFile(kDatabaseName, bytes);
}

// True when `line` is a tag line for any record's tag, or one of the tags.
bool AnyTagLine(const std::vector<TagMatcher>& matchers, const std::vector<std::string>& tags,
                const std::string& line, bool blank_first) {
  if (std::find(tags.begin(), tags.end(), line) != tags.end()) return true;
  if (blank_first && (line.empty() || line[0] != ' ')) return false;
  for (const TagMatcher& m : matchers) {
    if (IsTagLine(m, line)) return true;
  }
  return false;
}

std::vector<std::string> WithoutTagLines(const std::vector<std::string>& lines,
                                         const std::vector<TagMatcher>& matchers,
                                         const std::vector<std::string>& tags, bool blank_first) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (!AnyTagLine(matchers, tags, line, blank_first)) kept.push_back(line);
  }
  return kept;
}

// One pass over the DIR file; answers the DIR file afterwards.
std::string RunPass(size_t records, const char* which) {
  ResetDirPass();
  DirectoryList = {DirListEntry{kDirName, "Fuzzed files"}};
  DirPass.FilesLeftToMatch = static_cast<int16_t>(records);
  DirPass.TotalEntriesUpdated = 0;
  DirPass.FileEntriesUpdated = 0;
  DriverProgress.RunStartSeconds = DaySeconds();
  const int end = CatchRunEnd(RewriteDirFiles);
  FuzzCheck(end < 0, std::string(which) + " pass ended the run with code " + std::to_string(end));
  FuzzCheck(!ScratchFileExists(kWorkName), std::string(which) + " pass left its work file");
  FuzzCheck(!AnyDirFileKept(), std::string(which) + " pass kept the DIR file");
  FuzzCheck(DirPass.FileEntriesUpdated == 0, "file counter not cleared");
  std::string after;
  FuzzCheck(ReadScratchFile(kDirName, &after), std::string(which) + " pass lost the DIR file");
  return after;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  InputScope scope;
  const uint8_t flags = data[1];
  std::string_view rest = input.substr(2);
  std::string user_string;
  if (flags & kFlagUserString) {
    const size_t lf = rest.find('\n');
    // As the configuration file gives it: no CR, nothing from a Ctrl-Z on.
    for (const char c : rest.substr(0, lf)) {
      if (c == '\x1A') break;
      if (c != '\r') user_string.push_back(c);
    }
    user_string = Cut(user_string, 100);
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
  }
  const std::string before(rest);
  RemoveScratchFile(kBackupName);
  RemoveScratchFile(kWorkName);
  WriteScratchFile(kDirName, before);

  RunConfig.OutFile = kDatabaseName;
  RunConfig.PipeColumn = data[0];
  RunConfig.UserString = user_string;
  RunConfig.StripCounts = (flags & kFlagClear) != 0;
  RunConfig.MarkFoundRecords = (flags & kFlagMark) != 0;
  RunConfig.Backups = (flags & kFlagBackups) ? "YES" : "NO";
  ConferenceInfo.ConferenceName = "Fuzz";
  const std::vector<DownloadRecord> records = MakeRecords(before, flags >> 4);
  WriteDatabase(records);

  std::vector<std::string> tags;
  std::vector<TagMatcher> matchers;
  bool tags_known_again = true;  // every tag starts with a blank and holds a letter
  for (const DownloadRecord& r : records) {
    tags.push_back(BuildDownloadTag(r.Count, r.LastDate, r.LastTime));
    matchers.push_back(MakeTagMatcher(tags.back()));
    tags_known_again = tags_known_again && !tags.back().empty() && tags.back()[0] == ' ' &&
                       IsTagLine(matchers.back(), tags.back());
  }

  const std::string first = RunPass(records.size(), "first");
  const bool rewritten = DirPass.TotalEntriesUpdated > 0;
  if (!rewritten) {
    FuzzCheck(first == before, "a DIR file without a matched block was changed");
    FuzzCheck(!ScratchFileExists(kBackupName), "backup made of an untouched DIR file");
  } else {
    const std::vector<std::string> lines = DirTextLines(first);
    FuzzCheck(first == CrLfText(lines), "the rewritten DIR file is not CR LF text");
    const bool blank_first = tags_known_again;
    FuzzCheck(WithoutTagLines(DirTextLines(before), matchers, tags, blank_first) ==
                  WithoutTagLines(lines, matchers, tags, blank_first),
              "lines other than tag lines changed, moved, were lost or were added");
    if (RunConfig.Backups == "YES") {
      std::string backup;
      FuzzCheck(ReadScratchFile(kBackupName, &backup) && backup == before,
                "the backup does not hold the old DIR file");
    }
  }

  const std::string second = RunPass(records.size(), "second");
  if (tags_known_again || RunConfig.StripCounts) {
    FuzzCheck(second == first, "a second pass with the same database changed the DIR file");
  }
  FuzzCheck(!scope.HandleLeftOpen(), "a file was left open");
  return 0;
}
