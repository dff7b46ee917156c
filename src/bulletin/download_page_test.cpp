/*
 * The tests feed DownloadPageHtml and HtmlText board text full of markup characters and code page
 * 437 control bytes, then check the output byte for byte or through small string helpers.
 * HostileData builds one DownloadPageData that each page test copies and changes in a single
 * field. HostileRows gives both the input rows and the escaped names they must show as, and the
 * hot list holds those rows in reverse order. Between, Attribute and Number read values out of the
 * page without an HTML parser, so each finds only the first match after a given offset.
 */
#include "bulletin/download_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TextCase {
  std::string board;  // code page 437 bytes
  std::string html;   // the HTML text expected, in UTF-8 (code points worked out by hand)
};

// Each case covers one kind of byte: markup characters become entities, an entity already present
// is escaped again ("&amp;" gives "&amp;amp;"), and control or high bytes become their multi-byte
// UTF-8 glyphs.
TEST(HtmlTextTest, HostileBoardTextBecomesEscapedUtf8) {
  const std::vector<TextCase> cases = {
      {"", ""},
      {"PKZ204G.EXE", "PKZ204G.EXE"},
      {"A<B>&\"'.ZIP", "A&lt;B&gt;&amp;&quot;&#39;.ZIP"},
      {"&amp;", "&amp;amp;"},
      {"</td><script>", "&lt;/td&gt;&lt;script&gt;"},
      {"<img src=\"x\">", "&lt;img src=&quot;x&quot;&gt;"},
      // 01h smiling face U+263A, 1Bh left arrow U+2190, FFh no-break space U+00A0.
      {"\x01\x1B\xFF", "\xE2\x98\xBA\xE2\x86\x90\xC2\xA0"},
      // 00h is a blank; 7Fh the house U+2302.
      {std::string("A\0B\x7F", 4), "A B\xE2\x8C\x82"},
      // CR U+266A, LF U+25D9, TAB U+25CB, 1Ah right arrow U+2192.
      {"\r\n\t\x1A", "\xE2\x99\xAA\xE2\x97\x99\xE2\x97\x8B\xE2\x86\x92"},
      // 9Ah U+00DC, E1h U+00DF, C9h U+2554, DBh U+2588.
      {"\x9A\xE1\xC9\xDB", "\xC3\x9C\xC3\x9F\xE2\x95\x94\xE2\x96\x88"},
  };
  for (const TextCase& c : cases) {
    // Streaming c.board into the message prints its raw bytes, so a failure shows the input as the
    // board wrote it.
    EXPECT_EQ(HtmlText(c.board), c.html) << "for the board text [" << c.board << "]";
  }
}

// True when `text` is well-formed UTF-8 (shortest forms, no surrogates, at
// most U+10FFFF).
bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    // An ASCII byte is a whole character, so the scan moves on at once.
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails here rather than reading past it.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      // Each continuation byte must have the form 10xxxxxx and adds six bits: for E2 98 BA the
      // code is 2, then (2<<6)|18h = 98h, then (98h<<6)|3Ah = 263Ah.
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The leads E0h and F0h alone do not exclude overlong forms, so the decoded value is checked
    // against the smallest one each length may carry.
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000)) return false;
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

// The text between the first `open` after `from` and the next `close`; empty
// when either is missing.
std::string Between(const std::string& text, const std::string& open, const std::string& close,
                    size_t from = 0) {
  const size_t start = text.find(open, from);
  if (start == std::string::npos) return "";
  // The close is searched for only after the end of the open, so a close that comes earlier, or
  // overlaps the open, is skipped.
  const size_t end = text.find(close, start + open.size());
  if (end == std::string::npos) return "";
  return text.substr(start + open.size(), end - start - open.size());
}

// The value of attribute `name` in an element's start tag.
std::string Attribute(const std::string& tag, const std::string& name) {
  // The leading space stops a name from matching the tail of a longer attribute name; only the
  // first occurrence in the tag is read.
  return Between(tag, " " + name + "=\"", "\"");
}

double Number(const std::string& text) {
  // An empty text is recorded as a failure, but parsing still goes on, and strtod then gives 0.
  EXPECT_FALSE(text.empty());
  return std::strtod(text.c_str(), nullptr);
}

// A file row with the HTML its name must show as.
struct HostileRow {
  PageFileRow row;
  std::string html_name;
};

