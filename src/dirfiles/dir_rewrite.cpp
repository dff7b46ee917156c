#include "dirfiles/dir_rewrite.h"

#include <cmath>

#include "base/day_time.h"
#include "base/numbers.h"
#include "base/text.h"
#include "bbs/board_layout.h"
#include "console/console.h"
#include "dirfiles/dir_database.h"
#include "dirfiles/finish_dir_file.h"
#include "dirfiles/tag.h"
#include "fileio/dos_file.h"
#include "fileio/io_error.h"
#include "host/host_file.h"
#include "host/stop_signal.h"
#include "run/end_run.h"
#include "run/exit_codes.h"
#include "run/memory_guard.h"
#include "run/run_state.h"
#include "run/run_tally.h"

DirFileState CurrentDirFile;

namespace {

constexpr int kEscKey = 27;
constexpr int kAbortRow = 19;
constexpr int kBlockFirstRow = 5;
constexpr int kBlockClearedRows = 6;
// Lines of a matched block are shown up to this row; further lines (a long
// block) are written to the work file only, so the screen never scrolls.
constexpr int kBlockLastShownRow = 23;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kSecondsShown = 59.0;
constexpr std::string_view kWorkSuffix = ".$$$";

char g_dir_buffer[kDirFileBufferSize];
// The work file is written in large blocks: it is private until it replaces
// the DIR file, and FinishDirFile writes out the rest and syncs it before that.
char g_work_buffer[kDirFileBufferSize];

bool EscPressed() {
  return KeyPressed() && ReadKey() == kEscKey;
}

[[noreturn]] void AbortRun(int code) {
  GoToXY(1, kAbortRow);
  TextColor(140);
  ConsoleMessage("Program Aborted!");
  RestoreCursor();
  EndRun(AbortExitCode(code));
}

[[noreturn]] void OpenFailed(int code, const std::string& name, int exit_code) {
  ConsoleError(Cut(IoErrorText(static_cast<int16_t>(code)), 80) + " " + name);
  RestoreCursor();
  EndRun(exit_code);
}

void CloseQuietly(TextFileRecord* file) {
  if (file->mode == TextMode::kInput || file->mode == TextMode::kOutput) TextClose(file);
  TextResult(file);
}

// The next line of the DIR file into `line`; false when the file is done.
// Text that Linux tools appended after a DOS end-of-file mark is read too.
bool NextLine(TextFileRecord* dir, std::string* line) {
  return ReadDirLine(dir, line);
}

bool StartsBlock(const std::string& line) {
  return !line.empty() && InFileNameStartSet(static_cast<unsigned char>(line[0]));
}

// Moves the lines of the block done into `spare`, so that the lines read
// next go into buffers already allocated.
void RecycleBlock(ListingBlock* block, ListingBlock* spare) {
  for (std::string& line : *block) spare->push_back(std::move(line));
  block->clear();
}

// Moves the line just read into the block, and a spare buffer (or an empty
// one) into `line` for the next read.
void TakeLine(ListingBlock* block, std::string* line, ListingBlock* spare) {
  block->push_back(std::move(*line));
  if (spare->empty()) {
    line->clear();
    return;
  }
  line->swap(spare->back());
  spare->pop_back();
}

// The block after the one about to be processed names `next_name`: the
// memory its lookups will read is fetched while this block is worked on.
void LookAhead(std::string_view next_name) {
  PrefetchDownloadRecord(next_name);
  PrefetchListedNameTally(next_name);
}

// Writes a matched block to the work file, line by line, and shows it from
// row 5 on; a tag line that was added at the end is written but not shown.
void WriteMatchedBlock(DirFileState* state, const ListingBlock& block, bool tag_added) {
  for (int row = kBlockFirstRow; row < kBlockFirstRow + kBlockClearedRows; ++row) {
    GoToXY(1, row);
    ClearToEndOfLine();
  }
  GoToXY(1, kBlockFirstRow);
  RestoreCursor();
  std::string& shown = state->shown_line;
  for (size_t i = 0; i < block.size(); ++i) {
    TextWriteLine(&state->work_file, block[i]);
    const bool added_tag = tag_added && i + 1 == block.size();
    const int row = kBlockFirstRow + static_cast<int>(i);
    if (added_tag || row > kBlockLastShownRow) continue;
    GoToXY(1, row);
    DirLineForScreen(block[i], &shown);
    ConsoleWrite(std::string_view(shown).substr(0, kScreenColumns));
  }
}

void ProcessBlock(DirFileState* state, ListingBlock* block, const std::string& name) {
  state->current_name = name;
  // The record is fetched while the name is counted and the status drawn.
  PrefetchFoundRecord(name);
  TallyListedName(state->current_name);
  ShowDirPassStatus();
  if (FindDownloadRecord(state->current_name)) {
    ++DirPass.FileEntriesUpdated;
    ++DirPass.TotalEntriesUpdated;
    --DirPass.FilesLeftToMatch;
    const DownloadRecord& record = DirDatabase.record_buffer;
    std::string& tag = state->tag_line;
    BuildDownloadTag(record.Count, record.LastDate, record.LastTime, &tag);
    const bool added = PlaceTag(block, tag, RunConfig.StripCounts);
    WriteMatchedBlock(state, *block, added);
  } else {
    for (const std::string& line : *block) TextWriteLine(&state->work_file, line);
  }
}

// Reads the DIR file once and rewrites it through a work file; true when it
// was changed by another program meanwhile and is to be read again (only
// when `last_try` is false; the counters are then as they were before).
bool RewriteDirFileOnce(const DirListEntry& entry, bool last_try) {
  DirFileState* state = &CurrentDirFile;
  const uint16_t total_updated = DirPass.TotalEntriesUpdated;
  const int16_t left_to_match = DirPass.FilesLeftToMatch;
  state->dir_path = entry.Path;
  state->description = entry.Description;
  // A link that leads nowhere is left to the open of the DIR file to report.
  if (HostLinkTarget(entry.Path, &state->replace_path) != 0) state->replace_path = entry.Path;
  state->work_name = state->replace_path + std::string(kWorkSuffix);
  state->current_name.clear();
  state->line_buffer.clear();

  AssignShared(&state->work_file, state->work_name);
  TextSetBuffer(&state->work_file, g_work_buffer, kDirFileBufferSize);
  TextRewriteWork(&state->work_file);
  int code = TextResult(&state->work_file);
  if (code != 0) {
    // A DIR file that is there is kept as it is (its folder may not be
    // written, or something else sits at the work file's name) and the pass
    // goes on; one that is not there ends the run as before.
    HostFileStamp there;
    if (HostStampAt(state->dir_path, &there) != kDosOk) {
      OpenFailed(code, state->work_name, kExitWorkFileCreate);
    }
    KeepDirFileAsItWas(state->dir_path, "its work file " + state->work_name +
                                            " could not be created (" +
                                            DosErrorCodeText(DosLastError()) + ")");
    return false;
  }

  AssignShared(&state->dir_file, state->dir_path);
  TextSetBuffer(&state->dir_file, g_dir_buffer, kDirFileBufferSize);
  TextReset(&state->dir_file);
  code = TextResult(&state->dir_file);
  if (code != 0) {
    CloseQuietly(&state->work_file);
    OpenFailed(code, state->dir_path, kExitDirFileOpen);
  }
  HostStampOf(state->dir_file.handle, &state->read_stamp);
  TallyDirFileStart(state->dir_path);

  std::string& line = state->line_buffer;
  bool have_head = false;
  while (NextLine(&state->dir_file, &line)) {
    if (StartsBlock(line)) {
      have_head = true;
      break;
    }
    TextWriteLine(&state->work_file, line);
  }

  ListingBlock block;
  ListingBlock spare;
  std::string name;
  std::string next_name;
  if (have_head) name = BlockFileName(line);
  while (have_head) {
    GoToXY(1, kBlockFirstRow);
    RecycleBlock(&block, &spare);
    TakeLine(&block, &line, &spare);
    have_head = false;
    while (NextLine(&state->dir_file, &line)) {
      if (line.empty() || line[0] != ' ') {
        have_head = true;
        break;
      }
      TakeLine(&block, &line, &spare);
    }
    if (have_head) {
      next_name = BlockFileName(line);
      LookAhead(next_name);
    }
    if (EscPressed()) {
      CloseQuietly(&state->dir_file);
      CloseQuietly(&state->work_file);
      GoToXY(1, kAbortRow);
      TextColor(140);
      ConsoleMessage("Program Aborted!");
      HostDelete(state->work_name);
      RestoreCursor();
      EndRun(AbortExitCode(kExitAbortInDirFile));
    }
    UpdateElapsedTime();
    ProcessBlock(state, &block, name);
    name.swap(next_name);
  }
  if (!FinishDirFile(last_try)) return false;
  DirPass.TotalEntriesUpdated = total_updated;
  DirPass.FilesLeftToMatch = left_to_match;
  return true;
}

void RewriteDirFile(const DirListEntry& entry) {
  DriverProgress.DirFilePaths.push_back(entry.Path);
  for (int tries = 1; RewriteDirFileOnce(entry, tries == kDirFileReadTries); ++tries) {
  }
}

}  // namespace

