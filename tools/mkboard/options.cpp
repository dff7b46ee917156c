/*
 * Turns the command-line words into a BoardOptions value, or into a help or error result.
 * ParseOptions works in two passes. The first splits "--flag=value" forms, checks each flag name,
 * takes values from the next word where needed, and notes the last --size. The second copies the
 * chosen SizePreset into the options, then applies every collected flag in the order given,
 * checking each value with ParseInteger, ParseSeed or a fixed set of words. Any bad flag or value
 * stops parsing with a one-line message from Failure, and UsageText holds the text shown for
 * --help.
 */
#include "mkboard/options.h"

#include <cctype>
#include <climits>

namespace {

// One row of board sizes for --size; ParseOptions copies every field into BoardOptions before any
// explicit flag can override it. min_download is text because that option is written out as given.
struct SizePreset {
  const char* name;
  int conferences;
  int dirs;
  int64_t listings;
  int64_t log_lines;
  int64_t names;
  int folders;
  const char* min_download;
};

// The names must stay distinct and match the --size error message and UsageText, which repeats
// these numbers; the lookup keeps the matching row, and "demo" is the default.
const SizePreset kPresets[] = {
    {"small", 2, 3, 40, 200, 40, 2, "3"},
    {"demo", 3, 8, 400, 4000, 380, 3, "5"},
    {"bench", 3, 37, 50000, 1000000, 50000, 3, "25"},
};

// Flags that take a value, and the ones that do not.
const char* const kValueFlags[] = {
    "--out",          "--seed",        "--size",        "--paths", "--conferences",
    "--dirs",         "--listings",    "--log-lines",   "--names", "--folders",
    "--order",        "--record-size", "--config-date", "--baks",  "--callerlog",
    "--min-download", "--min-dlcount", "--userstring",  "--pipe",  "--today",
    "--recent-days",  "--recent-top",
};

// A linear scan of kValueFlags; a name that is neither here nor one of the three switches
// ParseOptions checks first is reported as unknown.
bool IsValueFlag(const std::string& flag) {
  for (const char* known : kValueFlags) {
    if (flag == known) return true;
  }
  return false;
}

// Reads a decimal integer (an optional "-" then digits) within lo .. hi.
bool ParseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t* value) {
  // Accepts only an optional leading "-" followed by digits, so "+5", " 5", "5x", "" and a lone
  // "-" all fail. The range test comes after the sign, so with lo -999 the text "-12" gives -12,
  // and "-0" passes as 0.
  if (text.empty() || text.size() > 19) return false;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    i = 1;
    if (text.size() == 1) return false;
  }
  int64_t result = 0;
  for (; i < text.size(); ++i) {
    if (!isdigit(static_cast<unsigned char>(text[i]))) return false;
    result = result * 10 + (text[i] - '0');
  }
  if (negative) result = -result;
  if (result < lo || result > hi) return false;
  *value = result;
  return true;
}

// Digits only, no sign. The 128-bit accumulator cannot overflow on 20 digits, so the final compare
// decides: 18446744073709551615 is accepted and 18446744073709551616 is rejected. The seed is
// written only on success.
bool ParseSeed(const std::string& text, uint64_t* seed) {
  if (text.empty() || text.size() > 20) return false;
  unsigned __int128 result = 0;
  for (char c : text) {
    if (!isdigit(static_cast<unsigned char>(c))) return false;
    result = result * 10 + static_cast<unsigned>(c - '0');
  }
  if (result > UINT64_MAX) return false;
  *seed = static_cast<uint64_t>(result);
  return true;
}

// Takes its argument by value and uppercases the copy byte by byte; the cast to unsigned char
// keeps bytes above 127 from reaching toupper as negative values.
std::string UpperText(std::string text) {
  for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return text;
}

// The flag values as given, before presets and overrides are combined.
struct RawFlag {
  // The flag name with any "=value" part removed; value is empty for the three switches.
  std::string name;
  std::string value;
};

// Builds an error result whose options stay at the BoardOptions defaults.
ParseResult Failure(const std::string& error) {
  ParseResult result;
  result.status = ParseStatus::kError;
  result.error = error;
  return result;
}

}  // namespace

