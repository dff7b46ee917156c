// DOS short names: which Linux names a DOS program can see, and how DOS
// matches them against a search pattern with "*" and "?".
#pragma once

#include <string>

// True for a valid 8.3 name: 1 to 8 characters, optionally "." and 1 to 3
// characters, with no control character, blank, second "." or any of
// " * + , / : ; < = > ? [ \ ] |.
bool IsDosShortName(const std::string& name);

// `name` with ASCII letters in upper case (other bytes unchanged).
std::string DosUpperCase(const std::string& name);

// True when `name` holds "*" or "?".
bool HasDosWildcard(const std::string& name);

// Matches an 8.3 `name` against a DOS search `pattern` as DOS does: both are
// laid out as 8 + 3 blank-padded characters (a "*" fills the rest of its part
// with "?", characters beyond a part's width are dropped); "?" matches any
// character or the padding, so it stands for one character or none at the
// end of a part. Letters match in either case. "*.*" matches every name, "*"
// only names without an extension.
bool DosWildcardMatch(const std::string& pattern, const std::string& name);
