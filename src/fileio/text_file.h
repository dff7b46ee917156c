// Text files: a record with a buffer and four driver operations, the text
// layer that works through them, the shared driver (all calls through the
// retrying DOS operations), a standard driver without retries or messages,
// and the fast line readers.
//
// Files written end every line with CR LF and get no Ctrl-Z end mark. Files
// read end a line at LF, ignore CR wherever it stands, and end a line at a
// Ctrl-Z (1Ah).
//
// Result codes: a failed open leaves its code (a DOS error code; 2 for a
// missing file, 65535 when the DOS layer has already reported the failure on
// the console) in the record; misuse gives 102 (not assigned), 103 (not open),
// 104 (not open for input) or 105 (not open for output). While a code waits
// in a record, reads and writes on that record do nothing; TextResult fetches
// and clears it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/host_file.h"

enum class TextMode : uint16_t {
  kUnassigned,  // never bound to a driver
  kClosed,
  kInput,   // opened for reading
  kOutput,  // opened for writing or appending
  kInOut,   // an append request, only while the open operation runs
};

struct TextFileRecord;
// A driver operation: works on the record, answers 0 or an error code.
using TextDriverOp = int (*)(TextFileRecord* file);

constexpr int32_t kTextOwnBufferSize = 128;
constexpr char kCtrlZ = '\x1A';

constexpr int kTextNotAssigned = 102;
constexpr int kTextNotOpen = 103;
constexpr int kTextNotInput = 104;
constexpr int kTextNotOutput = 105;

// One text file. The record points into itself (its own buffer), so it is
// neither copied nor moved; it and any buffer given by TextSetBuffer must
// outlive the open file.
struct TextFileRecord {
  int handle = -1;
  TextMode mode = TextMode::kUnassigned;
  int32_t buffer_size = 0;  // capacity of `buffer`
  int32_t buffer_pos = 0;   // next character to read, or characters waiting to be written
  int32_t buffer_end = 0;   // valid characters in the buffer when reading
  char* buffer = nullptr;
  TextDriverOp open_op = nullptr;
  TextDriverOp inout_op = nullptr;  // read for input, write for output
  TextDriverOp flush_op = nullptr;
  TextDriverOp close_op = nullptr;
  std::string name;  // as assigned, of any length
  char own_buffer[kTextOwnBufferSize] = {};
  int result = 0;             // result code waiting to be fetched
  bool write_failed = false;  // a write since the open failed or stored fewer bytes than asked
  bool read_failed = false;   // a read since the open failed (taken as the end of the data)
  // Appending: bytes of the old end of the file (from its Ctrl-Z mark on) that
  // the next writes store over; once they are written over, or when there are
  // none, every write goes to the file's current end.
  int64_t overwrite_left = 0;
  bool append_at_end = false;  // every write goes to the file's current end
  // Opening for output creates a work file (HostCreateWork), whose identity
  // is then `work_id`; only while TextRewriteWork runs.
  bool create_work = false;
  HostFileId work_id;
  // ReadDirLine: empty lines still owed for a run of lone CRs, and whether
  // the line given last was ended by a Ctrl-Z mark.
  int64_t owed_empty_lines = 0;
  bool after_mark = false;

  TextFileRecord() = default;
  TextFileRecord(const TextFileRecord&) = delete;
  TextFileRecord& operator=(const TextFileRecord&) = delete;
};

// Binds the record to the shared driver and to the whole of `name`, however
// long, which also becomes DosCurrentName. The record is closed, with its own
// 128-byte buffer.
void AssignShared(TextFileRecord* file, std::string_view name);
// Binds the record to the standard driver (the whole name): opens, reads and
// writes call the host directly, without retries or console messages; a
// failed open answers the DOS error code. Appending to a missing file fails
// with 2. A name that is not a regular file is the one open failure it
// reports (RefuseNonRegularFile), answered as 5.
void AssignStandard(TextFileRecord* file, std::string_view name);
// The name stored in the record (up to a zero byte in it, which ends a name).
std::string TextName(const TextFileRecord& file);

// Replaces the buffer (call it before opening); null or a size below 1
// restores the record's own buffer.
void TextSetBuffer(TextFileRecord* file, char* buffer, int32_t size);

