// The console: an 80x25 screen of code-page-437 cells (the program's "video
// memory"), the text-mode screen kit the panels draw with, the console text
// channel, the keyboard, tones, and the frontends that show it all.
//
// The cell array is the truth: every operation here acts on it, and tests read
// characters and attributes from it. A frontend then shows the array:
//  - memory (the default, for tests): nothing leaves the process;
//  - terminal: ncursesw draws the array, throttled, and delivers keys;
//  - plain: nothing is drawn; the concise log goes to standard output.
// Rows and columns count from 1. Colours are the 16 PC text colours, +128 blink.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct ScreenCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
};

// The whole console state; one per process, reset by tests.
struct ScreenState {
  ScreenCell cells[kScreenRows][kScreenColumns];
  uint8_t text_attr = 0x07;  // TextAttr: background * 16 + foreground, bit 7 blink
  int window_left = 1, window_top = 1, window_right = kScreenColumns, window_bottom = kScreenRows;
  int cursor_column = 1, cursor_row = 1;  // absolute screen position
  int cursor_start = 6, cursor_end = 7;   // cursor shape; start 0x20 hides it
};

// The one screen of the process (defined in screen.cpp; use Screen()).
extern ScreenState g_console_screen;
inline ScreenState& Screen() {
  return g_console_screen;
}
// Blank screen, grey on black, whole-screen window, cursor at 1,1, shape 6-7;
// empties the key queue and the concise log, silences the tone and zeroes the
// bell count. Keeps the frontend mode and the output and input streams.
void ResetScreen();
// The cell at (column, row); a blank grey cell for a place off the screen.
ScreenCell CellAt(int column, int row);
// The characters of one row (80 bytes, code page 437), for tests and logs.
std::string RowText(int row);

// --- The program's own direct-video operations -----------------------------

// The version text: "QUIBO Ver " and the project version (QUIBO_VERSION_STRING,
// from the build), followed by the character E1h.
extern const std::string VersionText;
// The project version alone ("2.4"), for the texts of the Linux surface.
extern const std::string VersionNumber;
// The notice that follows VersionText in the banner: 56 characters beginning
// with a blank, so that the banner text is 70 characters long.
constexpr std::string_view kCopyrightNotice =
    " Copyright (c) The QUIBO developers - free, MIT licence.";
static_assert(kCopyrightNotice.size() == 56);
// `text` centred in 80 columns: shorter texts stand in a field of 80 blanks
// after (80 - length) div 2 blanks (an odd blank falls on the right); texts
// of 80 characters or more come back unchanged.
std::string CentredLine(std::string_view text);
// Writes `text` into the cells from (column, row) on with attribute
// background * 16 + foreground (low 8 bits); ignores the window; the cursor
// does not move. Text past column 80 continues on the next row; nothing is
// written past the last cell.
void WriteAt(int column, int row, std::string_view text, int foreground, int background);
void HideCursor();     // cursor shape 20h-20h: invisible
void RestoreCursor();  // cursor shape 6-7: the underline cursor
bool CursorVisible();  // false while the shape's start line has bit 5 (20h) set
// Four rising tones of `ms` each (200, 400, 600, 800 Hz), then silence.
void Chime(int ms);
// Clears the current window and writes the banner, white on blue, on row 25;
// background black; cursor to (1, 1) of the window.
void ShowHeader();

// --- The screen kit --------------------------------------------------------

void ClearScreen();                // current window, TextAttr; cursor to its top-left
void ClearToEndOfLine();           // from the cursor to the window's right edge
void GoToXY(int column, int row);  // relative to the current window
int WhereX();                      // relative to the current window
int WhereY();
// Sets the current window (screen coordinates, inclusive); the cursor goes to
// its top-left cell. Coordinates outside the screen or crossed are ignored.
void SetWindow(int left, int top, int right, int bottom);
// Foreground of TextAttr: below 16 as is; with any of bits 4-7 set, the low
// four bits plus blink (140 is blinking light red). Background kept.
void TextColor(int colour);
// Background of TextAttr := colour mod 8; foreground and blink kept.
void TextBackground(int colour);