void RewriteDirFiles() {
  // A database without records matches nothing: no DIR file can change.
  if (RunTally.DatabaseRecords == 0) return;
  // Otherwise every DIR file is read, whatever the count of records left to
  // match says: a file listed twice brings that count to 0 before every
  // record is found, and the DIR files after it would never get their tags.
  for (size_t i = 0; i < DirectoryList.size(); ++i) {
    if (EscPressed()) AbortRun(kExitAbortBeforeDirFile);
    UpdateElapsedTime();
    const DirListEntry entry = DirectoryList[i];
    if (entry.Path.empty()) {
      ConsoleLog("Directory \"" + entry.Description + "\" has no DIR file path: skipped");
      continue;
    }
    GuardMemoryFor(entry.Path);
    RewriteDirFile(entry);
    EndMemoryGuard();
  }
}

void UpdateElapsedTime() {
  double elapsed = DaySeconds() - DriverProgress.RunStartSeconds;
  if (elapsed < 0) elapsed += kSecondsPerDay;
  DriverProgress.ElapsedSeconds = elapsed;
  if (elapsed > kSecondsShown) DirPass.ElapsedMinutes = elapsed / 60.0;
}

std::string DirLineForScreen(std::string_view line) {
  std::string shown;
  DirLineForScreen(line, &shown);
  return shown;
}

void DirLineForScreen(std::string_view line, std::string* shown) {
  shown->assign(line);
  const size_t code = shown->find("@X");
  if (code == std::string::npos) return;
  shown->erase(code, 4);
  shown->resize(shown->size() > 4 ? shown->size() - 4 : 0);
}

void ResetDirPass() {
  DirFileState& state = CurrentDirFile;
  CloseQuietly(&state.dir_file);
  CloseQuietly(&state.work_file);
  state.dir_path.clear();
  state.description.clear();
  state.replace_path.clear();
  state.work_name.clear();
  state.current_name.clear();
  state.line_buffer.clear();
  state.shown_line.clear();
  state.tag_line.clear();
  state.read_stamp = HostFileStamp{};
  ResetDirFileKept();
  ForgetDownloadDatabase();
}
