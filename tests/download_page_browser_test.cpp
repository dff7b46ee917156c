// The download page as a browser shows it: the page of fixed, hostile board
// data is written to a scratch folder and tests/browser/check_page.py opens it
// in headless Chromium and compares what is shown with what the data says.
// The script answers 77 when no browser is installed (the test is skipped);
// CI sets QUIBO_REQUIRE_BROWSER=1, which makes that a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bulletin/download_page.h"
#include "process.h"
#include "support/scratch_folder.h"

namespace {

// The code points of the code page 437 bytes the data below uses outside
// printable ASCII, as the PC draws them.
const std::map<unsigned char, char32_t>& GlyphsUsed() {
  static const std::map<unsigned char, char32_t> glyphs = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x1A, U'\u2192'},
      {0x1B, U'\u2190'}, {0x7F, U'\u2302'}, {0x9A, U'\u00DC'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'},
  };
  return glyphs;
}

// A board text as a JSON string of the text the page must show.
std::string JsonText(const std::string& cp437) {
  std::string json = "\"";
  for (char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      if (c == '"' || c == '\\') json += '\\';
      json += c;
      continue;
    }
    const auto glyph = GlyphsUsed().find(byte);
    if (glyph == GlyphsUsed().end()) {
      ADD_FAILURE() << "no glyph in the test's table for byte " << int{byte};
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(glyph->second));
    json += escape;
  }
  return json + "\"";
}

// What the browser must show for `data`, in the script's EXPECTED.json form.
std::string ExpectedJson(const DownloadPageData& data) {
  std::string json = "{\"recent_days\": " + std::to_string(data.recent_days) + ",\n\"recent\": [";
  for (size_t i = 0; i < data.recent.size(); ++i) {
    const PageFileRow& row = data.recent[i];
    json += std::string(i ? ", " : "") + "[" + JsonText(row.name) + ", " +
            std::to_string(row.recent) + ", " + std::to_string(row.total) + "]";
  }
  json += "],\n\"hot\": [";
  for (size_t i = 0; i < data.hot.size(); ++i) {
    json += std::string(i ? ", " : "") + "[" + JsonText(data.hot[i].name) + ", " +
            std::to_string(data.hot[i].total) + "]";
  }
  json += "],\n\"months\": [";
  for (size_t i = 0; i < data.months.size(); ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%04d-%02d", data.months[i].year, data.months[i].month);
    json += std::string(i ? ", " : "") + "[\"" + key + "\", " +
            std::to_string(data.months[i].downloads) + "]";
  }
  return json + "]}\n";
}

// 24 months from March 2025, each with the count `downloads` gives for it.
std::vector<PageMonth> MonthsFromMarch2025(uint64_t (*downloads)(int index)) {
  std::vector<PageMonth> months;
  for (int i = 0; i < 24; ++i) {
    const int from_january = 2 + i;
    months.push_back({2025 + from_january / 12, from_january % 12 + 1, downloads(i)});
  }
  return months;
}

DownloadPageData HostileBoard() {
  DownloadPageData data;
  data.board_name = "\x01 <The \"Dragon's\" Lair> & \x1B[5mBBS\xFF";
  data.date_text = "02-14-2027";
  data.time_text = "04:15";
  data.version_text = "QUIBO Ver 2.4\xE1";
  data.recent_days = 30;
  data.recent = {
      {"A<B>&\"'.ZIP", 41, 977},
      {"\x01\x1B\xFF.EXE", 17, 23},
      {"</td></tr><script>alert(1)</script>", 9, 1200},
      {std::string("NUL\0\x7F\r\n.TXT", 11), 2, 2},
      {"\x9A"
       "BER\xE1.ARJ",
       1, 65},
      {"DOOM19S.ZIP", 1, 4410},
  };
  data.hot = {
      {"DOOM19S.ZIP", 0, 4410},
      {"</td></tr><script>alert(1)</script>", 0, 1200},
      {"A<B>&\"'.ZIP", 0, 977},
      {"A-VERY-LONG-NAME-WITHOUT-ANY-BREAK-IN-IT-AT-ALL-THAT-COULD-WIDEN-THE-PAGE.LZH", 0, 120},
      {"\x9A"
       "BER\xE1.ARJ",
       0, 65},
  };
  data.min_download = "5";
  data.months = MonthsFromMarch2025([](int i) -> uint64_t {
    // Some empty months, one small, a peak near the end.
    if (i == 4 || i == 5) return 0;
    if (i == 9) return 1;
    return i == 21 ? 4096 : static_cast<uint64_t>(100 + 37 * i);
  });
  return data;
}

DownloadPageData QuietBoard() {
  DownloadPageData data;
  data.date_text = "02-14-2027";
  data.time_text = "23:59";
  data.version_text = "QUIBO Ver 2.4\xE1";
  data.recent_days = 1;
  data.hot = {{"ONLY.ZIP", 0, 3}};
  data.min_download = "1";
  data.months = MonthsFromMarch2025([](int) -> uint64_t { return 0; });
  return data;
}

struct BrowserCase {
  const char* name;
  DownloadPageData (*data)();
};

void PrintTo(const BrowserCase& c, std::ostream* out) {
  *out << c.name;
}

class DownloadPageBrowserTest : public testing::TestWithParam<BrowserCase> {};

TEST_P(DownloadPageBrowserTest, TheBrowserShowsWhatTheDataSays) {
  ScratchFolder folder("quibo-page");
  ASSERT_FALSE(folder.root().empty());
  const DownloadPageData data = GetParam().data();
  ASSERT_TRUE(folder.Write("page.html", DownloadPageHtml(data)));
  ASSERT_TRUE(folder.Write("expected.json", ExpectedJson(data)));

  const std::string script = std::string(QUIBO_SOURCE_DIR) + "/tests/browser/check_page.py";
  // The script stops itself after 120 s; the kill here is only a backstop.
  const ProcessResult r =
      RunProcessWithin({"/usr/bin/env", "python3", script, folder.Path("page.html"),
                        folder.Path("expected.json"), folder.Path("shot.png")},
                       {}, 180);
  if (r.exit_code == 77) GTEST_SKIP() << r.output;
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(folder.Read("shot.png").substr(0, 8), "\x89PNG\r\n\x1A\n");
}

INSTANTIATE_TEST_SUITE_P(Boards, DownloadPageBrowserTest,
                         testing::Values(BrowserCase{"Hostile", HostileBoard},
                                         BrowserCase{"Quiet", QuietBoard}),
                         [](const testing::TestParamInfo<BrowserCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
