// Copying a file where a hard link cannot be made.
#pragma once

#include <string>

// Copies the regular file at the Linux path `from` to the new file `to`
// (which must not exist: kDosAccessDenied), with the same permission bits and
// modification time, and syncs it to the disk. Answers a DOS error code; on
// failure (a full disk included) nothing is left at `to`.
int CopyFileSynced(const std::string& from, const std::string& to);
