// The report shown when the program stops on a run-time error: a framed box
// of 60 columns naming the error code, the place of the failure and the
// error's text, after which the process ends with an exit code taken from
// the error code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileio/source_location.h"

// The place a run-time error is reported at, shown as XXXX:XXXX: a 16-bit
// hash of the source file's base name, then the line number (low 16 bits).
// Stable from build to build as long as the code does not move.
struct ErrorLocation {
  uint16_t segment = 0;
  uint16_t offset = 0;
};
ErrorLocation ErrorLocationOf(const SourceLocation& where);

// The four box lines as they read on the screen (code page 437): 60 x B1h;
// the "Runtime error " line with the code right-aligned in 3 columns and
// " at location " XXXX:XXXX; IoErrorText(code) inside the frame; 60 x B1h.
std::vector<std::string> RunTimeErrorLines(int code, ErrorLocation location);

// Writes the box on the console text channel (a bell and a line end first;
// the message line is drawn as the frame, a carriage return and the message)
// and adds the four lines to the concise log.
void RunTimeErrorBox(int code, ErrorLocation location);

// The exit code for error `code`: its low 8 bits, or 255 when those are 0
// although the code is not, so that every error ends non-zero.
int RunTimeExitCode(int code);

// Shows the box for `code` at the caller's place, then the line
// "File: NAME" naming the file the failed operation worked on (with the
// Linux path it resolved to, when that differs, and the remedy for a drive
// that is not mapped), and ends the process with RunTimeExitCode(code),
// through the end set by SetRunTimeErrorEnd when there is one. For file
// operations whose failure the program does not handle itself; `code` is the
// DOS (or I/O) error number. An empty `file` gives no file line.
[[noreturn]] void RunTimeError(int code, std::string_view file,
                               SourceLocation where = SourceLocation::current());

// How a run-time error ends the process after its box: `end` gets the exit
// code and must not return. The run's level sets it, so that the work the
// levels above registered with it is undone first; nullptr (the default)
// ends through ConsoleExit alone.
using RunTimeErrorEnd = void (*)(int exit_code);
void SetRunTimeErrorEnd(RunTimeErrorEnd end);
