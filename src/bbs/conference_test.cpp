#include "bbs/conference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs/bbs_test_util.h"
#include "bbs/directory_list.h"
#include "host/host_fault.h"
#include "run/exit_codes.h"
#include "run/run_state.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

// A conference file image: the record size, then `count` records of
// `record_size` bytes, zero-filled. Fields of conference i are placed at their
// offsets from the start of record i (even where that lies in the next
// record, as with records shorter than the 548 bytes read).
struct ConferenceImage {
  std::string bytes;
  uint16_t record_size = 548;

  ConferenceImage(uint16_t size, size_t count) : record_size(size) {
    bytes.assign(2 + count * size, '\0');
    bytes[0] = static_cast<char>(size & 0xFF);
    bytes[1] = static_cast<char>(size >> 8);
  }
  // Places `text` at `offset` of conference `n`'s record, growing the file
  // with zero bytes when needed.
  void Put(size_t n, size_t offset, const std::string& text) {
    const size_t at = 2 + n * record_size + offset;
    if (bytes.size() < at + text.size()) bytes.resize(at + text.size(), '\0');
    PutBytes(&bytes, at, text);
  }
  void Conference(size_t n, const std::string& name, const std::string& upload,
                  const std::string& dir_list) {
    Put(n, 0, name);
    Put(n, 156, upload);
    Put(n, 482, dir_list);
  }
};

class ConferenceTest : public BoardLayoutTest {
 protected:
  // Writes the conference file and makes it the board's.
  void UseConferenceFile(const std::string& bytes) {
    WriteFile("CNAMES.@@@", bytes);
    RunConfig.ConferenceFileBase = Path("CNAMES");
  }
  // Reads conference `entry` (a CONFS word) through the driver's state.
  void ReadEntry(const std::string& entry) {
    ConferenceList = {"0", entry};
    DriverProgress.ConferenceIndex = 1;
    EXPECT_TRUE(ReadConference());
  }
};

TEST_F(ConferenceTest, ConferenceNumberFromTheConfsEntry) {
  const struct {
    std::vector<std::string> list;
    int index;
    uint16_t number;
  } cases[] = {
      {{"0", "3"}, 1, 3},    {{""}, 0, 0},  // an empty entry
      {{"C12"}, 0, 12},                     // only the digits count
      {{"40000"}, 0, 40000},                // unsigned 16 bits
      {{"65539"}, 0, 3},                    // the low 16 bits
      {{"1", "2"}, 2, 0},                   // no entry at that position
  };
  for (const auto& c : cases) {
    ConferenceList = c.list;
    DriverProgress.ConferenceIndex = c.index;
    EXPECT_EQ(CurrentConferenceNumber(), c.number) << testing::PrintToString(c.list);
  }
}

TEST_F(ConferenceTest, ReadsTheRecordAtNumberTimesSizePlusTwo) {
  const struct {
    uint16_t record_size;
    size_t records;
    std::string entry;
    size_t number;
  } cases[] = {
      {548, 4, "3", 3},                          // offset 1646
      {548, 4, "0", 0}, {548, 121, "120", 120},  // offset 65762, beyond 16 bits
      {600, 5, "4", 4}, {515, 6, "2", 2},        // the 548 bytes reach into record 3
  };
  for (const auto& c : cases) {
    ConferenceImage image(c.record_size, c.records);
    for (size_t i = 0; i < c.records; ++i) {
      const std::string id = std::to_string(i);
      // With records shorter than 548 bytes only the record read gets its
      // later fields, so that neighbours do not overwrite each other.
      if (c.record_size >= 548 || i == c.number) {
        image.Conference(i, "CONF " + id, "C:\\PCB\\UP" + id + ".DIR",
                         "C:\\PCB\\DIR" + id + ".LST");
      } else {
        image.Put(i, 0, "CONF " + id);
      }
    }
    UseConferenceFile(image.bytes);
    ReadEntry(c.entry);
    const std::string id = std::to_string(c.number);
    EXPECT_EQ(ConferenceInfo.ConferenceName, "CONF " + id) << c.record_size << " " << c.entry;
    EXPECT_EQ(ConferenceInfo.UploadDirFile, "C:\\PCB\\UP" + id + ".DIR") << c.record_size;
    EXPECT_EQ(ConferenceInfo.DirListPath, "C:\\PCB\\DIR" + id + ".LST") << c.record_size;
    EXPECT_TRUE(ConsoleLogLines().empty());
  }
}

