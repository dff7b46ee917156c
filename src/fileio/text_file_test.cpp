/*
 * Tests the text-file record layer end to end. Each case writes a file under the fixture's root,
 * assigns a TextFileRecord through the shared or the standard driver, and opens it with TextReset,
 * TextRewrite or TextAppend. It then checks the lines read, the bytes on disk, the code fetched by
 * TextResult, the write_failed and read_failed flags, and the fixture's message log. Host hooks
 * inject failed opens, writes, syncs and a full disk, and count host calls and fake sleeps, so
 * retries and waits are checked without real delays. Reading cases repeat at several buffer sizes
 * so line ends, Ctrl-Z marks and caps fall on buffer boundaries.
 */
#include "fileio/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fileio/fileio_test_util.h"
#include "host/host_file.h"

namespace {

// Every expected line list ends with this one-character string, because a reader that has no more
// data still hands back the Ctrl-Z line with its false answer.
const std::string kZ(1, kCtrlZ);

using TextFileTest = FileioTest;

// Reads lines with `read` until it answers false; the Ctrl-Z line that ends
// the data is kept as the last element.
template <typename Reader>
std::vector<std::string> ReadAll(TextFileRecord* file, Reader read) {
  std::vector<std::string> lines;
  // Seeded with "stale" so that a call that leaves the line untouched shows up in the result,
  // rather than passing as an empty line.
  std::string line = "stale";
  // The guard bounds the loop at 100000 calls, so a reader that never answers false fails the test
  // instead of hanging it.
  for (int guard = 0; guard < 100000; ++guard) {
    const bool more = read(file, &line);
    // The line is stored before the answer is tested, so the line given with the false answer
    // becomes the last element.
    lines.push_back(line);
    if (!more) break;
  }
  return lines;
}

// One input file and the exact list of strings ReadAll must gather from it, the final Ctrl-Z line
// included.
struct LineCase {
  const char* label;
  std::string content;
  std::vector<std::string> lines;  // what the calls give, ending with the Ctrl-Z line
};

// With a limit of 81, ReadLineFast keeps at most 80 characters and drops the 81st. The rest of the
// physical line comes back as the next line. For 80 'c' then "Ydddd", the calls give 80 'c', then
// "dddd", with the 'Y' lost. For 80 'b' then "X", the second line is empty. A lone CR is dropped
// and not counted, and a lone LF ends a line. A Ctrl-Z inside a line ends only that line, while a
// Ctrl-Z at the start of a line ends the data.
TEST_F(TextFileTest, ReadLineFastEdgeCasesAtEveryBufferSize) {
  const std::string l80(80, 'a');
  const std::string l81 = std::string(80, 'b') + "X";
  const std::string l85 = std::string(80, 'c') + "Ydddd";
  const LineCase cases[] = {
      {"plain line", "ABC\r\n", {"ABC", kZ}},
      {"85 characters", l85 + "\r\nNEXT\r\n", {std::string(80, 'c'), "dddd", "NEXT", kZ}},
      {"80 characters", l80 + "\r\nNEXT\r\n", {l80, "NEXT", kZ}},
      {"81 characters", l81 + "\r\nNEXT\r\n", {std::string(80, 'b'), "", "NEXT", kZ}},
      {"81 with lone LF", l81 + "\nNEXT", {std::string(80, 'b'), "", "NEXT", kZ}},
      {"no last line end", "ONE\r\nLAST", {"ONE", "LAST", kZ}},
      {"empty file", "", {kZ}},
      {"lone CR dropped", "A\rB\n", {"AB", kZ}},
      {"lone LF ends a line", "A\nB\nC", {"A", "B", "C", kZ}},
      {"CR LF blank lines", "\r\n\r\nX\r\n", {"", "", "X", kZ}},
      {"Ctrl-Z inside a line",
       "AB\x1A"
       "CD\r\n",
       {"AB", "CD", kZ}},
      {"Ctrl-Z at line start",
       "AB\r\n\x1A"
       "CD\r\n",
       {"AB", kZ}},
      {"Ctrl-Z after CR only", "\r\x1A", {kZ}},
      {"tab and controls kept", "A\tB\x01\r\n", {"A\tB\x01", kZ}},
      {"CR inside long line not counted",
       std::string(40, 'e') + "\r" + std::string(40, 'e') + "\r\n",
       {std::string(80, 'e'), kZ}},
  };
  // Sizes 1 and 3 force a refill inside every CR LF pair and at the 81st character. Size 80 puts a
  // buffer end exactly at the longest kept line, and 10240 holds every file whole.
  const int32_t sizes[] = {1, 3, 80, 128, 10240};
  for (const LineCase& c : cases) {
    for (const int32_t size : sizes) {
      SCOPED_TRACE(testing::Message() << c.label << ", buffer " << size);
      WriteFile("IN.TXT", c.content);
      TextFileRecord file;
      AssignShared(&file, Path("IN.TXT"));
      std::vector<char> buffer(static_cast<size_t>(size));
      // The caller's vector becomes the record's buffer; it and the record both live until
      // TextClose at the end of this iteration.
      TextSetBuffer(&file, buffer.data(), size);
      TextReset(&file);
      ASSERT_EQ(TextResult(&file), 0);
      EXPECT_EQ(
          ReadAll(&file, [](TextFileRecord* f, std::string* l) { return ReadLineFast(f, l, 81); }),
          c.lines);
      TextClose(&file);
      EXPECT_EQ(TextResult(&file), 0);
    }
  }
  // None of the reading cases may write a message.
  EXPECT_TRUE(Log().empty());
}

// ReadLineWhole returns a line of any length. ReadLineCapped keeps the first `cap` characters and
// skips the rest up to the line end, so the next call starts on the next physical line. For
// example, 5000 'w' capped at 80 gives 80 'w' and then "NEXT". In the last case, the Ctrl-Z sits
// in the skipped part: it ends that line but not the data, so "AFTER" is still read.
TEST_F(TextFileTest, ReadLineWholeAndCappedKeepPhysicalLinesTogether) {
  const std::string big(5000, 'w');
  struct Case {
    const char* label;
    std::string content;
    size_t cap;  // 0: read whole lines
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"5000-character line", big + "\r\nNEXT\r\n", 0, {big, "NEXT", kZ}},
      {"whole, CR inside", "A\rB\r\n" + big, 0, {"AB", big, kZ}},
      {"whole, Ctrl-Z ends", "ONE\x1A", 0, {"ONE", kZ}},
      {"whole, empty", "", 0, {kZ}},
      {"capped at 80", big + "\r\nNEXT\r\n", 80, {std::string(80, 'w'), "NEXT", kZ}},
      {"capped, exactly 80", std::string(80, 'x') + "\r\nN", 80, {std::string(80, 'x'), "N", kZ}},
      {"capped, 81 then end", std::string(81, 'y'), 80, {std::string(80, 'y'), kZ}},
      {"capped, Ctrl-Z in the dropped part",
       std::string(90, 'z') + "\x1A"
                              "AFTER\n",
       80,
       {std::string(80, 'z'), "AFTER", kZ}},
  };
  for (const Case& c : cases) {
    // A 7-byte buffer is far smaller than the 80-character cap and the 5000-character line, so
    // both cross many refills.
    for (const int32_t size : {7, 128, 1024}) {
      SCOPED_TRACE(testing::Message() << c.label << ", buffer " << size);
      WriteFile("IN.TXT", c.content);
      TextFileRecord file;
      AssignShared(&file, Path("IN.TXT"));
      std::vector<char> buffer(static_cast<size_t>(size));
      TextSetBuffer(&file, buffer.data(), size);
      TextReset(&file);
      ASSERT_EQ(TextResult(&file), 0);
      const size_t cap = c.cap;
      EXPECT_EQ(ReadAll(&file,
                        [cap](TextFileRecord* f, std::string* l) {
                          // A cap of 0 in the table selects ReadLineWhole.
                          return cap == 0 ? ReadLineWhole(f, l) : ReadLineCapped(f, l, cap);
                        }),
                c.lines);
      TextClose(&file);
    }
  }
}

