// QUIBO: download counts for PCBoard bulletin boards.
#include "console/console.h"
#include "app/driver.h"

int main(int argc, char** argv) {
  ConsoleSetMode(ConsoleDetectMode());
  QuiboMain(argc, argv);
}
