/*
 * Implements fixed-size record files over the host's handle calls; a RecordFile holds the open
 * handle (-1 when closed), the record size and the name. The Try functions turn record counts and
 * positions into byte counts. They return the host's error code, or the layer's own 100, 101 or
 * 103. Each plain form calls its Try function and hands any nonzero code, with the file's name and
 * the caller's place, to RunTimeError.
 */
#include "fileio/record_file.h"

#include "fileio/dos_file.h"
#include "fileio/runtime_error.h"
#include "host/host_file.h"

namespace {

void StopOnError(const std::string& name, int error, const SourceLocation& where) {
  if (error != 0) RunTimeError(error, name, where);
}

int Start(RecordFile* file, std::string_view name, int32_t record_size) {
  // The old handle's close result is not checked, so reusing the struct never fails on it.
  if (file->handle != -1) HostClose(file->handle);
  file->handle = -1;
  file->name.assign(name);
  // A size of 0 or less becomes 1, so the later division and products by record_size never use
  // zero.
  file->record_size = record_size > 0 ? record_size : 1;
  return 0;
}

}  // namespace

int RecordFileTryOpen(RecordFile* file, std::string_view name, int32_t record_size, int access) {
  Start(file, name, record_size);
  int handle = -1;
  const int error = HostOpen(file->name, access, &handle);
  // A name that is not a regular file is refused, and RefuseNonRegularFile's answer is returned
  // with the handle still -1.
  if (error == kDosNotRegularFile) return RefuseNonRegularFile(file->name);
  // On failure the handle stays -1 as Start left it, so later calls give 103.
  if (error == 0) file->handle = handle;
  return error;
}

int RecordFileTryCreate(RecordFile* file, std::string_view name, int32_t record_size) {
  Start(file, name, record_size);
  int handle = -1;
  const int error = HostCreate(file->name, &handle);
  if (error == 0) file->handle = handle;
  return error;
}

int RecordFileTryCreateWork(RecordFile* file, std::string_view name, int32_t record_size,
                            HostFileId* id) {
  Start(file, name, record_size);
  int handle = -1;
  const int error = HostCreateWork(file->name, &handle, id);
  if (error == 0) file->handle = handle;
  return error;
}

int RecordFileTrySize(RecordFile* file, int64_t* records) {
  *records = 0;
  if (file->handle == -1) return kRecordNotOpen;
  int64_t here = 0;
  int64_t size = 0;
  int64_t back = 0;
  // Origin 1 reads the current position, 2 moves to the end and yields the size, and 0 returns to
  // the saved position. Each step runs only if the previous one succeeded.
  int error = HostSeek(file->handle, 0, 1, &here);
  if (error == 0) error = HostSeek(file->handle, 0, 2, &size);
  if (error == 0) error = HostSeek(file->handle, here, 0, &back);
  // Only whole records count: 100 bytes with 43-byte records gives 2.
  if (error == 0) *records = size / file->record_size;
  return error;
}

int RecordFileTrySeek(RecordFile* file, int64_t n) {
  if (file->handle == -1) return kRecordNotOpen;
  int64_t position = 0;
  // Record n starts at byte n * record_size, so record 2 of 43 bytes is at byte 86.
  return HostSeek(file->handle, n * file->record_size, 0, &position);
}

int RecordFileTryRead(RecordFile* file, void* record) {
  if (file->handle == -1) return kRecordNotOpen;
  int32_t got = 0;
  const int error = HostRead(file->handle, record, file->record_size, &got);
  if (error != 0) return error;
  // Fewer bytes than a record, including none at the end of the file, gives 100.
  return got == file->record_size ? 0 : kRecordReadError;
}

int RecordFileTryReadMany(RecordFile* file, void* records, int64_t count) {
  if (file->handle == -1) return kRecordNotOpen;
  // Reads go in pieces of at most 1 MiB, so each request fits the int32_t length. For example,
  // 30000 records of 43 bytes (1290000 bytes) take one read of 1048576 bytes and one of 241424.
  constexpr int64_t kChunk = 1 << 20;
  auto* at = static_cast<uint8_t*>(records);
  int64_t left = count * file->record_size;
  while (left > 0) {
    const int32_t want = static_cast<int32_t>(left < kChunk ? left : kChunk);
    int32_t got = 0;
    const int error = HostRead(file->handle, at, want, &got);
    if (error != 0) return error;
    // Any short piece stops with 100; bytes already read stay in the buffer.
    if (got != want) return kRecordReadError;
    at += got;
    left -= got;
  }
  return 0;
}

int RecordFileTryWrite(RecordFile* file, const void* record) {
  if (file->handle == -1) return kRecordNotOpen;
  int32_t written = 0;
  const int error = HostWrite(file->handle, record, file->record_size, &written);
  if (error != 0) return error;
  return written == file->record_size ? 0 : kRecordWriteError;
}

int RecordFileTryTruncate(RecordFile* file) {
  if (file->handle == -1) return kRecordNotOpen;
  int64_t here = 0;
  const int error = HostSeek(file->handle, 0, 1, &here);
  if (error != 0) return error;
  // The file is cut at the position just read: seek to record 2, truncate, and two records remain.
  return HostTruncate(file->handle, here);
}

int RecordFileTryClose(RecordFile* file) {
  if (file->handle == -1) return kRecordNotOpen;
  const int error = HostClose(file->handle);
  // The handle is cleared even when the close fails, so the struct counts as closed either way.
  file->handle = -1;
  return error;
}

void RecordFileOpen(RecordFile* file, std::string_view name, int32_t record_size, int access,
                    SourceLocation where) {
  StopOnError(std::string(name), RecordFileTryOpen(file, name, record_size, access), where);
}

void RecordFileCreate(RecordFile* file, std::string_view name, int32_t record_size,
                      SourceLocation where) {
  StopOnError(std::string(name), RecordFileTryCreate(file, name, record_size), where);
}

int64_t RecordFileSize(RecordFile* file, SourceLocation where) {
  int64_t records = 0;
  StopOnError(file->name, RecordFileTrySize(file, &records), where);
  return records;
}

void RecordFileSeek(RecordFile* file, int64_t n, SourceLocation where) {
  StopOnError(file->name, RecordFileTrySeek(file, n), where);
}

void RecordFileRead(RecordFile* file, void* record, SourceLocation where) {
  StopOnError(file->name, RecordFileTryRead(file, record), where);
}

void RecordFileReadMany(RecordFile* file, void* records, int64_t count, SourceLocation where) {
  StopOnError(file->name, RecordFileTryReadMany(file, records, count), where);
}

void RecordFileWrite(RecordFile* file, const void* record, SourceLocation where) {
  StopOnError(file->name, RecordFileTryWrite(file, record), where);
}

void RecordFileTruncate(RecordFile* file, SourceLocation where) {
  StopOnError(file->name, RecordFileTryTruncate(file), where);
}

void RecordFileClose(RecordFile* file, SourceLocation where) {
  const std::string name = file->name;
  StopOnError(name, RecordFileTryClose(file), where);
}