// The preset is applied only after the whole list is read, so the order of --size among other
// flags does not matter: "--dirs 5 --size small" still gives 5 DIR files. When one flag is given
// twice, the later wins, because each assignment overwrites the earlier.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  std::vector<RawFlag> flags;
  std::string size_name = "demo";
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool has_value = false;
    // Only words that begin with "--" are split, at their first "=". "--userstring=a=b" gives name
    // "--userstring" and value "a=b", while "-h=x" stays whole and is rejected as unknown.
    const size_t equals = name.find('=');
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      has_value = true;
    }
    // Help wins as soon as it is met: "--help --bogus" prints help, but "--bogus --help" fails on
    // the unknown word first. "--help=x" also counts as help.
    if (name == "--help" || name == "-h") {
      ParseResult help;
      help.status = ParseStatus::kHelp;
      return help;
    }
    // These three take no value, so "--html=1" is an error and a following word is never consumed.
    if (name == "--long-lines" || name == "--recent-blt" || name == "--html") {
      if (has_value) return Failure(name + " takes no value");
      flags.push_back({name, ""});
      continue;
    }
    // The message quotes the word as typed, including any "=value" part.
    if (!IsValueFlag(name)) return Failure("unknown argument '" + args[i] + "'");
    if (!has_value) {
      // The next word is taken whatever it looks like, so "--out --seed" sets the folder to
      // "--seed".
      if (i + 1 >= args.size()) return Failure(name + " needs a value");
      value = args[++i];
    }
    // Only the name is kept here; it is checked against kPresets after the loop, so the last
    // --size given is the one used.
    if (name == "--size") size_name = value;
    flags.push_back({name, value});
  }

  const SizePreset* preset = nullptr;
  for (const SizePreset& candidate : kPresets) {
    if (size_name == candidate.name) preset = &candidate;
  }
  // Names compare exactly, so "Demo" or "SMALL" is rejected.
  if (preset == nullptr) return Failure("--size must be demo, small or bench");

  ParseResult result;
  result.status = ParseStatus::kRun;
  BoardOptions& o = result.options;
  o.size_name = preset->name;
  o.conferences = preset->conferences;
  o.dirs = preset->dirs;
  o.listings = preset->listings;
  o.log_lines = preset->log_lines;
  o.names = preset->names;
  o.folders = preset->folders;
  o.min_download = preset->min_download;
  // The real date, unless a --today flag replaces it in the loop below.
  o.today = LocalToday();

  // Second pass: each flag overwrites what the preset or an earlier flag set. A failure returns at
  // once and discards the partial options.
  for (const RawFlag& flag : flags) {
    const std::string& v = flag.value;
    int64_t number = 0;
    if (flag.name == "--out") {
      if (v.empty()) return Failure("--out needs a folder");
      o.out_dir = v;
    } else if (flag.name == "--seed") {
      if (!ParseSeed(v, &o.seed)) return Failure("--seed must be a whole number 0 or more");
    } else if (flag.name == "--size") {
      // Applied above.
    } else if (flag.name == "--paths") {
      if (v == "linux") {
        o.paths = PathStyle::kLinux;
      } else if (v == "dos") {
        o.paths = PathStyle::kDos;
      } else {
        return Failure("--paths must be linux or dos");
      }
    } else if (flag.name == "--conferences") {
      if (!ParseInteger(v, 1, 20, &number)) return Failure("--conferences must be 1 to 20");
      // The range checks keep every narrowing cast in this loop within int, so each cast keeps its
      // value.
      o.conferences = static_cast<int>(number);
    } else if (flag.name == "--dirs") {
      if (!ParseInteger(v, 0, 2000, &number)) return Failure("--dirs must be 0 to 2000");
      o.dirs = static_cast<int>(number);
    } else if (flag.name == "--listings") {
      if (!ParseInteger(v, 0, 5000000, &number)) {
        return Failure("--listings must be 0 to 5000000");
      }
      o.listings = number;
    } else if (flag.name == "--log-lines") {
      if (!ParseInteger(v, 0, 50000000, &number)) {
        return Failure("--log-lines must be 0 to 50000000");
      }
      o.log_lines = number;
    } else if (flag.name == "--names") {
      // At least one name is required, unlike --listings and --log-lines, which accept 0.
      if (!ParseInteger(v, 1, 1000000, &number)) return Failure("--names must be 1 to 1000000");
      o.names = number;
    } else if (flag.name == "--folders") {
      if (!ParseInteger(v, 1, 50, &number)) return Failure("--folders must be 1 to 50");
      o.folders = static_cast<int>(number);
    } else if (flag.name == "--order") {
      if (v == "random") {
        o.sorted_log = false;
      } else if (v == "sorted") {
        o.sorted_log = true;
      } else {
        return Failure("--order must be random or sorted");
      }
    } else if (flag.name == "--long-lines") {
      o.long_lines = true;
    } else if (flag.name == "--recent-blt") {
      o.recent_blt = true;
    } else if (flag.name == "--html") {
      o.html = true;
    } else if (flag.name == "--recent-days") {
      if (!ParseInteger(v, 1, 3650, &number)) return Failure("--recent-days must be 1 to 3650");
      o.recent_days = static_cast<int>(number);
    } else if (flag.name == "--recent-top") {
      if (!ParseInteger(v, 1, 100000, &number)) return Failure("--recent-top must be 1 to 100000");
      o.recent_top = static_cast<int>(number);
    } else if (flag.name == "--record-size") {
      // The lower limit comes from the record layout named in the message; 548 is the default.
      if (!ParseInteger(v, 515, 65535, &number)) {
        return Failure("--record-size must be 515 to 65535 (the last field ends at byte 515)");
      }
      o.record_size = static_cast<int>(number);
    } else if (flag.name == "--config-date") {
      if (v == "yesterday") {
        o.config_date = ConfigDate::kYesterday;
      } else if (v == "today") {
        o.config_date = ConfigDate::kToday;
      } else if (v == "keep") {
        o.config_date = ConfigDate::kKeep;
      } else {
        return Failure("--config-date must be yesterday, today or keep");
      }
    } else if (flag.name == "--baks") {
      // A word is 1 to 10 letters and is stored in capitals, so "yes" becomes "YES" and "Y3S" is
      // rejected.
      bool word = !v.empty() && v.size() <= 10;
      for (char c : v) word = word && isalpha(static_cast<unsigned char>(c));
      if (!word) return Failure("--baks must be a word of letters (YES or NO)");
      o.baks = UpperText(v);
    } else if (flag.name == "--callerlog") {
      if (v == "yes") {
        o.caller_log = true;
      } else if (v == "no") {
        o.caller_log = false;
      } else {
        return Failure("--callerlog must be yes or no");
      }
    } else if (flag.name == "--min-download") {
      // ParseInteger reads "-0" as 0, but the value is written as typed, so a leading "-" is
      // refused separately.
      if (!ParseInteger(v, 0, 9999, &number) || v[0] == '-') {
        return Failure("--min-download must be 0 to 9999");
      }
      // The text itself is kept, leading zeros included: "007" is stored as "007", not 7.
      o.min_download = v;
    } else if (flag.name == "--min-dlcount") {
      if (!ParseInteger(v, 0, 32767, &number)) return Failure("--min-dlcount must be 0 to 32767");
      o.min_dlcount = static_cast<int>(number);
    } else if (flag.name == "--userstring") {
      // The value shares an 80-character configuration line with its keyword,
      // and a ";" would start a comment there.
      if (v.empty() || v.size() > 69) return Failure("--userstring must be 1 to 69 characters");
      if (v.find(';') != std::string::npos) return Failure("--userstring cannot contain ';'");
      if (v.front() == ' ' || v.back() == ' ') {
        return Failure("--userstring cannot start or end with a blank");
      }
      // has_user_string is set only here, so a USERSTRING line appears only when this flag is
      // given.
      o.has_user_string = true;
      o.user_string = v;
    } else if (flag.name == "--pipe") {
      // Negative values are allowed here, unlike the other numeric flags.
      if (!ParseInteger(v, -999, 999, &number)) return Failure("--pipe must be -999 to 999");
      o.pipe = static_cast<int>(number);
    } else if (flag.name == "--today") {
      // ParseIsoDate fills o.today itself; the year test adds a lower bound of its own.
      if (!ParseIsoDate(v, &o.today) || o.today.year < 1995) {
        return Failure("--today must be a date YYYY-MM-DD from 1995 to 2099");
      }
    }
  }
  // This is checked after all flags, so any bad value is reported before a missing --out.
  if (o.out_dir.empty()) return Failure("--out DIR is required");
  return result;
}

