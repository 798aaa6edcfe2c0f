#pragma once

#include <csignal>
#include <optional>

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

// Stops the process as the terminal stops a job that uses it from the background (`signal`:
// SIGTTIN for a read, SIGTTOU for a write), by the signal's default action or by the handler of
// whoever must put something back first, on the calling thread, even where the signal is held;
// returns once the process goes on. Where the stop never happens (an orphaned group), it returns
// at once. Async-signal-safe.
void stopHere(int signal);

// Who makes the stops for the terminal while it is set: the program's signal watcher, whose
// thread alone can tell whether a signal that logs out came meanwhile, which no stop may keep
// waiting (SignalWatcher).
class StopMaker {
public:
    // True once the process went on after the stop; false when the run ends instead, and none
    // was made.
    virtual bool makeStop(int signal) = 0;

protected:
    ~StopMaker() = default;
};
// Sets the maker, or none (nullptr); a stop being made by the one before is waited for.
void setStopMaker(StopMaker* maker);

// The stop a use of the terminal from the background asks for: made by the stop maker when one
// is set, else here. True once the process went on after it; false when the run ends instead,
// when nothing more need be read or held back.
bool stopForTheTerminal(int signal);

// For a write to `fd` from the calling thread, for as long as it lives: where `fd` is a terminal
// that stops output from the background and the process is there, the stop is made first (or the
// run ends, and the write goes out all the same). SIGTTOU is held meanwhile, so that the kernel
// never stops the process in the middle of the write, where its stop would come again at every
// continue, before the signal that came with that continue could be acted on.
class WritingToTheTerminal {
public:
    explicit WritingToTheTerminal(int fd);
    WritingToTheTerminal(const WritingToTheTerminal&) = delete;
    WritingToTheTerminal& operator=(const WritingToTheTerminal&) = delete;

private:
    std::optional<SignalHeld> held_;
};

}  // namespace tarnwick::job_control
