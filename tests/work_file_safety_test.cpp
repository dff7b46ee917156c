// Whole runs of the built quibo binary on boards whose files are links or
// cannot be replaced: nothing is written through a link at a work file's
// name, a linked DIR file stays a link to its rewritten file, and a DIR file
// that cannot be replaced is kept while the others are rewritten.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <map>

#include "board_fixture.h"

namespace {

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsRegular(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

mode_t ModeBits(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return text;
}

bool CanMakeImmutable() {
  return geteuid() == 0 && access("/usr/bin/chattr", X_OK) == 0;
}

// The model's rewrite of the board: every DIR file's new text.
bool ModelRewrite(const ModelBoard& model, ModelDirResult* dir) {
  ModelLog log;
  std::string error;
  if (!CountModelDownloads(model, &log, &error)) return false;
  const std::vector<ModelRecord> records = ModelRecords(model, log.tree, false, {});
  return ModelDirPass(model, records, false, dir, &error);
}

struct PlantedLinkCase {
  const char* name;
  // The host path of the file whose work file gets the link.
  std::function<std::string(const TestBoard&, const ModelBoard&)> file;
};

TEST(WorkFileSafetyTest, LinkAtAWorkFileNameIsRefusedAndNothingIsWrittenThroughIt) {
  const PlantedLinkCase cases[] = {
      {"a DIR file's work file",
       [](const TestBoard& b, const ModelBoard& m) {
         return b.Host(m.conferences[0].dir_files[0]);
       }},
      {"the database's work file",
       [](const TestBoard& b, const ModelBoard& m) { return b.Host(m.config.outfile); }},
      {"the bulletin's work file",
       [](const TestBoard& b, const ModelBoard& m) {
         // The configuration names the bulletin upper-cased; the board's own
         // folder is spelled as it is on disk.
         return b.root + m.config.blt.substr(b.root.size());
       }},
  };
  for (const PlantedLinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoards boards;
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "151"}, &board, &model));
    const std::string file = c.file(board, model);
    const bool existed = FileExists(file);
    const std::string old_bytes = existed ? ReadFileBytes(file) : "";
    // A private file outside the board, and a link to it at the work name.
    const std::string outside = board.root + "-private";
    ASSERT_TRUE(WriteFileBytes(outside, "not the board's\n"));
    ASSERT_EQ(chmod(outside.c_str(), 0600), 0);
    const std::string work = file + ".$$$";
    ASSERT_EQ(symlink(outside.c_str(), work.c_str()), 0);

    const TimedRun run = RunQuibo(board);
    const std::string kept_bytes = ReadFileBytes(outside);
    const mode_t kept_mode = ModeBits(outside);
    unlink(outside.c_str());
    EXPECT_NE(run.result.exit_code, 0) << run.result.output;
    // The bulletin is named as the configuration spells it, upper-cased.
    EXPECT_NE(Upper(run.result.output).find(Upper(work)), std::string::npos) << run.result.output;
    EXPECT_EQ(kept_bytes, "not the board's\n");
    EXPECT_EQ(kept_mode, 0600u);
    EXPECT_TRUE(IsLink(work)) << "the planted link is left for the sysop to see";
    if (existed) {
      EXPECT_TRUE(IsRegular(file));
      EXPECT_EQ(ReadFileBytes(file), old_bytes);
    } else {
      EXPECT_FALSE(IsLink(file));
    }
  }
}

TEST(WorkFileSafetyTest, LinkedDirFileStaysALinkToItsRewrittenFile) {
  for (const char* baks : {"NO", "YES"}) {
    SCOPED_TRACE(baks);
    TestBoards boards;
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "152", "--baks", baks}, &board, &model));
    ModelDirResult dir;
    ASSERT_TRUE(ModelRewrite(model, &dir));
    const std::string linked = board.Host(model.conferences[0].dir_files[0]);
    ASSERT_EQ(dir.rewritten.count(linked), 1u);
    // The listing moves to a shared folder; the DIR file becomes a relative
    // link to it.
    const std::string shared_folder = board.root + "/SHARED";
    ASSERT_EQ(mkdir(shared_folder.c_str(), 0755), 0);
    const std::string target = shared_folder + "/LISTING";
    ASSERT_EQ(rename(linked.c_str(), target.c_str()), 0);
    const std::string link_text = "../SHARED/LISTING";
    ASSERT_EQ(linked.substr(0, board.root.size() + 1), board.root + "/");
    ASSERT_EQ(linked.find('/', board.root.size() + 1), linked.rfind('/'));  // one folder deep
    ASSERT_EQ(symlink(link_text.c_str(), linked.c_str()), 0);
    const std::string old_bytes = ReadFileBytes(target);

    const TimedRun run = RunQuibo(board);
    ASSERT_EQ(run.result.exit_code, 0) << run.result.output;
    ASSERT_TRUE(IsLink(linked));
    char text[256] = {};
    ASSERT_GT(readlink(linked.c_str(), text, sizeof text - 1), 0);
    EXPECT_EQ(std::string(text), link_text);
    EXPECT_TRUE(SameBytes("the shared listing", dir.rewritten.at(linked), ReadFileBytes(target)));
    EXPECT_TRUE(FilesEndingWith(board.root, ".$$$").empty());
    if (std::string(baks) == "YES") {
      EXPECT_EQ(ReadFileBytes(shared_folder + "/LISTING.BAK"), old_bytes);
      EXPECT_FALSE(FileExists(BackupPath(linked)));
    }
  }
}

