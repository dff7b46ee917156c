// The download pass's work per log line: splitting the line into its fields
// and adding it to the count store, for names already counted, names of files
// not in a download folder, and a store of a million names.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "counting/count_store.h"
#include "counting/disk_files.h"
#include "counting/download_pass.h"
#include "run/run_state.h"
#include "support/log_fields.h"

namespace {

std::string FileName(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "F%07zu.ZIP", i);
  return name;
}

std::vector<std::string> LogLines(size_t names, size_t lines) {
  std::vector<std::string> out;
  out.reserve(lines);
  uint64_t x = 88172645463325252ull;
  for (size_t i = 0; i < lines; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    out.push_back("(D),JANE THOMAS,03-01-94,00:29," + FileName(x % names) + ",Z,0,881");
  }
  return out;
}

void FillDiskFiles(size_t names) {
  ResetRunState();
  ResetDiskFiles();
  for (size_t i = 0; i < names; ++i) AddDiskFile(FileName(i), "94/03/01");
}

void BM_ParseLogLine(benchmark::State& state) {
  const std::vector<std::string> lines = LogLines(50000, 4096);
  size_t i = 0;
  for (auto _ : state) {
    LogLine parsed = ParseLogLine(lines[i++ & 4095]);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_ParseLogLine);

// Parse and add: `names` distinct files on disk, every line names one of them.
void BM_ParseAndCount(benchmark::State& state) {
  const size_t names = static_cast<size_t>(state.range(0));
  FillDiskFiles(names);
  ResetCountStore();
  const std::vector<std::string> lines = LogLines(names, 1 << 16);
  size_t i = 0;
  for (auto _ : state) {
    const LogLine parsed = ParseLogLine(lines[i++ & 0xFFFF]);
    AddDownload(parsed.date, parsed.time, parsed.name, parsed.count);
  }
  state.counters["nodes"] = static_cast<double>(CountStoreSize());
  ResetCountStore();
  ResetRunState();
  ResetDiskFiles();
}
BENCHMARK(BM_ParseAndCount)->Arg(50000)->Arg(1000000);

// Lines whose file is in no download folder are looked up and dropped.
void BM_ParseAndDropUnknown(benchmark::State& state) {
  FillDiskFiles(1);
  ResetCountStore();
  const std::vector<std::string> lines = LogLines(50000, 4096);
  size_t i = 0;
  for (auto _ : state) {
    const LogLine parsed = ParseLogLine(lines[i++ & 4095]);
    AddDownload(parsed.date, parsed.time, parsed.name, parsed.count);
  }
  ResetCountStore();
  ResetRunState();
  ResetDiskFiles();
}
BENCHMARK(BM_ParseAndDropUnknown);

}  // namespace
