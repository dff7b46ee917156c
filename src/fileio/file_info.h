// Facts about one file found by a directory search (normal files only:
// read-only and archive entries match; hidden and system files, folders and
// volume labels do not; wildcards match the first entry found), and the
// backup rename. Names are used whole, however long.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileio/source_location.h"

// The size in bytes of the file, 0 when none matches.
int64_t FileByteSize(std::string_view name);
// The file's date and time as yy/mm/dd hh:mm (14 characters), or "No such file".
std::string FileDateText(std::string_view name);
// The file's date and time as the number YYYYMMDD.hhmmss (15 March 1992,
// 14:30:06 gives 19920315.143006), or 0 when none matches.
double FileDateNumber(std::string_view name);
// Renames the file to StripExtension(name) + ".BAK", deleting an old file of
// that name first (a failed delete is ignored). A failed rename ends the run
// with the run-time error report of its DOS error.
void MakeBackup(std::string_view name, SourceLocation where = SourceLocation::current());
// The backup name MakeBackup uses for `name`.
std::string BackupName(std::string_view name);
