// End-to-end tests of the configuration file's failures, on the built binary.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "process.h"

namespace {

std::string MakeTempDir() {
  char tmpl[] = "/tmp/quibo-e2e-XXXXXX";
  return mkdtemp(tmpl);
}

TEST(ConfigurationEndToEnd, UnknownKeywordShowsTheKeywordBlock) {
  const std::string dir = MakeTempDir();
  std::ofstream(dir + "/Q.CFG") << "OUTFILE x\r\npcb, c:\\pcb\\pcboard.dat\r\n";
  ProcessResult r = RunProcess({QuiboBinary(), dir + "/Q.CFG"});
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_NE(r.output.find("\nInvalid config keyword: PCB, c:\\pcb\\pcboard.dat\n"
                          "(line 2 of " +
                          dir +
                          "/Q.CFG)\n"
                          "\n"
                          "Each Config line must start with one of these Keywords: \n"
                          "PCB, CALLERLOG, BLT, DLFILE, CONFS, BAKS, PIPE\n"
                          "MAINBOARD, OUTFILE, USERSTRING\n"
                          "DISKFILEDATE, MIN_DLCOUNT, MIN_DOWNLOAD,\n"
                          "RECENT_DAYS, RECENT_TOP, RECENT_BLT, HTML.\n"
                          "Please correct, and run again.\n"
                          "Program Ended abnormally... Error code 99 returned.\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

// A value the recent lists cannot use stops the run before anything is read
// or written, with the line and what the keyword takes.
TEST(ConfigurationEndToEnd, BadRecentValueShowsTheValueBlock) {
  struct Case {
    std::string line;
    std::string takes;
  };
  const Case cases[] = {
      {"RECENT_DAYS 0", "RECENT_DAYS takes a whole number of days from 1 to 3650."},
      {"RECENT_DAYS 3651", "RECENT_DAYS takes a whole number of days from 1 to 3650."},
      {"RECENT_DAYS thirty", "RECENT_DAYS takes a whole number of days from 1 to 3650."},
      {"RECENT_DAYS -5", "RECENT_DAYS takes a whole number of days from 1 to 3650."},
      {"RECENT_DAYS 3 0", "RECENT_DAYS takes a whole number of days from 1 to 3650."},
      {"RECENT_DAYS", "RECENT_DAYS takes a whole number of days from 1 to 3650."},
      {"RECENT_TOP 0", "RECENT_TOP takes a whole number of files from 1 to 100000."},
      {"RECENT_TOP 99999999999", "RECENT_TOP takes a whole number of files from 1 to 100000."},
      {"RECENT_BLT", "RECENT_BLT takes the path of the file to write."},
      {"HTML   ; no path", "HTML takes the path of the file to write."},
  };
  const std::string dir = MakeTempDir();
  for (const Case& c : cases) {
    std::ofstream(dir + "/Q.CFG") << "OUTFILE x\r\n" << c.line << "\r\nDLFILE " << dir << "\r\n";
    ProcessResult r = RunProcess({QuiboBinary(), dir + "/Q.CFG"});
    EXPECT_EQ(r.exit_code, 99) << c.line;
    std::string shown = c.line.substr(0, c.line.find(';'));
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    const size_t blank = shown.find(' ');
    if (blank != std::string::npos) {
      shown = shown.substr(0, blank) + " " + shown.substr(shown.find_first_not_of(' ', blank));
    } else {
      shown += " ";
    }
    EXPECT_NE(r.output.find("\nInvalid config value: " + shown + "\n(line 2 of " + dir +
                            "/Q.CFG)\n\n" + c.takes +
                            "\nPlease correct, and run again.\n"
                            "Program Ended abnormally... Error code 99 returned.\n"),
              std::string::npos)
        << c.line << "\n"
        << r.output;
    // Stopped before the download folder was scanned.
    EXPECT_EQ(r.output.find("Scanned "), std::string::npos) << r.output;
  }
  EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

TEST(ConfigurationEndToEnd, MissingFileEndsWith90) {
  ProcessResult r = RunProcess({QuiboBinary(), "/nonexistent/QUIBO.CFG"});
  EXPECT_EQ(r.exit_code, 90);
  EXPECT_NE(r.output.find("Can't find file /nonexistent/QUIBO.CFG\n"
                          "Program Ended abnormally... Error code 90 returned.\n"),
            std::string::npos)
      << r.output;
}

// A configuration named on a DOS drive that has no folder: the remedy, not
// "Can't find file".
TEST(ConfigurationEndToEnd, UnmappedDriveSaysHowToMapIt) {
  ProcessResult r = RunProcess({QuiboBinary(), "Q:\\PCB\\QUIBO.CFG"});
  EXPECT_EQ(r.exit_code, 90);
  EXPECT_NE(r.output.find("drive Q: is not mapped: set QUIBO_DRIVE_Q to the folder of drive Q:\n"
                          "Program Ended abnormally... Error code 90 returned.\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("Can't find file"), std::string::npos) << r.output;
}

TEST(ConfigurationEndToEnd, FolderAsTheFileFailsAtOnceWithItsErrorCode) {
  const std::string dir = MakeTempDir();
  // A folder exists under the name but cannot be opened as a file (even by
  // root): the file layer says so once, without waiting to try again (the
  // default five tries took 15 s), and the run ends with the open's DOS
  // error, access denied, as the closing line says too.
  mkdir((dir + "/Q.CFG").c_str(), 0755);
  ProcessResult r = RunProcessWithin({QuiboBinary(), dir + "/Q.CFG"}, {}, 10);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_NE(r.output.find(" DOS error [IS A FOLDER] on file [" + dir +
                          "/Q.CFG] during [OPEN]\nDOS ERROR: File access denied " + dir +
                          "/Q.CFG\nProgram Ended abnormally... Error code 5 returned.\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
