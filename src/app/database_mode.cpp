/*
 * Turns today's date and the configuration file's date stamp into the run's date fields and its
 * download pass flags, which DownloadPassDue reads later.
 */
#include "app/database_mode.h"

#include <cmath>
#include <cstdio>

#include "base/numbers.h"
#include "fileio/file_info.h"
#include "run/run_state.h"

void DecideDatabaseMode(const LocalDateTime& today) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", today.month % 100, today.day % 100,
                today.year % 10000);
  RunConfig.TodayText = text;
  std::snprintf(text, sizeof text, "%04d%02d%02d", today.year % 10000, today.month % 100,
                today.day % 100);
  RunConfig.TodayNumber = TextReal(text);

  RunConfig.ConfigDateNumber = FileDateNumber(ConfigFileName());
  // Both values are compared as whole numbers, so a fraction in either cannot make a same-day
  // stamp count as earlier.
  if (std::round(RunConfig.ConfigDateNumber) < std::round(RunConfig.TodayNumber)) {
    RunConfig.UpdateDatabase = true;
  }
  if (FileByteSize(RunConfig.OutFile) < 1) RunConfig.RecreateDatabase = true;

  // The date text of the stamp, YYYYMMDD, read back as MM-DD-YYYY.
  const std::string stamp = RealText(RunConfig.ConfigDateNumber, 0, 0);
  // A start at or past the stamp's end gives an empty piece rather than an exception. An
  // 8-character stamp 12345678 gives 56-78-1234.
  auto part = [&stamp](size_t from, size_t count) {
    return from < stamp.size() ? stamp.substr(from, count) : std::string();
  };
  RunConfig.ReferenceDate = part(4, 2) + "-" + part(6, 2) + "-" + part(0, 4);
}

bool DownloadPassDue() {
  return RunConfig.RecreateDatabase || RunConfig.UpdateDatabase;
}
