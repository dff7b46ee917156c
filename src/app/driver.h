// The program's main routine: start-up, the conference loop, and the end.
#pragma once

// Runs QUIBO with the arguments of main() and ends the process through
// EndRun (or exits 0 after --help and --version).
[[noreturn]] void QuiboMain(int argc, char** argv);
