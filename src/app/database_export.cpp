/*
 * Carries an export from a configuration file to standard output. FindExportDatabase names the
 * database, ReadExportRecords loads its fixed-size records, and ExportDatabase prints them as JSON
 * or CSV rows. Each step returns an ExportFailure in which code 0 means go on, so the first
 * failure stops the chain and is printed before the process ends with its code. FindExportDatabase
 * must run first: it enters the configuration file's folder, and the name it returns may be
 * relative to that folder.
 */
#include "app/database_export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/config_line.h"
#include "console/console.h"
#include "fileio/file_names.h"
#include "fileio/io_error.h"
#include "fileio/record_file.h"
#include "fileio/text_file.h"
#include "host/host_file.h"
#include "run/end_run.h"
#include "run/exit_codes.h"

namespace {

// Wraps a single message line. Failures with two lines, such as an unknown keyword, build
// ExportFailure directly.
ExportFailure Failure(int code, std::string line) {
  return ExportFailure{code, {std::move(line)}};
}

// What is wrong with a name FileProblem found a problem with, as an exit
// code: a name that leads nowhere is path not found, the rest access denied.
int ProblemCode(const std::string& name) {
  switch (HostLookUpName(name).state) {
    case HostNameState::kMissing:
      return kDosFileNotFound;
    case HostNameState::kFolderMissing:
    case HostNameState::kDriveUnmapped:
      return kDosPathNotFound;
    default:
      return kDosAccessDenied;
  }
}

// A DOS error of the host layer as an exit code (the host's own codes for a
// folder or a FIFO are access denied, as the file layer answers them).
int ExitCodeOf(int error) {
  return error == kDosIsFolder || error == kDosNotRegularFile ? kDosAccessDenied : error;
}

// The message lines on standard error, as a run prints its errors there.
void PrintFailure(const ExportFailure& failure) {
  // Each line is copied so its leading blanks can be cut without touching the failure. A line that
  // is blank throughout is not printed at all.
  for (std::string line : failure.message) {
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    if (!line.empty()) std::fprintf(stderr, "quibo: %s\n", Cp437ToUtf8(line).c_str());
  }
  std::fflush(stderr);
}

}  // namespace

ExportFailure FindExportDatabase(const std::string& config_path, std::string* database) {
  database->clear();
  const HostNameFacts facts = HostLookUpName(config_path);
  // A regular file, a special file and one without access go on, so that FileProblem below can
  // name what is wrong. Any other state (nothing there, a folder, an unmapped drive) gets the
  // run's can't-find message or DriveHint's drive remedy.
  if (facts.state != HostNameState::kRegularFile && facts.state != HostNameState::kSpecial &&
      facts.state != HostNameState::kNoAccess) {
    // As a run says it: a folder at the name is no configuration file either.
    const std::string hint = DriveHint(config_path);
    return Failure(kExitConfigMissing,
                   hint.empty() ? "Can't find file " + FileAndPath(config_path) : hint);
  }
  const std::string problem = FileProblem(config_path);
  if (!problem.empty()) {
    return Failure(kDosAccessDenied, "the configuration file " + FileAndPath(config_path) +
                                         " cannot be read: " + problem);
  }

  TextFileRecord file;
  AssignStandard(&file, config_path);
  TextReset(&file);
  const int code = TextResult(&file);
  if (code != 0) {
    return Failure(ExitCodeOf(code),
                   IoErrorText(static_cast<int16_t>(ExitCodeOf(code))) + " " + config_path);
  }
  // Relative names are taken from the configuration file's folder, as a run
  // takes them.
  std::string config_file;
  // This is done before the lines are read, and the folder stays entered after return, so
  // ReadExportRecords later finds a relative OUTFILE beside the configuration file.
  HostEnterFolderOf(config_path, &config_file);
  const std::vector<ConfigLine> lines = ReadConfigLines(&file);
  // The failure flag is taken before the close, so whatever TextClose does to the record cannot
  // hide it.
  const bool read_failed = file.read_failed;
  TextClose(&file);
  TextResult(&file);
  if (read_failed) {
    return Failure(kRecordReadError, "the configuration file " + FileAndPath(config_path) +
                                         " could not be read to its end");
  }

  // Every line is checked first, so an unknown keyword fails the export even when it comes after a
  // valid OUTFILE.
  if (const ConfigLine* unknown = FirstUnknownKeyword(lines)) {
    return ExportFailure{kExitBadKeyword, UnknownKeywordMessage(*unknown, config_path)};
  }
  // The last OUTFILE wins, even one with no value: OUTFILE A.DB followed by an empty OUTFILE
  // leaves the name empty, and that fails below.
  for (const ConfigLine& line : lines) {
    if (line.keyword == "OUTFILE") *database = line.value;
  }
  if (database->empty()) {
    return Failure(kDosFileNotFound, "the configuration file " + FileAndPath(config_path) +
                                         " names no database: it has no OUTFILE line with a name");
  }
  return {};
}

