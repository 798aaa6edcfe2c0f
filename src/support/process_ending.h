#pragma once

#include <optional>

namespace tarnwick::process_ending {

// How the process ends is decided once, by whichever comes first: a signal that ends it where it
// stands (a second Ctrl-C, Ctrl-\, a kill from another process), or the program's own end with
// the status it then says it ends with. Whichever comes second gives way: a signal that would end
// the process once the status was said ends it with that status instead (endNow, in ending_signals.h),
// and a program whose end a signal took says no status and lets that signal end it.
// Everything here is async-signal-safe and may be called from any thread.

// True when `signal` may end the process (no status said yet, or a signal already took the end);
// the first such call takes the end for its signal.
bool claimForSignal(int signal);
// True when the program's end is its own, with `status` (0 to 255); false when a signal took it
// first. Settled once: a later call changes nothing and answers as the first did.
bool settle(int status);
// The program's own end failed after it was settled (the status line it said could not be
// written): from now on it ends with `status` (0 to 255), a signal that would end the process too.
// False when the end is not the program's own (not settled, or a signal took it).
bool amend(int status);
// The status the program said it ends with, once settled.
std::optional<int> settledStatus();
// What the program printed of its end (its status line) is out, or it prints none. Until then a
// second of the signals that log out still ends the run as a second signal does (SignalWatcher).
void said();
bool statusSaid();
// For a program whose end a signal took: waits a few seconds for that signal to end the process,
// then ends it as a shell reports an end by that signal (128 + the signal), so that nothing waits
// without a bound.
[[noreturn]] void awaitTheSignalsEnd();

}  // namespace tarnwick::process_ending
