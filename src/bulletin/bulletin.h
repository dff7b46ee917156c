// The HOT FILES bulletin: the board's list of popular files, in PCBoard's
// "@X" colour notation, written from the download counts of the run.
//
// Every file on disk downloaded at least MIN_DOWNLOAD times is listed, three
// to a line in name order, with a rating of up to four stars by how far its
// count exceeds MIN_DOWNLOAD. The bulletin is written to a work file beside it
// (its name + ".$$$") and renamed over the old one only when complete, so
// callers never read half a bulletin and a failed run leaves the old one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CountNode;
struct TextFileRecord;

// The closing line's copyright notices: with the authors' credit, and the
// short one used under /NOTAG.
constexpr std::string_view kBulletinCreditNotice = " (c) The QUIBO developers, MIT licence";
constexpr std::string_view kBulletinShortNotice = " (c) QUIBO";

// `text` cut to 90 characters and, when shorter than 86, centred in 86: with
// (86 - length) div 2 blanks in front and the rest behind.
std::string CentredBulletinText(std::string_view text);

// The colour code and the 5-character rating for a count `over` the
// threshold: 0..2 "@X0B" and blanks, 3..6 "@X0A" one star, 7..12 "@X0C" two,
// 13..24 "@X0E" three, 25 and above "@X0F" four.
std::string BulletinRating(int32_t over);

// One cell: the rating of the node's count over `threshold`, the file name
// right-aligned in 12 and the count right-aligned in 5.
std::string BulletinCellText(const CountNode& node, int16_t threshold);

// The first six lines, without their line ends: the clear-screen sequence,
// the two centred header lines, an empty line, the table heading and its
// underline.
std::vector<std::string> BulletinHeaderLines();

// The closing line: "@X0F", a small square, a blank, VersionText, the notice
// (the short one when `omit_credit`) and "@X07".
std::string BulletinClosingLine(bool omit_credit);

// Writes the cells of `nodes` (in the given order) that lie on disk and reach
// `threshold`; after each cell two blanks, or a line end after every third.
// *cell_number, shared by all calls, starts at 1 and counts the cells written.
// Shows the progress line on the screen for every cell.
void WriteBulletinCells(TextFileRecord* file, const std::vector<const CountNode*>& nodes,
                        int16_t threshold, int* cell_number);

// Writes the file `path` anew: `write` fills a work file beside it (its name
// + ".$$$"), which then takes the old file's place (keeping its permissions;
// a new file gets its folder's owner). A work file that cannot be created, or
// contents that cannot be written completely, stop the program with a
// run-time error naming the file and leave the old file as it was.
void WriteThroughWorkFile(const std::string& path,
                          const std::function<void(TextFileRecord*)>& write);

// With BLT set, writes the bulletin from the count store and puts it in place
// of the old one (keeping the old file's permissions); then, with CALLERLOG,
// adds "      Popular Files Bulletin Updated." to the caller log. A work file
// that cannot be created, or a bulletin that cannot be written completely,
// stops the program with a run-time error and leaves the old bulletin.
void WriteHotFilesBulletin();