// A saved rectangle of cells.
struct SavedArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  std::vector<ScreenCell> cells;  // row by row
};
// Copies the rectangle into *area, allocating it first when `allocate`.
// Answers false, copying nothing, when the memory is not available.
bool SaveScreenArea(int left, int top, int right, int bottom, bool allocate,
                    std::unique_ptr<SavedArea>* area);
// Copies *area back to the rectangle; then frees it when `release`.
void RestoreScreenArea(int left, int top, int right, int bottom, bool release,
                       std::unique_ptr<SavedArea>* area);
// Writes text from (row, column) of the current window with `attribute`;
// the cursor does not move. Text past the window's right edge is dropped; a
// place outside the window writes nothing.
void FastWrite(std::string_view text, int row, int column, uint8_t attribute);

// A framed window: border D5 B8 D4 BE CD B3 in the frame attribute, the header
// (cut to width - 2) centred on the top border in the header attribute.
struct FramedWindow {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool draw_frame = true, clear = true, save_covered = true;
  uint8_t window_attr = 0x07, frame_attr = 0x07, header_attr = 0x07;
  std::string header;
  std::unique_ptr<SavedArea> covered;
  // The window that was current before ShowWindow.
  int old_left = 1, old_top = 1, old_right = kScreenColumns, old_bottom = kScreenRows;
};
// Prepares a window; answers false when memory is short or the rectangle is
// off the screen, crossed, or (with a frame) has no interior.
bool MakeFramedWindow(std::unique_ptr<FramedWindow>* window, int left, int top, int right,
                      int bottom, bool draw_frame, bool clear, bool save_covered,
                      uint8_t window_attr, uint8_t frame_attr, uint8_t header_attr,
                      std::string_view header);
// Saves the covered area, draws frame and header, clears the interior in the
// window attribute, and makes the interior the current window with
// TextAttr = window attribute (each step as the window was made). Without a
// frame the whole rectangle is the interior.
void ShowWindow(FramedWindow* window);
// Frees the window; the screen it covered is not redrawn.
void DisposeWindow(std::unique_ptr<FramedWindow>* window);

// Keyboard. Keys queued by PushKey come first; then the terminal's keys.
// Once a stop signal has come (host/stop_signal.h), every check reads ESC, so
// the run stops where ESC would stop it; the first such reading logs one line
// naming the signal.
bool KeyPressed();
// The next key's character code (ESC is 27). Waits for one in terminal mode
// (Enter gives 13). In plain mode reads a byte from standard input; -1 at the
// end of input. In memory mode -1 when no key is queued. A stop signal during
// the wait ends it with ESC.
int ReadKey();
// True once a stop signal has come; the first answer logs one line naming it.
bool ConsoleStopRequested();
// Test seam and terminal frontend: queue a key.
void PushKey(int key);

// Tones (the terminal bell where a speaker is wanted) and display waits.
void Sound(int hertz);
void NoSound();
// The tone now sounding in Hz; 0 when silent.
int SoundFrequency();
// Bells rung (BEL on the text channel) since ResetScreen.
int ConsoleBellCount();
// Waits `ms` (a display wait: skipped in plain mode).
void Delay(int ms);
// True when display-only waits are kept (terminal and memory modes).
bool ConsoleDisplayWaits();

// --- The console text channel ----------------------------------------------