// Listing files: CR alone ends a line, and a Ctrl-Z mark never hides the
// text that was appended after it.
TEST_F(TextFileTest, ReadDirLineReadsPastMarksAndSplitsAtLoneCRs) {
  // Unlike the other readers, ReadDirLine ends a line at a lone CR, treats any run of CRs before
  // an LF as one end, and reads on past a Ctrl-Z. A mark ends the text before it, and a CR LF
  // right after the mark belongs to that same end. So "ONE", mark, CR LF, "TWO" gives two lines,
  // not three. A run of marks adds no lines.
  const std::string big(300, 'w');
  const LineCase cases[] = {
      {"CR LF lines", "ONE\r\nTWO\r\n", {"ONE", "TWO", kZ}},
      {"trailing mark alone", "ONE\r\nTWO\r\n\x1A", {"ONE", "TWO", kZ}},
      {"marks as padding", "ONE\r\n\x1A\x1A\x1A\x1A", {"ONE", kZ}},
      {"appended after the mark",
       "ONE\r\n\x1A"
       "NEW\n",
       {"ONE", "NEW", kZ}},
      {"mark after text, append",
       "ONE\x1A"
       "NEW\n",
       {"ONE", "NEW", kZ}},
      {"mark then its line end", "ONE\x1A\r\nTWO\r\n", {"ONE", "TWO", kZ}},
      {"mark then two line ends", "ONE\x1A\r\n\r\nTWO", {"ONE", "", "TWO", kZ}},
      {"CR-only file", "ONE\rTWO\rTHREE\r", {"ONE", "TWO", "THREE", kZ}},
      {"lone CRs make blank lines", "A\r\r\rB", {"A", "", "", "B", kZ}},
      {"CRs before LF are one end", "A\r\r\nB\r\n", {"A", "B", kZ}},
      {"LF alone", "A\nB", {"A", "B", kZ}},
      {"blank lines kept", "\r\n\r\nX\r\n", {"", "", "X", kZ}},
      {"long line", big + "\r" + big + "\r\n", {big, big, kZ}},
      {"empty file", "", {kZ}},
      {"mark only", "\x1A", {kZ}},
  };
  for (const LineCase& c : cases) {
    // Buffers of 1 and 2 bytes split every CR LF pair and every mark-plus-line-end across refills.
    for (const int32_t size : {1, 2, 7, 128}) {
      SCOPED_TRACE(testing::Message() << c.label << ", buffer " << size);
      WriteFile("DIR1", c.content);
      TextFileRecord file;
      AssignShared(&file, Path("DIR1"));
      std::vector<char> buffer(static_cast<size_t>(size));
      TextSetBuffer(&file, buffer.data(), size);
      TextReset(&file);
      ASSERT_EQ(TextResult(&file), 0);
      // ReadDirLine already has the reader signature ReadAll calls, so it is passed directly.
      EXPECT_EQ(ReadAll(&file, ReadDirLine), c.lines);
      TextClose(&file);
    }
  }
}

