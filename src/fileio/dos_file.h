// Retrying DOS file operations with one error report format.
//
// Other nodes of the board may hold the same files open while the program
// runs. These operations open files without denying others their use, repeat
// (three seconds apart) an open or a read that another process blocks -- a
// sharing or lock violation, the only failures that go away by waiting --,
// and report every DOS failure except a missing file on open and a failed
// close as one console line:
//   " DOS error [<code text>] on file [<DosCurrentName>] during [<operation>]"
// (a folder opened or created as a file shows "IS A FOLDER"), followed by a
// line with the remedy for a name on a drive that is not mapped.
// The layer never stops the program; callers get -1 (or false) and decide.
//
// Names passed in are used whole, however long; trailing characters with
// codes 0 to 32 are removed, leading blanks stay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host_file.h"

// Operation numbers for ReportDosError; their names are "OPEN", "CREAT",
// "CLOSE", "TIMES", "READ", "WRITE", "RSEEK", "LSEEK", "LOCK", "UNLCK".
enum DosOperation : int {
  kDosOpOpen = 0,
  kDosOpCreate = 1,
  kDosOpClose = 2,
  kDosOpTimes = 3,
  kDosOpRead = 4,
  kDosOpWrite = 5,
  kDosOpReadSeek = 6,
  kDosOpSeek = 7,
  kDosOpLock = 8,
  kDosOpUnlock = 9,
};

// The DOS function words left as the last DOS result when an operation is
// given an empty name and makes no call.
constexpr int32_t kDosWordOpenRead = 0x3D40;   // 15680
constexpr int32_t kDosWordOpenWrite = 0x3D42;  // 15682
constexpr int32_t kDosWordCreate = 0x3C00;     // 15360

constexpr int32_t kDosRetryPauseMs = 3000;
constexpr int16_t kDefaultRetryCount = 5;

// The layer's run-wide state.
struct FileLayerState {
  int16_t retry_count = kDefaultRetryCount;  // attempts of DosOpen and DosRead
  std::string current_name;                  // the name the messages show
  int32_t last_result = 0;  // handle, byte count or error code of the last call; -1 after a report
  int last_error = 0;       // DOS error code of the most recent failure
  int last_call_error = 0;  // error of the very last DOS call (0: it succeeded)
  int64_t seek_position = 0;     // position produced by the last successful DosSeek
  bool refused_special = false;  // the last DosOpen refused a FIFO, device or socket
};

FileLayerState& FileLayer();
// Back to the start-up state (retry count 5, no name, no results). For tests.
void ResetFileLayer();

// Parses a RETRY_COUNT value: leading blanks (and tabs), an optional "+" or
// "-", then decimal digits, or "$" and hexadecimal digits; nothing may follow.
// A missing (null) or unparsable text, 0, a negative value and a value above
// 32767 all give 5.
int16_t ParseRetryCount(const char* text);

// Start-up, before any file is touched: resets the layer and takes the retry
// count from the environment variable RETRY_COUNT.
void InitFileLayer();

// The number of attempts DosOpen and DosRead make (1 or more).
int16_t DosRetryCount();
// Sets the attempt count directly (values below 1 give 5). For tests.
void SetDosRetryCount(int16_t count);
// The name the next DOS error message shows (whole, however long).
const std::string& DosCurrentName();
// Replaces DosCurrentName with `name`.
void SetDosCurrentName(std::string_view name);
// The value the last DOS call returned (handle, byte count or error code),
// -1 after a reported failure, or a DOS function word after an empty name.
int32_t DosLastResult();
// The DOS error code of the most recent failure.
int DosLastError();

// The name as the operations use it: the whole name, trailing codes 0..32
// removed.
std::string TrimDosName(std::string_view name);

// The text an error code is shown with in the report: "FILE NOT FOUND" (2),
// "DIR NOT FOUND" (3), "ACCESS DENIED" (5), "NOT A REGULAR FILE"
// (kDosNotRegularFile), otherwise the decimal number.
std::string DosErrorCodeText(int error);
// The report line for `error` during operation `op` on DosCurrentName.
std::string DosErrorLine(int error, int op);

// The refusal of `name`, which is not a regular file (a FIFO, a device, a
// socket): its report line for the open (code text "NOT A REGULAR FILE") goes
// to the console at once, without the pause, since no retry follows. The name
// becomes DosCurrentName, the last result -1 and the last DOS error access
// denied (5), which is also the answer.
int RefuseNonRegularFile(std::string_view name);

// If the last DOS call failed: writes its report line with ConsoleMessage
// (screen and concise log), sets the last DOS result to -1 and pauses 3000 ms.
// Does nothing after a successful call.
void ReportDosError(int op);

// Opens `name` with access 0 (read only) or 2 (read and write), sharing with
// other processes. Answers the handle or -1. A missing file (2) fails at once
// without a message; a missing path (3) is reported once; a name that is not a
// regular file is refused at once (RefuseNonRegularFile); any other error is
// reported and retried, up to DosRetryCount attempts in all.
int DosOpen(std::string_view name, int access);
// True when the last DosOpen failed because its name is not a regular file
// (already reported by RefuseNonRegularFile): no later read can succeed.
bool DosOpenRefusedSpecial();
// Creates (or empties) `name`; one attempt, reported on failure. Handle or -1.
int DosCreate(std::string_view name);
// Creates the work file `name` (HostCreateWork: a stale regular file there is
// deleted, anything else refused); one attempt, reported on failure. Handle
// or -1; *id is the new file's identity.
int DosCreateWork(std::string_view name, HostFileId* id);
// Reads up to `count` bytes: the count read (0 at end of file) or -1. Retried
// only while the error is 5 (access denied), up to DosRetryCount attempts.
int32_t DosRead(int handle, void* buffer, int32_t count);
// Writes `count` bytes once; a failure is reported. Answers the count written
// (less than `count` when the disk is full, which is not reported) or -1.
int32_t DosWrite(int handle, const void* buffer, int32_t count);
// Moves the file pointer: method 0 from the start, 1 from the current
// position, 2 from the end. A failure is reported; answers success.
bool DosSeek(int handle, int64_t offset, int method);
// The position the last successful DosSeek produced.
int64_t DosSeekPosition();
// Closes the handle; failures are ignored.
void DosClose(int handle);
// True when a directory entry matches `name` (wildcards allowed; any kind of
// entry). Makes the name DosCurrentName; an empty name answers false.
bool DosFileExists(std::string_view name);
// Where appending to a file whose last 128-byte block is `block` (`got`
// bytes) starts in that block: in front of its first Ctrl-Z when only Ctrl-Zs
// follow it (the DOS end mark, written over), else at the end (`got`): text
// that a Linux tool appended after the mark is kept.
int64_t EofMarkOffset(const void* block, int32_t got);

// Places the pointer of a file opened for reading and writing at its append
// point: EofMarkOffset in the last 128-byte block, or the end of the file.
// When that block cannot be read, the pointer is left at the
// end of the file, so nothing is overwritten. Answers the number of bytes
// from the append point to the end of the file (the Ctrl-Z and what follows
// it; 0 when the pointer is at the end).
int64_t DosSeekEofMark(int handle);
// From now on every write through the handle goes to the file's end as it is
// at the moment of the write (HostAppendAtEnd). A failure is reported; answers
// success.
bool DosAppendAtEnd(int handle);
// Sets the DOS date and time of `name` (opened read-only for it). Failures
// leave the old stamp; a failed open is reported by DosOpen.
void SetFileStamp(std::string_view name, int month, int day, int year, int hour, int minute,
                  int second);
