// Typed files of fixed-size records (the download database's 43-byte records,
// the directory lists' 96-byte records), without retries or messages.
//
// Each operation comes twice: a Try form that answers the DOS (or I/O) error
// code, 0 for success, and a plain form that stops the program with the
// run-time error report for that code, as callers that do not handle the
// failure themselves expect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileio/source_location.h"
#include "host/host_file.h"

// I/O error codes of the record layer itself.
constexpr int kRecordReadError = 100;   // a read past the last whole record
constexpr int kRecordWriteError = 101;  // a write that stored fewer bytes than a record
constexpr int kRecordNotOpen = 103;

struct RecordFile {
  int handle = -1;
  int32_t record_size = 1;
  std::string name;
};

// Opens an existing file with access 2 (read and write) or 0 (read only).
// A name that is not a regular file is refused (RefuseNonRegularFile: its
// line on the console, answered as access denied, 5).
int RecordFileTryOpen(RecordFile* file, std::string_view name, int32_t record_size, int access = 2);
// Creates the file, or empties an existing one; open for reading and writing.
int RecordFileTryCreate(RecordFile* file, std::string_view name, int32_t record_size);
// Creates the file as a work file (HostCreateWork); *id is its identity.
int RecordFileTryCreateWork(RecordFile* file, std::string_view name, int32_t record_size,
                            HostFileId* id);
// The number of whole records in the file (a partial last record is not
// counted); the file position is kept.
int RecordFileTrySize(RecordFile* file, int64_t* records);
// Moves to record `n` (0 is the first).
int RecordFileTrySeek(RecordFile* file, int64_t n);
// Reads one record at the current position into `record` (record_size bytes);
// a missing or partial record gives 100.
int RecordFileTryRead(RecordFile* file, void* record);
// Reads `count` records at the current position into `records` (count *
// record_size bytes) in a few large reads; a missing or partial record gives 100.
int RecordFileTryReadMany(RecordFile* file, void* records, int64_t count);
// Writes one record at the current position; a short write (full disk) gives 101.
int RecordFileTryWrite(RecordFile* file, const void* record);
// Cuts the file at the current position.
int RecordFileTryTruncate(RecordFile* file);
// Closes the file; a file that is not open gives 103.
int RecordFileTryClose(RecordFile* file);

// The same operations; a failure ends the run with RunTimeError(code).
void RecordFileOpen(RecordFile* file, std::string_view name, int32_t record_size, int access = 2,
                    SourceLocation where = SourceLocation::current());
void RecordFileCreate(RecordFile* file, std::string_view name, int32_t record_size,
                      SourceLocation where = SourceLocation::current());
int64_t RecordFileSize(RecordFile* file, SourceLocation where = SourceLocation::current());
void RecordFileSeek(RecordFile* file, int64_t n, SourceLocation where = SourceLocation::current());
void RecordFileRead(RecordFile* file, void* record,
                    SourceLocation where = SourceLocation::current());
void RecordFileReadMany(RecordFile* file, void* records, int64_t count,
                        SourceLocation where = SourceLocation::current());
void RecordFileWrite(RecordFile* file, const void* record,
                     SourceLocation where = SourceLocation::current());
void RecordFileTruncate(RecordFile* file, SourceLocation where = SourceLocation::current());
void RecordFileClose(RecordFile* file, SourceLocation where = SourceLocation::current());
