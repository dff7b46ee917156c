#include "console/terminal_look.h"

namespace {

constexpr uint8_t kFullBlock = 0xDB;

// The PC colours 0 to 7 (black, blue, green, cyan, red, magenta, brown, light
// grey) as terminal colours.
constexpr short kAnsiOfPc[8] = {kAnsiBlack, kAnsiBlue,    kAnsiGreen,  kAnsiCyan,
                                kAnsiRed,   kAnsiMagenta, kAnsiYellow, kAnsiWhite};

// The eight-colour pair of a dark foreground on a background: bg * 8 + fg,
// except that grey on black, the screen's usual text, takes pair 0 (which
// curses paints white on black and which no terminal lets us redefine), and
// black on black takes the number 7 that grey on black leaves free.
short EightColourPair(int foreground, int background) {
  const int index = background * 8 + foreground;
  if (index == 7) return 0;
  if (index == 0) return 7;
  return static_cast<short>(index);
}

}  // namespace

ColourScheme ChooseColourScheme(int colours, int pairs) {
  if (colours >= 16 && pairs >= 129) return ColourScheme::kSixteen;
  if (colours >= 8 && pairs >= 64) return ColourScheme::kEight;
  return ColourScheme::kNone;
}

bool NoColourWanted(const char* value) {
  return value != nullptr && value[0] != '\0';
}

CellLook LookOfAttribute(uint8_t attribute, ColourScheme scheme) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  const bool bright = (fg & 8) != 0;
  CellLook look;
  look.blink = (attribute & 0x80) != 0;
  switch (scheme) {
    case ColourScheme::kSixteen:
      look.pair = static_cast<short>(1 + bg * 16 + fg);
      look.foreground = static_cast<short>(kAnsiOfPc[fg & 7] + (bright ? 8 : 0));
      look.background = kAnsiOfPc[bg];
      break;
    case ColourScheme::kEight:
      look.pair = EightColourPair(fg & 7, bg);
      look.foreground = kAnsiOfPc[fg & 7];
      look.background = kAnsiOfPc[bg];
      look.bold = bright;
      break;
    case ColourScheme::kNone:
      look.bold = bright;
      look.reverse = bg != 0;
      break;
  }
  return look;
}

CellLook LookOfCell(ScreenCell cell, ColourScheme scheme) {
  CellLook look = LookOfAttribute(cell.attribute, scheme);
  if (cell.character == kFullBlock) look.reverse = false;
  return look;
}

bool TerminalShowsScreen(int columns, int rows) {
  return columns >= kScreenColumns && rows >= kScreenRows;
}

std::string SmallTerminalNote(int columns, int rows) {
  return "quibo: the terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
         ", smaller than " + std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) +
         ": plain output";
}
