// The frontends: which one shows the array, the passage of text to standard
// output, and the hand-back of the display at the end of the process.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/console_state.h"
#include "console/cp437.h"

namespace {

ConsoleRuntime g_runtime;
bool g_exit_hook_installed = false;
ConsoleExitReport g_exit_report = nullptr;
ConsoleClosingLine g_closing_line = nullptr;
// Called by ConsoleExit in place of ending the process (a test seam).
ConsoleExitHandler g_exit_handler = nullptr;

void ShutdownAtExit() {
  ConsoleShutdown();
}

void WriteOut(const std::string& bytes) {
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), OutputStream());
}

}  // namespace

ConsoleRuntime& Runtime() {
  return g_runtime;
}

FILE* OutputStream() {
  return g_runtime.out != nullptr ? g_runtime.out : stdout;
}

FILE* InputStream() {
  return g_runtime.in != nullptr ? g_runtime.in : stdin;
}

void ConsoleSetOutput(FILE* out) {
  g_runtime.out = out;
}

void ConsoleSetInput(FILE* in) {
  g_runtime.in = in;
}

bool ChannelPassesThrough() {
  return g_runtime.mode != ConsoleMode::kMemory && !g_runtime.taken_over;
}

void StreamChannelText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\r') {
      g_runtime.pending_cr = true;
      continue;
    }
    if (c == '\n') {
      out.push_back('\n');
      g_runtime.pending_cr = false;
      continue;
    }
    if (c == '\b') continue;
    if (g_runtime.pending_cr) {
      // Text after a lone CR would overwrite the line on a screen; in a log
      // it reads better on a line of its own.
      out.push_back('\n');
      g_runtime.pending_cr = false;
    }
    if (c == '\a') {
      out.push_back('\a');
    } else {
      AppendUtf8(Cp437Glyph(c), &out);
    }
  }
  WriteOut(out);
  std::fflush(OutputStream());
}

void PrintLogLine(std::string_view line) {
  WriteOut(Cp437ToUtf8(line) + "\n");
  std::fflush(OutputStream());
}

void ConsoleTick() {
  if (TerminalActive()) TerminalTick();
}

void ConsoleSetMode(ConsoleMode mode) {
  if (TerminalActive()) ConsoleShutdown();
  g_runtime.mode = mode;
  g_runtime.taken_over = false;
  g_runtime.pending_cr = false;
}

ConsoleMode ConsoleGetMode() {
  return g_runtime.mode;
}

ConsoleMode ConsoleDetectMode() {
  const char* term = std::getenv("TERM");
  if (isatty(STDOUT_FILENO) && term != nullptr && term[0] != '\0' &&
      std::strcmp(term, "dumb") != 0) {
    return ConsoleMode::kTerminal;
  }
  return ConsoleMode::kPlain;
}

void ConsoleTakeOver() {
  if (g_runtime.taken_over) return;
  if (g_runtime.pending_cr) WriteOut("\n");
  g_runtime.pending_cr = false;
  std::fflush(OutputStream());
  if (g_runtime.mode == ConsoleMode::kTerminal) {
    if (!g_exit_hook_installed) {
      // A process that ends without ConsoleExit still gets its terminal back.
      std::atexit(ShutdownAtExit);
      g_exit_hook_installed = true;
    }
    if (!TerminalStart()) g_runtime.mode = ConsoleMode::kPlain;
  }
  g_runtime.taken_over = true;
}

bool ConsoleTakenOver() {
  return g_runtime.taken_over;
}

void ConsolePresent() {
  TerminalPresent(true);
}

void ConsoleShutdown() {
  if (TerminalActive()) {
    TerminalPresent(true);
    TerminalStop();
  }
  g_runtime.taken_over = false;
  if (g_runtime.mode != ConsoleMode::kMemory) {
    while (g_runtime.log_shown < g_runtime.log.size()) {
      PrintLogLine(g_runtime.log[g_runtime.log_shown++]);
    }
  }
  std::fflush(OutputStream());
}

void ConsoleSetExitReport(ConsoleExitReport report) {
  g_exit_report = report;
}

void ConsoleSetExitHandler(ConsoleExitHandler handler) {
  g_exit_handler = handler;
}

void ConsoleSetClosingLine(ConsoleClosingLine closing) {
  g_closing_line = closing;
}

void ConsoleExit(int code) {
  if (const ConsoleClosingLine closing = g_closing_line) {
    g_closing_line = nullptr;  // one closing line, whatever it calls
    ConsoleLogKept(closing(code));
  }
  ConsoleShutdown();
  if (const ConsoleExitReport report = g_exit_report) {
    g_exit_report = nullptr;  // printed once, whatever it calls
    report(OutputStream(), code);
  }
  std::fflush(nullptr);
  if (g_exit_handler != nullptr) g_exit_handler(code);
  std::exit(code);
}
