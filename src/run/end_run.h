// The one way a run ends.
#pragma once

#include <string>

// Ends the run with `code` (0 to 255); never returns.
//  - Non-zero: at the start-up cursor position (when it was noted), the line
//    "Program Ended abnormally... Error code N returned." in the current colour;
//    nothing else is done.
//  - Zero: "Program Completed Normally" in light magenta at the start-up cursor
//    position, the caller log's closing lines, the cursor restored, and under a
//    completed /CLEAR run (not after [Q]uit) the database file deleted.
//  - 91 (completed, but a DIR file was kept as it was): as zero, with the
//    abnormal-end line instead and the database file never deleted.
//  - Both 0 and 91 end with the run summary in the concise log (after the
//    closing line).
// Then the terminal is given back and the process exits with `code`.
[[noreturn]] void EndRun(int code);

// The text of the abnormal-end line for `code`.
std::string AbnormalEndText(int code);