const std::vector<HostileRow>& HostileRows() {
  // Static, so every call returns the same vector and the tests can pair input rows with expected
  // names by index.
  static const std::vector<HostileRow> rows = {
      {{"A<B>&\"'.ZIP", 41, 977}, "A&lt;B&gt;&amp;&quot;&#39;.ZIP"},
      {{"\x01\x1B\xFF.EXE", 17, 23}, "\xE2\x98\xBA\xE2\x86\x90\xC2\xA0.EXE"},
      {{"</td></tr><script>", 9, 1200}, "&lt;/td&gt;&lt;/tr&gt;&lt;script&gt;"},
      {{std::string("NUL\0\x7F\r\n.TXT", 11), 2, 2},
       "NUL \xE2\x8C\x82\xE2\x99\xAA\xE2\x97\x99.TXT"},
      {{"\x9A\x42\x45R\xE1.ARJ", 1, 65},
       "\xC3\x9C"
       "BER\xC3\x9F.ARJ"},
  };
  return rows;
}

// 24 months from December 2024, with the given downloads (the rest zero).
std::vector<PageMonth> MonthsFromDecember2024(const std::vector<uint64_t>& downloads) {
  std::vector<PageMonth> months;
  int year = 2024;
  int month = 12;
  for (size_t i = 0; i < 24; ++i) {
    months.push_back({year, month, i < downloads.size() ? downloads[i] : 0});
    // The month wraps to January and the year goes up, so the 24 entries run from 2024-12 to
    // 2026-11.
    if (++month == 13) {
      month = 1;
      ++year;
    }
  }
  return months;
}

DownloadPageData HostileData() {
  DownloadPageData data;
  // The name mixes tags, an apostrophe, quotes, an ampersand, an ESC byte and a trailing FFh, so
  // each kind of escaping is exercised.
  data.board_name = "\x01<b>Dragon's</b> \"Lair\" & \x1B[31mBBS\xFF";
  data.date_text = "11-05-2026";
  data.time_text = "04:15";
  data.version_text = "QUIBO Ver 2.4\xE1";
  data.recent_days = 30;
  for (const HostileRow& r : HostileRows()) data.recent.push_back(r.row);
  // Counting down with `i-- > 0` visits size-1 to 0 without an unsigned wrap, so the hot list is
  // the rows reversed and its ranks differ from the recent list's.
  for (size_t i = HostileRows().size(); i-- > 0;) data.hot.push_back(HostileRows()[i].row);
  data.min_download = "2";
  // The largest count, 1000, falls on the sixth entry, May 2025.
  data.months = MonthsFromDecember2024({3, 0, 250, 1, 97, 1000, 999, 12});
  return data;
}

// The escaped board name without its trailing FFh. The ESC byte becomes the left arrow, and the
// text after it stays literal.
const char* const kBoardHtml =
    "\xE2\x98\xBA&lt;b&gt;Dragon&#39;s&lt;/b&gt; &quot;Lair&quot; &amp; "
    "\xE2\x86\x90[31mBBS";

