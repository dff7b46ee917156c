// Runs a program for end-to-end tests and collects what it printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProcessResult {
  int exit_code = -1;      // -1 when the program did not exit normally
  std::string output;      // standard output and standard error, in order
  bool timed_out = false;  // killed by RunProcessWithin when its time ran out
};

// Runs `argv[0]` with `argv`, adding `env` ("NAME=value") to the environment
// (and removing TERM so the program runs in plain mode unless env sets it),
// with `input` on standard input. Waits for the program to end.
// `file_size_limit` (bytes, when 0 or more) is the largest size any file may
// reach through the program's writes, as `ulimit -f` sets it: a write past it
// stores what fits and then fails (SIGXFSZ is ignored), as on a full disk.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {}, const std::string& input = "",
                         const std::string& working_dir = "", int64_t file_size_limit = -1);

// A program started without waiting for it: the test writes its standard
// input while it runs and collects its output at the end.
struct StartedProcess {
  int pid = -1;
  int input = -1;   // write end of the program's standard input
  int output = -1;  // read end of its standard output and standard error
};

// Starts a program as RunProcess does. False when it cannot be started.
// `memory_limit` (bytes, when 0 or more) is the largest address space the
// program may have (as `ulimit -v` sets it): allocations past it fail.
bool StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& working_dir, int64_t file_size_limit, StartedProcess* process,
                  int64_t memory_limit = -1);
// Writes `text` to the program's standard input (all of it).
bool SendInput(StartedProcess* process, const std::string& text);
// Closes the program's standard input, reads its output to the end and waits
// for it to end.
ProcessResult FinishProcess(StartedProcess* process);

// Runs the program as RunProcess does (nothing on standard input), but kills
// it (SIGKILL) when it has not ended within `seconds`: then timed_out is set
// and exit_code is -1. For runs that could hang, so that a test fails
// instead of holding up the whole suite.
// `memory_limit` as StartProcess has it.
ProcessResult RunProcessWithin(const std::vector<std::string>& argv,
                               const std::vector<std::string>& env, int seconds,
                               int64_t memory_limit = -1);

// The built quibo binary.
std::string QuiboBinary();
// The built board generator.
std::string MkboardBinary();
