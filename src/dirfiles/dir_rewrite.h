// The directory file pass: every DIR file of the current conference is copied
// line by line into a work file (the DIR file's path with ".$$$" appended);
// every listing block whose file name the download database knows gets its
// download tag; FinishDirFile then replaces the DIR file with the work file
// or deletes the work file. A status display shows the progress.
#pragma once

#include <string>
#include <string_view>

#include "dirfiles/dir_pass_status.h"
#include "fileio/text_file.h"
#include "host/host_file.h"

// The read buffer of a DIR file and the write buffer of its work file.
constexpr int32_t kDirFileBufferSize = 64 * 1024;
// How often one DIR file is read when another program keeps changing it.
constexpr int kDirFileReadTries = 3;

// The DIR file being rewritten and its work file.
struct DirFileState {
  std::string dir_path;      // as the directory list gives it
  std::string description;   // the directory's description
  std::string replace_path;  // the file rewriting replaces: dir_path, or where a linked one leads
  std::string work_name;     // replace_path + ".$$$", however long
  std::string current_name;  // the file name of the block being processed
  std::string line_buffer;   // the line read last
  std::string shown_line;    // a line of a matched block as the screen shows it
  std::string tag_line;      // the tag line of the matched block being processed
  TextFileRecord dir_file;   // open for reading while the file is processed
  TextFileRecord work_file;  // open for writing while the file is processed
  HostFileStamp read_stamp;  // the DIR file as it was opened for reading
};
extern DirFileState CurrentDirFile;

// Runs the pass over every DIR file of DirectoryList, in list order (the
// count of records left to match is shown, never a reason to stop), or over
// none when the database holds no record (RunTally.DatabaseRecords). A DIR
// file another program changed while it was being read (the board appending
// an upload's listing) is read and rewritten again from its new contents, up
// to kDirFileReadTries times in all; then it is kept as it is (exit 91). A DIR
// file that is a symbolic link is rewritten by replacing the file it leads
// to, however long its name: the work file and the backup go beside that
// file, and the link stays. An entry without a path is skipped with a line in
// the concise log. Ends the run:
//  - ESC before a DIR file: "Program Aborted!" on row 19, exit 85;
//  - the work file cannot be created and the DIR file is not there: the
//    error text and the work file's name, exit 84 (when the DIR file is
//    there -- its folder may not be written, a symbolic link or anything but
//    a regular file sits at the work file's name -- the DIR file is kept as
//    it is, reported by name, and the pass goes on: exit 91 at the end);
//  - the DIR file cannot be opened: the error text and its path, exit 83
//    (the empty work file stays);
//  - ESC before a block: "Program Aborted!", the work file deleted, the DIR
//    file untouched, exit 82.
void RewriteDirFiles();

// DriverProgress.ElapsedSeconds from the run's start (a day is added when the clock
// passed midnight); past 59 seconds DirPass.ElapsedMinutes follows it.
void UpdateElapsedTime();

// A DIR line as the screen shows it: when it holds "@X", the four characters
// from the first "@X" on are removed and then the last four of the rest (the
// closing colour code); other lines unchanged.
std::string DirLineForScreen(std::string_view line);
// The same into *shown (its buffer is used again).
void DirLineForScreen(std::string_view line, std::string* shown);

// Back to the state before the first DIR file of a run: files closed, names
// and buffers empty, the kept flag cleared and the database copy forgotten.
void ResetDirPass();
