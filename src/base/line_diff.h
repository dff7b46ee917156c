// Differences between two versions of a line-oriented text file, shown as a
// unified diff.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lines of `text`: each piece up to and including an LF; a last piece
// without one is a line too. Empty text has no lines.
std::vector<std::string_view> SplitTextLines(std::string_view text);

// One step of an edit script: a line kept, a line of `before` removed, or a
// line of `after` added.
enum class DiffStep : uint8_t { kSame, kRemove, kAdd };

// An edit script that turns `before` into `after` (lines compared with their
// line ends). Lines equal at both ends are matched first; in between, after
// each mismatch the nearest pair of equal lines (fewest lines skipped on both
// sides together, within a window of kDiffWindow) starts the next common run,
// and a stretch with no such pair within the window is removed and added
// whole. Time is linear in the lines for the usual edits (lines added or
// replaced here and there); the script is correct always, shortest usually.
constexpr size_t kDiffWindow = 100;
std::vector<DiffStep> DiffLines(const std::vector<std::string_view>& before,
                                const std::vector<std::string_view>& after);

// The unified diff of `before` -> `after` without file headings: hunks that
// start with "@@ -A,B +C,D @@" (",1" left out, as diff(1) writes them) and
// hold the changed lines with up to `context` unchanged lines around them;
// hunks closer than 2 * context lines are joined. Each line is shown after
// " ", "-" or "+" without its line end (LF or CR LF); a line without any is
// followed by "\ No newline at end of file". Bytes are kept as they are.
// Empty when the texts have the same lines.
std::vector<std::string> UnifiedDiff(std::string_view before, std::string_view after, int context);
