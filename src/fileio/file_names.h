// How messages name the board's files: as the board's files write them and,
// when that differs, the Linux path the name resolved to; and what is wrong
// at a name that could not be used.
#pragma once

#include <string>
#include <string_view>

// "NAME", or "NAME (/linux/path)" when the name resolves to another text.
std::string FileAndPath(std::string_view name);

// For a name on a DOS drive that has no QUIBO_DRIVE_<letter>: "drive C: is
// not mapped: set QUIBO_DRIVE_C to the folder of drive C:"; else "".
std::string DriveHint(std::string_view name);

// What stands in the way of reading the file `name`: "missing", "its folder
// is missing", "a folder, not a file", "not a regular file", "not readable
// (permission denied)", the drive hint; "" when it is a readable file.
std::string FileProblem(std::string_view name);