TEST(DownloadPageTest, HostileBoardDataCannotBreakThePage) {
  const std::string page = DownloadPageHtml(HostileData());

  // rfind with a start of 0 finds the text only at position 0, so this checks that the page begins
  // with it.
  EXPECT_EQ(
      page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
            std::string::npos);
  EXPECT_TRUE(IsUtf8(page));
  for (char c : page) {
    const auto byte = static_cast<unsigned char>(c);
    // Only newline and printable bytes may appear, so no raw control byte from the board reaches
    // the page; bytes 80h and above pass as parts of the UTF-8 checked above.
    EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << "raw byte " << int{byte};
  }
  std::string lower = page;
  // Lowercasing first means a mixed-case "<SCRIPT" or "HTTPS:" would be caught as well.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* loads :
       {"<script", "http:", "https:", "url(", "src=", "@import", "<link", "<img", "<iframe"}) {
    EXPECT_EQ(lower.find(loads), std::string::npos) << loads;
  }

  // The board's name in the title and the heading (its FFh, a no-break space
  // at the end, left out as a blank is not).
  EXPECT_EQ(Between(page, "<h1>", "</h1>"), std::string(kBoardHtml) + "\xC2\xA0");
  // The title carries the same escaped name, followed by an en dash and the fixed suffix.
  EXPECT_EQ(Between(page, "<title>", "</title>"),
            std::string(kBoardHtml) + "\xC2\xA0 \xE2\x80\x93 download counts");
  EXPECT_NE(page.find("<time datetime=\"2026-11-05T04:15\">11-05-2026 at 04:15</time>"),
            std::string::npos);
  // The footer must begin with the version text, its E1h shown as U+00DF.
  EXPECT_EQ(Between(page, "<footer>", "</footer>").rfind("Written by QUIBO Ver 2.4\xC3\x9F on ", 0),
            0u);

  // Each table's body, byte for byte: the rank, the escaped name, the counts.
  std::string recent_rows;
  std::string hot_rows;
  for (size_t i = 0; i < HostileRows().size(); ++i) {
    const HostileRow& r = HostileRows()[i];
    // h walks the rows backwards because the hot list holds them in reverse order.
    const HostileRow& h = HostileRows()[HostileRows().size() - 1 - i];
    recent_rows += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td class=\"name\">" +
                   r.html_name + "</td><td class=\"n\">" + std::to_string(r.row.recent) +
                   "</td><td class=\"n\">" + std::to_string(r.row.total) + "</td></tr>\n";
    hot_rows += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td class=\"name\">" +
                h.html_name + "</td><td class=\"n\">" + std::to_string(h.row.total) +
                "</td></tr>\n";
  }
  const size_t recent_at = page.find("<table id=\"recent\">");
  const size_t hot_at = page.find("<table id=\"hot\">");
  ASSERT_NE(recent_at, std::string::npos);
  ASSERT_NE(hot_at, std::string::npos);
  // Searching from each table's own offset reads that table's tbody, not the first one in the
  // page.
  EXPECT_EQ(Between(page, "<tbody>\n", "</tbody>", recent_at), recent_rows);
  EXPECT_EQ(Between(page, "<tbody>\n", "</tbody>", hot_at), hot_rows);
  EXPECT_NE(Between(page, "<thead>", "</thead>", recent_at).find("Last 30 days"),
            std::string::npos);
  EXPECT_NE(Between(page, "<caption>", "</caption>", hot_at).find("of all time"),
            std::string::npos);
}

TEST(DownloadPageTest, EmptyBoardNameGivesANeutralTitle) {
  // A name of blanks trims to empty and must give the same neutral title as an empty name.
  for (const char* name : {"", "   "}) {
    DownloadPageData data = HostileData();
    data.board_name = name;
    const std::string page = DownloadPageHtml(data);
    EXPECT_EQ(Between(page, "<title>", "</title>"), "Download counts");
    EXPECT_EQ(Between(page, "<h1>", "</h1>"), "Download counts");
  }
}

