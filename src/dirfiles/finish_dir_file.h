// The end of one DIR file in the directory file pass: the DIR file is either
// replaced by its work file or left exactly as it was.
#pragma once

#include <string>
#include <string_view>

// Works on CurrentDirFile (both files open) and DirPass.FileEntriesUpdated;
// announces each step on row 12 and logs one line for the DIR file.
//  - Tagged, but the file to replace is no longer what was read (its stamp
//    differs from read_stamp: the board appended to it, or another file took
//    its name): the work file is deleted and, unless `last_try`, the answer
//    is true -- read the DIR file again. On the last try the DIR file is kept
//    as a failed write is.
//  - Nothing tagged: the DIR file is closed and left untouched (contents and
//    date); the work file is closed and deleted.
//  - Tagged: the work file is written out and synced first. When that fails,
//    or a write to it failed, or a read of the DIR file failed, the DIR file
//    stays as it was, the work file is deleted, the failure is reported and
//    AnyDirFileKept() becomes true; the pass goes on. Otherwise, by
//    RunConfig.Backups: "NO" renames the work file over the file to replace
//    (replace_path: the DIR file, or the file a linked DIR file leads to) in
//    one step, and only while the work file is still the file this run
//    created; "YES" first makes the backup beside that file (any old backup
//    deleted, the file linked or copied to the backup name); any other value
//    leaves both files and stops with the run-time error 5. A backup or a
//    rename that fails (an immutable file, a backup name taken by a folder, a
//    folder that may not be written) keeps the DIR file as a failed write
//    does, with a line naming it and the reason. A work file that holds the
//    very bytes of the file it would replace is deleted instead: the DIR
//    file keeps its date and no backup is made (counted as kept).
// Each DIR file adds to RunTally's count of DIR files kept (and failed),
// rewritten, and backed up, for the run summary.
// Returns with both files closed, FileEntriesUpdated 0 and the line buffer
// empty; answers false but in the read-again case.
bool FinishDirFile(bool last_try = true);

// The backup name of a DIR file: the path cut before the last "." of its
// file name, with ".BAK"; a file name without "." gets ".BAK" appended (a
// "." in a folder name is not an extension).
std::string DirBackupName(std::string_view dir_path);

// Reports that the DIR file `dir_path` stays as it was because of `reason`
// (on row 19 and in the log: "<path>: <reason>, kept as it was"), counts it
// as kept and failed, and makes the run end with exit code 91.
void KeepDirFileAsItWas(const std::string& dir_path, std::string_view reason);

// True when a tagged DIR file had to be kept as it was during this run (the
// run then ends with exit code 91).
bool AnyDirFileKept();
// Clears the flag (start of a run, tests).
void ResetDirFileKept();
