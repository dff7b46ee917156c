/*
 * Tests the export's two reading steps in a scratch folder: FindExportDatabase against
 * configuration texts and their failure messages, and ReadExportRecords against built record bytes
 * and broken files. Find writes a configuration and passes its full path, so each case reads
 * exactly the text given. Drive variables are mapped or unset inside each test, so no case depends
 * on the environment the tests run in.
 */
#include "app/database_export.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "host/host_file.h"
#include "host/host_test_util.h"
#include "run/exit_codes.h"
#include "support/record_bytes.h"

namespace {

class DatabaseExportTest : public HostScratchTest {
 protected:
  // The database named by the configuration text `text`, written as
  // `config` and read by FindExportDatabase.
  ExportFailure Find(const std::string& config, const std::string& text, std::string* database) {
    WriteFile(config, text);
    return FindExportDatabase(Path(config), database);
  }
};

// A record's 43 bytes with the name's length byte given.
std::string RecordBytes(uint8_t name_length, const std::string& name, uint16_t count,
                        const std::string& date, const std::string& time,
                        const std::string& disk_date, char mark) {
  // The length byte is passed apart from the name so that a case can give one longer than the
  // name, as the first record below does with 0xFF.
  return RawRecordBytes(name, count, date, time, disk_date, mark, name_length);
}

TEST_F(DatabaseExportTest, ConfigurationLinesAsARunReadsThem) {
  struct Case {
    std::string text;
    int code;
    std::string database;
  };
  const Case cases[] = {
      {"OUTFILE QUIBO.DB\r\n", 0, "QUIBO.DB"},
      // Comments, keywords in any case, blanks and tabs; the last OUTFILE counts.
      {"; OUTFILE A.DB\r\n# OUTFILE B.DB\r\noutfile\t C.DB ; comment\r\nOutFile  D.DB  \r\n", 0,
       "D.DB"},
      // DLFILE folders are not scanned: a missing one is no error here.
      {"DLFILE /nonexistent/folder\r\nPCB /nonexistent/PCBOARD.DAT\r\nOUTFILE X.DB\r\n", 0, "X.DB"},
      // No database named: as a run that finds none.
      {"PCB /nonexistent/PCBOARD.DAT\r\n", kDosFileNotFound, ""},
      {"OUTFILE ; none\r\n", kDosFileNotFound, ""},
      // An unknown keyword anywhere, even after OUTFILE.
      {"OUTFILE X.DB\r\nOUTFILES Y.DB\r\n", kExitBadKeyword, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A non-empty start value shows that a successful case wrote the name rather than leaving it
    // alone.
    std::string database = "unset";
    const ExportFailure failure = Find("QUIBO.CFG", c.text, &database);
    EXPECT_EQ(failure.code, c.code);
    // A message is present exactly when the code is not 0.
    EXPECT_EQ(failure.code == 0, failure.message.empty());
    if (c.code == 0) {
      EXPECT_EQ(database, c.database);
    }
  }
  // Nothing went to the console: no line for the screen, the log or the output.
  EXPECT_TRUE(ConsoleLogLines().empty());
  EXPECT_TRUE(ConsoleErrorLines().empty());
}

TEST_F(DatabaseExportTest, ConfigurationFailuresAndTheirMessages) {
  std::string database;
  ExportFailure failure = FindExportDatabase(Path("NONE.CFG"), &database);
  EXPECT_EQ(failure.code, kExitConfigMissing);
  EXPECT_EQ(failure.message, std::vector<std::string>{"Can't find file " + Path("NONE.CFG")});

  // Unset so that drive Q: is unmapped whatever the test process inherited.
  UnsetEnv("QUIBO_DRIVE_Q");
  failure = FindExportDatabase("Q:\\QUIBO.CFG", &database);
  EXPECT_EQ(failure.code, kExitConfigMissing);
  EXPECT_EQ(failure.message, std::vector<std::string>{"drive Q: is not mapped: set QUIBO_DRIVE_Q "
                                                      "to the folder of drive Q:"});

  failure = Find("BAD.CFG", "OUTFILE X.DB\r\n\r\nUSERSTRIN hello there\r\n", &database);
  EXPECT_EQ(failure.code, kExitBadKeyword);
  ASSERT_GE(failure.message.size(), 2u);
  EXPECT_EQ(failure.message[0], "Invalid config keyword: USERSTRIN hello there");
  EXPECT_EQ(failure.message[1], "(line 3 of " + Path("BAD.CFG") + ")");

  failure = Find("NOOUT.CFG", "CALLERLOG\r\n", &database);
  EXPECT_EQ(failure.code, kDosFileNotFound);
  EXPECT_EQ(failure.message,
            std::vector<std::string>{"the configuration file " + Path("NOOUT.CFG") +
                                     " names no database: it has no OUTFILE line with a name"});

  // A folder at the configuration name is not found (90) rather than access denied, as a run
  // reports it.
  MakeFolder("FOLDER.CFG");
  EXPECT_EQ(FindExportDatabase(Path("FOLDER.CFG"), &database).code, kExitConfigMissing);
}

// A relative OUTFILE is taken from the configuration file's folder, and a DOS
// path goes through the drive mapping, wherever the process was started.
TEST_F(DatabaseExportTest, DatabaseFoundFromTheConfigurationFolderAndThroughDrives) {
  MakeFolder("drive");
  MakeFolder("drive/PCB");
  MakeFolder("elsewhere");
  MapDrive('C', "drive");
  const std::string record = RecordBytes(5, "A.ZIP", 3, "", "", "", 0);
  WriteFile("drive/PCB/quibo.db", record);
  WriteFile("drive/PCB/rel.cfg", "OUTFILE QUIBO.DB\r\n");
  WriteFile("drive/PCB/dos.cfg", "OUTFILE C:\\pcb\\QUIBO.DB\r\n");
  // The database is written in lower case and named in upper case, so these cases also need a name
  // lookup that ignores case.
  for (const std::string& config : std::vector<std::string>{"C:\\PCB\\REL.CFG", "C:\\PCB\\DOS.CFG",
                                                            Path("drive/PCB/rel.cfg")}) {
    SCOPED_TRACE(config);
    // Each case starts from an unrelated folder, so only the configuration's own folder can make
    // the relative name work.
    ASSERT_EQ(chdir(Path("elsewhere").c_str()), 0);
    std::string database;
    ASSERT_EQ(FindExportDatabase(config, &database).code, 0);
    std::vector<DownloadRecord> records;
    const ExportFailure failure = ReadExportRecords(database, &records);
    // message[0] is only evaluated when the assertion fails, and a failure always carries a
    // message line.
    ASSERT_EQ(failure.code, 0) << failure.message[0];
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].FileName, "A.ZIP");
    EXPECT_EQ(records[0].Count, 3);
  }
}

