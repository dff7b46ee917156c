/*
 * Wraps the host file calls in DOS-style operations that show failures on the console and keep
 * their outcome in one shared FileLayerState. Each call records its error and result through
 * NoteCall; failed opens, creates, reads, writes and seeks are then shown by ReportDosError,
 * naming the current file. Reads, writes and seeks do not set that name, so their reports name
 * whatever was last opened, created or set. Opens and reads retry, up to the retry count with a
 * pause between, but only on sharing or lock violations.
 */
#include "fileio/dos_file.h"

#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "fileio/file_names.h"
#include "host/clock.h"
#include "host/host_file.h"

namespace {

FileLayerState g_layer;

// Indexed by the op numbers given to DosErrorLine; an op outside 0..9 is shown with an empty name.
const char* const kOperationNames[10] = {"OPEN",  "CREAT", "CLOSE", "TIMES", "READ",
                                         "WRITE", "RSEEK", "LSEEK", "LOCK",  "UNLCK"};

// Notes the outcome of one DOS call: `error` 0 for success with `value` as
// the call's result, otherwise the DOS error code.
void NoteCall(int error, int32_t value) {
  // last_call_error holds only the latest call's outcome, while last_error keeps the latest
  // failure until another replaces it; on failure last_result holds the code until a report sets
  // it to -1.
  g_layer.last_call_error = error;
  if (error != 0) {
    g_layer.last_error = error;
    g_layer.last_result = error;
  } else {
    g_layer.last_result = value;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

FileLayerState& FileLayer() {
  return g_layer;
}

void ResetFileLayer() {
  g_layer = FileLayerState();
}

// Accepts blanks or tabs, an optional sign, an optional "$" for hexadecimal, then digits to the
// end. "12" gives 12 and "$1F" gives 31; "-5", "0", "12 " with a trailing blank, "40000", an empty
// text and null all give kDefaultRetryCount.
int16_t ParseRetryCount(const char* text) {
  if (text == nullptr) return kDefaultRetryCount;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  int base = 10;
  if (*p == '$') {
    base = 16;
    ++p;
  }
  int64_t value = 0;
  int digits = 0;
  for (; *p != '\0'; ++p) {
    const int d = base == 16 ? HexDigit(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
    if (d < 0) return kDefaultRetryCount;  // something follows the number
    value = value * base + d;
    if (value > 32767) return kDefaultRetryCount;
    ++digits;
  }
  if (digits == 0 || negative || value == 0) return kDefaultRetryCount;
  return static_cast<int16_t>(value);
}

void InitFileLayer() {
  ResetFileLayer();
  g_layer.retry_count = ParseRetryCount(std::getenv("RETRY_COUNT"));
}

int16_t DosRetryCount() {
  return g_layer.retry_count;
}

void SetDosRetryCount(int16_t count) {
  g_layer.retry_count = count >= 1 ? count : kDefaultRetryCount;
}

const std::string& DosCurrentName() {
  return g_layer.current_name;
}

void SetDosCurrentName(std::string_view name) {
  g_layer.current_name.assign(name);
}

int32_t DosLastResult() {
  return g_layer.last_result;
}

int DosLastError() {
  return g_layer.last_error;
}

std::string TrimDosName(std::string_view name) {
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32) name.remove_suffix(1);
  return std::string(name);
}

std::string DosErrorCodeText(int error) {
  switch (error) {
    case 2:
      return "FILE NOT FOUND";
    case 3:
      return "DIR NOT FOUND";
    case 5:
      return "ACCESS DENIED";
    case kDosNotRegularFile:
      return "NOT A REGULAR FILE";
    case kDosIsFolder:
      return "IS A FOLDER";
    case kDosSharingViolation:
      return "SHARING VIOLATION";
    case kDosLockViolation:
      return "LOCK VIOLATION";
    default:
      return std::to_string(error);
  }
}

std::string DosErrorLine(int error, int op) {
  const char* op_name = op >= 0 && op < 10 ? kOperationNames[op] : "";
  return " DOS error [" + DosErrorCodeText(error) + "] on file [" + g_layer.current_name +
         "] during [" + op_name + "]";
}

// The console calls the file not regular, but the recorded error is access denied and the result
// -1, so DosLastError sees an ordinary denial.
int RefuseNonRegularFile(std::string_view name) {
  SetDosCurrentName(name);
  ConsoleError(DosErrorLine(kDosNotRegularFile, kDosOpOpen));
  g_layer.last_call_error = kDosAccessDenied;
  g_layer.last_error = kDosAccessDenied;
  g_layer.last_result = -1;
  return kDosAccessDenied;
}

void ReportDosError(int op) {
  // Does nothing after a successful call, so it may follow any call.
  if (g_layer.last_call_error == 0) return;
  g_layer.last_error = g_layer.last_call_error;
  int shown = g_layer.last_error;
  // A folder where a file was wanted is said to be one.
  if (shown == kDosAccessDenied &&
      HostLookUpName(g_layer.current_name).state == HostNameState::kFolder &&
      (op == kDosOpOpen || op == kDosOpCreate)) {
    shown = kDosIsFolder;
  }
  ConsoleError(DosErrorLine(shown, op));
  const std::string hint = DriveHint(g_layer.current_name);
  if (!hint.empty()) ConsoleError(" " + hint);
  // Replaces the error code NoteCall stored as the result.
  g_layer.last_result = -1;
}

bool RetryMayHelp(int error) {
  return error == kDosSharingViolation || error == kDosLockViolation;
}

int DosOpen(std::string_view name, int access) {
  g_layer.refused_special = false;
  // The name is trimmed and made current on every attempt. A missing file returns -1 with no
  // console line, and a non-regular file is refused at once, without retry.
  for (int attempt = 1; attempt <= g_layer.retry_count; ++attempt) {
    const std::string trimmed = TrimDosName(name);
    g_layer.current_name = trimmed;
    if (trimmed.empty()) {
      // An empty name makes no host call: nothing is reported and the error fields keep their
      // earlier values.
      g_layer.last_result = 0x3D40 + access;
      return -1;
    }
    int handle = -1;
    const int error = HostOpen(trimmed, access, &handle);
    NoteCall(error, handle);
    if (error == 0) return handle;
    if (error == kDosFileNotFound) return -1;
    if (error == kDosNotRegularFile) {
      RefuseNonRegularFile(trimmed);
      g_layer.refused_special = true;
      return -1;
    }
    ReportDosError(kDosOpOpen);
    // Only what another process does and undoes is worth waiting for: a
    // missing folder, a folder for a file or a permission stays as it is.
    if (!RetryMayHelp(error) || attempt == g_layer.retry_count) return -1;
    HostSleepMs(kDosRetryPauseMs);
  }
  return -1;
}

// True when the latest DosOpen failed on a non-regular file; each DosOpen clears it first.
bool DosOpenRefusedSpecial() {
  return g_layer.refused_special;
}

// No retry here, and every failure, a missing file included, is reported.
int DosCreate(std::string_view name) {
  const std::string trimmed = TrimDosName(name);
  g_layer.current_name = trimmed;
  if (trimmed.empty()) {
    g_layer.last_result = kDosWordCreate;
    return -1;
  }
  int handle = -1;
  const int error = HostCreate(trimmed, &handle);
  NoteCall(error, handle);
  if (error == 0) return handle;
  ReportDosError(kDosOpCreate);
  return -1;
}

int DosCreateWork(std::string_view name, HostFileId* id) {
  const std::string trimmed = TrimDosName(name);
  g_layer.current_name = trimmed;
  if (trimmed.empty()) {
    g_layer.last_result = kDosWordCreate;
    return -1;
  }
  int handle = -1;
  const int error = HostCreateWork(trimmed, &handle, id);
  NoteCall(error, handle);
  if (error == 0) return handle;
  ReportDosError(kDosOpCreate);
  return -1;
}

int32_t DosRead(int handle, void* buffer, int32_t count) {
  // Each failed attempt is reported, so a violation that clears on the third attempt shows two
  // error lines first.
  for (int attempt = 1; attempt <= g_layer.retry_count; ++attempt) {
    int32_t got = 0;
    const int error = HostRead(handle, buffer, count, &got);
    NoteCall(error, got);
    if (error == 0) return got;
    ReportDosError(kDosOpRead);
    if (!RetryMayHelp(error) || attempt == g_layer.retry_count) break;
    HostSleepMs(kDosRetryPauseMs);
  }
  return -1;
}

int32_t DosWrite(int handle, const void* buffer, int32_t count) {
  int32_t written = 0;
  const int error = HostWrite(handle, buffer, count, &written);
  NoteCall(error, written);
  if (error == 0) return written;
  ReportDosError(kDosOpWrite);
  return -1;
}

bool DosSeek(int handle, int64_t offset, int method) {
  int64_t position = 0;
  const int error = HostSeek(handle, offset, method, &position);
  // last_result gets the position cut to 32 bits; seek_position keeps the full 64-bit value.
  NoteCall(error, static_cast<int32_t>(position));
  if (error == 0) {
    g_layer.seek_position = position;
    return true;
  }
  ReportDosError(kDosOpSeek);
  return false;
}

int64_t DosSeekPosition() {
  return g_layer.seek_position;
}

void DosClose(int handle) {
  const int error = HostClose(handle);
  NoteCall(error, 0);
}

bool DosFileExists(std::string_view name) {
  const std::string trimmed = TrimDosName(name);
  g_layer.current_name = trimmed;
  if (trimmed.empty()) return false;
  HostFindState state;
  HostFindData data;
  // A failed search is recorded but not reported, so a missing file is no error here.
  const int error = HostFindFirst(trimmed, 0x3F, &state, &data);
  NoteCall(error, 0);
  return error == 0;
}

// Returns the offset of the first mark byte 0x1A only when every byte from it to the end of what
// was read is also 0x1A, otherwise got: 128 bytes with marks at 100..127 give 100, but a non-mark
// byte at 110 gives 128. A got of 0 or less comes back unchanged.
int64_t EofMarkOffset(const void* block, int32_t got) {
  const unsigned char* bytes = static_cast<const unsigned char*>(block);
  const size_t size = got > 0 ? static_cast<size_t>(got) : 0;
  const void* mark = std::memchr(bytes, 0x1A, size);
  if (mark == nullptr) return got;
  const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(mark) - bytes);
  for (size_t i = at; i < size; ++i) {
    if (bytes[i] != 0x1A) return got;
  }
  return static_cast<int64_t>(at);
}

int64_t DosSeekEofMark(int handle) {
  if (!DosSeek(handle, 0, 2)) return 0;
  const int64_t size = DosSeekPosition();
  if (size == 0) return 0;
  // Start of the 128-byte block holding the last byte: size 300 gives 299 / 128 * 128 = 256, and
  // the read returns the 44 bytes from there.
  const int64_t block_start = (size - 1) / 128 * 128;
  unsigned char block[128];
  int32_t got = -1;
  if (DosSeek(handle, block_start, 0)) got = DosRead(handle, block, sizeof block);
  if (got < 0) {
    // The last block could not be read: append at the very end rather than
    // risk writing over the file's contents.
    DosSeek(handle, 0, 2);
    return 0;
  }
  // Continuing the example, marks from block offset 40 give keep 40, a file position of 296 and
  // the answer 4, the count of trailing mark bytes after the new write position.
  const int64_t keep = EofMarkOffset(block, got);
  if (!DosSeek(handle, block_start + keep, 0)) return 0;
  return size - (block_start + keep);
}

bool DosAppendAtEnd(int handle) {
  const int error = HostAppendAtEnd(handle);
  NoteCall(error, 0);
  if (error == 0) return true;
  ReportDosError(kDosOpSeek);
  return false;
}

void SetFileStamp(std::string_view name, int month, int day, int year, int hour, int minute,
                  int second) {
  // Opened with access 0 only to get a handle for the stamp; when the open fails nothing is set.
  const int handle = DosOpen(name, 0);
  if (handle == -1) return;
  // Hours sit from bit 11, minutes from bit 5 and halved seconds below, so 10:30:15 gives 10*2048
  // + 30*32 + 7 = 21447 and odd seconds round down; the date word counts years from 1980 from bit
  // 9 up, then month and day.
  const uint16_t time_word = static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
  const uint16_t date_word = static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
  const int error = HostSetFileTime(handle, date_word, time_word);
  NoteCall(error, 0);
  DosClose(handle);
}
