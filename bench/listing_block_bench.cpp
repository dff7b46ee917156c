// The DIR pass's work per listing block: recognising tag lines, looking the
// block's file up in the download database, and tagging a matched block.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "counting/count_store.h"
#include "counting/database.h"
#include "counting/disk_files.h"
#include "dirfiles/dir_database.h"
#include "dirfiles/tag.h"
#include "host/clock.h"
#include "run/run_state.h"

namespace {

// For i = 12345 this gives "F0012345.ZIP", 12 characters, which the 16-byte buffer holds with its
// terminator.
std::string FileName(size_t i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%07zu.ZIP", i);
  return name;
}

// A heading line that starts with the file name, then two description lines; with `tagged` a
// fourth line is added, an old tag with count 7.
ListingBlock Block(size_t i, bool tagged) {
  ListingBlock block = {
      FileName(i) + "    49074  05-29-92  Text editor v5.75 - requires 640K",
      "                               | No registration nag screens.",
      "                               | Shareware - $15 to register.",
  };
  if (tagged) block.push_back("                               | Downloaded -> 7 Time(s)");
  return block;
}

// Differs from the old tag in Block only in its count, 8 instead of 7.
const std::string kTag = "                               | Downloaded -> 8 Time(s)";

void BM_IsTagLine(benchmark::State& state) {
  const TagMatcher matcher = MakeTagMatcher(kTag);
  const std::vector<std::string> lines = {
      "                               | Downloaded -> 7 Time(s)",
      "                               | No registration nag screens.",
      "                               | Shareware - $15 to register.",
      "                               | 1994-03-01"};
  size_t i = 0;
  // `i++ & 3` cycles 0, 1, 2, 3, 0, … so successive iterations test each of the four lines in
  // turn.
  for (auto _ : state) benchmark::DoNotOptimize(IsTagLine(matcher, lines[i++ & 3]));
}
BENCHMARK(BM_IsTagLine);

void BM_BlockFileName(benchmark::State& state) {
  const ListingBlock block = Block(12345, false);
  for (auto _ : state) benchmark::DoNotOptimize(BlockFileName(block[0]));
}
BENCHMARK(BM_BlockFileName);

// A matched block: its tag built and placed (an old tag replaced, or a new
// one added).
void BM_TagMatchedBlock(benchmark::State& state) {
  // Arg 0 measures adding a tag to an untagged block; Arg 1 measures replacing the old tag line.
  const bool tagged = state.range(0) != 0;
  const ListingBlock original = Block(12345, tagged);
  ListingBlock block;
  for (auto _ : state) {
    // The block is restored each iteration so that PlaceTag never sees a block already tagged by
    // an earlier iteration.
    block = original;
    const std::string tag = BuildDownloadTag(8, "03-01-1994", "00:29");
    benchmark::DoNotOptimize(PlaceTag(&block, tag, false));
  }
}
BENCHMARK(BM_TagMatchedBlock)->Arg(0)->Arg(1);

// The database lookup of a block's name (50,000 records, every other listed
// name present).
void BM_FindDownloadRecord(benchmark::State& state) {
  // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array rather than a
  // string literal.
  char folder[] = "/tmp/qbbenchXXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  ResetRunState();
  ResetDiskFiles();
  ResetCountStore();
  RunConfig.OutFile = std::string(folder) + "/Q.DB";
  RunConfig.RecreateDatabase = true;
  constexpr size_t kNames = 50000;
  // Only even indices are added: 25,000 names on disk, each counted once below.
  for (size_t i = 0; i < kNames; i += 2) AddDiskFile(FileName(i), "94/03/01");
  for (size_t i = 0; i < kNames; i += 2) AddDownload("03-01-94", "00:29", FileName(i), 1);
  CreateDatabase();
  WriteDownloadRecords(BuildDownloadTag);
  CloseDatabase(HostNow());
  InstallDatabase();
  ForgetDownloadDatabase();
  std::vector<std::string> names;
  // 7919 is odd and 50000 is even, so each index keeps the parity of i: i = 1 gives 7919 (absent),
  // and i = 2 gives 15838 (present), so hits and misses alternate.
  for (size_t i = 0; i < 4096; ++i) names.push_back(FileName((i * 7919) % kNames));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FindDownloadRecord(names[i++ & 4095]));
  ForgetDownloadDatabase();
  ResetDatabase();
  ResetCountStore();
  // rmdir removes only an empty folder, so the database file is unlinked first.
  unlink(RunConfig.OutFile.c_str());
  rmdir(folder);
  ResetRunState();
  ResetDiskFiles();
}
BENCHMARK(BM_FindDownloadRecord);

}  // namespace
