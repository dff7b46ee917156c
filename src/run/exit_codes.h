// Every exit code a run can end with. Batch files test these.
#pragma once

enum ExitCode : int {
  kExitCompleted = 0,             // the run completed (also: nothing to update, Quit)
  kExitUsage = 64,                // an unknown option on the command line (nothing is touched)
  kExitNoConfigArgument = 81,     // no configuration file on the command line
  kExitAbortInDirFile = 82,       // ESC while a DIR file was being read
  kExitDirFileOpen = 83,          // a DIR file could not be opened
  kExitWorkFileCreate = 84,       // a work file could not be created
  kExitAbortBeforeDirFile = 85,   // ESC before a DIR file was opened
  kExitAbortInDownloadPass = 86,  // ESC during the download pass
  kExitLogOpenRead = 87,          // the download log could not be opened for reading
  kExitLogOpenMeasure = 88,       // the download log could not be opened to measure it
  kExitOutOfMemory = 89,          // memory ran out counting downloads or processing a DIR file
  kExitConfigMissing = 90,        // the configuration file does not exist
  kExitDirFileKept = 91,          // completed, but a DIR file could not be rewritten
  kExitBoardLayout = 92,          // the board lacks a file or record the run needs
  kExitBoardBusy = 93,            // another run holds the board's lock
  kExitNoDownloadFolder = 94,     // a download pass was due, but no DLFILE folder could be read
  kExitDatabaseDamaged = 95,      // --export: the database's size is no whole number of records
  kExitBadKeyword = 99,           // a configuration line starts with an unknown keyword
};
