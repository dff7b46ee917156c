/*
 * Tests ReadDirectoryList against list files written byte by byte into a scratch folder. The cases
 * cover which bytes become entries, how padding is trimmed, how the upload entry is built from the
 * conference, that each read replaces the list, that the number of records has no fixed cap, and
 * that a list that cannot be opened ends the run with a run-time error.
 */
#include "bbs/directory_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs/bbs_test_util.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

// One 96-byte directory-list record: DIR file path at 0, the folder of the
// files at 30 (not read), description at 60, sort type at 95 (not read).
std::string DirRecord(const std::string& path, const std::string& folder,
                      const std::string& description, char fill = ' ', char sort = '\x04') {
  // The fill byte pads every field, blank or zero, so both kinds of trailing padding can be
  // checked.
  std::string record(96, fill);
  PutBytes(&record, 0, path);
  PutBytes(&record, 30, folder);
  PutBytes(&record, 60, description);
  record[95] = sort;
  return record;
}

class DirectoryListTest : public BoardLayoutTest {
 protected:
  // Points ConferenceInfo at the file just written, so each call reads exactly the bytes given.
  void ReadList(const std::string& bytes) {
    WriteFile("DIR.LST", bytes);
    ConferenceInfo.DirListPath = Path("DIR.LST");
    ReadDirectoryList();
  }
  static std::vector<std::pair<std::string, std::string>> Entries() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const DirListEntry& e : DirectoryList) out.emplace_back(e.Path, e.Description);
    return out;
  }
};

using Entry = std::pair<std::string, std::string>;

TEST_F(DirectoryListTest, WholeRecordsThenTheUploadEntry) {
  const std::string nul(1, '\0');
  const std::string one = DirRecord("C:\\PCB\\DIR1", "C:\\FILES\\ONE\\", "Utilities");
  const std::string two = DirRecord("C:\\PCB\\DIR2", "C:\\FILES\\TWO\\", "Games", '\0');
  // Zero bytes inside a field, with more text after them, show that only padding at a field's end
  // is trimmed.
  const std::string three = DirRecord("C:\\PCB\\DIR3" + nul + "JUNK", "", "Text files" + nul + "x");
  // Every field is filled to its width and the sort byte is not blank, so a read that ran into the
  // folder at 30 or the sort byte at 95 would show in the entries.
  const std::string full =
      DirRecord(std::string(30, 'P'), std::string(30, 'F'), std::string(35, 'D'), ' ', 'S');
  const Entry upload{"C:\\PCB\\UPLOAD.DIR", "MAIN BOARD upload directory"};
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Entry> want;
  } cases[] = {
      {"empty file", "", {upload}},
      {"100 bytes: one record, 4 bytes ignored",
       one + "C:\\X",
       {{"C:\\PCB\\DIR1", "Utilities"}, upload}},
      {"95 bytes: no whole record", one.substr(0, 95), {upload}},
      {"three records, blank and zero padding",
       one + two + DirRecord("C:\\PCB\\DIR3", "C:\\FILES\\THREE\\", "Text files"),
       {{"C:\\PCB\\DIR1", "Utilities"},
        {"C:\\PCB\\DIR2", "Games"},
        {"C:\\PCB\\DIR3", "Text files"},
        upload}},
      {"only trailing padding goes",
       three,
       {{"C:\\PCB\\DIR3" + nul + "JUNK", "Text files" + nul + "x"}, upload}},
      {"full fields: folder and sort byte never read",
       full,
       {{std::string(30, 'P'), std::string(35, 'D')}, upload}},
  };
  for (const auto& c : cases) {
    // The upload entry is built from these two fields on every read, so they are set before each
    // case.
    ConferenceInfo.ConferenceName = "MAIN BOARD";
    ConferenceInfo.UploadDirFile = "C:\\PCB\\UPLOAD.DIR";
    ReadList(c.bytes);
    EXPECT_EQ(Entries(), c.want) << c.what;
  }
}

TEST_F(DirectoryListTest, UploadDescriptionFromTheConferenceName) {
  const struct {
    std::string name;
    std::string want;
  } cases[] = {
      {"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN upload directory"},  // 14 + 17 = 31 characters
      {"", " upload directory"},
      {"  SUPPORT", "  SUPPORT upload directory"},
  };
  for (const auto& c : cases) {
    ConferenceInfo.ConferenceName = c.name;
    ConferenceInfo.UploadDirFile = "UP.DIR";
    // An empty list file leaves only the upload entry, at index 0.
    ReadList("");
    ASSERT_EQ(DirectoryList.size(), 1u);
    EXPECT_EQ(DirectoryList[0].Path, "UP.DIR");
    EXPECT_EQ(DirectoryList[0].Description, c.want);
  }
}

TEST_F(DirectoryListTest, EachConferenceReplacesTheList) {
  ConferenceInfo = ConferenceFields{"FIRST", "C:\\UP1", ""};
  ReadList(DirRecord("A1", "", "One") + DirRecord("A2", "", "Two"));
  // Two records plus the upload entry.
  ASSERT_EQ(DirectoryList.size(), 3u);
  ConferenceInfo = ConferenceFields{"SECOND", "C:\\UP2", ""};
  ReadList(DirRecord("B1", "", "Bee"));
  // Nothing of the first conference survives, because the list is cleared before the second read.
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"B1", "Bee"}, {"C:\\UP2", "SECOND upload directory"}}));
}

TEST_F(DirectoryListTest, NoFixedLimitOnTheNumberOfRecords) {
  std::string bytes;
  // 250 records of 96 bytes, 24000 bytes in all.
  for (int i = 0; i < 250; ++i) {
    bytes += DirRecord("C:\\PCB\\DIR" + std::to_string(i), "", "Area " + std::to_string(i));
  }
  ConferenceInfo = ConferenceFields{"BIG", "C:\\PCB\\UP.DIR", ""};
  ReadList(bytes);
  // 250 records plus the upload entry.
  ASSERT_EQ(DirectoryList.size(), 251u);
  EXPECT_EQ(DirectoryList[249].Path, "C:\\PCB\\DIR249");
  EXPECT_EQ(DirectoryList[249].Description, "Area 249");
  EXPECT_EQ(DirectoryList[250].Path, "C:\\PCB\\UP.DIR");
}

TEST_F(DirectoryListTest, UnopenableListStopsWithTheRunTimeError) {
  ConferenceInfo.DirListPath = Path("MISSING.LST");
  // CatchRunEnd gives the run's end code, here the DOS error number 2 that the run-time error box
  // names as "File not found".
  EXPECT_EQ(CatchRunEnd(ReadDirectoryList), 2);
  EXPECT_TRUE(LogHasRunTimeError(2, "File not found")) << LogText();
  // The run ends at the open, before any entry is added.
  EXPECT_TRUE(DirectoryList.empty());
}

}  // namespace
