/*
 * Turns the argument list into RunConfig settings and a CommandLineKind. ReadCommandLine walks the
 * arguments once. Dash arguments go to TakeOption, or to TakeExportFormat for --export, and what
 * they ask for is kept in an OptionsSeen. The first other argument becomes the configuration path,
 * and each of the others is tried as a slash switch by TakeSwitch. Problems are kept first come in
 * the notes. They decide the kind only after the walk, in a fixed order: usage error, help,
 * version, then a run or an export. UsageText holds the --help text.
 */
#include "app/command_line.h"

#include "base/text.h"
#include "run/run_state.h"

namespace {

// Sets the switch `word` names (upper-cased); false when it names none.
bool TakeSwitch(const std::string& word) {
  // Switches only set flags and never clear them, so repeating one or reordering them changes
  // nothing.
  RunConfiguration& c = RunConfig;
  if (word == "/DB") {
    c.MarkFoundRecords = true;
  } else if (word == "/NEW") {
    c.RecreateDatabase = true;
  } else if (word == "/NOTAG") {
    c.OmitCredit = true;
  } else if (word == "/CLEAR") {
    c.StripCounts = true;
  } else if (word == "/PREVIEW") {
    c.Preview = true;
  } else {
    return false;
  }
  return true;
}

// Help, version and export are remembered rather than acted on at once, so an unknown option later
// on the line still makes a usage error.
struct OptionsSeen {
  bool help = false;
  bool version = false;
  // The format of the last --export, and the first problem with one ("" for
  // none).
  ExportFormat export_format = ExportFormat::kNone;
  std::string export_problem;
};

// Takes one option (a long one, or one letter of a short group); false when
// it is not one of ours. --export, which takes a value, is read apart.
bool TakeOption(const std::string& option, OptionsSeen* seen) {
  RunConfiguration& c = RunConfig;
  if (option == "-h" || option == "--help") {
    seen->help = true;
  } else if (option == "-V" || option == "--version") {
    seen->version = true;
  } else if (option == "-n" || option == "--dry-run") {
    c.Preview = true;
  } else if (option == "--plain") {
    c.PlainLog = true;
  } else if (option == "-q" || option == "--quiet") {
    c.Quiet = true;
  } else {
    return false;
  }
  return true;
}

// Notes the format of one --export: "csv" or "json", nothing else.
void TakeExportFormat(const std::string* format, OptionsSeen* seen) {
  // Only the first problem is kept, but each valid format overwrites the last; for example,
  // --export=json followed by --export csv gives kCsv.
  if (format == nullptr) {
    if (seen->export_problem.empty()) seen->export_problem = "--export needs a format: csv or json";
  } else if (*format == "csv") {
    seen->export_format = ExportFormat::kCsv;
  } else if (*format == "json") {
    seen->export_format = ExportFormat::kJson;
  } else if (seen->export_problem.empty()) {
    seen->export_problem = "unknown export format '" + *format + "': csv or json";
  }
}

}  // namespace

