#include "bbs/board_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs/bbs_test_util.h"
#include "run/exit_codes.h"
#include "run/run_state.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

class BoardConfigTest : public BoardLayoutTest {
 protected:
  // Writes `lines` (each ended by CR LF) as PCBOARD.DAT and reads it.
  void ReadLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    WriteFile("PCBOARD.DAT", bytes);
    RunConfig.BbsConfigPath = Path("PCBOARD.DAT");
    ReadBoardConfiguration();
  }

  // `count` lines, line n reading "LINE n".
  static std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) lines.push_back("LINE " + std::to_string(n));
    return lines;
  }
};

TEST_F(BoardConfigTest, TakesThePathsWholeWithoutTrailingBlanksAndCutsTheName) {
  const std::string long_path = "/srv/bbs/" + std::string(400, 'p') + "/MAIN/DOWNLOAD.TXT";
  struct Case {
    const char* what;
    std::string caller, conference, download, board;  // lines 30, 31, 46, 94
    std::string want_caller, want_conference, want_download, want_board;
  };
  const Case cases[] = {
      {"paths past the 40 and 65 characters once kept", std::string(41, 'A'), std::string(70, 'C'),
       std::string(45, 'D'), std::string(90, 'B'), std::string(41, 'A'), std::string(70, 'C'),
       std::string(45, 'D'), std::string(80, 'B')},
      {"paths of hundreds of characters", long_path + "1", long_path + "2", long_path,
       "Board of a long path", long_path + "1", long_path + "2", long_path, "Board of a long path"},
      // Leading blanks stay; the board name is no path and keeps its blanks.
      {"trailing blanks", "  C:\\PCB\\MAIN\\CALLER1  ", "C:\\PCB\\CNAMES ", long_path + "   ",
       " The Board  ", "  C:\\PCB\\MAIN\\CALLER1", "C:\\PCB\\CNAMES", long_path, " The Board  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRunState();
    std::vector<std::string> lines = NumberedLines(320);
    lines[0] = "*** PCBoard Version 15.0 data file ***";
    lines[29] = c.caller;
    lines[30] = c.conference;
    lines[45] = c.download;
    lines[93] = c.board;
    ReadLines(lines);
    EXPECT_EQ(RunConfig.CallerLogPath, c.want_caller);
    EXPECT_EQ(RunConfig.ConferenceFileBase, c.want_conference);
    EXPECT_EQ(RunConfig.DownloadLogPath, c.want_download);
    EXPECT_EQ(RunConfig.BoardName, c.want_board);
  }
}

TEST_F(BoardConfigTest, ShortFilesAndLongLines) {
  const std::string z(1, '\x1A');
  std::vector<std::string> long_line = NumberedLines(100);
  long_line[9] = std::string(300, 'x');  // one line, however long: no line after it moves
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string caller, conference, download, board;
  } cases[] = {
      {"50 lines", NumberedLines(50), "LINE 30", "LINE 31", "LINE 46", z},
      {"30 lines", NumberedLines(30), "LINE 30", z, z, z},
      {"empty file", {}, z, z, z, z},
      {"line 10 of 300 characters", long_line, "LINE 30", "LINE 31", "LINE 46", "LINE 94"},
  };
  for (const auto& c : cases) {
    ResetRunState();
    ReadLines(c.lines);
    EXPECT_EQ(RunConfig.CallerLogPath, c.caller) << c.what;
    EXPECT_EQ(RunConfig.ConferenceFileBase, c.conference) << c.what;
    EXPECT_EQ(RunConfig.DownloadLogPath, c.download) << c.what;
    EXPECT_EQ(RunConfig.BoardName, c.board) << c.what;
  }
}

TEST_F(BoardConfigTest, LineEndsAndEndMarkAsTheLineReaderSeesThem) {
  // LF alone ends a line, CR is dropped anywhere, and a Ctrl-Z inside a line
  // ends it: the rest of that physical line is read as the next line.
  std::string bytes;
  for (int n = 1; n <= 29; ++n) bytes += "L" + std::to_string(n) + "\n";
  bytes += "CALL\rER\n";  // line 30
  bytes +=
      "CONF\x1A"
      "IGNORED\n";  // line 31 ends at the Ctrl-Z; "IGNORED" is line 32
  for (int n = 32; n <= 45; ++n) bytes += "L" + std::to_string(n) + "\r\n";
  bytes += "DOWNLOAD.TXT\r\n";  // read as line 47
  for (int n = 47; n <= 94; ++n) bytes += "L" + std::to_string(n) + "\r\n";
  WriteFile("PCBOARD.DAT", bytes);
  RunConfig.BbsConfigPath = Path("PCBOARD.DAT");
  ReadBoardConfiguration();
  EXPECT_EQ(RunConfig.CallerLogPath, "CALLER");
  EXPECT_EQ(RunConfig.ConferenceFileBase, "CONF");
  EXPECT_EQ(RunConfig.DownloadLogPath, "L45");  // "IGNORED" shifted the lines after it
  EXPECT_EQ(RunConfig.BoardName, "L93");
}

TEST_F(BoardConfigTest, MainConfigurationFileOfALongNameIsRead) {
  // Past the 65 characters of the PCB keyword and the 79 a name once kept.
  for (const size_t length : {66u, 80u, 500u}) {
    SCOPED_TRACE(length);
    ResetRunState();
    const std::string rel = MakeLongFolder(length - 12) + "/PCBOARD.DAT";
    std::string bytes;
    for (const std::string& line : NumberedLines(94)) bytes += line + "\r\n";
    WriteFile(rel, bytes);
    RunConfig.BbsConfigPath = Path(rel);
    ASSERT_EQ(Path(rel).size(), length);
    ReadBoardConfiguration();
    EXPECT_EQ(RunConfig.CallerLogPath, "LINE 30");
    EXPECT_EQ(RunConfig.BoardName, "LINE 94");
  }
}

TEST_F(BoardConfigTest, NoPcbPathStopsWithBoardLayoutCode) {
  for (const std::string path : {"", "   "}) {
    RunConfig.BbsConfigPath = path;
    ResetScreen();
    EXPECT_EQ(CatchRunEnd(ReadBoardConfiguration), kExitBoardLayout) << "[" << path << "]";
    EXPECT_TRUE(
        LogMentions("No PCB line in the configuration file: the board's main "
                    "configuration file is not known."))
        << "[" << path << "]\n"
        << LogText();
  }
}

TEST_F(BoardConfigTest, UnopenableFileStopsWithTheRunTimeError) {
  RunConfig.BbsConfigPath = Path("MISSING.DAT");
  EXPECT_EQ(CatchRunEnd(ReadBoardConfiguration), 2);
  EXPECT_TRUE(LogHasRunTimeError(2, "File not found")) << LogText();
  EXPECT_EQ(RunConfig.ConferenceFileBase, "");  // nothing was taken from the board
  ResetScreen();
  RunConfig.BbsConfigPath = Path("NOFOLDER/PCBOARD.DAT");
  EXPECT_EQ(CatchRunEnd(ReadBoardConfiguration), 3);
  EXPECT_TRUE(LogHasRunTimeError(3, "Path not found")) << LogText();
}

}  // namespace
