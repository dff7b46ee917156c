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
                          "\n"
                          "Each Config line must start with one of these Keywords: \n"
                          "PCB, CALLERLOG, BLT, DLFILE, CONFS, BAKS, PIPE\n"
                          "MAINBOARD, OUTFILE, USERSTRING\n"
                          "DISKFILEDATE, MIN_DLCOUNT, MIN_DOWNLOAD.\n"
                          "Please correct, and run again.\n"
                          "Program Ended abnormally... Error code 99 returned.\n"),
            std::string::npos)
      << r.output;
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

TEST(ConfigurationEndToEnd, UnreadableFileEndsWithItsErrorCode) {
  const std::string dir = MakeTempDir();
  // A folder exists under the name but cannot be opened as a file (even by
  // root): the file layer reports the refused open, then the run ends with
  // the open's result code, 65535, shown as "UNKNOWN ERROR: -1".
  mkdir((dir + "/Q.CFG").c_str(), 0755);
  ProcessResult r = RunProcess({QuiboBinary(), dir + "/Q.CFG"}, {"RETRY_COUNT=1"});
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_NE(r.output.find(" DOS error [ACCESS DENIED] on file [" + dir +
                          "/Q.CFG] during [OPEN]\nUNKNOWN ERROR: -1 " + dir +
                          "/Q.CFG\nProgram Ended abnormally... Error code 65535 returned.\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