// A missing file gives code 2 with no message and no sleep: not-found is not retried.
TEST_F(TextFileTest, ResetOfMissingFileIsSilentWithCode2) {
  TextFileRecord file;
  AssignShared(&file, Path("NONE.TXT"));
  TextReset(&file);
  EXPECT_EQ(TextResult(&file), 2);
  EXPECT_EQ(TextResult(&file), 0);  // fetching clears it
  EXPECT_EQ(file.mode, TextMode::kClosed);
  // A failed open leaves no descriptor behind.
  EXPECT_EQ(file.handle, -1);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(HostFakeSleepCalls(), 0);
}

TEST_F(TextFileTest, OpenFailuresGiveTheLastDosResult) {
  struct Case {
    const char* label;
    std::string name;
    void (*open)(TextFileRecord*);
    int code;
    size_t messages;
  };
  const Case cases[] = {
      // A failure the layer reported gives its DOS error (3), never 65535.
      {"reset, missing folder", Path("NODIR/A.TXT"), TextReset, 3, 1},
      {"rewrite, missing folder", Path("NODIR/A.TXT"), TextRewrite, 3, 1},
      {"append, missing folder", Path("NODIR/A.TXT"), TextAppend, 3, 1},
      {"reset, empty name", "  ", TextReset, 15680, 0},
      {"rewrite, empty name", "", TextRewrite, 15360, 0},
      {"append, empty name", "", TextAppend, 15360, 0},
  };
  // ResetScreen starts each case with an empty log, so Log().size() counts only that case's
  // messages.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetScreen();
    TextFileRecord file;
    AssignShared(&file, c.name);
    c.open(&file);
    EXPECT_EQ(TextResult(&file), c.code);
    EXPECT_EQ(file.mode, TextMode::kClosed);
    EXPECT_EQ(Log().size(), c.messages);
  }
}