// Open for reading / writing (created or emptied) / appending (after the
// text, in front of a Ctrl-Z end mark in the last 128 bytes; a missing file
// is created, but a FIFO or a device under the name is refused, never
// created over). An open record is closed first. On failure the record is
// closed and the result code is set.
// With the shared driver, text appended goes to the end of the file as it is
// when each buffer is written out, found and written in one step: lines that
// another process appends while the file is open are never written over, and
// a buffer written out whole stays in one piece. Only the bytes from a Ctrl-Z
// mark to the old end are written over in place first, as DOS does. A buffer
// that cannot be stored whole at the end (a full disk) is taken back -- the
// file is cut to its length before it, unless something has been appended
// after it meanwhile -- so the file never keeps a piece of it.
void TextReset(TextFileRecord* file);
void TextRewrite(TextFileRecord* file);
// TextRewrite of a work file: created by HostCreateWork (a stale regular file
// at the name deleted first, anything else refused with code 5), its identity
// left in file->work_id for HostReplaceWork.
void TextRewriteWork(TextFileRecord* file);
void TextAppend(TextFileRecord* file);

// Writes text (code page 437 bytes) into the buffer, which goes to the file
// whenever it is full; then calls the flush operation.
void TextWrite(TextFileRecord* file, std::string_view text);
// TextWrite of `text` followed by CR LF.
void TextWriteLine(TextFileRecord* file, std::string_view text = {});
// Output: writes out what waits in the buffer. Input: nothing.
void TextFlush(TextFileRecord* file);
// Input: true at the end of the data or when the next character is a Ctrl-Z;
// consumes nothing. Not open for input: code 104 and true.
bool TextEof(TextFileRecord* file);
// Output: writes out the buffer, then closes; input: closes. Not open: 103.
void TextClose(TextFileRecord* file);
// Fetches the waiting result code (0 for none) and clears it.
int TextResult(TextFileRecord* file);
// Output: writes out the buffer and forces the file's data to the disk.
// Answers the DOS error code of the sync (6 when the record is not open for
// output). Whether every write stored all its bytes is `write_failed`.
int TextSync(TextFileRecord* file);

// The shared driver operations.
int SharedTextOpen(TextFileRecord* file);
int SharedTextRead(TextFileRecord* file);
int SharedTextWrite(TextFileRecord* file);
int SharedTextFlush(TextFileRecord* file);
int SharedTextClose(TextFileRecord* file);

// The line readers. Each takes characters from the record's buffer, refilled
// by plain reads of buffer-size bytes (no retry, no message; a failed refill
// sets read_failed and counts as the end of the data). LF ends a line and is
// consumed; CR is skipped wherever it stands; Ctrl-Z ends a line and is
// consumed. When the data ends, or a Ctrl-Z comes, before any character is
// stored, the line is the single character Ctrl-Z and the answer is false:
// the file is exhausted. Otherwise the answer is true.
// A record not open for input answers false with the Ctrl-Z line (code 104).
//
// ReadLineFast stores at most size - 1 characters (size counts the length
// byte of the caller's text); the character that finds the line full is
// consumed without being stored and ends the line, and the rest of the
// physical line comes with the following calls.
bool ReadLineFast(TextFileRecord* file, std::string* line, int size);
// One whole physical line, of any length.
bool ReadLineWhole(TextFileRecord* file, std::string* line);
// The first `max` characters of one physical line; the rest of that line is
// read and dropped.
bool ReadLineCapped(TextFileRecord* file, std::string* line, size_t max);
// One whole line of a listing file that other tools may have added to. Line
// ends are CR LF, LF and a CR alone (CRs before an LF belong to its line end;
// k lone CRs in a row end k lines). A Ctrl-Z mark is dropped, never the end
// of the data: one after text on its line ends that line (and a line end
// right after it is part of that end); one at the start of a line is
// skipped, so text appended after the mark is read as further lines. Answers
// false, with the Ctrl-Z line, when the data ends before any character or
// line end; a mark alone at the end of the file gives no line.
bool ReadDirLine(TextFileRecord* file, std::string* line);