TEST_F(ConferenceTest, FieldsLoseTheirPaddingAndKeepTheirWidths) {
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    std::string name, upload, dir_list;  // the field bytes as stored
    std::string want_name, want_upload, want_dir_list;
  } cases[] = {
      {"blank padded", "MAIN BOARD    ", "C:\\PCB\\UPLOAD.DIR" + std::string(11, ' '),
       "C:\\PCB\\DIR.LST" + std::string(19, ' '), "MAIN BOARD", "C:\\PCB\\UPLOAD.DIR",
       "C:\\PCB\\DIR.LST"},
      {"zero padded", "SUPPORT", "C:\\UP.DIR", "C:\\D.LST", "SUPPORT", "C:\\UP.DIR", "C:\\D.LST"},
      {"NUL-terminated with blanks after", "GAMES" + nul + "        ", "C:\\G.DIR" + nul + "   ",
       "C:\\G.LST" + nul + "  ", "GAMES", "C:\\G.DIR", "C:\\G.LST"},
      {"leading blanks stay", "  SYSOP", " C:\\S.DIR", " C:\\S.LST", "  SYSOP", " C:\\S.DIR",
       " C:\\S.LST"},
      {"full width: the next field is not read", "ABCDEFGHIJKLMNOPQ", std::string(29, 'U') + "XYZ",
       std::string(33, 'L') + "XYZ", "ABCDEFGHIJKLMN", std::string(29, 'U'), std::string(33, 'L')},
  };
  for (const auto& c : cases) {
    ConferenceImage image(548, 2);
    image.Conference(1, c.name, c.upload, c.dir_list);
    UseConferenceFile(image.bytes);
    ReadEntry("1");
    EXPECT_EQ(ConferenceInfo.ConferenceName, c.want_name) << c.what;
    EXPECT_EQ(ConferenceInfo.UploadDirFile, c.want_upload) << c.what;
    EXPECT_EQ(ConferenceInfo.DirListPath, c.want_dir_list) << c.what;
  }
}

TEST_F(ConferenceTest, BytesPastTheEndOfTheFileReadAsZero) {
  // The last record stops in the middle of its directory-list field; the rest
  // of the 548 bytes are zero, so nothing of an earlier read shows.
  ConferenceImage first(548, 2);
  first.Conference(0, "ZERO", "C:\\Z.DIR", "C:\\PCB\\LONGNAME.LST");
  first.Conference(1, "ONE", "C:\\O.DIR", "C:\\PCB\\LONGNAME.LST");
  UseConferenceFile(first.bytes);
  ReadEntry("0");
  ASSERT_EQ(ConferenceInfo.DirListPath, "C:\\PCB\\LONGNAME.LST");

  UseConferenceFile(first.bytes.substr(0, 2 + 548 + 482 + 5));
  ReadEntry("1");
  EXPECT_EQ(ConferenceInfo.ConferenceName, "ONE");
  EXPECT_EQ(ConferenceInfo.UploadDirFile, "C:\\O.DIR");
  EXPECT_EQ(ConferenceInfo.DirListPath, "C:\\PC");
}

TEST_F(ConferenceTest, RecordPastTheEndGivesEmptyFieldsWithoutReports) {
  ConferenceImage image(548, 2);
  image.Conference(0, "MAIN", "C:\\M.DIR", "C:\\M.LST");
  image.Conference(1, "TWO", "C:\\T.DIR", "C:\\T.LST");
  UseConferenceFile(image.bytes);
  ConferenceFields fields{"OLD", "OLD", "OLD"};
  ReadConferenceRecord(5, &fields);
  EXPECT_EQ(fields.ConferenceName, "");
  EXPECT_EQ(fields.UploadDirFile, "");
  EXPECT_EQ(fields.DirListPath, "");
  EXPECT_TRUE(ConsoleLogLines().empty());
  EXPECT_EQ(HostFakeSleepCalls(), 0);
}

TEST_F(ConferenceTest, MissingFileReportsBadHandleThreeTimes) {
  RunConfig.ConferenceFileBase = Path("NONE");
  ConferenceFields fields{"OLD", "OLD", "OLD"};
  ReadConferenceRecord(1, &fields);
  const std::string name = Path("NONE.@@@");
  const std::vector<std::string> want = {
      " DOS error [6] on file [" + name + "] during [READ]",
      " DOS error [6] on file [" + name + "] during [LSEEK]",
      " DOS error [6] on file [" + name + "] during [READ]",
  };
  EXPECT_EQ(ConsoleLogLines(), want);
  EXPECT_EQ(HostFakeSleepCalls(), 0);  // a bad handle is no reason to wait
  EXPECT_EQ(fields.ConferenceName, "");
  EXPECT_EQ(fields.UploadDirFile, "");
  EXPECT_EQ(fields.DirListPath, "");
}