TEST_F(TextFileTest, BothDriversKeepTheWholeNameAndNameTheMessages) {
  // Names far past the 64 (shared) and 79 (standard) characters once kept.
  for (const size_t length : {65u, 80u, 256u, 900u}) {
    for (const bool shared : {true, false}) {
      SCOPED_TRACE(std::to_string(length) + (shared ? " shared" : " standard"));
      ResetScreen();
      // "/OUT.TXT" is 8 characters, so the folder path is made length - 8 long; the ASSERT_EQ
      // below checks the sum.
      const std::string folder = Path(MakeLongFolder(length - 8));
      const std::string name = folder + "/OUT.TXT";
      ASSERT_EQ(name.size(), length);
      TextFileRecord file;
      if (shared) {
        AssignShared(&file, name);
        // Assigning through the shared driver also records the full name as the current DOS name.
        EXPECT_EQ(DosCurrentName(), name);
      } else {
        AssignStandard(&file, name);
      }
      EXPECT_EQ(TextName(file), name);
      // Without a TextSetBuffer call, both drivers use the record's own 128-byte buffer.
      EXPECT_EQ(file.buffer, file.own_buffer);
      EXPECT_EQ(file.buffer_size, 128);
      TextRewrite(&file);
      TextWriteLine(&file, "x");
      TextClose(&file);
      EXPECT_EQ(TextResult(&file), 0);
      // ReadFile takes a name relative to root_, so the root and its slash are cut off the full
      // name.
      EXPECT_EQ(ReadFile(name.substr(root_.size() + 1)), "x\r\n");
      TextAppend(&file);
      TextWriteLine(&file, "y");
      TextClose(&file);
      EXPECT_EQ(TextResult(&file), 0);
      TextReset(&file);
      std::string line;
      // After the rewrite and the append, a reset reads the first line back through the same long
      // name.
      EXPECT_TRUE(ReadLineWhole(&file, &line));
      EXPECT_EQ(line, "x");
      TextClose(&file);
      EXPECT_EQ(ReadFile(name.substr(root_.size() + 1)), "x\r\ny\r\n");
      EXPECT_TRUE(Log().empty());

      // A missing folder on the way: the shared driver's report names the
      // whole file.
      TextFileRecord missing;
      if (shared) {
        AssignShared(&missing, folder + "/GONE/IN.TXT");
      } else {
        AssignStandard(&missing, folder + "/GONE/IN.TXT");
      }
      TextReset(&missing);
      EXPECT_NE(TextResult(&missing), 0);
      // The shared driver logs one report naming the whole path. The standard driver is checked
      // only for a nonzero result.
      if (shared) {
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_NE(Log()[0].find("[" + folder + "/GONE/IN.TXT]"), std::string::npos) << Log()[0];
      }
    }
  }
}

// Each written line ends with CR LF, and closing adds no Ctrl-Z mark.
TEST_F(TextFileTest, RewriteWritesCrLfLinesByteForByteWithoutEndMark) {
  TextFileRecord file;
  AssignShared(&file, Path("OUT.TXT"));
  TextRewrite(&file);
  ASSERT_EQ(TextResult(&file), 0);
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    const std::string line = "Line " + std::to_string(i) + std::string(i % 7, '.');
    TextWriteLine(&file, line);
    expected += line + "\r\n";
  }
  TextWrite(&file, "tail");
  expected += "tail";
  // Only whole 128-byte buffers have reached the file so far.
  EXPECT_EQ(ReadFile("OUT.TXT"), expected.substr(0, expected.size() / 128 * 128));
  TextClose(&file);
  EXPECT_EQ(TextResult(&file), 0);
  EXPECT_EQ(ReadFile("OUT.TXT"), expected);
  // One host write per buffer: 700 bytes would take (700 + 127) / 128 = 6 writes, the last
  // carrying 60 bytes.
  EXPECT_EQ(HostCallCount(HostOp::kWrite), static_cast<int64_t>((expected.size() + 127) / 128));
  EXPECT_FALSE(file.write_failed);
}

// TextFlush writes a partly filled buffer without closing, and later writes continue after it.
TEST_F(TextFileTest, FlushWritesWhatWaits) {
  TextFileRecord file;
  AssignShared(&file, Path("OUT.TXT"));
  TextRewrite(&file);
  TextWrite(&file, "abc");
  EXPECT_EQ(ReadFile("OUT.TXT"), "");
  TextFlush(&file);
  EXPECT_EQ(ReadFile("OUT.TXT"), "abc");
  TextWrite(&file, "def");
  TextClose(&file);
  EXPECT_EQ(ReadFile("OUT.TXT"), "abcdef");
  EXPECT_EQ(TextResult(&file), 0);
}

