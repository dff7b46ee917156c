/*
 * Checks the DIR-file tag functions against fixed tables of inputs and expected results, naming
 * the failing row in each message so that one bad row does not hide the others. Tests that build
 * tags set RunConfig.PipeColumn and RunConfig.UserString directly and use the TagTest fixture, so
 * settings never carry from one test into the next. IsTagLine is checked in two forms, the
 * two-argument form taking the line and then the tag text, and the TagMatcher form, and the two
 * must agree on every row and on every byte value.
 */
#include "dirfiles/tag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_state.h"
#include "support/tag_reference.h"

namespace {

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

class TagTest : public ::testing::Test {
 protected:
  // BuildDownloadTag reads RunConfig, so the run state is reset both before and after each test; a
  // row's column or user string would otherwise reach the next test.
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }
};

// ---------------------------------------------------------------------------
// InFileNameStartSet

TEST(InFileNameStartSetTest, ListedCharactersOnly) {
  // 44 characters: seven punctuation marks, ten digits, 26 capitals and the caret, each once,
  // which the member count below relies on.
  const std::string in = "!#$&()*0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ^";
  for (unsigned char c : in) EXPECT_TRUE(InFileNameStartSet(c)) << "char " << int(c);

  // Lower case, the characters named as excluded, and the neighbours of
  // every listed range.
  const std::string out = std::string("az%'-@_{}~ \t=\"+/:[]`") + '\0' + "\x1A\x80\x8E\xFF";
  for (unsigned char c : out) EXPECT_FALSE(InFileNameStartSet(c)) << "char " << int(c);

  // Counting over all 256 byte values shows that nothing beyond the listed string is in the set,
  // not just the sample bytes above.
  int members = 0;
  for (int c = 0; c < 256; ++c) members += InFileNameStartSet(static_cast<unsigned char>(c));
  EXPECT_EQ(members, static_cast<int>(in.size()));
}

// ---------------------------------------------------------------------------
// BlockFileName

TEST(BlockFileNameTest, NameFromFirstTwelveColumns) {
  struct Row {
    std::string head;
    std::string want;
  };
  // With the point at index 10, the 12 columns leave room for only one extension character
  // (ABCDEFGHIJ.Z), so the 12-column cut comes before the three-character cut.
  const Row rows[] = {
      {"FILE.ZIP     12345  01-02-93  Some archive", "FILE.ZIP"},
      {"ABCDEFGHIJKLMNOP  123", "ABCDEFGHIJKL"},  // no point: all 12
      {"A.BCDEF", "A.BCD"},                       // three characters after the point
      {"README       ", "README"},
      {"PKZ204G.EXE   12345", "PKZ204G.EXE"},
      {"ABCDEFGHIJ.ZIP", "ABCDEFGHIJ.Z"},  // the 12 end before three more
      {"ABCDEFGHIJK.ZIP", "ABCDEFGHIJK."},
      {"A.B.CDE", "A.B.C"},        // the first point counts
      {"FILE.Z  9999", "FILE.Z"},  // the size is not part of the name
      {"X.Y", "X.Y"},
      {"SHORT", "SHORT"},
      {"", ""},
      {"------------------------", "------------"},
      {"\tTAB", "\tTAB"},  // only blanks are trimmed
  };
  for (const Row& r : rows) EXPECT_EQ(BlockFileName(r.head), r.want) << r.head;
}

// ---------------------------------------------------------------------------
// BuildDownloadTag

