// Whether two names of the board name one file, for refusing an output that
// would be written over an input.
#pragma once

#include <string>

// True when `a` and `b` name one file: the same device and inode when both
// exist (symbolic links followed, so a link and its target are one file),
// else the same resolved path with the last component compared ignoring
// ASCII case (a file not yet there is created under either name). A name
// that cannot be resolved, or is empty, names no file. Counts no call on the
// fault seam.
bool HostSameFile(const std::string& a, const std::string& b);