// Append writes over Ctrl-Z marks that end the file, a single mark or a run of them. Text found
// after a mark is kept, and the new line goes after that text. A missing or empty file is simply
// written.
TEST_F(TextFileTest, AppendCases) {
  struct Case {
    const char* label;
    bool exists;
    std::string before;
    std::string after;  // after appending "AB" and a line end
  };
  const Case cases[] = {
      {"missing file is created", false, "", "AB\r\n"},
      {"over a Ctrl-Z", true, "HELLO\r\n\x1A", "HELLO\r\nAB\r\n"},
      {"no Ctrl-Z", true, "HELLO\r\n", "HELLO\r\nAB\r\n"},
      {"text after the Ctrl-Z kept, appended at the end", true, "HELLO\x1AXXXXXXXXXX",
       "HELLO\x1AXXXXXXXXXXAB\r\n"},
      {"Ctrl-Z padding written over", true, "HELLO\x1A\x1A\x1A", "HELLOAB\r\n"},
      {"Ctrl-Z before the last block is kept", true, "A\x1A" + std::string(200, 'b'),
       "A\x1A" + std::string(200, 'b') + "AB\r\n"},
      {"empty file", true, "", "AB\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The file is removed first so that the "missing file" case really starts without one.
    std::filesystem::remove(Path("LOG.TXT"));
    if (c.exists) WriteFile("LOG.TXT", c.before);
    TextFileRecord file;
    AssignShared(&file, Path("LOG.TXT"));
    TextAppend(&file);
    ASSERT_EQ(TextResult(&file), 0);
    // A successful append leaves the record in output mode.
    EXPECT_EQ(file.mode, TextMode::kOutput);
    TextWriteLine(&file, "AB");
    TextClose(&file);
    EXPECT_EQ(TextResult(&file), 0);
    EXPECT_EQ(ReadFile("LOG.TXT"), c.after);
  }
  EXPECT_TRUE(Log().empty());
}

// Appends `text` to `path` the way another process does: one write at the
// file's end.
void AppendAsAnotherProcess(const std::string& path, const std::string& text) {
  // O_APPEND makes the kernel place each write at the current end, as a second writer would.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
}

// After our first line is flushed, another writer appends a line, and our next line must land
// after theirs. The layer therefore must not write at an end it remembered from before.
TEST_F(TextFileTest, AppendedLinesNeverWriteOverWhatOthersAppend) {
  struct Case {
    const char* label;
    std::string before;
    std::string after;  // after our line, the other's line, our line
  };
  const Case cases[] = {
      {"plain end", "OLD\r\n", "OLD\r\nONE\r\nOTHER\r\nTWO\r\n"},
      // The Ctrl-Z mark and the bytes after it are written over first.
      {"over a Ctrl-Z", "OLD\r\n\x1A", "OLD\r\nONE\r\nOTHER\r\nTWO\r\n"},
      // Text after the mark is not ours to write over: all goes at the end.
      {"text after a Ctrl-Z", "OLD\x1Axyz", "OLD\x1AxyzONE\r\nOTHER\r\nTWO\r\n"},
      {"missing file", "", "ONE\r\nOTHER\r\nTWO\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(Path("CALLER"));
    if (!c.before.empty()) WriteFile("CALLER", c.before);
    TextFileRecord file;
    AssignShared(&file, Path("CALLER"));
    TextAppend(&file);
    ASSERT_EQ(TextResult(&file), 0);
    TextWriteLine(&file, "ONE");
    TextFlush(&file);
    AppendAsAnotherProcess(Path("CALLER"), "OTHER\r\n");
    TextWriteLine(&file, "TWO");
    TextClose(&file);
    EXPECT_EQ(TextResult(&file), 0);
    EXPECT_FALSE(file.write_failed);
    EXPECT_EQ(ReadFile("CALLER"), c.after);
  }
  EXPECT_TRUE(Log().empty());
}

// In a child process under a file-size limit 3 bytes past the end of `path`:
// appends a line of 8 bytes, of which only 3 fit. Exit code 0 when the write
// is noted as failed; the caller checks the file.
int AppendPastSizeLimit(const std::string& path) {
  // With SIGXFSZ ignored, a write past the size limit fails or comes up short instead of killing
  // the child.
  signal(SIGXFSZ, SIG_IGN);
  TextFileRecord file;
  AssignShared(&file, path);
  TextAppend(&file);
  // The codes 10 to 13 mark setup failures, kept apart from 1, which means the short write went
  // unnoticed.
  if (TextResult(&file) != 0) return 10;
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
  // "OLD\r\n" is 5 bytes, so the limit becomes 8. The 8-byte "LOST!!\r\n" would then be cut to its
  // first 3 bytes.
  limit.rlim_cur = std::filesystem::file_size(path) + 3;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 12;
  TextWriteLine(&file, "LOST!!");
  TextFlush(&file);
  if (!file.write_failed) return 1;
  limit.rlim_cur = limit.rlim_max;  // room again for the report
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 13;
  std::fprintf(stderr, "the append was noted as failed\n");
  return 0;
}

// A forked child, as the file-size limit holds for the whole process.
TEST_F(TextFileTest, AnAppendedLineThatDoesNotFitLeavesNoPiece) {
  WriteFile("CALLER", "OLD\r\n");
  // EXPECT_EXIT runs this in a child. std::_Exit skips destructors and exit handlers, so the exit
  // code is exactly the helper's answer.
  EXPECT_EXIT(std::_Exit(AppendPastSizeLimit(Path("CALLER"))), testing::ExitedWithCode(0),
              "the append was noted as failed");
  // The parent sees only the original 5 bytes, so not even the 3 bytes that fit were left behind.
  EXPECT_EQ(ReadFile("CALLER"), "OLD\r\n");
}

// With three tries allowed and every open refused with a lock violation, the layer makes 3 open
// attempts and logs each one. It never calls create, so a held file is never replaced by a new
// empty one. The fake clock records 6000 ms of sleeping.
TEST_F(TextFileTest, AppendToAHeldFileRetriesAndNeverRecreates) {
  WriteFile("CALLER", "OLD\r\n");
  SetDosRetryCount(3);
  HostFailNth(HostOp::kOpen, 1, kDosLockViolation, -1);
  TextFileRecord file;
  AssignShared(&file, Path("CALLER"));
  TextAppend(&file);
  EXPECT_EQ(TextResult(&file), kDosLockViolation);
  EXPECT_EQ(file.mode, TextMode::kClosed);
  EXPECT_EQ(HostCallCount(HostOp::kOpen), 3);
  EXPECT_EQ(HostCallCount(HostOp::kCreate), 0);
  EXPECT_EQ(Log().size(), 3u);
  EXPECT_EQ(HostFakeSleptMs(), 6000);
  EXPECT_EQ(ReadFile("CALLER"), "OLD\r\n");
}

// Misuse sets result codes instead of failing. These are: an unassigned record, closing a record
// that is not open, writing when not in output mode, and reading a file open for output. While the
// kTextNotInput code waits, the next write is dropped; once TextResult fetches the code, writes
// work again.
TEST_F(TextFileTest, MisuseCodesAndPendingResultsBlockReadsAndWrites) {
  TextFileRecord never_assigned;
  TextReset(&never_assigned);
  EXPECT_EQ(TextResult(&never_assigned), kTextNotAssigned);

  TextFileRecord file;
  AssignShared(&file, Path("OUT.TXT"));
  TextClose(&file);
  EXPECT_EQ(TextResult(&file), kTextNotOpen);
  TextWrite(&file, "x");
  EXPECT_EQ(TextResult(&file), kTextNotOutput);

  TextRewrite(&file);
  ASSERT_EQ(TextResult(&file), 0);
  // A file opened for output reports end of file.
  EXPECT_TRUE(TextEof(&file));
  std::string line;
  EXPECT_FALSE(ReadLineFast(&file, &line, 81));
  // Even the refused read leaves the Ctrl-Z line in `line`.
  EXPECT_EQ(line, kZ);
  TextWrite(&file, "lost");  // ignored while code 104 waits
  EXPECT_EQ(TextResult(&file), kTextNotInput);
  TextWrite(&file, "kept");
  TextClose(&file);
  EXPECT_EQ(TextResult(&file), 0);
  EXPECT_EQ(ReadFile("OUT.TXT"), "kept");

  TextReset(&file);
  ASSERT_EQ(TextResult(&file), 0);
  // Writing to a file opened for input sets kTextNotOutput; the file on disk keeps only "kept".
  TextWriteLine(&file, "no");
  EXPECT_EQ(TextResult(&file), kTextNotOutput);
  EXPECT_TRUE(ReadLineFast(&file, &line, 81));
  EXPECT_EQ(line, "kept");
  TextClose(&file);
  EXPECT_EQ(ReadFile("OUT.TXT"), "kept");
}

// TextEof only looks ahead: asked twice, it answers the same, and the first line is still there to
// read afterwards. A file that starts with Ctrl-Z is at its end at once. "\r\n" is not at its end:
// it holds one empty line.
TEST_F(TextFileTest, EofTestConsumesNothing) {
  struct Case {
    std::string content;
    bool eof_at_start;
    std::string first_line;
  };
  const Case cases[] = {
      {"", true, kZ},
      {"\x1A"
       "AB\n",
       true, kZ},
      {"AB\n", false, "AB"},
      {"\r\n", false, ""},
  };
  for (const Case& c : cases) {
    WriteFile("IN.TXT", c.content);
    TextFileRecord file;
    AssignShared(&file, Path("IN.TXT"));
    TextReset(&file);
    EXPECT_EQ(TextEof(&file), c.eof_at_start) << c.content;
    EXPECT_EQ(TextEof(&file), c.eof_at_start) << c.content;
    std::string line;
    ReadLineFast(&file, &line, 81);
    EXPECT_EQ(line, c.first_line);
    TextClose(&file);
  }
  // After the only line and its CR LF are read, TextEof answers true.
  WriteFile("IN.TXT", "AB\r\n");
  TextFileRecord file;
  AssignShared(&file, Path("IN.TXT"));
  TextReset(&file);
  std::string line;
  ReadLineFast(&file, &line, 81);
  EXPECT_TRUE(TextEof(&file));
  TextClose(&file);
}

// Write failures never become a result code: they set write_failed. A full disk logs nothing,
// while a host write error logs two messages. In both cases only the first 128 bytes, written
// before the fault, stay on disk.
TEST_F(TextFileTest, WriteFailuresSetWriteFailed) {
  struct Case {
    const char* label;
    bool disk_full;
    int error;
    size_t messages;
  };
  const Case cases[] = {
      {"disk full", true, 0, 0},
      {"write error", false, kDosAccessDenied, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetScreen();
    HostResetFaults();
    TextFileRecord file;
    AssignShared(&file, Path("WORK.$$$"));
    TextRewrite(&file);
    ASSERT_EQ(TextResult(&file), 0);
    TextWriteLine(&file, std::string(200, 'a'));  // the first 128 bytes are written
    EXPECT_FALSE(file.write_failed);
    if (c.disk_full) HostDiskFullAfter(1);
    if (c.error != 0) HostFailNth(HostOp::kWrite, 1, c.error, -1);
    TextWriteLine(&file, std::string(100, 'b'));
    TextClose(&file);
    EXPECT_EQ(TextResult(&file), 0);  // never a result code
    EXPECT_TRUE(file.write_failed);
    EXPECT_EQ(Log().size(), c.messages);
    EXPECT_EQ(ReadFile("WORK.$$$"), std::string(128, 'a'));
  }
  // A new open starts with a clean flag.
  HostResetFaults();
  TextFileRecord file;
  AssignShared(&file, Path("WORK.$$$"));
  TextRewrite(&file);
  TextWrite(&file, "ok");
  TextClose(&file);
  EXPECT_FALSE(file.write_failed);
}

// TextSync answers its own code instead of going through TextResult. It gives kDosBadHandle before
// any open, and 0 after it has written the buffer and made one host sync call. An injected sync
// failure comes back as that call's answer, and the later TextResult stays 0.
TEST_F(TextFileTest, SyncWritesTheBufferAndAnswersTheSyncResult) {
  TextFileRecord file;
  AssignShared(&file, Path("WORK.$$$"));
  EXPECT_EQ(TextSync(&file), kDosBadHandle);
  TextRewrite(&file);
  TextWrite(&file, "synced");
  EXPECT_EQ(TextSync(&file), 0);
  EXPECT_EQ(ReadFile("WORK.$$$"), "synced");
  EXPECT_EQ(HostCallCount(HostOp::kSync), 1);
  HostFailNth(HostOp::kSync, 1, kDosAccessDenied);
  EXPECT_EQ(TextSync(&file), kDosAccessDenied);
  TextClose(&file);
  EXPECT_EQ(TextResult(&file), 0);
}

// The 202-byte line spans two 128-byte refills, and the second refill fails. That failure counts
// as the end of the data: the 128 bytes already read come back as a whole line with a true answer,
// and read_failed is set.
TEST_F(TextFileTest, FailedRefillIsTheEndOfDataAndSetsReadFailed) {
  WriteFile("IN.TXT", std::string(200, 'r') + "\r\n");
  TextFileRecord file;
  AssignShared(&file, Path("IN.TXT"));
  TextReset(&file);
  HostFailNth(HostOp::kRead, 2, kDosAccessDenied);
  std::string line;
  EXPECT_TRUE(ReadLineWhole(&file, &line));
  EXPECT_EQ(line, std::string(128, 'r'));
  EXPECT_TRUE(file.read_failed);
  EXPECT_TRUE(Log().empty());  // the plain refill reports nothing
  TextClose(&file);
}

// The standard driver answers plain DOS codes without messages. A held file is opened once and
// refused: there are no retries and no sleeps, unlike the shared driver.
TEST_F(TextFileTest, StandardDriverAnswersDosCodesWithoutMessages) {
  struct Case {
    const char* label;
    std::string name;
    void (*open)(TextFileRecord*);
    int code;
  };
  const Case cases[] = {
      {"missing file", Path("NONE.DAT"), TextReset, 2},
      {"missing folder", Path("NODIR/NONE.DAT"), TextReset, 3},
      {"append to missing", Path("NONE.DAT"), TextAppend, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TextFileRecord file;
    AssignStandard(&file, c.name);
    c.open(&file);
    EXPECT_EQ(TextResult(&file), c.code);
    EXPECT_EQ(file.mode, TextMode::kClosed);
  }
  HostResetFaults();
  HostFailNth(HostOp::kOpen, 1, kDosAccessDenied, -1);
  TextFileRecord held;
  WriteFile("PCBOARD.DAT", "x");
  AssignStandard(&held, Path("PCBOARD.DAT"));
  TextReset(&held);
  EXPECT_EQ(TextResult(&held), kDosAccessDenied);
  EXPECT_EQ(HostCallCount(HostOp::kOpen), 1);  // no retries
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(HostFakeSleepCalls(), 0);
}

// The standard driver reads CR LF lines up to the 256 limit and stops at the trailing Ctrl-Z.
// Appending writes over that mark, and TextRewrite truncates the file before writing.
TEST_F(TextFileTest, StandardDriverReadsWritesAndAppends) {
  WriteFile("PCBOARD.DAT", "*** PCBoard ***\r\nC:\\PCB\\CALLER\r\n\x1A");
  TextFileRecord file;
  AssignStandard(&file, Path("PCBOARD.DAT"));
  TextReset(&file);
  ASSERT_EQ(TextResult(&file), 0);
  EXPECT_EQ(
      ReadAll(&file, [](TextFileRecord* f, std::string* l) { return ReadLineFast(f, l, 256); }),
      (std::vector<std::string>{"*** PCBoard ***", "C:\\PCB\\CALLER", kZ}));
  TextClose(&file);
  TextAppend(&file);
  ASSERT_EQ(TextResult(&file), 0);
  TextWriteLine(&file, "MORE");
  TextClose(&file);
  EXPECT_EQ(ReadFile("PCBOARD.DAT"), "*** PCBoard ***\r\nC:\\PCB\\CALLER\r\nMORE\r\n");
  TextRewrite(&file);
  TextWrite(&file, "new");
  TextClose(&file);
  EXPECT_EQ(TextResult(&file), 0);
  EXPECT_EQ(ReadFile("PCBOARD.DAT"), "new");
  EXPECT_TRUE(Log().empty());
}

// A reset of a record open for output first closes it, which writes out the waiting "first"; that
// implicit close and the explicit one make two host closes.
TEST_F(TextFileTest, ReopeningAnOpenRecordClosesItFirst) {
  TextFileRecord file;
  AssignShared(&file, Path("OUT.TXT"));
  TextRewrite(&file);
  TextWrite(&file, "first");
  TextReset(&file);  // the waiting text is written out by the implicit close
  ASSERT_EQ(TextResult(&file), 0);
  std::string line;
  EXPECT_TRUE(ReadLineFast(&file, &line, 81));
  EXPECT_EQ(line, "first");
  TextClose(&file);
  EXPECT_EQ(HostCallCount(HostOp::kClose), 2);
}

}  // namespace
