/*
 * Calls the reset of each piece of run-wide state one after another: faults, the stop signal, the
 * passes, the records, the overlay, the layout and the file layer. It then puts the memory and
 * clock seams back and sets the console to memory mode, with null output, input, exit report and
 * closing line, and a cleared screen. The exit handler is never touched here.
 */
#include "support/run_reset.h"

#include "bbs/board_layout.h"
#include "bbs/caller_log.h"
#include "console/console.h"
#include "counting/count_store.h"
#include "counting/database.h"
#include "counting/disk_files.h"
#include "counting/download_pass.h"
#include "dirfiles/dir_rewrite.h"
#include "fileio/dos_file.h"
#include "host/clock.h"
#include "host/host_fault.h"
#include "host/memory.h"
#include "host/preview_overlay.h"
#include "host/stop_signal.h"
#include "run/run_state.h"

void ResetRunWideState() {
  HostResetFaults();
  ResetStopSignal();
  // The passes close their files first, while the overlay that may hold
  // them still exists.
  ResetDirPass();
  ResetDatabase();
  ResetCallerLog();
  PreviewOverlayReset();
  ResetCountStore();
  ResetDiskFiles();
  ResetDownloadPass();
  ResetRunState();
  ResetBoardLayout();
  ResetFileLayer();
  // Passing -1 here is what puts the memory seam back on the system's figure.
  HostFakeMemoryAvailable(-1);
  HostUseRealClock();
  ConsoleSetMode(ConsoleMode::kMemory);
  ConsoleSetOutput(nullptr);
  ConsoleSetInput(nullptr);
  ConsoleSetExitReport(nullptr);
  ConsoleSetClosingLine(nullptr);
  ResetScreen();
}
