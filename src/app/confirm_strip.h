// The confirmation asked before /CLEAR strips the download tags.
#pragma once

// What the operator answered at the prompt.
enum class StripAnswer { kContinue, kWithout, kQuit };

// The answer a key gives: C, W or Q in either case; -1 (the end of the input)
// counts as Q. Any other key gives no answer (false).
bool StripAnswerForKey(int key, StripAnswer* answer);

// Saves the screen, sounds the alarm (three 1000 Hz tones of 305, 305 and
// 310 ms, then a chime of 60 ms tones), shows the warning and the prompt on
// rows 5 and 6, and waits for an answer; other keys are ignored.
//  - C: the screen comes back; RunConfig.StripCounts stays set.
//  - W: RunConfig.StripCounts is cleared; the screen comes back.
//  - Q (or the end of the input): DriverProgress.StripQuit is set so that nothing is
//    changed and the database file stays, the cursor is restored and the run
//    ends with exit code 0.
// The prompt lines and the answer also go to the concise log; in plain mode
// the answer is read from standard input and the alarm's waits are skipped.
void ConfirmStrip();
