// The decision whether this run's download pass recreates the database,
// updates it, or does not run.
#pragma once

#include "host/clock.h"

// Forms TodayText, TodayNumber, ConfigDateNumber and ReferenceDate from `today`
// and the configuration file's date stamp, and sets UpdateDatabase when the
// configuration file is dated before today and RecreateDatabase when the
// OUTFILE file is empty or missing. Flags set earlier (/NEW) stay set.
void DecideDatabaseMode(const LocalDateTime& today);

// True when the download pass is due in this run.
bool DownloadPassDue();
