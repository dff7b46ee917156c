// quibo --export: the download database printed for other programs, read
// through the configuration file as a run reads it, with nothing written,
// no lock taken and the screen left alone.
#pragma once

#include <string>
#include <vector>

#include "app/export_format.h"
#include "bbs/download_record.h"

// Why an export cannot go on: the exit code (0 for no failure) and the
// message, one element per line (printed after "quibo: " on standard error;
// an empty element is left out).
struct ExportFailure {
  int code = 0;
  std::vector<std::string> message;
};

// Reads the configuration file `config_path` with the line rules of a run
// (config_line.h) and answers in *database the value of its last OUTFILE
// line. Makes the file's folder the current folder, as a run does, so that a
// relative name is taken from there. No DLFILE folder is scanned and no other
// file of the board is read. Failures, each with its message:
//  - the file missing (its folder too, an unmapped drive, a folder at its
//    name): 90 and the run's message ("Can't find file NAME (PATH)", or
//    which QUIBO_DRIVE_ variable to set);
//  - the file there but not readable (permissions, a FIFO or device): 5;
//    an open that fails: its DOS error code; a read that fails: 100;
//  - a line whose keyword is unknown: 99 and the run's message;
//  - no OUTFILE line, or one without a value: 2, as a run that finds no
//    database.
ExportFailure FindExportDatabase(const std::string& config_path, std::string* database);

// Reads every record of the database file `name` (through the host path
// layer, read-only) into *records, in file order. An empty file has no
// records. Failures, each with a message naming the file and its Linux path:
//  - missing: 2 ("does not exist"); its folder missing or its drive not
//    mapped: 3; a folder, a FIFO or device, or no permission: 5; an open or
//    read that fails otherwise: its DOS error code; all with the reason;
//  - a size that is not a whole number of 43-byte records: 95
//    (kExitDatabaseDamaged), naming the size.
ExportFailure ReadExportRecords(const std::string& name, std::vector<DownloadRecord>* records);

// Runs the export: the database of the configuration file `config_path` in
// `format` on standard output, then the process ends with 0. A failure ends
// it with the failure's code, its message on standard error and nothing on
// standard output; so does a write to standard output that fails (101, with
// the reason). Nothing is written to any file and the terminal is not taken.
[[noreturn]] void ExportDatabase(ExportFormat format, const std::string& config_path);
