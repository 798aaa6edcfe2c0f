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
// The program's last lines, from the settled status to its status line, as its writer writes them
// (files::writeWhole, told of its waits by these two): where they stand decides how a second of
// the signals that log out ends the run (SignalWatcher). The writer calls waitingToSay before it
// waits for room and goingOnSaying once it has room; neither returns once a second signal cut the
// lines short (the signal ends the process meanwhile). `said` once the status line is out, or
// when the program prints none.
void waitingToSay();
void goingOnSaying();
void said();
// For a second signal once the status is settled: true when it cuts the last lines short (they
// wait for room, or a write of them took longer than two seconds), so the run ends with status 1;
// false once they are out, so it ends with the settled status. While a write of them is under way
// it waits for that write: the line may be out and not yet known to be. Never in a signal
// handler, since it may wait: the signal watcher's thread calls it.
bool cutTheLastLinesShort();

struct ProcessEndingSeams {
    // A second signal waits for a write of the last lines that is under way.
    void (*waitingForAWrite)() = nullptr;
};
// `seams` (kept, not copied) until it is set again; nullptr for none, as outside tests.
void setProcessEndingSeams(const ProcessEndingSeams* seams);

// For a program whose end a signal took: waits a few seconds for that signal to end the process,
// then ends it as a shell reports an end by that signal (128 + the signal), so that nothing waits
// without a bound.
[[noreturn]] void awaitTheSignalsEnd();

}  // namespace tarnwick::process_ending
