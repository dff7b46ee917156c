#include "app/command_line.h"

#include "base/text.h"
#include "run/run_state.h"

CommandLineKind ReadCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return CommandLineKind::kNoConfig;
  if (args.size() == 1 && args[0] == "--help") return CommandLineKind::kHelp;
  if (args.size() == 1 && args[0] == "--version") return CommandLineKind::kVersion;

  RunConfig.ConfigPath = args[0];
  TrimTrailingBlanks(RunConfig.ConfigPath);
  for (const std::string& arg : args) {
    const std::string word = UpperCaseCopy(arg);
    if (word == "/DB") RunConfig.MarkFoundRecords = true;
    if (word == "/NEW") RunConfig.RecreateDatabase = true;
    if (word == "/NOTAG") RunConfig.OmitCredit = true;
    if (word == "/CLEAR") RunConfig.StripCounts = true;
    if (word == "/PREVIEW") RunConfig.Preview = true;
  }
  return CommandLineKind::kRun;
}

std::vector<std::string> UsageText() {
  return {
      "Usage: quibo CONFIG-FILE [/NEW] [/DB] [/NOTAG] [/CLEAR] [/PREVIEW]",
      "       quibo --help | --version",
      "",
      "Counts the downloads in the board's DOWNLOAD.TXT, writes the download",
      "database and the HOT FILES bulletin, and tags every listed file in the",
      "conferences' DIR files with its download count.",
      "",
      "  /NEW      recreate the database from the whole download log",
      "  /DB       mark every database record whose file is found in a DIR file",
      "  /NOTAG    leave the author credit out of the bulletin's closing line",
      "  /CLEAR    strip the download tags and delete the database (asks first)",
      "  /PREVIEW  write nothing: print what the run would change (DIR file diffs,",
      "            the bulletin, the database records) after the plain log",
      "",
      "Environment: QUIBO_DRIVE_X maps DOS drive X: to a folder; RETRY_COUNT sets",
      "how often a shared file is tried. The whole manual: man quibo",
  };
}
