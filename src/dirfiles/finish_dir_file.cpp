#include "dirfiles/finish_dir_file.h"

#include "console/console.h"
#include "dirfiles/dir_rewrite.h"
#include "fileio/io_error.h"
#include "fileio/runtime_error.h"
#include "fileio/text_file.h"
#include "host/host_file.h"
#include "run/run_state.h"

namespace {

constexpr int kStepRow = 12;

bool g_dir_file_kept = false;

// One step of the finish on row 12: the label in its colour, the file in
// white (as much of its name as the row holds; the log names it whole), the
// rest of the row cleared.
void ShowStep(std::string_view label, int colour, std::string_view file) {
  GoToXY(1, kStepRow);
  TextColor(colour);
  ConsoleWrite(label);
  TextColor(15);
  ConsoleWrite(FitOnRow(file));
  ClearToEndOfLine();
}

void CloseText(TextFileRecord* file) {
  TextClose(file);
  TextResult(file);
}

std::string EntriesText(uint16_t count) {
  return std::to_string(count) + (count == 1 ? " entry updated" : " entries updated");
}

void DeleteWorkFile(DirFileState* state) {
  ShowStep("Deleting : ", 12, state->work_name);
  HostDelete(state->work_name);
}

// Nothing was tagged: the DIR file is not touched.
void DropWorkFile(DirFileState* state) {
  ShowStep("Closing : ", 10, state->dir_path);
  CloseText(&state->dir_file);
  CloseText(&state->work_file);
  DeleteWorkFile(state);
  ++RunTally.DirFilesKept;
  ConsoleLog(state->dir_path + ": no entries updated, kept");
}

// The work file could not be written completely, or the DIR file could not be
// read to its end, or the work file could not take the DIR file's place: the
// work file goes and the DIR file stays, reported with `reason`; the run will
// end with 91.
void KeepDirFile(DirFileState* state, std::string_view reason) {
  DeleteWorkFile(state);
  KeepDirFileAsItWas(state->dir_path, reason);
}

std::string FailureText(std::string_view what, int error) {
  return std::string(what) + " (" + IoErrorText(static_cast<int16_t>(error)) + ")";
}

// The work file takes the place of the file the DIR file names (the file a
// linked DIR file leads to), with or without a backup beside it first.
void ReplaceDirFile(DirFileState* state) {
  const std::string& backups = RunConfig.Backups;
  std::string backup;
  if (backups == "YES") {
    ShowStep("Backing up: ", 12, state->dir_path + ".BAK");
    backup = DirBackupName(state->replace_path);
    HostDelete(backup);  // an old backup that stays makes the link fail below
    const int error = HostLinkOrCopy(state->replace_path, backup);
    if (error != 0) return KeepDirFile(state, FailureText("backup " + backup + " failed", error));
    ++RunTally.DirFilesBackedUp;
  }
  ShowStep("Rewriting: ", 9, state->work_name);
  if (backups != "YES" && backups != "NO") {
    // Neither a backup nor a deletion made room for the new file: the DIR
    // file keeps its name and the work file stays beside it.
    RunTimeError(kDosAccessDenied, state->dir_path);
  }
  const int error =
      HostReplaceWork(state->work_name, state->replace_path, state->work_file.work_id);
  if (error != 0) return KeepDirFile(state, FailureText("replacing it failed", error));
  ++RunTally.DirFilesRewritten;
  ConsoleLog(state->dir_path + ": " + EntriesText(DirPass.FileEntriesUpdated) + ", " +
             PreviewWording("rewritten", "would be rewritten") +
             (backup.empty() ? "" : " (backup " + backup + ")"));
}

// True when the file to replace still has the identity, size and date it
// had when it was opened for reading.
bool UnchangedSinceRead(const DirFileState& state) {
  HostFileStamp now;
  return HostStampAt(state.replace_path, &now) == kDosOk && now == state.read_stamp;
}

// True when the work file holds exactly the bytes of the file it would
// replace.
bool SameBytesAsBefore(const DirFileState& state) {
  bool same = false;
  return HostSameContents(state.work_name, state.replace_path, &same) == kDosOk && same;
}

}  // namespace

void KeepDirFileAsItWas(const std::string& dir_path, std::string_view reason) {
  g_dir_file_kept = true;
  ++RunTally.DirFilesKept;
  ++RunTally.DirFilesFailed;
  GoToXY(1, 19);
  TextColor(12);
  ConsoleError(dir_path + ": " + std::string(reason) + ", kept as it was");
  TextColor(15);
}

std::string DirBackupName(std::string_view dir_path) {
  const size_t separator = dir_path.find_last_of("\\/:");
  const size_t name_start = separator == std::string_view::npos ? 0 : separator + 1;
  const size_t dot = dir_path.rfind('.');
  std::string base(dir_path);
  if (dot != std::string_view::npos && dot >= name_start) base.resize(dot);
  return base + ".BAK";
}

bool FinishDirFile(bool last_try) {
  DirFileState* state = &CurrentDirFile;
  bool read_again = false;
  if (DirPass.FileEntriesUpdated == 0) {
    DropWorkFile(state);
  } else {
    // The new text goes to the disk before either file is let go.
    const int sync_error = TextSync(&state->work_file);
    const bool write_failed =
        sync_error != 0 || state->work_file.write_failed || TextResult(&state->work_file) != 0;
    const bool read_failed = state->dir_file.read_failed || TextResult(&state->dir_file) != 0;
    CloseText(&state->dir_file);
    ShowStep("Closing : ", 14, state->dir_path);
    CloseText(&state->work_file);
    ShowStep("Closing : ", 13, state->work_name);
    if (write_failed || read_failed) {
      KeepDirFile(state, write_failed ? "write failed" : "read failed");
    } else if (!UnchangedSinceRead(*state)) {
      // Replacing it now would lose what the other program wrote.
      if (last_try) {
        KeepDirFile(state, "changed by another program while it was read");
      } else {
        DeleteWorkFile(state);
        ConsoleLog(state->dir_path + ": changed by another program while it was read, read again");
        read_again = true;
      }
    } else if (SameBytesAsBefore(*state)) {
      // Tagged as it already was (a second run on one day): the file keeps
      // its date, and its backup the listing before the first run.
      DeleteWorkFile(state);
      ++RunTally.DirFilesKept;
      ConsoleLog(state->dir_path + ": " + EntriesText(DirPass.FileEntriesUpdated) +
                 ", no byte changed, kept");
    } else {
      ReplaceDirFile(state);
    }
  }
  DirPass.FileEntriesUpdated = 0;
  state->line_buffer.clear();
  return read_again;
}

bool AnyDirFileKept() {
  return g_dir_file_kept;
}

void ResetDirFileKept() {
  g_dir_file_kept = false;
}
