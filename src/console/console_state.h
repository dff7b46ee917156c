// Internal to the console: the run-wide state beside the cell array, and the
// hooks by which the screen operations reach the frontend.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

struct ConsoleRuntime {
  ConsoleMode mode = ConsoleMode::kMemory;
  bool taken_over = false;
  FILE* out = nullptr;  // nullptr: stdout
  FILE* in = nullptr;   // nullptr: stdin
  std::deque<int> keys;
  std::vector<std::string> log;
  std::vector<std::string> errors;  // the lines given to ConsoleError
  size_t log_shown = 0;             // log lines already on standard output
  int sound_hz = 0;                 // tone now sounding, 0 when silent
  int bells = 0;                    // BEL characters met on the text channel
  bool pending_cr = false;          // a CR written to the stream, waiting for its LF
  int stop_logged = 0;              // the stop signal read as ESC and logged, or 0
  bool quiet = false;               // print only the log lines marked to be kept
  bool keep_next = false;           // the log line being added is printed even when quiet
};

ConsoleRuntime& Runtime();
FILE* OutputStream();
FILE* InputStream();

// True while the text channel passes straight to standard output (plain and
// terminal modes before the takeover).
bool ChannelPassesThrough();
// Writes text channel bytes (code page 437) to standard output as UTF-8: CR LF
// becomes one newline, a CR followed by other text starts a new line, BS is
// dropped, BEL is kept; other characters as their glyphs.
void StreamChannelText(std::string_view text);
// Prints one log line as UTF-8 and a newline, flushed.
void PrintLogLine(std::string_view line);

// Cheap to call after any change of the array: lets the terminal frontend
// redraw when its frame time has come.
void ConsoleTick();

// The terminal frontend (ncursesw). All are no-ops while it is not active.
// False when the terminal cannot be set up, or is smaller than the 80x25
// screen (a line on standard error then says so).
bool TerminalStart();
void TerminalStop();
bool TerminalActive();
void TerminalPresent(bool now);  // now: skip the frame-time throttle
void TerminalTick();
void TerminalPollKeys(bool now);  // feeds Runtime().keys
int TerminalWaitKey();            // blocks until a key is queued; pops it
void TerminalBell();
