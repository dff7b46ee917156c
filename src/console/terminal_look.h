// Internal to the console: how the terminal frontend shows the cell array on
// the terminal it finds. Plain decisions, free of curses: which colours a
// terminal gets, how an attribute byte is shown with them, and whether the
// terminal is large enough for the screen at all.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

// Terminal colour numbers, in the order of the ANSI colours (the numbering of
// curses' COLOR_BLACK ... COLOR_WHITE); 8 to 15 are their bright forms.
constexpr short kAnsiBlack = 0;
constexpr short kAnsiRed = 1;
constexpr short kAnsiGreen = 2;
constexpr short kAnsiYellow = 3;
constexpr short kAnsiBlue = 4;
constexpr short kAnsiMagenta = 5;
constexpr short kAnsiCyan = 6;
constexpr short kAnsiWhite = 7;

// The ways the PC colours are shown:
//  - sixteen: every attribute has a colour pair of its own (pairs 1 to 128);
//  - eight: the 8 dark colours, a bright foreground as bold; the 64
//    combinations fit in pairs 0 to 63, pair 0 being grey on black;
//  - none: no colour; a bright foreground is bold, a background other than
//    black is reverse video.
enum class ColourScheme { kNone, kEight, kSixteen };

// The scheme for a colour terminal with `colours` colours and `pairs` colour
// pairs (curses' COLORS and COLOR_PAIRS; pair 0 counted): sixteen from 16
// colours and 129 pairs, eight from 8 colours and 64 pairs, otherwise none.
ColourScheme ChooseColourScheme(int colours, int pairs);

// True when the value of NO_COLOR (nullptr: not set) declines colour, so that
// every terminal gets the none scheme: any value but the empty one, as the
// NO_COLOR convention (no-color.org) has it.
bool NoColourWanted(const char* value);

// How one attribute byte is shown.
struct CellLook {
  // The colour pair: 0 is the terminal's pair 0, which curses paints white on
  // black (the only pair of the none scheme).
  short pair = 0;
  // The terminal colours of that pair.
  short foreground = kAnsiWhite;
  short background = kAnsiBlack;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// The look of `attribute` (background * 16 + foreground, bit 7 blink) in
// `scheme`. Attributes with the same look share their pair; attributes with
// different colours never do.
CellLook LookOfAttribute(uint8_t attribute, ColourScheme scheme);

// The look of a cell: the look of its attribute, except that without colour
// a full block (DBh, the progress bar's done cells) is never shown in reverse
// video, which would paint it as an empty cell.
CellLook LookOfCell(ScreenCell cell, ColourScheme scheme);

// True when a terminal of `columns` x `rows` cells shows the whole 80x25
// screen; a size of 0 or less (unknown) never does.
bool TerminalShowsScreen(int columns, int rows);

// The line that says why a terminal too small for the screen gets the plain
// log instead: "quibo: the terminal is 60x20, smaller than 80x25: plain output".
std::string SmallTerminalNote(int columns, int rows);
