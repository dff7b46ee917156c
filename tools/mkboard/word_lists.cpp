/*
 * Makes the board's random names and texts from fixed word lists: file names, sizes, descriptions
 * and extra description lines, caller and board names, conference names and directory topics.
 * Every routine draws through PickText and the other Rng helpers in a fixed order, so a seed gives
 * the same words everywhere. CutAtWord trims a text that is too long at a blank, and
 * MakeDescription, MakeMoreLine and DirectoryTopic rely on it for their widths.
 */
#include "mkboard/word_lists.h"

#include <vector>

namespace {

// Stems of file names; MakeFileName adds digits and letters and cuts the result to 8 characters.
const std::vector<std::string> kStems = {
    "PKZ",   "ARJ",    "LHA",   "DOOM",    "QMODEM", "TELIX",  "WOLF",   "DSZ",   "VPIC",
    "CSHOW", "SCAN",   "TDRAW", "NEWS",    "GAME",   "UTIL",   "DISK",   "MENU",  "BBS",
    "FONT",  "SOUND",  "MOD",   "GIFV",    "HAM",    "ASTRO",  "CHESS",  "TETRA", "EDIT",
    "COPY",  "BACKUP", "TREE",  "SORT",    "CALC",   "TAX",    "WP",     "DB",    "QEDIT",
    "4DOS",  "386MAX", "DESQ",  "OS2",     "WIN",    "VGA",    "SVGA",   "MIDI",  "SB",
    "ADLIB", "RIP",    "ANSI",  "DOOR",    "LORD",   "TW",     "MAIL",   "QWK",   "FIDO",
    "NODE",  "LIST",   "PCB",   "FRONT",   "BINK",   "ZMODEM", "KERMIT", "PAK",   "ZOO",
    "SHEZ",  "FV",     "THD",   "AVSCAN",  "FPROT",  "TBAV",   "NAV",    "PICEM", "PAINT",
    "STAR",  "MOON",   "MAZE",  "MINE",    "CARD",   "POKER",  "GOLF",   "RACE",  "TANK",
    "SPACE", "DUKE",   "KEEN",  "HERETIC", "RAPTOR", "JAZZ",   "ONE",    "CRAFT", "GALAX",
    "CHK",   "DEFRAG", "CACHE", "RAM",     "PRINT",  "LABEL",  "CHECK",  "BOOK",  "RECIPE",
    "BIBLE", "WORD",   "SPELL", "TYPE",    "MATH",   "KIDS",   "ABC",    "MAP",   "ATLAS"};

// Repeats weight the draw: ZIP is 6 of the 22 entries, so about 27% of names with an extension end
// in .ZIP.
const std::vector<std::string> kExtensions = {
    "ZIP", "ZIP", "ZIP", "ZIP", "ZIP", "ZIP", "EXE", "EXE", "ARJ", "ARJ", "LZH",
    "TXT", "GIF", "ARC", "ZOO", "COM", "DOC", "PAK", "RAR", "JPG", "MOD", "QWK"};

const std::vector<std::string> kAdjectives = {
    "Fast",     "Tiny",    "Shareware", "Freeware",    "Powerful",      "Simple",  "Full featured",
    "Colorful", "Classic", "Improved",  "Menu driven", "Public domain", "Handy",   "Complete",
    "Small",    "Popular", "Excellent", "Easy to use", "Professional",  "Resident"};

const std::vector<std::string> kNouns = {"file manager",      "disk cache",
                                         "text editor",       "archiver",
                                         "terminal program",  "BBS door game",
                                         "font collection",   "GIF viewer",
                                         "virus scanner",     "offline mail reader",
                                         "spreadsheet",       "tax program",
                                         "chess game",        "screen saver",
                                         "MOD player",        "printer utility",
                                         "hard disk utility", "backup program",
                                         "calculator",        "address book",
                                         "checkbook manager", "star map",
                                         "ham radio logger",  "maze game",
                                         "adventure game",    "DOS shell",
                                         "batch enhancer",    "arcade game",
                                         "paint program",     "clip art set",
                                         "typing tutor",      "recipe database",
                                         "label printer",     "memory manager",
                                         "directory lister",  "front end mailer"};

const std::vector<std::string> kTargets = {"DOS",      "Windows 3.1",   "OS/2",    "VGA",
                                           "EGA/VGA",  "Sound Blaster", "PCBoard", "Wildcat!",
                                           "networks", "286/386",       "laptops", "DESQview",
                                           "kids",     "beginners",     "sysops",  "students"};

const std::vector<std::string> kFeatures = {
    "with mouse support", "registered version", "source included",   "requires 640K",
    "updated docs",       "bug fixes",          "new levels",        "256 colors",
    "for Hayes modems",   "now faster",         "with online help",  "supports long menus",
    "multi-node aware",   "with sample files",  "English and German"};

const std::vector<std::string> kMoreLines = {"Requires VGA and 2MB RAM.",
                                             "Uploaded by the author.",
                                             "Shareware - $15 to register.",
                                             "Includes C source code.",
                                             "Fixes bugs of the last version.",
                                             "Runs under DOS 3.3 or later.",
                                             "See README.1ST before use.",
                                             "Works with Sound Blaster and AdLib.",
                                             "Crippled until registered.",
                                             "Latest release from the author.",
                                             "Great for beginners!",
                                             "Needs a hard disk.",
                                             "Windows 3.1 only.",
                                             "Includes sample data files.",
                                             "Highly recommended by our sysop.",
                                             "Two disks in one archive.",
                                             "Ported from the Amiga.",
                                             "Tested on 286 and 386 machines.",
                                             "No registration nag screens.",
                                             "Version history included.",
                                             "Install with INSTALL.BAT.",
                                             "Mouse optional.",
                                             "Supports EMS and XMS memory.",
                                             "Author: Bob Miller, Ohio."};

const std::vector<std::string> kFirstNames = {
    "JANE",   "JOHN",  "MARY",   "ROBERT",  "LINDA", "MICHAEL", "SUSAN", "DAVID",
    "KAREN",  "JAMES", "NANCY",  "WILLIAM", "LISA",  "RICHARD", "BETTY", "THOMAS",
    "DONNA",  "STEVE", "SANDRA", "PAUL",    "CAROL", "MARK",    "RUTH",  "GEORGE",
    "SHARON", "KEVIN", "HELEN",  "BRIAN",   "LAURA", "GARY",    "EMILY", "FRANK"};

const std::vector<std::string> kLastNames = {
    "DOE",    "SMITH",  "JOHNSON", "WILLIAMS", "BROWN",    "JONES",   "MILLER", "DAVIS",
    "WILSON", "MOORE",  "TAYLOR",  "ANDERSON", "THOMAS",   "JACKSON", "WHITE",  "HARRIS",
    "MARTIN", "GARCIA", "CLARK",   "LEWIS",    "ROBINSON", "WALKER",  "YOUNG",  "ALLEN",
    "KING",   "WRIGHT", "SCOTT",   "GREEN",    "BAKER",    "ADAMS",   "NELSON", "HILL"};

const std::vector<std::string> kBoardFirst = {
    "Silicon", "Midnight", "Lost", "Electric", "Blue",  "Iron",    "Crystal", "Data",
    "Thunder", "Pixel",    "Dark", "Rusty",    "Night", "Quantum", "Cyber",   "Copper"};

const std::vector<std::string> kBoardSecond = {
    "Swamp",  "Express", "Tower", "Harbor",   "Lagoon",   "Outpost",  "Attic",    "Basement",
    "Garden", "Station", "Vault", "Pipeline", "Junction", "Frontier", "Exchange", "Depot"};

// Conference names by number; ConferenceName falls back to a numbered name past the end of the
// list.
const std::vector<std::string> kConferenceNames = {
    "Main Board", "Programming", "Games",     "Utilities",  "Graphics", "Ham Radio", "Music",
    "Windows",    "OS/2",        "Amiga",     "Text Files", "Business", "Education", "Science",
    "Sysops",     "Fidonet",     "Help Desk", "Local Chat", "Trading",  "Archives"};

// Directory topics by index; DirectoryTopic cycles through them and numbers each later round.
const std::vector<std::string> kTopics = {"Archivers & Compression",
                                          "Communications & Terminals",
                                          "BBS Utilities & Doors",
                                          "Games - Arcade & Action",
                                          "Games - Adventure",
                                          "Graphics & Viewers",
                                          "Sound & Music",
                                          "Disk & File Utilities",
                                          "Programming - C & Pascal",
                                          "Windows 3.x Programs",
                                          "OS/2 Programs",
                                          "Text Files & Magazines",
                                          "Business & Finance",
                                          "Education & Science",
                                          "Ham Radio",
                                          "Virus Scanners",
                                          "Printer Utilities",
                                          "Fonts",
                                          "Home & Hobby",
                                          "Editors & Word Processing"};

// Returns a copy, so a caller may change the text without touching the list.
std::string Pick(Rng* rng, const std::vector<std::string>& list) {
  return PickText(rng, list);
}

}  // namespace

