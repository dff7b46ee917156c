// The download database: written anew from the count store by every download
// pass, as 43-byte records in ascending name order.
//
// A work file beside OUTFILE (its name + ".$$$") is created (or emptied)
// before the log is read; after the log, every qualifying node becomes one
// record. Records are gathered in memory and written in large blocks; the file
// holds exactly the records, nothing before, between or after them.
//
// Finishing the pass changes two files, the database and the date stamp of
// the configuration file (which says that the pass is done), and a run may be
// killed between any two steps. So the steps are:
//   1. the work file is synced, closed, given the stamp time T, and renamed
//      to the ready name (OUTFILE + ".NEW"): from now on it is complete;
//   2. the configuration file is stamped with the same time T;
//   3. the ready file is renamed over OUTFILE.
// OUTFILE is always either the earlier database or the complete new one. A
// run that finds a ready file at start-up (RecoverDatabase) knows from the
// configuration file's stamp whether step 2 happened: if it did, the pass is
// done and the ready file is installed; if not, the pass is still due and the
// ready file is deleted, so that the pass runs again on the same inputs. A
// failure to create, position, write or install a file stops the run with the
// run-time error report, and the run's end deletes the file (a step the first
// CreateDatabase registers with EndRun).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/download_record.h"
#include "counting/count_store.h"
#include "fileio/record_file.h"
#include "host/clock.h"

struct DatabaseState {
  RecordFile file;
  bool open = false;
  bool work_pending = false;    // the work file exists and is not yet the ready file
  bool ready_pending = false;   // the ready file is being installed
  int64_t next_record = 0;      // where the next record goes
  int64_t records_written = 0;  // since CreateDatabase
  // Records waiting to be written, from record number `pending_first` on.
  std::vector<uint8_t> pending;
  int64_t pending_first = 0;
  HostFileId work_id;  // the work file this run created (it becomes the ready file)
};
extern DatabaseState DatabaseWork;

// Creates the work file of RunConfig.OutFile, or empties it, as a file of
// 43-byte records; the next record number becomes its size in records (0).
void CreateDatabase();

// Whether a node gets a record: it is on disk; its count is at least
// MinDlCount (as signed numbers, so 0 or less admits every count); and, in an
// update run that is not a recreation, its LastDate (first 10 characters) is
// on or after the reference date (an unreadable date counts as on or after).
bool RecordQualifies(const CountNode& node);

// The tag line shown for a record written: the DIR pass's tag for the
// record's count, last date and last time.
using DownloadTagText = std::string (*)(uint16_t count, std::string_view last_date,
                                        std::string_view last_time);

// Walks the count store in name order and writes a record for every
// qualifying node (the record cleared, then filled; Mark 0). For each record
// shows a progress line at the cursor of the current window: "File " and the
// number written so far right-aligned in 4, ": " in light green; the file name
// padded to 13 and the trimmed `tag_text` of the record in white; a line end.
// All records are in the file when it returns. Answers the number of records
// written since CreateDatabase.
int WriteDownloadRecords(DownloadTagText tag_text);

// Writes what is still pending, syncs and closes the work file, stamps it
// with `stamp` and renames it to DatabaseReadyName() (replacing a stale one);
// nothing when it is not open.
void CloseDatabase(const LocalDateTime& stamp);

// Renames the ready file over RunConfig.OutFile.
void InstallDatabase();

// OUTFILE + ".NEW": a complete database waiting to be installed.
std::string DatabaseReadyName();

enum class DatabaseRecovery { kNothing, kInstalled, kDiscarded };
// At start-up, after the configuration is read: a ready file left by a run
// that stopped between closing its database and installing it is installed
// when the configuration file carries the same date and time (the run had
// stamped it), and deleted otherwise (the pass is still due).
DatabaseRecovery RecoverDatabase();

// Closes and deletes the work file of a pass that stops before its end (ESC,
// a failure), or the ready file whose installing failed; OUTFILE keeps its
// earlier contents. Nothing when the pass left no such file. The run's end
// calls it.
void DiscardDatabaseWork();

// Closes the file if open (ignoring errors) and forgets everything. For tests.
void ResetDatabase();
