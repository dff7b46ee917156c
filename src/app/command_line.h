// The command line: Linux options, the configuration path and the five
// switches.
#pragma once

#include <string>
#include <vector>

#include "app/export_format.h"

// What the command line asks for.
enum class CommandLineKind {
  kRun,         // a run with a configuration path
  kNoConfig,    // no configuration path
  kHelp,        // -h or --help anywhere
  kVersion,     // -V or --version anywhere
  kUsageError,  // an option that is not one of ours, or an export asked for wrongly
  kExport,      // --export csv|json with a configuration path
};

// What the command line held besides the settings: the arguments ignored,
// what made it a usage error, and the export asked for.
struct CommandLineNotes {
  std::vector<std::string> ignored;  // arguments that are neither the path nor a switch
  std::string bad_option;            // the first unknown option ("" for none)
  std::string problem;               // a usage error's one-line message ("" for none)
  ExportFormat export_format = ExportFormat::kNone;  // --export's format
};

// Reads the arguments (without the program name) into RunConfig.
// Arguments that start with "-" (before a "--", which ends the options) are
// options, and strict: -h/--help, -V/--version, -n/--dry-run (as /PREVIEW),
// --plain (the plain log even on a terminal), -q/--quiet (the plain log with
// its errors and its last line only), --export FORMAT or --export=FORMAT
// (FORMAT csv or json; the last one given counts); short ones may be joined
// ("-nq"). An unknown option, or a FORMAT that is neither, makes the line a
// usage error (*notes names the first such problem), whatever else it holds;
// then help, then version win over a run or an export.
// Of the other arguments the first is the configuration path (whole, trailing
// blanks removed); every one of them, the path included, is upper-cased and
// compared with "/DB", "/NEW", "/NOTAG", "/CLEAR" and "/PREVIEW"; one after
// the path that is none of them is noted as ignored.
// An export needs the path and takes no argument after it (switches
// included: they ask for a run's work), else it is a usage error; the options
// that only shape a run's log or keep it from writing (--plain, --quiet,
// --dry-run) change nothing of an export and are allowed.
CommandLineKind ReadCommandLine(const std::vector<std::string>& args, CommandLineNotes* notes);

// The short usage text of --help (one line per element).
std::vector<std::string> UsageText();
