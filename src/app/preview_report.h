// The preview (/PREVIEW): a run that reads and decides everything as a
// normal run does but writes nothing, and reports at its end what it would
// have changed.
//
// The report is plain text on standard output, after everything else the run
// printed. Every section starts with a heading line "==== ... ====", so a
// script finds them:
//   ==== QUIBO PREVIEW: nothing was written, exit code N ====
//   ==== FILES: N would change ====        one line per path: the change
//                                          ("created", "changed", "deleted",
//                                          "dated" with the new date) and the path
//   ==== DIR FILE <path>: ... ====         for each DIR file whose lines would
//                                          change, a unified diff ("---" the
//                                          disk, "+++" after the run, hunks
//                                          with 3 lines of context)
//   ==== BULLETIN <path>: N lines ====     the bulletin the run would write, as
//                                          a caller sees it: its @X colour codes
//                                          as terminal colours on a terminal,
//                                          left out elsewhere
//   ==== RECENT BULLETIN <path>: N lines ====  the same for RECENT_BLT (only
//                                          when the configuration names it)
//   ==== WEB PAGE <path>: N bytes ====     the page HTML would write (only when
//                                          named), its size
//   ==== DATABASE <path>: N records ====   the records it would write, a table
//   ==== SHARP DROPS: N counts ====        the records whose count would fall
//                                          below half of what the database
//                                          holds now (a shortened log, say)
//   ==== CALLER LOG <path>: ... ====       a diff of the lines it would add
//   ==== END OF PREVIEW ====
// A file the run would not write gets its heading with ": not written" (or
// ": deleted"). Text from the board's files is shown as the rest of the
// output is, code page 437 turned into UTF-8, lines without their line ends.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Makes this run a preview: plain mode (the terminal is never taken over),
// the host's preview overlay on, and the report printed when the process
// ends, whatever its exit code. Called before any file is opened.
void StartPreview();

// Writes the report for a run ending with exit code `code` to `out`.
void PrintPreviewReport(FILE* out, int code);

// The database's records as table lines (code page 437): a heading line
// "Name          Count  Last date   Last time  Disk date  Mark", then one line
// per 43-byte record with the name in columns 1-12, the count right-aligned
// in 15-19, the last date from 22, the last time from 34, the disk date from
// 45 and the mark ("*", or blank for none) in 56; blanks at the end dropped.
// Bytes after the last whole record are named in a last line.
std::vector<std::string> DatabaseTableLines(std::string_view bytes);

// A bulletin line as a caller sees it: each "@X" followed by two hex digits
// (background, foreground) turned into the terminal's colour sequence when
// `colours` (a reset at the end), else left out; other text unchanged.
std::string BulletinLineAsSeen(std::string_view line, bool colours);

// The names whose count falls below half from the database `before` to the
// database `after` (both as 43-byte records), in the order of `after`, as
// lines "NAME          old -> new". A name missing from either is not listed.
std::vector<std::string> SharpDropLines(std::string_view before, std::string_view after);