// Writes at the cursor in TextAttr, moving right and wrapping at the window's
// right edge; CR to the left edge; LF one row down, scrolling the window at its
// bottom; BS one cell left unless at the left edge; BEL sounds the bell and
// writes nothing. Before ConsoleTakeOver() the text also passes straight to
// standard output (in plain and terminal modes) as UTF-8.
void ConsoleWrite(std::string_view text);
// ConsoleWrite(text) followed by CR LF.
void ConsoleWriteLine(std::string_view text = {});
// The start of `text` that the text channel writes from the cursor on within
// its row of the current window, leaving `keep` cells for what follows and
// the window's last column free (a character there would move the cursor
// onto the next row): a path of any length shown in a screen field is cut for
// the display only and never wraps. A cursor outside the window counts from
// the window's left edge, where the channel would put it.
std::string_view FitOnRow(std::string_view text, int keep = 0);
// Adds one line (code page 437; trailing CR and LF dropped) to the concise
// log: printed at once as UTF-8 in plain mode and in terminal mode before
// ConsoleTakeOver, printed after the screen is given back in terminal mode,
// kept for tests in memory mode.
void ConsoleLog(std::string_view line);
// ConsoleWriteLine(line) and ConsoleLog(line): a message an operator reads.
// Where the text channel already reached standard output (before
// ConsoleTakeOver), the line is not printed a second time.
void ConsoleMessage(std::string_view line);
// ConsoleMessage(line), and the line also on standard error as
// "quibo: <line>" (UTF-8, leading blanks dropped), unless standard error
// leads to where the output goes: a failing night reaches cron's mail even
// when the output goes to a log file. Memory mode keeps the lines for tests
// (ConsoleErrorLines).
void ConsoleError(std::string_view line);
// The standard-error half of ConsoleError alone: for an error whose text the
// screen and the log show in another form (the run-time error box).
void ConsoleErrorNote(std::string_view line);
// Quiet log: from now on only the lines of ConsoleError and ConsoleLogKept
// are printed (all lines are still kept in the log). For --quiet.
void ConsoleSetQuiet(bool quiet);
// ConsoleLog of a line that is printed even in a quiet log.
void ConsoleLogKept(std::string_view line);
const std::vector<std::string>& ConsoleErrorLines();
// The concise log so far (code page 437 lines).
const std::vector<std::string>& ConsoleLogLines();

// --- Frontends and the end of the process ----------------------------------

enum class ConsoleMode { kMemory, kPlain, kTerminal };
// Chooses the frontend (the program calls it first thing; tests keep memory).
// A terminal that is shown is given back first; the new frontend starts
// before its takeover.
void ConsoleSetMode(ConsoleMode mode);
ConsoleMode ConsoleGetMode();
// Terminal mode when standard output is a terminal and TERM is not "dumb",
// otherwise plain.
ConsoleMode ConsoleDetectMode();
// Where plain and terminal modes write (nullptr: standard output) and where
// plain mode reads keys (nullptr: standard input). Test seams.
void ConsoleSetOutput(FILE* out);
void ConsoleSetInput(FILE* in);
// Start-up: from here on the frontend owns the display (terminal mode enters
// the full screen; when the terminal cannot be set up or is smaller than
// 80x25, plain mode is used).
void ConsoleTakeOver();
// True between ConsoleTakeOver and ConsoleShutdown.
bool ConsoleTakenOver();
// Draws the array now if the frontend shows one (otherwise throttled).
void ConsolePresent();
// Gives the terminal back as it was, then prints the concise log there
// (terminal mode); flushes standard output. Safe to call more than once.
void ConsoleShutdown();
// ConsoleShutdown, then the exit report (when one is set), then ends the
// process with `code`.
[[noreturn]] void ConsoleExit(int code);
// A report printed at the very end of the process: after the display is given
// back and the log printed, before the process ends. It gets the output
// stream and the exit code. nullptr: none (the default).
using ConsoleExitReport = void (*)(FILE* out, int code);
void ConsoleSetExitReport(ConsoleExitReport report);
// The last line of the concise log: made from the exit code when the process
// ends through ConsoleExit, before the log is printed. nullptr: none.
using ConsoleClosingLine = std::string (*)(int code);
void ConsoleSetClosingLine(ConsoleClosingLine closing);
// Test seam for harnesses that run the program's routines many times in one
// process: while a handler is set, ConsoleExit calls it with the code after
// ConsoleShutdown instead of ending the process. The handler must not return
// (it leaves by unwinding, e.g. with an exception of the harness's own); if
// it does, the process ends as usual. nullptr removes it.
using ConsoleExitHandler = void (*)(int code);
void ConsoleSetExitHandler(ConsoleExitHandler handler);

// Code page 437 to UTF-8, each character as its Unicode glyph (control codes
// 01h-1Fh as the PC shows them: 01h is U+263A and so on; 00h as a blank,
// 7Fh as U+2302).
std::string Cp437ToUtf8(std::string_view text);
