// The web page of the download counts: one self-contained HTML5 document
// (inline CSS, an inline SVG chart, no script and nothing loaded from
// anywhere) with the files downloaded most in a recent window, the files
// downloaded most of all time, and the downloads of each of the last 24
// months. Every text from the board is code page 437 and is shown as the PC
// shows it (control bytes as their glyphs), escaped, so no name can change the
// page's markup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One file's row in a table of the page: its name as the board writes it (code page 437
// bytes), its downloads in the recent window and of all time.
struct PageFileRow {
  std::string name;
  uint32_t recent = 0;
  uint32_t total = 0;
};

struct PageMonth {
  int year = 0;   // e.g. 2026
  int month = 0;  // 1..12
  uint64_t downloads = 0;
};

struct DownloadPageData {
  std::string board_name;    // code page 437 bytes from the board's files, may be empty
  std::string date_text;     // the run's date, MM-DD-YYYY
  std::string time_text;     // the run's start time, HH:MM
  std::string version_text;  // the program's version text (code page 437, e.g. VersionText)
  int recent_days = 30;      // the window of the recent list, 1..3650
  std::vector<PageFileRow>
      recent;                    // ranked: most recent downloads first (ordered, cut to the top n)
  std::vector<PageFileRow> hot;  // the all-time list: ranked by total, ordered and cut
  std::string min_download;  // the all-time list's threshold as a text (a run gives the number it
                             // used; an empty text leaves the caption without one)
  std::vector<PageMonth> months;  // the last 24 months, oldest first (always 24 entries)
};

// The whole page: one self-contained HTML5 document in UTF-8.
// Tables: "recent" (rank, name, recent, total; a sentence in its place when
// the list is empty) and "hot" (rank, name, total; likewise). Chart: the svg
// "months", one <rect class="bar"> per entry of `months` in order, with
// data-month="YYYY-MM", data-downloads="N" and a <title>; bars stand on the
// line of class "axis", and the largest month reaches the line of class
// "grid" (all months zero: zero-height bars).
std::string DownloadPageHtml(const DownloadPageData& data);

// A text from the board as HTML text: code page 437 turned into UTF-8 (control
// bytes 00h-1Fh and 7Fh as the PC's glyphs, 00h as a blank), and & < > " '
// escaped as &amp; &lt; &gt; &quot; &#39;.
std::string HtmlText(std::string_view cp437_text);