CommandLineKind ReadCommandLine(const std::vector<std::string>& args, CommandLineNotes* notes) {
  *notes = CommandLineNotes{};
  OptionsSeen seen;
  // Once "--" is seen, every later argument, even "-x", is a path or a switch.
  bool options_end = false;
  bool have_path = false;
  bool export_asked = false;
  // Kept only to refuse an export that has anything after the path.
  std::vector<std::string> after_path;  // every argument after the path
  for (size_t at = 0; at < args.size(); ++at) {
    const std::string& arg = args[at];
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    // A lone "-" has size 1, so it falls through as a path or a switch.
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      bool known = true;
      if (arg == "--export") {
        export_asked = true;
        // The next argument is taken as the format whatever it is, so in "--export q.cfg" the path
        // is reported as an unknown format.
        const bool has_value = at + 1 < args.size();
        TakeExportFormat(has_value ? &args[at + 1] : nullptr, &seen);
        // Steps over the format so it is not read again as the path.
        if (has_value) ++at;
      } else if (arg.rfind("--export=", 0) == 0) {
        export_asked = true;
        // Nine is the length of "--export="; an empty rest is reported as the unknown format ''.
        const std::string format = arg.substr(9);
        TakeExportFormat(&format, &seen);
      } else if (arg[1] == '-') {
        known = TakeOption(arg, &seen);
      } else {
        // Each letter is tried as its own option, and the loop stops at the first unknown one.
        // Letters before it have already taken effect, so "-nz" sets Preview and is still
        // reported.
        for (size_t i = 1; i < arg.size() && known; ++i) {
          known = TakeOption(std::string("-") + arg[i], &seen);
        }
      }
      if (!known && notes->bad_option.empty()) {
        notes->bad_option = arg;
        if (notes->problem.empty()) notes->problem = "unknown option '" + arg + "'";
      }
      // Added only when no problem is set yet, so the notes name whichever problem came first on
      // the line.
      if (!seen.export_problem.empty() && notes->problem.empty()) {
        notes->problem = seen.export_problem;
      }
      continue;
    }
    // Tried before the path is taken, so the first argument, for example "/Preview", is both the
    // path and a switch.
    const bool is_switch = TakeSwitch(UpperCaseCopy(arg));
    if (!have_path) {
      // Trailing blanks are no part of a path.
      RunConfig.ConfigPath = arg;
      TrimTrailingBlanks(RunConfig.ConfigPath);
      have_path = true;
      continue;
    }
    after_path.push_back(arg);
    // Switches still go into after_path, so they too stop an export.
    if (!is_switch) notes->ignored.push_back(arg);
  }
  // Any usage problem outranks help and version, and help outranks version.
  if (!notes->problem.empty()) return CommandLineKind::kUsageError;
  if (seen.help) return CommandLineKind::kHelp;
  if (seen.version) return CommandLineKind::kVersion;
  // Without --export, a missing path is kNoConfig, not an error.
  if (!export_asked) return have_path ? CommandLineKind::kRun : CommandLineKind::kNoConfig;
  if (!have_path) {
    notes->problem = "--export needs a configuration file";
    return CommandLineKind::kUsageError;
  }
  if (!after_path.empty()) {
    notes->problem = "--export takes no argument after the configuration file: " + after_path[0];
    return CommandLineKind::kUsageError;
  }
  notes->export_format = seen.export_format;
  return CommandLineKind::kExport;
}

std::vector<std::string> UsageText() {
  // One element per printed line; the empty elements separate paragraphs.
  return {
      "Usage: quibo [OPTION]... CONFIG-FILE [/NEW] [/DB] [/NOTAG] [/CLEAR] [/PREVIEW]",
      "   or: quibo --export csv|json CONFIG-FILE",
      "",
      "Counts the downloads in the board's DOWNLOAD.TXT, writes the download",
      "database and the HOT FILES bulletin, and tags every listed file in the",
      "conferences' DIR files with its download count.",
      "",
      "  /NEW           recreate the database from the whole download log",
      "  /DB            mark every database record whose file is found in a DIR file",
      "  /NOTAG         leave the author credit out of the bulletin's closing line",
      "  /CLEAR         strip the download tags and delete the database (asks first)",
      "  /PREVIEW       write nothing: print what the run would change (DIR file",
      "                 diffs, the bulletin, the database records) after the plain log",
      "  -n, --dry-run  the same as /PREVIEW",
      "  --plain        the plain log even on a terminal",
      "  -q, --quiet    the plain log with its errors and its last line only",
      "  -h, --help     this text",
      "  -V, --version  the version",
      "  --export csv|json",
      "                 print the database (OUTFILE) as CSV or JSON on standard",
      "                 output and write nothing; --export=csv works too",
      "",
      "Environment: QUIBO_DRIVE_X maps DOS drive X: to a folder; RETRY_COUNT sets",
      "how often a shared file is tried; NO_COLOR turns colours off. The whole",
      "manual: man quibo",
  };
}
