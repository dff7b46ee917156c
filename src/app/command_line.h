// The command line: Linux options, the configuration path and the five
// switches.
#pragma once

#include <string>
#include <vector>

// What the command line asks for.
enum class CommandLineKind {
  kRun,         // a run with a configuration path
  kNoConfig,    // no configuration path
  kHelp,        // -h or --help anywhere
  kVersion,     // -V or --version anywhere
  kUsageError,  // an option that is not one of ours
};

// What the command line held besides the settings: the arguments ignored, and
// the option that made it a usage error.
struct CommandLineNotes {
  std::vector<std::string> ignored;  // arguments that are neither the path nor a switch
  std::string bad_option;            // the first unknown option ("" for none)
};

// Reads the arguments (without the program name) into RunConfig.
// Arguments that start with "-" (before a "--", which ends the options) are
// options, and strict: -h/--help, -V/--version, -n/--dry-run (as /PREVIEW),
// --plain (the plain log even on a terminal), -q/--quiet (the plain log with
// its errors and its last line only); short ones may be joined ("-nq"). An
// unknown one makes the line a usage error (*notes names it), whatever else
// it holds; then help, then version win over a run.
// Of the other arguments the first is the configuration path (whole, trailing
// blanks removed); every one of them, the path included, is upper-cased and
// compared with "/DB", "/NEW", "/NOTAG", "/CLEAR" and "/PREVIEW"; one after
// the path that is none of them is noted as ignored.
CommandLineKind ReadCommandLine(const std::vector<std::string>& args, CommandLineNotes* notes);

// The short usage text of --help (one line per element).
std::vector<std::string> UsageText();
