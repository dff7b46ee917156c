// The RECENT FILES bulletin: the files downloaded most in the last days (the
// window of RECENT_DAYS), in the HOT FILES bulletin's "@X" colours and frame,
// one ranked file a line with its downloads in the window and of all time.
#pragma once

#include <string>
#include <vector>

struct CountNode;

// How the window is named in texts: "last 30 days", "last 1 day".
std::string RecentWindowText(int days);

// The whole bulletin without line ends: the clear-screen sequence, two
// centred header lines (the date and time of the run, the window), an empty
// line, the table heading and its underline, a line per node of `ranked`
// (rank, name, RecentCount, Count) or, when `ranked` is empty, a centred line
// saying no file was downloaded in the window; then two empty lines and the
// HOT FILES bulletin's closing line.
std::vector<std::string> RecentBulletinLines(const std::vector<const CountNode*>& ranked, int days);

// With RECENT_BLT set, writes the bulletin from the count store through a
// work file (as the HOT FILES bulletin is written) and, with CALLERLOG, adds
// "      Recent Files Bulletin Updated." to the caller log. Does nothing
// without RECENT_BLT.
void WriteRecentBulletin();
