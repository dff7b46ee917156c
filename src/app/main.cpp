// QUIBO: download counts for PCBoard bulletin boards.
#include "app/driver.h"
#include "console/console.h"
#include "host/phase_times.h"

int main(int argc, char** argv) {
  HostStartPhases();
  ConsoleSetMode(ConsoleDetectMode());
  QuiboMain(argc, argv);
}