// Cuts at the last blank at or before width, unless that blank lies in the first half; then it
// cuts hard at width. Trailing blanks and commas are removed. "Fast file manager, bug fixes" at
// width 20 cuts at the blank at 18 and drops the comma, giving "Fast file manager".
std::string CutAtWord(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  size_t cut = text.rfind(' ', width);
  if (cut == std::string::npos || cut < width / 2) cut = width;
  std::string result = text.substr(0, cut);
  while (!result.empty() && (result.back() == ' ' || result.back() == ',')) result.pop_back();
  return result;
}

// "SB" with no digits is under 3 characters and always gains a letter, such as "SBQ"; "HERETIC"
// with three digits reaches 10 characters and is cut to 8.
std::string MakeFileName(Rng* rng) {
  std::string stem = Pick(rng, kStems);
  const int digits = static_cast<int>(RandRange(rng, 0, 3));
  for (int i = 0; i < digits; ++i) stem += static_cast<char>('0' + RandBelow(rng, 10));
  if (Chance(rng, 15)) stem += static_cast<char>('A' + RandBelow(rng, 26));
  if (stem.size() < 3 || Chance(rng, 20)) stem += static_cast<char>('A' + RandBelow(rng, 26));
  if (stem.size() > 8) stem.resize(8);
  // Rarely (0.3%) the first character becomes '_' or '-', and 0.5% of names get no extension.
  if (Chance(rng, 0.3)) stem[0] = Chance(rng, 50) ? '_' : '-';
  if (Chance(rng, 0.5)) return stem;  // no extension, e.g. README
  return stem + "." + Pick(rng, kExtensions);
}

