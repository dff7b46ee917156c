// A conference's directory-list file (DIR.LST): 96-byte records without a
// header, one per file directory: the DIR file's path (30 bytes at 0) and the
// directory's description (35 bytes at 60), each padded at its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/board_layout.h"

constexpr int32_t kDirListRecordBytes = 96;

// Fills DirectoryList from the file named ConferenceInfo.DirListPath: one
// entry per whole record in file order (bytes after the last whole record
// are ignored), then the upload entry: ConferenceInfo.UploadDirFile with
// ConferenceInfo.ConferenceName + " upload directory" (cut to 35). The file
// is opened read-only and closed again. When it cannot be opened or read, the
// run stops with the run-time error box and the DOS error number.
void ReadDirectoryList();

// The DIR file paths the directory list `dir_list_path` names, read as
// ReadDirectoryList reads them (the upload entry left out), for a look ahead
// that must never stop the run: a list that is missing, cannot be read or is
// not a regular file names none, and no message is shown.
std::vector<std::string> PeekDirFilePaths(const std::string& dir_list_path);
