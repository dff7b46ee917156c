// mkboard: writes a complete, realistic PCBoard board with QUIBO's
// configuration into a folder, for demonstrations, end-to-end tests and
// benchmarks. See UsageText() for the command line.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mkboard/board_layout.h"
#include "mkboard/board_plan.h"
#include "mkboard/board_writer.h"
#include "mkboard/options.h"

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitWriteFailed = 1;
constexpr int kExitBadArguments = 2;

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  // If the working folder cannot be read, for example because it is longer than the buffer, the
  // root is used instead, and a relative output folder is then resolved against /.
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  return std::string(buffer.data());
}

}  // namespace

int main(int argc, char** argv) {
  // The program name is dropped, so ParseOptions sees only the arguments.
  std::vector<std::string> args(argv + 1, argv + argc);
  const ParseResult parsed = ParseOptions(args);
  if (parsed.status == ParseStatus::kHelp) {
    fputs(UsageText().c_str(), stdout);
    return kExitWritten;
  }
  if (parsed.status == ParseStatus::kError) {
    fprintf(stderr, "mkboard: %s\nTry 'mkboard --help'.\n", parsed.error.c_str());
    return kExitBadArguments;
  }
  const BoardOptions& options = parsed.options;

  BoardLayout layout;
  layout.style = options.paths;
  layout.out_dir = AbsoluteFolder(options.out_dir, CurrentFolder());

  // The whole plan is built and checked before anything is written, so a name that does not fit
  // its field leaves the output folder untouched.
  const BoardPlan plan = BuildBoardPlan(options, layout);
  const std::string misfit = CheckPlanFits(plan, layout);
  if (!misfit.empty()) {
    fprintf(stderr, "mkboard: %s.\n", misfit.c_str());
    return kExitBadArguments;
  }

  std::string error;
  // A failed write can leave a partly written board; exit code 1 tells this apart from an argument
  // problem, which gives 2.
  if (!WriteBoard(plan, layout, options, &error)) {
    fprintf(stderr, "mkboard: %s\n", error.c_str());
    return kExitWriteFailed;
  }

  // The total sums the listings of every DIR file, so a file listed in several DIR files counts
  // once for each listing.
  size_t listings = 0;
  for (const DirFile& dir : plan.dir_files) listings += dir.listings.size();
  printf("mkboard: wrote \"%s\" (%s paths, seed %llu) to %s\n", plan.board_name.c_str(),
         layout.style == PathStyle::kDos ? "DOS" : "Linux",
         static_cast<unsigned long long>(options.seed), layout.out_dir.c_str());
  printf(
      "mkboard: %zu conferences, %zu DIR files, %zu listings, %zu files in %zu download "
      "folders, %lld log lines\n",
      plan.conferences.size(), plan.dir_files.size(), listings, plan.disk_files,
      plan.folders.size(), static_cast<long long>(options.log_lines));
  // DOS-style boards also print the mapping line, and the run command is always the last line
  // printed.
  if (layout.style == PathStyle::kDos) printf("%s\n", DriveMappingLine(layout).c_str());
  printf("%s\n", RunCommandLine(plan, layout).c_str());
  return kExitWritten;
}