// The range depends on the text after the first dot. Text files, documents and files with no
// extension are smallest; archives are largest and reach up to 25000000 bytes in 5% of draws.
int64_t MakeFileSize(Rng* rng, const std::string& name) {
  const size_t dot = name.find('.');
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  int64_t lo = 2000;
  int64_t hi = 1500000;
  if (ext == "TXT" || ext == "DOC" || ext.empty()) {
    lo = 300;
    hi = 90000;
  } else if (ext == "COM") {
    lo = 900;
    hi = 60000;
  } else if (ext == "GIF" || ext == "JPG") {
    lo = 5000;
    hi = 600000;
  } else if (ext == "ZIP" || ext == "ARJ" || ext == "RAR") {
    lo = 8000;
    hi = Chance(rng, 5) ? 25000000 : 3000000;
  }
  // Spread sizes evenly over their orders of magnitude.
  double value = static_cast<double>(lo);
  // The result is lo times ratio to the power u, so sizes are even on a log scale: each of u's
  // first 20 binary digits multiplies in ratio to the power 2^-k. For a text file the ratio is
  // 300, and u = 0.5 gives one factor, sqrt(300) ≈ 17.32, and a size of 5196.
  const double ratio = static_cast<double>(hi) / static_cast<double>(lo);
  double factor = 1.0;
  const double u = RandUnit(rng);
  // factor = ratio ^ u without <cmath>'s pow rounding differences between
  // libraries: repeated square roots give the same bits everywhere.
  double root = ratio;
  double weight = 0.5;
  double remaining = u;
  for (int i = 0; i < 20; ++i) {
    root = __builtin_sqrt(root);
    if (remaining >= weight) {
      factor *= root;
      remaining -= weight;
    }
    weight *= 0.5;
  }
  value *= factor;
  // The cast truncates, so sizes lie from lo up to just under hi.
  return static_cast<int64_t>(value);
}

