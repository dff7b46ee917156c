// The web page of the counts (HTML), written from the run's count store.
#pragma once

#include "bulletin/download_page.h"

// The page's data from the count store and the run: the board's name, the
// run's date and start time, the files with the most downloads in the recent
// window and of all time (those reaching MIN_DOWNLOAD, and at least one
// download), RECENT_TOP of each, and the last 24 months' totals.
DownloadPageData CollectDownloadPageData();

// With HTML set, writes the page through a work file (as the bulletins are
// written) and, with CALLERLOG, adds "      Download Web Page Updated." to
// the caller log. Does nothing without HTML.
void WriteDownloadPage();
