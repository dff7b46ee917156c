/*
 * Checks the 43-byte download record encoding byte by byte against hand-built arrays: every field
 * in place, overlong texts cut, an empty record all zero, a round trip through decode, and
 * overlong length bytes capped at each field's size on decoding.
 */
#include "bbs/download_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 43 bytes written out field by field, for byte-exact comparisons.
DownloadRecordBytes Bytes(std::initializer_list<std::pair<int, std::string>> pieces) {
  // Bytes not covered by any piece stay zero, matching the encoder's zero fill.
  DownloadRecordBytes bytes{};
  for (const auto& [at, text] : pieces) {
    for (size_t i = 0; i < text.size(); ++i) bytes[at + i] = static_cast<uint8_t>(text[i]);
  }
  return bytes;
}

TEST(DownloadRecordTest, EncodesEveryFieldInPlace) {
  DownloadRecord record;
  record.FileName = "PKZ204G.EXE";
  // Must appear as 0x34 then 0x12, the low byte first.
  record.Count = 0x1234;
  record.LastDate = "03-14-1995";
  record.LastTime = "21:07";
  record.DiskDate = "95/03/01";
  record.Mark = 0;
  // Each text piece starts with its length byte: 11 for the name, 10 for the date, 5 for the time,
  // 8 for the disk date.
  const DownloadRecordBytes expected = Bytes({{0, std::string("\x0B") + "PKZ204G.EXE"},
                                              {13, "\x34\x12"},
                                              {15, std::string("\x0A") + "03-14-1995"},
                                              {26, std::string("\x05") + "21:07"},
                                              {33, std::string("\x08") + "95/03/01"}});
  EXPECT_EQ(EncodeDownloadRecord(record), expected);
  // Zero fill after the 11-character name and the 5-character time.
  EXPECT_EQ(expected[12], 0);
  EXPECT_EQ(expected[32], 0);
  EXPECT_EQ(expected[42], 0);
}

TEST(DownloadRecordTest, CutsEachTextToItsField) {
  DownloadRecord record;
  record.FileName = "ABCDEFGHIJKLMNOP";     // 16 -> 12
  record.LastDate = "03-14-1995 21:07:55";  // 19 -> 10
  record.LastTime = "21:07:55";             // 8 -> 6
  record.DiskDate = "95/03/01XYZ";          // 11 -> 8
  // 65535 fills both count bytes with 0xFF, and the mark lands alone at byte 42.
  record.Count = 65535;
  record.Mark = '*';
  const DownloadRecordBytes bytes = EncodeDownloadRecord(record);
  const DownloadRecordBytes expected = Bytes({{0, std::string("\x0C") + "ABCDEFGHIJKL"},
                                              {13, "\xFF\xFF"},
                                              {15, std::string("\x0A") + "03-14-1995"},
                                              {26, std::string("\x06") + "21:07:"},
                                              {33, std::string("\x08") + "95/03/01"},
                                              {42, "*"}});
  EXPECT_EQ(bytes, expected);
}

TEST(DownloadRecordTest, EmptyRecordIsAllZero) {
  // Empty texts get length 0, and count and mark are 0, so every byte is zero.
  EXPECT_EQ(EncodeDownloadRecord(DownloadRecord{}), DownloadRecordBytes{});
}

TEST(DownloadRecordTest, DecodeReadsWhatEncodeWrote) {
  // Aggregate order follows the struct: name, count, last date, last time, disk date, mark.
  DownloadRecord record{"A.ZIP", 0xBEEF, "12-31-99", "23:59", "99/12/31", '*'};
  const DownloadRecord back = DecodeDownloadRecord(EncodeDownloadRecord(record));
  EXPECT_EQ(back.FileName, "A.ZIP");
  EXPECT_EQ(back.Count, 0xBEEF);
  EXPECT_EQ(back.LastDate, "12-31-99");
  EXPECT_EQ(back.LastTime, "23:59");
  EXPECT_EQ(back.DiskDate, "99/12/31");
  EXPECT_EQ(back.Mark, '*');
}

TEST(DownloadRecordTest, DecodeTakesAnOverlongLengthAsTheFieldSize) {
  // Length bytes of 255 in every text: each field gives its full width and
  // never reads into the next field.
  DownloadRecordBytes bytes = Bytes({{0, std::string("\xFF") + "ABCDEFGHIJKL"},
                                     {13, "\x01\x00"},
                                     {15, std::string("\xFF") + "0123456789"},
                                     {26, std::string("\xFF") + "abcdef"},
                                     {33, std::string("\xFF") + "yy/mm/dd"}});
  const DownloadRecord record = DecodeDownloadRecord(bytes);
  EXPECT_EQ(record.FileName, "ABCDEFGHIJKL");
  // Count bytes 1 and 0 decode as 1, so the count is read low byte first.
  EXPECT_EQ(record.Count, 1);
  EXPECT_EQ(record.LastDate, "0123456789");
  EXPECT_EQ(record.LastTime, "abcdef");
  EXPECT_EQ(record.DiskDate, "yy/mm/dd");
}

}  // namespace