// Tries up to eight texts from three templates and returns the first that fits width; only when
// all eight are too long is the last one cut at a word.
std::string MakeDescription(Rng* rng, size_t width) {
  std::string text;
  // A few tries for a text that fits whole; cut at a word only as a last resort.
  for (int attempt = 0; attempt < 8; ++attempt) {
    switch (RandBelow(rng, 3)) {
      // The words are drawn last to first, one statement each, so that
      // every compiler makes the same boards from one seed.
      case 0: {
        const std::string target = Pick(rng, kTargets);
        const std::string noun = Pick(rng, kNouns);
        const std::string adjective = Pick(rng, kAdjectives);
        text = adjective + " " + noun + " for " + target;
        break;
      }
      case 1: {
        const std::string feature = Pick(rng, kFeatures);
        const std::string noun = Pick(rng, kNouns);
        const std::string adjective = Pick(rng, kAdjectives);
        text = adjective + " " + noun + ", " + feature;
        break;
      }
      default: {
        const std::string feature = Pick(rng, kFeatures);
        const int64_t patch = RandRange(rng, 0, 9);
        const int64_t minor = RandRange(rng, 0, 9);
        const int64_t major = RandRange(rng, 1, 6);
        const std::string noun = Pick(rng, kNouns);
        // The digits make a version such as v3.07: major 3, minor 0 and patch 7, with no dot
        // between minor and patch.
        text = noun + " v" + std::to_string(major) + "." + std::to_string(minor) +
               std::to_string(patch) + " - " + feature;
        // Capitalizes an ASCII lowercase first letter; nouns that already start with a capital,
        // such as "GIF viewer", stay as they are.
        text[0] = static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 32 : text[0]);
        break;
      }
    }
    if (text.size() <= width) return text;
  }
  return CutAtWord(text, width);
}

// In 25% of draws a feature is added, capitalized and ended with a period, but only if the whole
// line still fits. CutAtWord then handles a base line that is itself wider than width.
std::string MakeMoreLine(Rng* rng, size_t width) {
  std::string text = Pick(rng, kMoreLines);
  if (Chance(rng, 25)) {
    std::string feature = Pick(rng, kFeatures);
    feature[0] =
        static_cast<char>(feature[0] >= 'a' && feature[0] <= 'z' ? feature[0] - 32 : feature[0]);
    if (text.size() + 1 + feature.size() + 1 <= width) text += " " + feature + ".";
  }
  return CutAtWord(text, width);
}

// Names are drawn last to first (see MakeDescription).
std::string MakeCallerName(Rng* rng) {
  // The last name is drawn before the first; the result is the first name, a blank, then the last
  // name.
  const std::string last = Pick(rng, kLastNames);
  const std::string first = Pick(rng, kFirstNames);
  return first + " " + last;
}

// The second word is drawn first; the result has the form "The <first> <second> BBS".
std::string MakeBoardName(Rng* rng) {
  const std::string second = Pick(rng, kBoardSecond);
  const std::string first = Pick(rng, kBoardFirst);
  return "The " + first + " " + second + " BBS";
}

// Numbers 0 to 19 have list names; any other number, negative ones included, gives "Conference "
// and the number, such as "Conference 20".
std::string ConferenceName(int number) {
  if (number >= 0 && static_cast<size_t>(number) < kConferenceNames.size()) {
    return kConferenceNames[static_cast<size_t>(number)];
  }
  return "Conference " + std::to_string(number);
}

// With 20 topics, index 23 is topic 3 of round 1 and gives "Games - Arcade & Action (2)"; the
// first round has no suffix. Later rounds cut the topic to 29 characters at a word before adding
// the suffix.
std::string DirectoryTopic(int index) {
  const size_t count = kTopics.size();
  const size_t i = static_cast<size_t>(index) % count;
  const size_t round = static_cast<size_t>(index) / count;
  if (round == 0) return kTopics[i];
  return CutAtWord(kTopics[i], 29) + " (" + std::to_string(round + 1) + ")";
}
