// How many threads the program may count with.
#pragma once

// The threads the download pass counts its log with: QUIBO_THREADS when it is
// "1" or "2" (then *chosen is true), otherwise 2 when the process may run on
// two processors or more (its affinity mask), else 1.
int HostCountingThreads(bool* chosen);
