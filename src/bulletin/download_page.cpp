#include "bulletin/download_page.h"

#include <cmath>
#include <cstdio>

#include "console/cp437.h"

namespace {

// The chart's drawing, in the units of its viewBox: one slot per month, the
// bar centred in it; the plot lies between the grid line at kPlotTop and the
// axis kPlotHeight below it, the month and year labels under the axis.
constexpr int kSlotWidth = 20;
constexpr int kBarWidth = 14;
constexpr int kMarginX = 8;
constexpr int kPlotTop = 22;
constexpr int kPlotHeight = 160;
constexpr int kAxisY = kPlotTop + kPlotHeight;
constexpr int kMonthLabelY = kAxisY + 20;
constexpr int kYearLabelY = kAxisY + 40;
constexpr int kChartHeight = kAxisY + 46;

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Inline style only: the page loads nothing. Tables scroll inside their
// wrapper, so a long name never widens the page itself; print is black on
// white with the chart kept.
constexpr std::string_view kStyle = R"(
:root { color: #1d2329; background: #f6f7f9; }
body { margin: 0 auto; padding: 1rem; max-width: 48rem;
  font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; }
header { border-bottom: 3px solid #2b6a9a; margin-bottom: 1.5rem; }
h1 { font-size: 1.6rem; margin: 0 0 .25rem; overflow-wrap: anywhere; }
h2 { font-size: 1.2rem; margin: 2rem 0 .5rem; }
.run { margin: 0 0 .75rem; color: #4a5561; }
.scroll { overflow-x: auto; background: #fff; border: 1px solid #d5dae0; border-radius: 4px; }
table { border-collapse: collapse; width: 100%; }
caption { caption-side: top; text-align: left; padding: .5rem .75rem; color: #4a5561;
  font-size: .9rem; }
th, td { padding: .35rem .75rem; text-align: left; border-top: 1px solid #e3e6ea; }
thead th { border-top: 0; border-bottom: 2px solid #d5dae0; font-size: .85rem; color: #4a5561; }
th.n, td.n { text-align: right; font-variant-numeric: tabular-nums; }
td.n { white-space: nowrap; }
td.name { font-family: ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace;
  white-space: pre-wrap; overflow-wrap: anywhere; min-width: 8.5em; }
tbody tr:nth-child(even) { background: #f3f6f9; }
.none { padding: .75rem; background: #fff; border: 1px solid #d5dae0; border-radius: 4px; }
figure { margin: 0; padding: .5rem; background: #fff; border: 1px solid #d5dae0;
  border-radius: 4px; }
#months { display: block; width: 100%; height: auto; }
#months .bar { fill: #2b6a9a; }
#months .grid { stroke: #c4cbd3; stroke-dasharray: 4 3; }
#months .axis { stroke: #4a5561; }
#months text { font-size: 11px; fill: #4a5561; font-family: system-ui, sans-serif; }
#months .year { font-weight: bold; fill: #1d2329; }
details { margin-top: .5rem; }
summary { cursor: pointer; color: #2b6a9a; }
footer { margin-top: 2.5rem; padding-top: .5rem; border-top: 1px solid #d5dae0;
  color: #4a5561; font-size: .85rem; }
@media (max-width: 36rem) {
  body { padding: .75rem; }
  th, td { padding: .35rem .45rem; }
  caption { padding: .5rem .45rem; }
  #months text { font-size: 19px; }
}
@media print {
  :root { color: #000; background: #fff; }
  body { max-width: none; padding: 0; }
  header { border-color: #000; }
  .run, caption, thead th, footer, #months text { color: #000; fill: #000; }
  .scroll, .none, figure { overflow: visible; border: 0; background: none; }
  tbody tr:nth-child(even) { background: none; }
  #months .bar { fill: #555; }
  #months .axis, #months .grid { stroke: #000; }
  section, figure { break-inside: avoid; }
  details { display: none; }
}
)";

// "N downloads", "1 download".
std::string Downloads(uint64_t n) {
  return std::to_string(n) + (n == 1 ? " download" : " downloads");
}

// "N days", "1 day".
std::string Days(int days) {
  return std::to_string(days) + (days == 1 ? " day" : " days");
}

// "YYYY-MM" of a month (year and month as given, at least 4 and 2 digits).
std::string MonthKey(const PageMonth& month) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", month.year, month.month);
  return text;
}

// A value given in hundredths as a decimal text: "12", "12.5", "12.05".
std::string Hundredths(uint64_t value) {
  std::string text = std::to_string(value / 100);
  const uint64_t fraction = value % 100;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

// The board's text with the blanks at either end left out.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// True when `text` is digits where `pattern` has '9' and the same character
// everywhere else.
bool Matches(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == '9' ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i]) return false;
  }
  return true;
}

// The run's date and time as the page shows them, in a <time> element when
// they have their usual form (MM-DD-YYYY and HH:MM).
std::string RunTime(const DownloadPageData& data) {
  const std::string shown = HtmlText(data.date_text) + " at " + HtmlText(data.time_text);
  if (!Matches(data.date_text, "99-99-9999") || !Matches(data.time_text, "99:99")) return shown;
  const std::string& d = data.date_text;
  return "<time datetime=\"" + d.substr(6, 4) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2) + "T" +
         data.time_text + "\">" + shown + "</time>";
}

// The document head (title, style, the policy that forbids every fetch) and
// the page header: the board's name, or a neutral title, and the run's time.
void AppendHead(const DownloadPageData& data, std::string_view board, std::string* out) {
  *out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  *out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // Nothing may be fetched, whatever the page holds: only the inline style.
  *out +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">\n";
  *out += "<title>";
  *out += board.empty() ? "Download counts" : HtmlText(board) + " \xE2\x80\x93 download counts";
  *out += "</title>\n<style>";
  *out += kStyle;
  *out += "</style>\n</head>\n<body>\n<header>\n<h1>";
  *out += board.empty() ? "Download counts" : HtmlText(board);
  *out += "</h1>\n<p class=\"run\">";
  *out += board.empty() ? "Updated " : "Download counts, updated ";
  *out += RunTime(data) + "</p>\n</header>\n<main>\n";
}

// One table row: the rank, the name and the counts.
void AppendRow(size_t rank, const std::string& name, const std::vector<uint64_t>& counts,
               std::string* out) {
  *out += "<tr><td class=\"n\">" + std::to_string(rank) + "</td><td class=\"name\">" +
          HtmlText(name) + "</td>";
  for (uint64_t count : counts) *out += "<td class=\"n\">" + std::to_string(count) + "</td>";
  *out += "</tr>\n";
}

// The recent list: a table of rank, name, recent and all-time downloads, or
// a sentence when nothing was downloaded in the window.
void AppendRecent(const DownloadPageData& data, std::string* out) {
  const std::string last = "the last " + Days(data.recent_days);
  *out += "<section>\n<h2>Downloaded most in " + last + "</h2>\n";
  if (data.recent.empty()) {
    *out += "<p class=\"none\">No file was downloaded in " + last + ".</p>\n</section>\n";
    return;
  }
  *out += "<div class=\"scroll\">\n<table id=\"recent\">\n<caption>The files downloaded most in " +
          last + ", with their downloads of all time.</caption>\n";
  *out +=
      "<thead><tr><th scope=\"col\" class=\"n\">Rank</th><th scope=\"col\">File</th>"
      "<th scope=\"col\" class=\"n\">Last " +
      Days(data.recent_days) +
      "</th><th scope=\"col\" class=\"n\">All time</th></tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < data.recent.size(); ++i) {
    AppendRow(i + 1, data.recent[i].name, {data.recent[i].recent, data.recent[i].total}, out);
  }
  *out += "</tbody>\n</table>\n</div>\n</section>\n";
}

// The all-time list: a table of rank, name and downloads, or a sentence when
// no file is on it.
void AppendHot(const DownloadPageData& data, std::string* out) {
  const std::string threshold = HtmlText(TrimBlanks(data.min_download));
  *out += "<section>\n<h2>Downloaded most of all time</h2>\n";
  if (data.hot.empty()) {
    *out += "<p class=\"none\">";
    *out += threshold.empty() ? "No file has been downloaded yet."
                              : "No file has " + threshold + " or more downloads yet.";
    *out += "</p>\n</section>\n";
    return;
  }
  *out +=
      "<div class=\"scroll\">\n<table id=\"hot\">\n<caption>The most downloaded files of all time";
  if (!threshold.empty()) *out += ", with " + threshold + " or more downloads each";
  *out += ".</caption>\n";
  *out +=
      "<thead><tr><th scope=\"col\" class=\"n\">Rank</th><th scope=\"col\">File</th>"
      "<th scope=\"col\" class=\"n\">Downloads</th></tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < data.hot.size(); ++i) {
    AppendRow(i + 1, data.hot[i].name, {data.hot[i].total}, out);
  }
  *out += "</tbody>\n</table>\n</div>\n</section>\n";
}

// The bar chart of the months and, for those who cannot see it, the same
// figures as a table.
void AppendMonths(const std::vector<PageMonth>& months, std::string* out) {
  uint64_t most = 0;
  size_t most_at = 0;
  for (size_t i = 0; i < months.size(); ++i) {
    if (months[i].downloads > most) {
      most = months[i].downloads;
      most_at = i;
    }
  }
  const int width = 2 * kMarginX + kSlotWidth * static_cast<int>(months.size());
  const std::string first = months.empty() ? "" : MonthKey(months.front());
  const std::string last = months.empty() ? "" : MonthKey(months.back());

  *out += "<section>\n<h2>Downloads per month</h2>\n<figure>\n";
  *out += "<svg id=\"months\" viewBox=\"0 0 " + std::to_string(width) + " " +
          std::to_string(kChartHeight) +
          "\" role=\"img\" aria-labelledby=\"months-title months-desc\">\n";
  *out += "<title id=\"months-title\">Downloads per month</title>\n<desc id=\"months-desc\">";
  *out += "A bar chart of the downloads in each of the " + std::to_string(months.size()) +
          " months from " + first + " to " + last + "; ";
  *out += most == 0 ? std::string("no month had a download")
                    : "the most, " + Downloads(most) + ", in " + MonthKey(months[most_at]);
  *out += ". The figures are in the table after the chart.</desc>\n";

  const std::string right = std::to_string(width - kMarginX);
  *out += "<line class=\"grid\" x1=\"" + std::to_string(kMarginX) + "\" y1=\"" +
          std::to_string(kPlotTop) + "\" x2=\"" + right + "\" y2=\"" + std::to_string(kPlotTop) +
          "\"/>\n";
  *out += "<text x=\"" + std::to_string(kMarginX) + "\" y=\"" + std::to_string(kPlotTop - 6) +
          "\">" + (most == 0 ? std::string("no downloads") : Downloads(most)) + "</text>\n";

  for (size_t i = 0; i < months.size(); ++i) {
    const PageMonth& month = months[i];
    // The height in hundredths of a unit, rounded: the largest month fills
    // the plot, the others in proportion.
    const uint64_t height =
        most == 0 ? 0
                  : static_cast<uint64_t>(std::llround(static_cast<double>(kPlotHeight) * 100.0 *
                                                       static_cast<double>(month.downloads) /
                                                       static_cast<double>(most)));
    const int x = kMarginX + kSlotWidth * static_cast<int>(i) + (kSlotWidth - kBarWidth) / 2;
    *out += "<rect class=\"bar\" data-month=\"" + MonthKey(month) + "\" data-downloads=\"" +
            std::to_string(month.downloads) + "\" x=\"" + std::to_string(x) + "\" y=\"" +
            Hundredths(kAxisY * 100 - height) + "\" width=\"" + std::to_string(kBarWidth) +
            "\" height=\"" + Hundredths(height) + "\"><title>" + MonthKey(month) + ": " +
            Downloads(month.downloads) + "</title></rect>\n";
  }
  *out += "<line class=\"axis\" x1=\"" + std::to_string(kMarginX) + "\" y1=\"" +
          std::to_string(kAxisY) + "\" x2=\"" + right + "\" y2=\"" + std::to_string(kAxisY) +
          "\"/>\n";

  // Under every third month (January, April, July, October) its name, and
  // under the first of them in each year the year.
  int year_shown = 0;
  bool any_year_shown = false;
  for (size_t i = 0; i < months.size(); ++i) {
    const PageMonth& month = months[i];
    if (month.month < 1 || month.month > 12 || (month.month - 1) % 3 != 0) continue;
    const std::string centre =
        std::to_string(kMarginX + kSlotWidth * static_cast<int>(i) + kSlotWidth / 2);
    *out += "<text x=\"" + centre + "\" y=\"" + std::to_string(kMonthLabelY) +
            "\" text-anchor=\"middle\">" + kMonthNames[month.month - 1] + "</text>\n";
    if (!any_year_shown || month.year != year_shown) {
      *out += "<text class=\"year\" x=\"" + centre + "\" y=\"" + std::to_string(kYearLabelY) +
              "\" text-anchor=\"middle\">" + std::to_string(month.year) + "</text>\n";
      year_shown = month.year;
      any_year_shown = true;
    }
  }
  *out += "</svg>\n";

  *out +=
      "<details>\n<summary>The figures</summary>\n<table id=\"months-table\">\n"
      "<thead><tr><th scope=\"col\">Month</th><th scope=\"col\" class=\"n\">Downloads</th></tr>"
      "</thead>\n<tbody>\n";
  for (const PageMonth& month : months) {
    *out += "<tr><td>" + MonthKey(month) + "</td><td class=\"n\">" +
            std::to_string(month.downloads) + "</td></tr>\n";
  }
  *out += "</tbody>\n</table>\n</details>\n</figure>\n</section>\n";
}

}  // namespace

std::string HtmlText(std::string_view cp437_text) {
  std::string out;
  out.reserve(cp437_text.size());
  for (char c : cp437_text) {
    const char32_t glyph = Cp437Glyph(static_cast<uint8_t>(c));
    switch (glyph) {
      case U'&':
        out += "&amp;";
        break;
      case U'<':
        out += "&lt;";
        break;
      case U'>':
        out += "&gt;";
        break;
      case U'"':
        out += "&quot;";
        break;
      case U'\'':
        out += "&#39;";
        break;
      default:
        AppendUtf8(glyph, &out);
    }
  }
  return out;
}

std::string DownloadPageHtml(const DownloadPageData& data) {
  const std::string_view board = TrimBlanks(data.board_name);
  std::string out;
  AppendHead(data, board, &out);
  AppendRecent(data, &out);
  AppendHot(data, &out);
  AppendMonths(data.months, &out);
  out += "</main>\n<footer>Written by " + HtmlText(data.version_text) + " on " + RunTime(data) +
         ".</footer>\n</body>\n</html>\n";
  return out;
}
