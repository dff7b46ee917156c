// Where the board's files go, and how their paths are written inside the
// board's own files.
//
// Every location is kept relative to the root of drive C: with "/" between
// components, twice: as the board's files name it, and as the folder on the
// host spells it (a DOS board may name C:\FILES2 while the host folder is
// "files2"). In the DOS style the output folder stands for C:\ and the board
// lives in C:\PCB; in the Linux style the board lives in the output folder
// itself and paths are absolute (but where a field of a binary file is too
// narrow for them, see FieldPath).
#pragma once

#include <string>

#include "mkboard/options.h"

struct BoardLayout {
  PathStyle style = PathStyle::kLinux;
  std::string out_dir;  // absolute, without a trailing "/"
};

struct Location {
  std::string rel;       // as the board's files name it
  std::string host_rel;  // as the host folder spells it
};

// The absolute form of a folder name given on the command line ("." and ".."
// folded away, no trailing "/"), relative to `cwd` when it is not absolute.
std::string AbsoluteFolder(const std::string& folder, const std::string& cwd);

// A location inside the board folder (C:\PCB in the DOS style, the output
// folder in the Linux style), spelled the same on the host.
Location InBoard(const BoardLayout& layout, const std::string& rel);

// A location at the root of drive C: (the output folder in the Linux style).
Location DriveFile(const std::string& rel, const std::string& host_rel);

// The entry `name` inside a folder location.
Location Child(const Location& folder, const std::string& name);

// The path as the board's files write it: "C:\PCB\MAIN\DIR1" or
// "/tmp/qb12/MAIN/DIR1".
std::string WrittenPath(const BoardLayout& layout, const Location& location);

// The path of the location on the host.
std::string HostPath(const BoardLayout& layout, const Location& location);

// The path as a fixed-width text field of the board's binary files (a
// conference record, a DIR.LST record) holds it, in at most `width`
// characters: WrittenPath when that fits; otherwise, on a Linux-path board,
// the path relative to the board's folder, which holds the configuration file
// and is where the program takes relative names from. (A DOS-path board's
// paths never depend on the output folder and are always written whole.)
std::string FieldPath(const BoardLayout& layout, const Location& location, size_t width);

// Checks that `text` has at most `limit` characters. When it has more and
// `error` is still empty, sets `error` to a message naming `field`.
void CheckFits(const std::string& text, size_t limit, const std::string& field, std::string* error);