ExportFailure ReadExportRecords(const std::string& name, std::vector<DownloadRecord>* records) {
  records->clear();
  const std::string what = "the database file " + FileAndPath(name);
  const std::string problem = FileProblem(name);
  if (problem == "missing") return Failure(kDosFileNotFound, what + " does not exist");
  if (!problem.empty()) return Failure(ProblemCode(name), what + " cannot be read: " + problem);

  int handle = -1;
  int error = HostOpen(name, 0, &handle);
  if (error != kDosOk) {
    return Failure(ExitCodeOf(error), what + " cannot be opened: " +
                                          IoErrorText(static_cast<int16_t>(ExitCodeOf(error))));
  }
  std::string bytes;
  char buffer[1 << 16];
  // Reads in 64 KiB pieces until a read fails or returns nothing at the end of the file.
  while (true) {
    int32_t got = 0;
    error = HostRead(handle, buffer, sizeof buffer, &got);
    if (error != kDosOk || got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  HostClose(handle);
  // The handle is closed before this check, so a failed read does not leave it open.
  if (error != kDosOk) {
    return Failure(ExitCodeOf(error), what + " cannot be read: " +
                                          IoErrorText(static_cast<int16_t>(ExitCodeOf(error))));
  }
  // For example, 44 bytes leave 44 % 43 = 1 byte over and are refused, while 86 bytes are two
  // records.
  if (bytes.size() % kDownloadRecordSize != 0) {
    return Failure(kExitDatabaseDamaged, what + " is damaged: its size, " +
                                             std::to_string(bytes.size()) +
                                             " bytes, is not a whole number of " +
                                             std::to_string(kDownloadRecordSize) + "-byte records");
  }
  records->reserve(bytes.size() / kDownloadRecordSize);
  for (size_t at = 0; at < bytes.size(); at += kDownloadRecordSize) {
    DownloadRecordBytes record;
    std::memcpy(record.data(), bytes.data() + at, kDownloadRecordSize);
    records->push_back(DecodeDownloadRecord(record));
  }
  return {};
}

void ExportDatabase(ExportFormat format, const std::string& config_path) {
  // Only the plain console, never the full-screen display: the output is
  // the data alone.
  ConsoleSetMode(ConsoleMode::kPlain);
  std::string database;
  ExportFailure failure = FindExportDatabase(config_path, &database);
  std::vector<DownloadRecord> records;
  if (failure.code == 0) failure = ReadExportRecords(database, &records);
  if (failure.code != 0) {
    PrintFailure(failure);
    EndRunSilently(failure.code);
  }

  std::vector<ExportRow> rows;
  rows.reserve(records.size());
  for (const DownloadRecord& record : records) rows.push_back(ExportRowOf(record));
  const std::string text = format == ExportFormat::kJson ? JsonOfRows(rows) : CsvOfRows(rows);
  // errno is cleared first so that a short write that sets no error is reported as one, not with
  // an older reason. The flush is checked too, because buffered bytes may only fail there.
  errno = 0;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (!written) {
    const int reason = errno;
    PrintFailure(
        Failure(kRecordWriteError, std::string("standard output could not be written: ") +
                                       (reason != 0 ? std::strerror(reason) : "a short write")));
    EndRunSilently(kRecordWriteError);
  }
  EndRunSilently(kExitCompleted);
}
