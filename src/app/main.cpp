// QUIBO: download counts for PCBoard bulletin boards.
#include "app/driver.h"
#include "console/console.h"

int main(int argc, char** argv) {
  ConsoleSetMode(ConsoleDetectMode());
  QuiboMain(argc, argv);
}
