/*
 * Checks the export helpers against exact expected texts: which CSV fields get quoted, how each
 * record byte becomes a UTF-8 glyph, and the full CSV and JSON outputs, including rows built from
 * control bytes.
 */
#include "app/export_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// UTF-8 of the PC glyphs the tests meet.
const std::string kSmile = "\xE2\x98\xBA";      // 01h, U+263A
const std::string kHouse = "\xE2\x8C\x82";      // 7Fh, U+2302
const std::string kInverse = "\xE2\x97\x99";    // 0Ah, U+25D9
const std::string kNote = "\xE2\x99\xAA";       // 0Dh, U+266A
const std::string kLeftArrow = "\xE2\x86\x90";  // 1Bh, U+2190
const std::string kEAcute = "\xC3\xA9";         // 82h, U+00E9
const std::string kSharpS = "\xC3\x9F";         // E1h, U+00DF

TEST(ExportFormatTest, CsvFieldQuotesOnlyWhatMustBeQuoted) {
  struct Case {
    std::string text, field;
  };
  // Each pair is an input and its exact CSV field; only the comma, quote, CR and LF cases come
  // back enclosed in quotes, with every inner quote doubled.
  const Case cases[] = {
      {"PKZ204G.EXE", "PKZ204G.EXE"},
      {"", ""},
      {"A,B.ZIP", "\"A,B.ZIP\""},
      {",", "\",\""},
      {"SAY\"HI\".TXT", "\"SAY\"\"HI\"\".TXT\""},
      {"\"", "\"\"\"\""},
      {"A\rB", "\"A\rB\""},
      {"A\nB", "\"A\nB\""},
      {"A\r\nB", "\"A\r\nB\""},
      // Blanks are part of a field and need no quotes.
      {"  LEAD", "  LEAD"},
      {"TRAIL  ", "TRAIL  "},
      {" ", " "},
      {"<&>'", "<&>'"},
      {kEAcute, kEAcute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CsvField(c.text), c.field);
  }
}

TEST(ExportFormatTest, RowTextsBecomeUtf8WithoutControlBytes) {
  DownloadRecord record;
  // The length argument keeps the leading 00h, where a plain literal would end the string; the
  // name thus holds 00h, 01h, 7Fh, 82h and E1h before .A.
  record.FileName = std::string("\x00\x01\x7F", 3) + "\x82\xE1" + ".A";
  record.Count = 65535;
  record.LastDate = "\x0D\x0A\x1B";
  record.LastTime = "12:34";
  record.DiskDate = "";
  record.Mark = '*';
  const ExportRow row = ExportRowOf(record);
  // Traced byte by byte: 00h gives a blank, 01h the smile, 7Fh the house, 82h é and E1h ß, while
  // .A passes through unchanged.
  EXPECT_EQ(row.name, " " + kSmile + kHouse + kEAcute + kSharpS + ".A");
  // 65535 is the largest uint16_t value and must come through unchanged.
  EXPECT_EQ(row.count, 65535);
  EXPECT_EQ(row.last_date, kNote + kInverse + kLeftArrow);
  EXPECT_EQ(row.last_time, "12:34");
  EXPECT_EQ(row.file_date, "");
  EXPECT_EQ(row.mark, "*");

  // Every byte in every text field: no control code in what comes out.
  std::string all;
  // All 256 byte values go into every text field at once, so the loop below checks the whole
  // conversion table rather than chosen samples.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  record.FileName = record.LastDate = record.LastTime = record.DiskDate = all;
  const ExportRow every = ExportRowOf(record);
  for (const std::string* text :
       {&every.name, &every.last_date, &every.last_time, &every.file_date}) {
    for (const char c : *text) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte " << int{byte};
    }
  }
}

TEST(ExportFormatTest, MarkByteAsText) {
  struct Case {
    uint8_t mark;
    std::string text;
  };
  // Zero gives an empty text, printable ASCII stays itself, and 01h and 82h become their
  // multi-byte UTF-8 glyphs.
  const Case cases[] = {{0, ""}, {'*', "*"}, {'X', "X"}, {1, kSmile}, {0x82, kEAcute}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mark});
    EXPECT_EQ(ExportMarkText(c.mark), c.text);
  }
}

TEST(ExportFormatTest, CsvHasHeaderAndCrLfLines) {
  EXPECT_EQ(CsvOfRows({}), "name,count,last_date,last_time,file_date,mark\r\n");
  const std::vector<ExportRow> rows = {
      {"A.ZIP", 7, "03-14-1995", "21:07", "95/03/01", "*"},
      {"B,\"C\".ZIP", 0, "", "", "", ""},
  };
  // In the second row the comma and quotes force quoting with doubled quotes, and the empty texts
  // leave nothing between the commas.
  EXPECT_EQ(CsvOfRows(rows),
            "name,count,last_date,last_time,file_date,mark\r\n"
            "A.ZIP,7,03-14-1995,21:07,95/03/01,*\r\n"
            "\"B,\"\"C\"\".ZIP\",0,,,,\r\n");
}

TEST(ExportFormatTest, JsonOfAHostileRecord) {
  EXPECT_EQ(JsonOfRows({}), "[]\n");

  DownloadRecord hostile;
  // Quote and backslash survive the conversion and must be escaped by the JSON writer; 01h and 82h
  // are glyphs by then, and </& need no escaping.
  hostile.FileName = "A\"B\\C</&\x01\x82";
  hostile.Count = 513;
  // The ESC byte becomes the left arrow, so the rest of the sequence, [2J, is left as plain text.
  hostile.LastDate = "\x1B[2J";
  hostile.LastTime = "\x0D\x0A";
  // 00h and 7Fh become a blank and the house, which gives the file date its leading blank in the
  // expected output.
  hostile.DiskDate = std::string("\x00\x7F", 2);
  hostile.Mark = 0;
  const std::vector<ExportRow> rows = {ExportRowOf(hostile), {"Q.ZIP", 0, "", "", "", "*"}};
  EXPECT_EQ(JsonOfRows(rows),
            "[\n"
            "  {\n"
            "    \"name\": \"A\\\"B\\\\C</&" +
                kSmile + kEAcute +
                "\",\n"
                "    \"count\": 513,\n"
                "    \"last_date\": \"" +
                kLeftArrow +
                "[2J\",\n"
                "    \"last_time\": \"" +
                kNote + kInverse +
                "\",\n"
                "    \"file_date\": \" " +
                kHouse +
                "\",\n"
                "    \"mark\": \"\"\n"
                "  },\n"
                "  {\n"
                "    \"name\": \"Q.ZIP\",\n"
                "    \"count\": 0,\n"
                "    \"last_date\": \"\",\n"
                "    \"last_time\": \"\",\n"
                "    \"file_date\": \"\",\n"
                "    \"mark\": \"*\"\n"
                "  }\n"
                "]\n");

  // A row's texts are escaped, never written raw, whatever they hold.
  EXPECT_EQ(JsonOfRows({{"a\tb\x01", 1, "", "", "", ""}}),
            "[\n  {\n    \"name\": \"a\\tb\\u0001\",\n    \"count\": 1,\n"
            "    \"last_date\": \"\",\n    \"last_time\": \"\",\n    \"file_date\": \"\",\n"
            "    \"mark\": \"\"\n  }\n]\n");
}

}  // namespace
