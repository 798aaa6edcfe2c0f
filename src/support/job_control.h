#pragma once

#include <csignal>
#include <functional>

namespace tarnwick::job_control {

// Whether the process's group is the terminal's foreground one, where it may read and set the
// terminal; also true when the terminal is not the process's controlling one (no job control
// works on it then). Async-signal-safe.
bool inTheForegroundOf(int terminal);

// Whether the process's group is orphaned, as the kernel judges it for job control: none of its
// members has a parent in another group of the same session, so no shell can continue it, and a
// stop for the terminal never comes there (a read from the background fails with EIO instead).
// Read off /proc; where it cannot be read, orphaned, so that nothing waits for a stop that may
// never come.
bool processGroupIsOrphaned();

// Whether a write to the terminal would stop the process now, were SIGTTOU not held: the terminal
// stops output from the background (TOSTOP), and the process is there, in a group a shell can
// continue.
bool writeWouldStop(int terminal);

// Stops the process as the terminal stops a job that uses it from the background: `signal` is
// SIGTTIN for a read, SIGTTOU for a write. By the signal's default action or by the handler of
// whoever must put something back first, on the calling thread, even where the signal is
// blocked; returns once the process goes on. Where the stop never happens (an orphaned group), it
// returns at once. Always true: the process went on.
bool stopForTheTerminal(int signal);

// Whether the signal (SIGTTIN, SIGTTOU) stops the process as its action stands on the calling
// thread: neither ignored nor held there. One that is makes the terminal fail a read from the
// background (EIO) and let a write through instead, and no stop is made for it.
bool stops(int signal);

// Holds the signal on the calling thread for as long as it lives, as it was before then after.
// Async-signal-safe.
class SignalHeld {
public:
    explicit SignalHeld(int signal);
    ~SignalHeld();
    SignalHeld(const SignalHeld&) = delete;
    SignalHeld& operator=(const SignalHeld&) = delete;

private:
    sigset_t before_;
};

// What makes such a stop in a program, or says that the run ends instead, when nothing more need
// be read or held back: true once the process went on after the stop, false when the run ends.
// SignalWatcher::stopForTheTerminal in the program; stopForTheTerminal above where no signal
// logs out.
using StopForTheTerminal = std::function<bool(int signal)>;

}  // namespace tarnwick::job_control