TEST_F(ConferenceTest, RecordSizeTooSmallForTheFieldsStopsWithBoardLayoutCode) {
  // 0 would read conference 0 for every conference, 300 would read fields
  // of the next records: each is refused before any record is used.
  for (uint16_t size : {0, 1, 300, 514}) {
    ConferenceImage image(size, 4);
    image.Put(0, 0, "MAIN");
    UseConferenceFile(image.bytes);
    ConferenceList = {"0", "1"};
    DriverProgress.ConferenceIndex = 1;
    ConferenceInfo = ConferenceFields();
    ResetScreen();
    EXPECT_EQ(CatchRunEnd(ReadConference), kExitBoardLayout) << size;
    EXPECT_TRUE(LogMentions("Conference file " + Path("CNAMES.@@@") + " has records of " +
                            std::to_string(size) + " bytes"))
        << size << "\n"
        << LogText();
    EXPECT_TRUE(ConferenceInfo.DirListPath.empty()) << size;
  }
}

TEST_F(ConferenceTest, NoDirectoryListNamedStopsWithBoardLayoutCode) {
  ConferenceImage image(548, 8);
  image.Conference(0, "MAIN", "C:\\M.DIR", "C:\\M.LST");
  image.Conference(6, "UNUSED", "", "");  // a record that names no directory list
  UseConferenceFile(image.bytes);
  const std::string file = Path("CNAMES.@@@");
  const struct {
    const char* what;
    std::string entry;
    std::string message;
  } cases[] = {
      {"past the end", "9", "Conference 9 has no record in " + file + " (no directory list"},
      {"unused record", "6", "Conference 6 has no record in " + file},
  };
  for (const auto& c : cases) {
    ConferenceList = {c.entry};
    DriverProgress.ConferenceIndex = 0;
    ResetScreen();
    EXPECT_EQ(CatchRunEnd(ReadConference), kExitBoardLayout) << c.what;
    EXPECT_TRUE(LogMentions(c.message)) << c.what << "\n" << LogText();
  }
  // A missing conference file: the three reports, then the stop.
  RunConfig.ConferenceFileBase = Path("NONE");
  ConferenceList = {"7"};
  ResetScreen();
  EXPECT_EQ(CatchRunEnd(ReadConference), kExitBoardLayout);
  // In this order: the failed read, the failed seek, the failed read again,
  // then the stop.
  std::vector<std::string> wanted = {
      "during [READ]", "during [LSEEK]", "during [READ]",
      "Conference 7 has no record in " + Path("NONE.@@@") + " (no directory list named)."};
  const std::string log = LogText();
  size_t at = 0;
  for (const std::string& piece : wanted) {
    at = log.find(piece, at);
    ASSERT_NE(at, std::string::npos) << piece << " missing or out of order in\n" << log;
    at += piece.size();
  }
}

TEST_F(ConferenceTest, TwentyConferencesLeaveNoFileOpen) {
  ConferenceImage image(548, 3);
  for (size_t i = 0; i < 3; ++i) {
    const std::string id = std::to_string(i);
    image.Conference(i, "CONF " + id, "UP" + id + ".DIR", Path("D" + id + ".LST"));
    std::string record(96, ' ');
    PutBytes(&record, 0, "DIR" + id);
    PutBytes(&record, 60, "Files of " + id);
    WriteFile("D" + id + ".LST", record + record);
  }
  UseConferenceFile(image.bytes);
  for (int i = 0; i < 20; ++i) ConferenceList.push_back(std::to_string(i % 3));

  const int before = OpenDescriptorCount();
  const int64_t opens_before = HostCallCount(HostOp::kOpen);
  const int64_t closes_before = HostCallCount(HostOp::kClose);
  for (int i = 0; i < 20; ++i) {
    DriverProgress.ConferenceIndex = i;
    ASSERT_TRUE(ReadConference());
    ReadDirectoryList();
    ASSERT_EQ(DirectoryList.size(), 3u) << i;
    const std::string id = std::to_string(i % 3);
    EXPECT_EQ(DirectoryList[0].Path, "DIR" + id);
    EXPECT_EQ(DirectoryList[2].Description, "CONF " + id + " upload directory");
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
  EXPECT_EQ(HostCallCount(HostOp::kOpen) - opens_before, 40);
  EXPECT_EQ(HostCallCount(HostOp::kClose) - closes_before, 40);
  EXPECT_TRUE(ConsoleLogLines().empty());
}

}  // namespace