struct UnreplaceableCase {
  const char* name;
  bool needs_immutable;
  // Makes the DIR file at the host path impossible to replace.
  std::function<bool(const std::string&)> spoil;
  std::function<void(const std::string&)> mend;
};

TEST(WorkFileSafetyTest, DirFileThatCannotBeReplacedIsKeptAndTheOthersAreRewritten) {
  const UnreplaceableCase cases[] = {
      {"an immutable DIR file", true,
       [](const std::string& p) {
         return RunProcess({"/usr/bin/chattr", "+i", p}).exit_code == 0;
       },
       [](const std::string& p) {
         RunProcess({"/usr/bin/chattr", "-i", p});
       }},
      {"its backup name taken by a folder", false,
       [](const std::string& p) { return mkdir(BackupPath(p).c_str(), 0755) == 0; },
       [](const std::string&) {}},
  };
  for (const UnreplaceableCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_immutable && !CanMakeImmutable()) continue;
    TestBoards boards;
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "153", "--baks", "YES"}, &board, &model));
    ModelDirResult dir;
    ASSERT_TRUE(ModelRewrite(model, &dir));
    const std::string bad = board.Host(model.conferences[0].dir_files[0]);
    ASSERT_EQ(dir.rewritten.count(bad), 1u);
    ASSERT_GE(dir.rewritten.size(), 2u);
    const std::string old_bytes = ReadFileBytes(bad);
    if (!c.spoil(bad)) {
      ADD_FAILURE() << "cannot spoil " << bad;
      continue;
    }

    const TimedRun run = RunQuibo(board);
    c.mend(bad);
    EXPECT_EQ(run.result.exit_code, 91) << run.result.output;
    EXPECT_EQ(ReadFileBytes(bad), old_bytes);
    EXPECT_NE(run.result.output.find(bad + ": "), std::string::npos) << run.result.output;
    EXPECT_NE(run.result.output.find("kept as it was"), std::string::npos) << run.result.output;
    for (const auto& [path, text] : dir.rewritten) {
      if (path == bad) continue;
      EXPECT_TRUE(SameBytes(path, text, ReadFileBytes(path)));
    }
    EXPECT_TRUE(FilesEndingWith(board.root, ".$$$").empty());
  }
}

// A folder of DIR files that may not be written (as root, an immutable
// folder; otherwise one without write permission): its DIR files are kept,
// each named, and every other DIR file is rewritten.
TEST(WorkFileSafetyTest, DirFilesInAFolderThatMayNotBeWrittenAreKeptAndTheOthersRewritten) {
  if (geteuid() == 0 && !CanMakeImmutable()) GTEST_SKIP() << "needs chattr as root";
  TestBoards boards;
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "154"}, &board, &model));
  ModelDirResult dir;
  ASSERT_TRUE(ModelRewrite(model, &dir));
  const std::string first = board.Host(model.conferences[0].dir_files[0]);
  const std::string folder = first.substr(0, first.rfind('/'));
  std::map<std::string, std::string> inside;  // DIR files of the folder -> bytes before
  for (const auto& [path, text] : dir.rewritten) {
    if (path.substr(0, folder.size() + 1) == folder + "/") inside[path] = ReadFileBytes(path);
  }
  ASSERT_FALSE(inside.empty());
  ASSERT_GT(dir.rewritten.size(), inside.size());
  const bool as_root = geteuid() == 0;
  if (as_root) {
    ASSERT_EQ(RunProcess({"/usr/bin/chattr", "+i", folder}).exit_code, 0);
  } else {
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  }
  const TimedRun run = RunQuibo(board);
  if (as_root) {
    RunProcess({"/usr/bin/chattr", "-i", folder});
  } else {
    chmod(folder.c_str(), 0755);
  }
  EXPECT_EQ(run.result.exit_code, 91) << run.result.output;
  for (const auto& [path, text] : dir.rewritten) {
    if (inside.count(path) != 0) {
      EXPECT_EQ(ReadFileBytes(path), inside.at(path)) << path;
      EXPECT_NE(run.result.output.find(path + ": its work file "), std::string::npos)
          << run.result.output;
    } else {
      EXPECT_TRUE(SameBytes(path, text, ReadFileBytes(path)));
    }
  }
  EXPECT_TRUE(FilesEndingWith(board.root, ".$$$").empty());
}

}  // namespace