// Returns one fixed text. Its preset numbers and ranges repeat kPresets and the checks in
// ParseOptions, so a change there needs the same change here.
std::string UsageText() {
  return "Usage: mkboard --out DIR [options]\n"
         "\n"
         "Writes a complete PCBoard board with QUIBO's configuration into DIR (created when\n"
         "missing), the same bytes for the same seed and options. The last line printed is\n"
         "the command that runs quibo on the new board.\n"
         "\n"
         "Options (a value may also be given as --flag=value):\n"
         "  --out DIR               the folder to write into (required)\n"
         "  --seed N                random seed (default 1)\n"
         "  --size demo|small|bench preset sizes (default demo):\n"
         "                            small: 2 conferences, 3 DIR files, 40 listings,\n"
         "                                   200 log lines, 40 files in 2 folders\n"
         "                            demo:  3 conferences, 8 DIR files, 400 listings,\n"
         "                                   4000 log lines, 380 files in 3 folders\n"
         "                            bench: 3 conferences, 37 DIR files, 50000 listings,\n"
         "                                   1000000 log lines, 50000 files in 3 folders\n"
         "                          every conference also has its upload DIR file\n"
         "  --paths linux|dos       paths in the board's files (default linux):\n"
         "                            linux: absolute paths into DIR, of any length; where\n"
         "                              a field of the conference record (28 characters for\n"
         "                              the upload DIR file, 32 for the directory list) or of\n"
         "                              DIR.LST (30) is too narrow for one, it holds the path\n"
         "                              relative to DIR, the configuration file's folder\n"
         "                            dos: paths on drive C: (C:\\PCB\\...) with DIR standing\n"
         "                              for C:\\; writes DIR/board.env with QUIBO_DRIVE_C\n"
         "  --conferences N         conferences 0 .. N-1 (1 to 20)\n"
         "  --dirs N                DIR files in the directory lists, in all conferences\n"
         "  --listings N            file listings in all DIR files\n"
         "  --log-lines N           lines of DOWNLOAD.TXT\n"
         "  --names N               distinct files in the download folders\n"
         "  --folders N             download folders (FILES1, FILES2, ...)\n"
         "  --order random|sorted   order of file names in DOWNLOAD.TXT (default random)\n"
         "  --long-lines            add a few DIR lines over 100 and log lines over 80\n"
         "                          characters\n"
         "  --record-size R         conference record size (default 548, 515 to 65535)\n"
         "  --config-date yesterday|today|keep\n"
         "                          modification date of QUIBO.CFG (default yesterday)\n"
         "  --baks WORD             BAKS value (default NO)\n"
         "  --callerlog yes|no      write the CALLERLOG keyword (default yes)\n"
         "  --min-download N        MIN_DOWNLOAD value (preset: 3, 5 or 25)\n"
         "  --min-dlcount N         MIN_DLCOUNT value (default 1)\n"
         "  --userstring TEXT       write a USERSTRING line (1 to 69 characters, no ';')\n"
         "  --pipe N                PIPE value (default 32)\n"
         "  --today YYYY-MM-DD      take this day as today (default: the real date), for\n"
         "                          boards that must not change from one day to the next\n"
         "  --recent-days N         write a RECENT_DAYS line (1 to 3650)\n"
         "  --recent-top N          write a RECENT_TOP line (1 to 100000)\n"
         "  --recent-blt            write RECENT_BLT for the recent bulletin GEN/RECENT\n"
         "  --html                  write HTML for the web page GEN/DOWNLOADS.HTM\n"
         "  --help                  this text\n"
         "\n"
         "Files (in DIR, or in DIR/PCB for --paths dos): QUIBO.CFG (stamped yesterday by\n"
         "default), PCBOARD.DAT, CNAMES.@@@, QUIBO.DB (empty), GEN/DIRHEAD (included by the\n"
         "DIR headers), MAIN/DOWNLOAD.TXT, MAIN/CALLER, and per conference MAIN or CONFn with\n"
         "DIR.LST, DIR1, DIR2, ... and UPLOAD. The download folders FILES1, FILES2, ... lie\n"
         "in DIR (C:\\ for --paths dos, where some host folders differ in letter case).\n"
         "\n"
         "Exit codes: 0 written, 1 a file could not be written, 2 bad arguments or a path\n"
         "that does not fit its field.\n";
}
