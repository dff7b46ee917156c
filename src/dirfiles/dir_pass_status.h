// The status display of the directory file pass, drawn before every listing
// block.
#pragma once

// Draws the status display from the current DIR file (CurrentDirFile), the
// conference name, the counters and the elapsed time:
//   row 21 "Press <ESC> to Abort"; row 22 the elapsed time; row 23 the entries
//   updated in this file and in all; rows 14-18 the DIR file's description
//   and the conference; rows 3-4 the listing header and its rule; rows 11-13
//   "Last File Action", the path being read, the files left to match; row 1
//   the name being searched for, at the end of which the cursor stays.
// The rows that change only with the DIR file or the conference are drawn
// again only when their texts changed or something else wrote over them, so
// the screen afterwards is exactly what a full drawing leaves, at a fraction
// of the cost.
void ShowDirPassStatus();