TEST_F(DatabaseExportTest, RecordsInFileOrderWithOverlongLengthsCut) {
  const std::string bytes =
      RecordBytes(0xFF, "ABCDEFGHIJKL", 0x1234, "03-14-1995", "21:07", "95/03/01", '*') +
      RecordBytes(3, "Z,\"", 65535, "", "", "", 0) + RecordBytes(0, "", 0, "", "", "", 'x');
  WriteFile("Q.DB", bytes);
  std::vector<DownloadRecord> records;
  ASSERT_EQ(ReadExportRecords(Path("Q.DB"), &records).code, 0);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].FileName, "ABCDEFGHIJKL");  // length 255 taken as 12
  EXPECT_EQ(records[0].Count, 0x1234);
  EXPECT_EQ(records[0].LastDate, "03-14-1995");
  EXPECT_EQ(records[0].LastTime, "21:07");
  EXPECT_EQ(records[0].DiskDate, "95/03/01");
  EXPECT_EQ(records[0].Mark, '*');
  // A comma and a double quote in the name come through decoding unchanged.
  EXPECT_EQ(records[1].FileName, "Z,\"");
  EXPECT_EQ(records[1].Count, 65535);
  EXPECT_EQ(records[2].FileName, "");
  EXPECT_EQ(records[2].Mark, 'x');

  WriteFile("EMPTY.DB", "");
  // Records present beforehand show that an empty file clears the vector.
  records.resize(2);
  EXPECT_EQ(ReadExportRecords(Path("EMPTY.DB"), &records).code, 0);
  EXPECT_TRUE(records.empty());
}

TEST_F(DatabaseExportTest, DatabaseFailuresNameTheFileAndWhy) {
  // 44 bytes is one byte more than a record.
  WriteFile("ONE.DB", std::string(44, 'A'));
  MakeFolder("FOLDER.DB");
  UnsetEnv("QUIBO_DRIVE_Q");
  struct Case {
    std::string name;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {Path("NONE.DB"), kDosFileNotFound,
       "the database file " + Path("NONE.DB") + " does not exist"},
      {Path("ONE.DB"), kExitDatabaseDamaged,
       "the database file " + Path("ONE.DB") +
           " is damaged: its size, 44 bytes, is not a whole number of 43-byte records"},
      {Path("FOLDER.DB"), kDosAccessDenied,
       "the database file " + Path("FOLDER.DB") + " cannot be read: a folder, not a file"},
      {Path("NO/NONE.DB"), kDosPathNotFound,
       "the database file " + Path("NO/NONE.DB") + " cannot be read: its folder is missing"},
      {"Q:\\QUIBO.DB", kDosPathNotFound,
       "the database file Q:\\QUIBO.DB cannot be read: drive Q: is not mapped: set QUIBO_DRIVE_Q "
       "to the folder of drive Q:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One record beforehand shows that a failure clears the vector too.
    std::vector<DownloadRecord> records(1);
    const ExportFailure failure = ReadExportRecords(c.name, &records);
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.message, std::vector<std::string>{c.message});
    EXPECT_TRUE(records.empty());
  }
}

}  // namespace
