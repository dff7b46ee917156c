// The ranked lists of the recent bulletin and the web page, taken from the
// count store after the download log has been read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CountNode;

// The files with at least one download in the recent window, most recent
// downloads first, ties in name order; at most `top` of them.
std::vector<const CountNode*> RankByRecentDownloads(size_t top);

// The files whose all-time count reaches `threshold`, most downloads first,
// ties in name order; at most `top` of them.
std::vector<const CountNode*> RankByDownloads(int32_t threshold, size_t top);
