// Tones, the chime and display waits.
#include "console/console.h"
#include "console/console_state.h"
#include "host/clock.h"

void Sound(int hertz) {
  ConsoleRuntime& rt = Runtime();
  // A tone that starts while another sounds rings no second bell, so a chime
  // is one bell on the terminal.
  if (rt.sound_hz == 0 && hertz > 0) TerminalBell();
  rt.sound_hz = hertz > 0 ? hertz : 0;
}

void NoSound() {
  Runtime().sound_hz = 0;
}

int SoundFrequency() {
  return Runtime().sound_hz;
}

int ConsoleBellCount() {
  return Runtime().bells;
}

bool ConsoleDisplayWaits() {
  return Runtime().mode != ConsoleMode::kPlain;
}

void Delay(int ms) {
  if (!ConsoleDisplayWaits()) return;
  TerminalPresent(true);
  HostSleepMs(ms);
}

void Chime(int ms) {
  for (int hertz : {200, 400, 600, 800}) {
    Sound(hertz);
    Delay(ms);
  }
  NoSound();
}