TEST_F(TagTest, BuildsTagLineByteForByte) {
  struct Row {
    const char* what;
    int16_t pipe;
    std::string user;
    uint16_t count;
    std::string date;
    std::string time;
    std::string want;
  };
  const std::string hits = "Hits @USERCOUNT@ last @DLDATE@ @DLTIME@";
  // Worked cases: column 100 gives 99 blanks plus "| ", 101 characters, cut to 100, so only the
  // bar stays; count 40000 read as signed 16 bits is 40000 - 65536 = -25536, cut to four
  // characters as -255; in the last row 31 blanks and "| " take 33 characters, leaving 67 for the
  // grown text.
  const Row rows[] = {
      {"default column", 32, "", 5, "12-10-93", "23:59", Blanks(31) + "| Downloaded -> 5 Time(s)"},
      {"column 1", 1, "", 5, "", "", "| Downloaded -> 5 Time(s)"},
      {"column 0", 0, "", 5, "", "", "| Downloaded -> 5 Time(s)"},
      {"negative column", -3, "", 5, "", "", "| Downloaded -> 5 Time(s)"},
      {"lowest column", -32768, "", 5, "", "", "| Downloaded -> 5 Time(s)"},
      {"column 99", 99, "", 5, "", "", Blanks(98) + "| "},
      {"column 100", 100, "", 5, "", "", Blanks(99) + "|"},
      {"column 120", 120, "", 5, "", "", Blanks(100)},
      {"highest column", 32767, "", 5, "", "", Blanks(100)},
      {"whole count", 32, "", 65535, "", "", Blanks(31) + "| Downloaded -> 65535 Time(s)"},
      {"count above int16", 32, "", 40000, "", "", Blanks(31) + "| Downloaded -> 40000 Time(s)"},
      {"count 0", 1, "", 0, "", "", "| Downloaded -> 0 Time(s)"},
      {"all macros", 32, hits, 12345, "12-10-93", "23:59",
       Blanks(31) + "| Hits 1234 last 12-10-93 23:59"},
      {"short count", 1, hits, 7, "01-02-1995", "08:05", "| Hits 7 last 01-02-1995 08:05"},
      {"count as signed 16 bits", 1, "@USERCOUNT@", 40000, "", "", "| -255"},
      {"65535 is -1", 1, "@USERCOUNT@", 65535, "", "", "| -1"},
      {"32767 cut", 1, "@USERCOUNT@", 32767, "", "", "| 3276"},
      {"time cut to 5", 1, "at @DLTIME@!", 1, "", "23:59:", "| at 23:59!"},
      {"time of 6 digits", 1, "at @DLTIME@!", 1, "", "235959", "| at 23595!"},
      {"date cut to 10", 1, "on @DLDATE@!", 1, "12-10-1993XYZ", "", "| on 12-10-1993!"},
      {"eleventh date stays", 1, Repeat("@DLDATE@ ", 10) + "@DLDATE@", 1, "D", "",
       "| " + Repeat("D ", 10) + "@DLDATE@"},
      {"lower-case macro stays", 1, "@dltime@ @Dldate@ @usercount@", 9, "01-01-93", "10:00",
       "| @dltime@ @Dldate@ @usercount@"},
      {"misspelt macro stays", 1, "@DLTIM@ @DL_DATE@ @USERCOUNT", 9, "01-01-93", "10:00",
       "| @DLTIM@ @DL_DATE@ @USERCOUNT"},
      // The time is replaced before the date, so a date text holding the time
      // macro is left as it stands.
      {"macro order", 1, "@DLDATE@", 1, "@DLTIME@", "10:00", "| @DLTIME@"},
      {"no letters", 32, "@USERCOUNT@", 5, "", "", Blanks(31) + "| 5"},
      {"grown text cut to 100", 32, Repeat("@DLDATE@", 10), 1, "12-10-1993", "",
       Blanks(31) + "| " + Repeat("12-10-1993", 10).substr(0, 67)},
  };
  // One buffer for every row, as the pass uses it: a shorter tag after a
  // longer one keeps nothing of it.
  std::string reused = Blanks(100) + "stale";
  for (const Row& r : rows) {
    RunConfig.PipeColumn = r.pipe;
    RunConfig.UserString = r.user;
    EXPECT_EQ(BuildDownloadTag(r.count, r.date, r.time), r.want) << r.what;
    BuildDownloadTag(r.count, r.date, r.time, &reused);
    EXPECT_EQ(reused, r.want) << r.what << " (into a buffer)";
  }
}

