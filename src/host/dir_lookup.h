// Looking a DOS name up in one Linux folder, where names differ in case.
#pragma once

#include <string>

// True when `a` and `b` are equal once ASCII letters are folded to one case
// (other bytes, code-page-437 letters included, must match exactly).
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// `folder` + "/" + `name`, without doubling a separator after "/".
std::string JoinPath(const std::string& folder, const std::string& name);

// Looks `name` up in the Linux folder `folder`: an entry of exactly that name
// wins; otherwise the first entry in byte order that equals it ignoring ASCII
// case. True when found, with the entry's name as it is on disk in *entry.
// An unreadable folder finds only exact names.
bool LookUpEntry(const std::string& folder, const std::string& name, std::string* entry);
