// Writing the board's files to the host: whole files in one write, folders,
// file times.
#pragma once

#include <cstdint>
#include <string>

// Creates `path` with the bytes of `data` (replacing an existing file).
// False, with `error` set, when the file cannot be written completely.
bool WriteWholeFile(const std::string& path, const std::string& data, std::string* error);

// Creates the folder `path` and any missing folders above it.
bool MakeFolders(const std::string& path, std::string* error);

// Sets the modification and access times of `path` to `seconds` since the epoch.
bool SetFileTime(const std::string& path, int64_t seconds, std::string* error);
