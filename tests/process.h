// Runs a program for end-to-end tests and collects what it printed.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  int exit_code = -1;  // -1 when the program did not exit normally
  std::string output;  // standard output and standard error, in order
};

// Runs `argv[0]` with `argv`, adding `env` ("NAME=value") to the environment
// (and removing TERM so the program runs in plain mode unless env sets it),
// with `input` on standard input. Waits for the program to end.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {}, const std::string& input = "",
                         const std::string& working_dir = "");

// The built quibo binary.
std::string QuiboBinary();
// The built board generator.
std::string MkboardBinary();
