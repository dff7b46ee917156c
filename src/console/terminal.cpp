// The terminal frontend: ncursesw draws the cell array and delivers keys.
//
// Drawing is throttled: the array is compared with the last frame at most
// about 30 times a second (and at once before a wait, a key read and the
// end), so the panels may update the array per line at no terminal cost.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/console.h"
#include "console/console_state.h"
#include "console/cp437.h"
#include "console/terminal_look.h"
#include "host/stop_signal.h"

namespace {

// The throttles read the coarse monotonic clock: it costs a few nanoseconds
// (no system call), and its few milliseconds of resolution are plenty for a
// frame time of 33 ms. The panels tick it after nearly every screen write.
int64_t CoarseNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

constexpr int64_t kFrameTimeNs = 33'000'000;
constexpr int64_t kKeyPollTimeNs = 10'000'000;
constexpr int kEscDelayMs = 25;
constexpr int kWaitSliceMs = 50;

struct TerminalState {
  bool active = false;
  SCREEN* screen = nullptr;
  FILE* tty_in = nullptr;  // opened when standard input is not the terminal
  bool utf8 = false;
  ColourScheme colours = ColourScheme::kNone;
  ScreenState drawn;  // the array as last drawn
  bool full_redraw = true;
  int cursor_visibility = -1;  // as last set with curs_set
  int64_t last_frame = 0;      // CoarseNowNs of the last frame
  int64_t last_poll = 0;       // CoarseNowNs of the last look for keys
};

TerminalState g_term;

// Read by the signal handler: curses is up and the terminal must be given back.
volatile std::sig_atomic_t g_curses_up = 0;

// Run by the handler of a second stop signal, just before the process ends.
void GiveBackTerminalNow() {
  if (g_curses_up) {
    g_curses_up = 0;
    endwin();
  }
}

// The terminal colour numbers of terminal_look.h are curses' own.
static_assert(kAnsiBlack == COLOR_BLACK && kAnsiRed == COLOR_RED && kAnsiGreen == COLOR_GREEN &&
              kAnsiYellow == COLOR_YELLOW && kAnsiBlue == COLOR_BLUE &&
              kAnsiMagenta == COLOR_MAGENTA && kAnsiCyan == COLOR_CYAN &&
              kAnsiWhite == COLOR_WHITE);

// Chooses the colour scheme and defines its pairs. Pair 0 is left as curses
// has it: painted white on black (no use_default_colors), the grey on black
// of the eight-colour scheme. With NO_COLOR colour is never started, so no
// colour sequence reaches the terminal.
void SetUpColours() {
  g_term.colours = ColourScheme::kNone;
  if (NoColourWanted(std::getenv("NO_COLOR"))) return;
  if (!has_colors() || start_color() == ERR) return;
  g_term.colours = ChooseColourScheme(COLORS, COLOR_PAIRS);
  if (g_term.colours == ColourScheme::kNone) return;
  for (int attribute = 0; attribute < 128; ++attribute) {
    const CellLook look = LookOfAttribute(static_cast<uint8_t>(attribute), g_term.colours);
    if (look.pair != 0) init_pair(look.pair, look.foreground, look.background);
  }
}

// The curses attributes and colour pair that show a cell.
void CellLookOf(ScreenCell cell, attr_t* attrs, short* pair) {
  const CellLook look = LookOfCell(cell, g_term.colours);
  *attrs = A_NORMAL;
  if (look.blink) *attrs |= A_BLINK;
  if (look.bold) *attrs |= A_BOLD;
  if (look.reverse) *attrs |= A_REVERSE;
  *pair = look.pair;
}

void DrawCell(int row, int column, ScreenCell cell) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  CellLookOf(cell, &attrs, &pair);
  if (g_term.utf8) {
    wchar_t text[2] = {static_cast<wchar_t>(Cp437Glyph(cell.character)), L'\0'};
    cchar_t shown;
    setcchar(&shown, text, attrs, pair, nullptr);
    mvadd_wch(row, column, &shown);
  } else {
    const chtype shown =
        static_cast<chtype>(static_cast<unsigned char>(Cp437Ascii(cell.character)));
    mvaddch(row, column, shown | attrs | COLOR_PAIR(pair));
  }
}

// A curses key as the PC keyboard would give it; -1 for keys the program has
// no use for.
int TranslateKey(int ch) {
  if (ch == KEY_RESIZE) {
    g_term.full_redraw = true;
    return -1;
  }
  if (ch == KEY_ENTER || ch == '\n') return 13;
  if (ch == KEY_BACKSPACE) return 8;
  if (ch >= 0 && ch < 256) return ch;
  return -1;
}

void QueueKey(int ch) {
  const int key = TranslateKey(ch);
  if (key >= 0) Runtime().keys.push_back(key);
}

// A positive whole number from the environment variable `name`; 0 otherwise.
int SizeFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || text[0] == '\0') return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value > 0 && value < 100000 ? static_cast<int>(value) : 0;
}

// The size curses will find for the terminal on `fd`, learnt without
// starting curses (which would switch the screen): the window size the
// terminal reports, overridden by LINES and COLUMNS as curses lets them.
// False when the terminal reports none and no variable gives it.
bool WindowSize(int fd, int* columns, int* rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0) {
    *columns = size.ws_col;
    *rows = size.ws_row;
  } else {
    *columns = *rows = 0;
  }
  if (const int from_env = SizeFromEnvironment("COLUMNS")) *columns = from_env;
  if (const int from_env = SizeFromEnvironment("LINES")) *rows = from_env;
  return *columns > 0 && *rows > 0;
}

