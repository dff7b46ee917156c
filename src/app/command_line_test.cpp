#include "app/command_line.h"

#include <gtest/gtest.h>

#include "run/run_state.h"

namespace {

// What one command line gives: the kind, the path and the settings, as a
// string of the flags set ("db new notag clear preview plain quiet", those
// that are set, in that order), and the notes.
struct LineCase {
  std::vector<std::string> args;
  CommandLineKind kind;
  std::string config_path;
  std::string flags;
  std::vector<std::string> ignored;
  std::string bad_option;
};

std::string FlagsSet() {
  const RunConfiguration& c = RunConfig;
  std::string flags;
  const std::pair<bool, const char*> all[] = {
      {c.MarkFoundRecords, "db"}, {c.RecreateDatabase, "new"}, {c.OmitCredit, "notag"},
      {c.StripCounts, "clear"},   {c.Preview, "preview"},      {c.PlainLog, "plain"},
      {c.Quiet, "quiet"}};
  for (const auto& [set, name] : all) {
    if (set) flags += (flags.empty() ? "" : " ") + std::string(name);
  }
  return flags;
}

TEST(CommandLineTest, OptionsSwitchesAndThePath) {
  const std::string long_path = "/srv/bbs/" + std::string(60, 'x') + "/QUIBO.CFG";
  const LineCase cases[] = {
      {{}, CommandLineKind::kNoConfig, "", "", {}, ""},
      {{"q.cfg"}, CommandLineKind::kRun, "q.cfg", "", {}, ""},
      // "/" switches match after upper-casing; the first argument is the path
      // and a switch too.
      {{"q.cfg", "/new", "/db"}, CommandLineKind::kRun, "q.cfg", "db new", {}, ""},
      {{"q.cfg", "/NoTag", "/CLEAR"}, CommandLineKind::kRun, "q.cfg", "notag clear", {}, ""},
      {{"/Preview", "/NEW"}, CommandLineKind::kRun, "/Preview", "new preview", {}, ""},
      // A switch mistyped, or any other word, is named as ignored.
      {{"q.cfg", "/PREVEW", "NEW", "/DBX"},
       CommandLineKind::kRun,
       "q.cfg",
       "",
       {"/PREVEW", "NEW", "/DBX"},
       ""},
      // The path whole, its trailing blanks dropped.
      {{long_path + "  "}, CommandLineKind::kRun, long_path, "", {}, ""},
      // Options, anywhere on the line.
      {{"-n", "q.cfg"}, CommandLineKind::kRun, "q.cfg", "preview", {}, ""},
      {{"q.cfg", "--dry-run", "--plain"}, CommandLineKind::kRun, "q.cfg", "preview plain", {}, ""},
      {{"q.cfg", "-q"}, CommandLineKind::kRun, "q.cfg", "quiet", {}, ""},
      {{"-nq", "q.cfg"}, CommandLineKind::kRun, "q.cfg", "preview quiet", {}, ""},
      {{"q.cfg", "--help"}, CommandLineKind::kHelp, "q.cfg", "", {}, ""},
      {{"-h"}, CommandLineKind::kHelp, "", "", {}, ""},
      {{"--version", "/new"}, CommandLineKind::kVersion, "/new", "new", {}, ""},
      {{"q.cfg", "-V"}, CommandLineKind::kVersion, "q.cfg", "", {}, ""},
      // An unknown option is a usage error, whatever else the line holds.
      {{"q.cfg", "--dryrun"}, CommandLineKind::kUsageError, "q.cfg", "", {}, "--dryrun"},
      {{"--help", "-x"}, CommandLineKind::kUsageError, "", "", {}, "-x"},
      {{"q.cfg", "-nz", "-y"}, CommandLineKind::kUsageError, "q.cfg", "preview", {}, "-nz"},
      {{"-new", "q.cfg"}, CommandLineKind::kUsageError, "q.cfg", "preview", {}, "-new"},
      // After "--" nothing is an option: a path may start with "-".
      {{"--", "-odd.cfg", "/db"}, CommandLineKind::kRun, "-odd.cfg", "db", {}, ""},
      // A lone "-" is no option either.
      {{"-"}, CommandLineKind::kRun, "-", "", {}, ""},
  };
  for (const LineCase& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    ResetRunState();
    CommandLineNotes notes;
    EXPECT_EQ(ReadCommandLine(c.args, &notes), c.kind);
    EXPECT_EQ(RunConfig.ConfigPath, c.config_path);
    EXPECT_EQ(FlagsSet(), c.flags);
    EXPECT_EQ(notes.ignored, c.ignored);
    EXPECT_EQ(notes.bad_option, c.bad_option);
    EXPECT_FALSE(RunConfig.UpdateDatabase);
  }
  ResetRunState();
}

// --export FORMAT CONFIG: the format as the next argument or after "=", the
// path, and nothing after it; the options that shape only a run's log are
// allowed. Help and version still win; a wrong format is a usage error even
// then.
TEST(CommandLineTest, ExportAndItsUsageErrors) {
  struct ExportCase {
    std::vector<std::string> args;
    CommandLineKind kind;
    ExportFormat format;
    std::string problem;
  };
  const ExportFormat none = ExportFormat::kNone;
  const ExportFormat csv = ExportFormat::kCsv;
  const ExportFormat json = ExportFormat::kJson;
  const CommandLineKind usage = CommandLineKind::kUsageError;
  const ExportCase cases[] = {
      {{"--export", "csv", "q.cfg"}, CommandLineKind::kExport, csv, ""},
      {{"q.cfg", "--export", "json"}, CommandLineKind::kExport, json, ""},
      {{"--export=csv", "q.cfg"}, CommandLineKind::kExport, csv, ""},
      {{"--export=json", "q.cfg", "--export", "csv"}, CommandLineKind::kExport, csv, ""},
      {{"--plain", "-q", "-n", "--export", "csv", "q.cfg"}, CommandLineKind::kExport, csv, ""},
      {{"--export", "csv", "--", "-q.cfg"}, CommandLineKind::kExport, csv, ""},
      {{"--export", "csv", "q.cfg", "--help"}, CommandLineKind::kHelp, none, ""},
      // A format other than csv or json, or none.
      {{"--export", "xml", "q.cfg"}, usage, none, "unknown export format 'xml': csv or json"},
      {{"--export", "CSV", "q.cfg"}, usage, none, "unknown export format 'CSV': csv or json"},
      {{"--export=", "q.cfg"}, usage, none, "unknown export format '': csv or json"},
      {{"--export", "q.cfg"}, usage, none, "unknown export format 'q.cfg': csv or json"},
      {{"q.cfg", "--export"}, usage, none, "--export needs a format: csv or json"},
      {{"--export", "xml", "--help"}, usage, none, "unknown export format 'xml': csv or json"},
      // The first problem on the line is the one named.
      {{"-x", "--export", "xml"}, usage, none, "unknown option '-x'"},
      {{"--export", "xml", "-x"}, usage, none, "unknown export format 'xml': csv or json"},
      // No configuration file, or anything after it.
      {{"--export", "json"}, usage, none, "--export needs a configuration file"},
      {{"--export", "csv", "q.cfg", "/NEW"},
       usage,
       none,
       "--export takes no argument after the configuration file: /NEW"},
      {{"--export", "csv", "q.cfg", "extra"},
       usage,
       none,
       "--export takes no argument after the configuration file: extra"},
      // Without --export the problem texts are those of a run.
      {{"q.cfg", "--exports"}, usage, none, "unknown option '--exports'"},
      {{"q.cfg"}, CommandLineKind::kRun, none, ""},
  };
  for (const ExportCase& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    ResetRunState();
    CommandLineNotes notes;
    EXPECT_EQ(ReadCommandLine(c.args, &notes), c.kind);
    EXPECT_EQ(notes.export_format, c.format);
    EXPECT_EQ(notes.problem, c.problem);
  }
  ResetRunState();
}

}  // namespace