TEST(DownloadPageTest, AnEmptyListIsASentenceInPlaceOfItsTable) {
  struct Case {
    int days;
    bool recent_empty;
    std::string min_download;
    std::string sentence;
    std::string table_left_out;
  };
  const std::vector<Case> cases = {
      {30, true, "2", "No file was downloaded in the last 30 days.", "id=\"recent\""},
      {1, true, "2", "No file was downloaded in the last 1 day.", "id=\"recent\""},
      {3650, true, "2", "No file was downloaded in the last 3650 days.", "id=\"recent\""},
      {30, false, "5", "No file has 5 or more downloads yet.", "id=\"hot\""},
      {30, false, "", "No file has been downloaded yet.", "id=\"hot\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    DownloadPageData data = HostileData();
    data.recent_days = c.days;
    data.min_download = c.min_download;
    (c.recent_empty ? data.recent : data.hot).clear();
    const std::string page = DownloadPageHtml(data);
    // Bracketing the sentence with > and < requires it to be the element's whole text.
    EXPECT_NE(page.find(">" + c.sentence + "<"), std::string::npos);
    EXPECT_EQ(page.find(c.table_left_out), std::string::npos);
    EXPECT_NE(page.find(c.recent_empty ? "<table id=\"hot\">" : "<table id=\"recent\">"),
              std::string::npos);
  }
}

// The bars of the chart: one per month in order, with the month's data, and
// heights in proportion to the counts between the axis and the grid line.
TEST(DownloadPageTest, MonthBarsCarryTheirCountsAndProportionalHeights) {
  // The 5000000000 case goes past 32 bits, so a truncated count or height would fail. The empty
  // case expects zero-height bars in every month.
  const std::vector<std::vector<uint64_t>> cases = {
      {3, 0, 250, 1, 97, 1000, 999, 12},  // the largest in the middle
      {},                                 // no download at all: zero-height bars
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {UINT64_C(5000000000), 1, UINT64_C(2500000000)},  // past 32 bits
  };
  for (const std::vector<uint64_t>& downloads : cases) {
    SCOPED_TRACE(testing::PrintToString(downloads));
    DownloadPageData data = HostileData();
    data.months = MonthsFromDecember2024(downloads);
    const std::string page = DownloadPageHtml(data);

    const size_t svg_at = page.find("<svg id=\"months\" ");
    ASSERT_NE(svg_at, std::string::npos);
    const std::string svg = page.substr(svg_at, page.find("</svg>", svg_at) - svg_at);
    const std::string view_box = Attribute(svg.substr(0, svg.find('>')), "viewBox");
    ASSERT_FALSE(view_box.empty());
    const double view_height = Number(view_box.substr(view_box.rfind(' ') + 1));
    const double axis_y = Number(Attribute(Between(svg, "<line class=\"axis\"", ">"), "y1"));
    const double grid_y = Number(Attribute(Between(svg, "<line class=\"grid\"", ">"), "y1"));
    // Taking the axis and grid positions from the svg itself keeps the test free of the drawing's
    // constants.
    const double plot_height = axis_y - grid_y;
    ASSERT_GT(plot_height, 0);
    ASSERT_LT(axis_y, view_height);

    uint64_t most = 0;
    for (uint64_t d : downloads) most = std::max(most, d);

    std::vector<std::string> bars;
    for (size_t at = svg.find("<rect class=\"bar\""); at != std::string::npos;
         at = svg.find("<rect class=\"bar\"", at + 1)) {
      bars.push_back(svg.substr(at, svg.find("</rect>", at) - at));
    }
    ASSERT_EQ(bars.size(), 24u);
    double previous_x = -1;
    for (size_t i = 0; i < bars.size(); ++i) {
      const PageMonth& month = data.months[i];
      const std::string tag = bars[i].substr(0, bars[i].find('>'));
      const std::string key = std::to_string(month.year) + (month.month < 10 ? "-0" : "-") +
                              std::to_string(month.month);
      const uint64_t n = month.downloads;
      EXPECT_EQ(Attribute(tag, "data-month"), key);
      EXPECT_EQ(Attribute(tag, "data-downloads"), std::to_string(n));
      EXPECT_EQ(Between(bars[i], "<title>", "</title>"),
                key + ": " + std::to_string(n) + (n == 1 ? " download" : " downloads"));
      const double x = Number(Attribute(tag, "x"));
      EXPECT_GT(x, previous_x) << key;
      previous_x = x;
      // For example, with the axis and grid 160 apart, 250 downloads against a most of 1000
      // expects a height of 40.
      const double expected =
          most == 0 ? 0.0 : plot_height * static_cast<double>(n) / static_cast<double>(most);
      const double height = Number(Attribute(tag, "height"));
      // The page writes heights in hundredths, so rounding moves them by at most 0.005, inside the
      // 0.006 allowed.
      EXPECT_NEAR(height, expected, 0.006) << key;
      // A bar's top plus its height must land on the axis, so every bar stands on it.
      EXPECT_NEAR(Number(Attribute(tag, "y")) + height, axis_y, 0.006)
          << key << " stands on the axis";
    }
    // A label under every third month at least, and each year named.
    size_t labels = 0;
    for (size_t at = svg.find("text-anchor=\"middle\">"); at != std::string::npos;
         at = svg.find("text-anchor=\"middle\">", at + 1)) {
      ++labels;
    }
    // From 2024-12 to 2026-11 there are eight month labels (January, April, July and October of
    // two years) and two year labels, all centred, hence at least ten.
    EXPECT_GE(labels, 8u + 2u);
    EXPECT_NE(svg.find(">2025</text>"), std::string::npos);
    EXPECT_NE(svg.find(">2026</text>"), std::string::npos);
    EXPECT_NE(svg.find("<desc"), std::string::npos) << "the chart's text for screen readers";
  }
}

}  // namespace