// Gives the terminal back when curses is up and lets go of what
// TerminalStart took: the curses screen, the terminal opened for keys, the
// last stop action.
void ReleaseTerminal() {
  if (g_curses_up) {
    g_curses_up = 0;
    endwin();
  }
  if (g_term.screen != nullptr) delscreen(g_term.screen);
  g_term.screen = nullptr;
  if (g_term.tty_in != nullptr) std::fclose(g_term.tty_in);
  g_term.tty_in = nullptr;
  SetLastStopAction(nullptr);
}

// Says on standard error that the terminal is too small for the screen.
void NoteSmallTerminal(int columns, int rows) {
  std::fprintf(stderr, "%s\n", SmallTerminalNote(columns, rows).c_str());
  std::fflush(stderr);
}

}  // namespace

bool TerminalActive() {
  return g_term.active;
}

bool TerminalStart() {
  if (g_term.active) return true;
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  g_term.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

  // A terminal too small for the 80x25 screen would show part of it, the
  // abort hint cut off: the run gets the plain log instead. The size is
  // checked again once curses is up, for a terminal that reported none.
  int columns = 0;
  int rows = 0;
  if (WindowSize(STDOUT_FILENO, &columns, &rows) && !TerminalShowsScreen(columns, rows)) {
    NoteSmallTerminal(columns, rows);
    return false;
  }

  FILE* in = stdin;
  if (!isatty(STDIN_FILENO)) {
    g_term.tty_in = std::fopen("/dev/tty", "r");
    if (g_term.tty_in == nullptr) return false;
    in = g_term.tty_in;
  }
  // Installed before curses starts, so curses leaves these signals to us; a
  // first one is a stop request that the run acts on as on ESC.
  InstallStopSignals();
  SetLastStopAction(GiveBackTerminalNow);
  g_term.screen = newterm(nullptr, stdout, in);
  if (g_term.screen == nullptr) {
    ReleaseTerminal();
    return false;
  }
  set_term(g_term.screen);
  g_curses_up = 1;
  if (!TerminalShowsScreen(COLS, LINES)) {
    columns = COLS;
    rows = LINES;
    ReleaseTerminal();
    NoteSmallTerminal(columns, rows);
    return false;
  }
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(kEscDelayMs);
  SetUpColours();
  g_term.active = true;
  g_term.full_redraw = true;
  g_term.cursor_visibility = -1;
  TerminalPresent(true);
  return true;
}

void TerminalStop() {
  if (!g_term.active) return;
  g_term.active = false;
  ReleaseTerminal();
}

void TerminalPresent(bool now) {
  if (!g_term.active) return;
  const int64_t t = CoarseNowNs();
  if (!now && t - g_term.last_frame < kFrameTimeNs) return;
  g_term.last_frame = t;

  const ScreenState& s = Screen();
  const bool cursor_moved = s.cursor_column != g_term.drawn.cursor_column ||
                            s.cursor_row != g_term.drawn.cursor_row ||
                            s.cursor_start != g_term.drawn.cursor_start;
  const bool cells_changed = std::memcmp(s.cells, g_term.drawn.cells, sizeof s.cells) != 0;
  if (!g_term.full_redraw && !cells_changed && !cursor_moved) return;

  if (g_term.full_redraw) werase(stdscr);
  const int rows = LINES < kScreenRows ? LINES : kScreenRows;
  const int columns = COLS < kScreenColumns ? COLS : kScreenColumns;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const ScreenCell cell = s.cells[r][c];
      const ScreenCell old = g_term.drawn.cells[r][c];
      if (g_term.full_redraw || cell.character != old.character ||
          cell.attribute != old.attribute) {
        DrawCell(r, c, cell);
      }
    }
  }
  const int visibility = CursorVisible() ? 1 : 0;
  if (visibility != g_term.cursor_visibility) {
    curs_set(visibility);
    g_term.cursor_visibility = visibility;
  }
  if (s.cursor_row - 1 < rows && s.cursor_column - 1 < columns) {
    move(s.cursor_row - 1, s.cursor_column - 1);
  }
  refresh();
  g_term.drawn = s;
  g_term.full_redraw = false;
}

void TerminalTick() {
  if (!g_term.active) return;
  if (CoarseNowNs() - g_term.last_frame >= kFrameTimeNs) TerminalPresent(false);
}

void TerminalPollKeys(bool now) {
  if (!g_term.active) return;
  const int64_t t = CoarseNowNs();
  if (!now && t - g_term.last_poll < kKeyPollTimeNs) return;
  g_term.last_poll = t;
  for (int ch = getch(); ch != ERR; ch = getch()) QueueKey(ch);
}

int TerminalWaitKey() {
  ConsoleRuntime& rt = Runtime();
  TerminalPresent(true);
  wtimeout(stdscr, kWaitSliceMs);
  while (rt.keys.empty() && g_term.active && StopSignal() == 0) {
    const int ch = getch();
    if (ch != ERR) QueueKey(ch);
    TerminalPresent(g_term.full_redraw);
  }
  if (g_term.active) nodelay(stdscr, TRUE);
  if (rt.keys.empty()) return -1;
  const int key = rt.keys.front();
  rt.keys.pop_front();
  return key;
}

void TerminalBell() {
  if (g_term.active) beep();
}
