// The command line: the configuration path and the five switches.
#pragma once

#include <string>
#include <vector>

// What the command line asks for.
enum class CommandLineKind {
  kRun,       // a run with a configuration path
  kNoConfig,  // no argument at all
  kHelp,      // "--help" as the only argument
  kVersion,   // "--version" as the only argument
};

// Reads the arguments (without the program name) into RunConfig: the first one
// is the configuration path (whole, however long, trailing blanks removed);
// every argument, the first included, is upper-cased and compared exactly with
// "/DB", "/NEW", "/NOTAG", "/CLEAR" and "/PREVIEW"; others are ignored.
CommandLineKind ReadCommandLine(const std::vector<std::string>& args);

// The short usage text of --help (one line per element).
std::vector<std::string> UsageText();