// ---------------------------------------------------------------------------
// IsTagLine, both forms

const std::string kDefaultTag = Blanks(31) + "| Downloaded -> 5 Time(s)";

TEST(IsTagLineTest, LettersDecideAndBothFormsAgree) {
  struct Row {
    const char* what;
    std::string line;
    std::string tag;
    bool want;
  };
  // Eleven characters repeated 460 times give 5060, so the foreign Z of the row that appends it
  // lies far past the first group of 16 characters.
  const std::string mail_run = Repeat("Mail tools ", 460);  // over 5000 characters
  // The default tag's letters are D, O, W, N, L, A, E, T, I, M and S, so "Mail tools" passes while
  // U, F, R or B rules a line out; a line or tag with no letters never makes a tag line.
  const Row rows[] = {
      {"description of tag letters", Blanks(31) + "| Mail tools", kDefaultTag, true},
      {"digits and blanks", "      12345   678 ", kDefaultTag, false},
      {"previous run at another column", Blanks(9) + "| Downloaded -> 16 Time(s)", kDefaultTag,
       true},
      {"accented letters folding to A, O, I", "| \x85\x93\xA1 \x83", kDefaultTag, true},
      {"accented letter folding to U", "| Mail \xA3", kDefaultTag, false},
      {"accented capital outside A..Z adds nothing", "| \x82\x81\x90", kDefaultTag, false},
      {"accented extra beside tag letters", "| Mail \x82", kDefaultTag, true},
      {"one foreign letter", Blanks(31) + "| Mail tools for BBS", kDefaultTag, false},
      {"lower case", "downloaded", kDefaultTag, true},
      {"head line", "MAIL.ZIP    1234  01-01-93  Mail tools", kDefaultTag, false},
      {"empty", "", kDefaultTag, false},
      {"long line of tag letters", " " + mail_run, kDefaultTag, true},
      {"long line, foreign letter far out", " " + mail_run + "Z", kDefaultTag, false},
      {"user tag", " | Hits 12 last 12-10-93 23:59", "| Hits 1234 last 01-01-94 10:00", true},
      {"tag without letters", "| 5", "| 5", false},
      {"letters against a tag without letters", "| Mail", "| 5", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(IsTagLine(r.line, r.tag), r.want) << r.what;
    EXPECT_EQ(IsTagLine(MakeTagMatcher(r.tag), r.line), r.want) << r.what << " (matcher)";
  }
}

TEST(IsTagLineTest, MatcherAgreesOnEveryCharacter) {
  // A default tag, a user-string tag, one whose letters come only from bytes above 127, and one
  // with no letters at all.
  const std::vector<std::string> tags = {kDefaultTag, "| Hits 1234 last 12-10-93 23:59",
                                         "| \x84\x94\x81", "| 5"};
  for (const std::string& tag : tags) {
    const TagMatcher matcher = MakeTagMatcher(tag);
    for (int c = 0; c < 256; ++c) {
      // Prefixes put the character first, in the first group of characters
      // tested together, and just before, at and after a group's end.
      for (const std::string& prefix :
           {std::string(), std::string("Mail "), Repeat("Mail ", 3), Repeat("Mail ", 3) + "t",
            Repeat("Mail ", 3) + "to", Blanks(31) + "| ", Blanks(31) + "| D"}) {
        // The prefixes of 15, 16 and 17 characters put the new byte at index 15, 16 and 17: just
        // before, at and just after the end of the first group of 16.
        const std::string line = prefix + static_cast<char>(c);
        EXPECT_EQ(IsTagLine(matcher, line), IsTagLine(line, tag))
            << "tag [" << tag << "] char " << c << " prefix [" << prefix << "]";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// PlaceTag

TEST(PlaceTagTest, ReplacesAddsOrStrips) {
  const std::string tag = kDefaultTag;
  const std::string old_tag = Blanks(9) + "| Downloaded -> 16 Time(s)";
  const std::string head = "FILE.ZIP     12345  01-02-93  Great program";
  // F, Z, P, R and G are not among the default tag's letters, so this line is never taken for a
  // tag line.
  const std::string other = " | Fast ZIP program";
  // One blank, 454 repeats of 11 characters (4994) and five more make 5000; the closing Z is not a
  // tag letter, so the line is kept, while long_tagish ends in M, a tag letter, and is replaced.
  const std::string long_kept = " " + Repeat("Mail tools ", 454) + "mailZ";  // 5000 characters
  const std::string long_tagish = " " + Repeat("Mail tools ", 454) + "mailM";
  struct Row {
    const char* what;
    ListingBlock block;
    std::string tag_line;
    bool clearing;
    ListingBlock want;
    bool want_added;
  };
  // want_added is true only when no continuation line matched and the call was not clearing; a tag
  // with no letters never matches, so placing "| 5" again appends a second copy.
  const Row rows[] = {
      {"replaced in place", {head, old_tag, other}, tag, false, {head, tag, other}, false},
      {"several replaced",
       {head, " | Mail tools", other, old_tag},
       tag,
       false,
       {head, tag, other, tag},
       false},
      {"added last", {head, other}, tag, false, {head, other, tag}, true},
      {"head only, added", {head}, tag, false, {head, tag}, true},
      {"nothing found while clearing", {head, other}, tag, true, {head, other}, false},
      {"stripped", {head, old_tag, other, " | Mail tools"}, tag, true, {head, other}, false},
      // The head line names the file and stays, even when its letters all
      // occur in the tag line.
      {"head line with tag letters kept",
       {"MAIL.DAT  123  01-01-93  Load mail", other},
       tag,
       false,
       {"MAIL.DAT  123  01-01-93  Load mail", other, tag},
       true},
      {"head line with tag letters kept when clearing",
       {"MAIL.DAT  123  01-01-93  Load mail", old_tag},
       tag,
       true,
       {"MAIL.DAT  123  01-01-93  Load mail"},
       false},
      {"long line kept whole", {head, long_kept}, tag, false, {head, long_kept, tag}, true},
      {"long tag-letter line replaced", {head, long_tagish}, tag, false, {head, tag}, false},
      {"tag without letters adds another", {head, "| 5"}, "| 5", false, {head, "| 5", "| 5"}, true},
      {"empty continuation untouched", {head, ""}, tag, false, {head, "", tag}, true},
  };
  // Guards the length worked out above, so that row really tests a 5000-character line.
  ASSERT_EQ(long_kept.size(), 5000u);
  for (const Row& r : rows) {
    ListingBlock block = r.block;
    EXPECT_EQ(PlaceTag(&block, r.tag_line, r.clearing), r.want_added) << r.what;
    EXPECT_EQ(block, r.want) << r.what;
  }
}

TEST_F(TagTest, NextRunReplacesEarlierTagInPlace) {
  RunConfig.PipeColumn = 20;
  ListingBlock block = {"PKZ204G.EXE   12345  01-02-93  Archiver", " second line"};
  // The block holds no tag yet, so the tag is appended and the answer is true.
  EXPECT_TRUE(PlaceTag(&block, BuildDownloadTag(16, "01-02-93", "10:00"), false));
  RunConfig.PipeColumn = 32;
  const std::string next = BuildDownloadTag(17, "01-03-93", "11:00");
  // Same letters as the first tag although column, count, date and time differ, so it replaces
  // that line where it stands and nothing is appended.
  EXPECT_FALSE(PlaceTag(&block, next, false));
  const ListingBlock want = {"PKZ204G.EXE   12345  01-02-93  Archiver", " second line", next};
  EXPECT_EQ(block, want);
}

}  // namespace
