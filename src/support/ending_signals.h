#pragma once

#include <csignal>
#include <span>

namespace tarnwick {

// Catches, for as long as one lives, every signal whose default action ends the process: what
// must be put back before the process ends (a terminal's mode) is put back however it ends, by a
// kill, Ctrl-\, a timer, an abort or a crash, and the process then ends as that signal ends it,
// through whatever had the signal before (its default action, a sanitizer's report). A fault of
// the processor is left to happen again when its instruction runs again; any other signal is
// sent again. Once the program has said the status it ends with (process_ending::settle), a
// signal sent from outside the process no longer ends it: it ends with the status it said. A
// signal the process was started ignoring stays ignored, and one the process blocks (those a
// SignalWatcher takes) never reaches the catch.
//
// The handlers run on an alternate signal stack on the thread that made the catch and on the
// threads that ask for one (SignalStack), so that a stack that overflowed still puts things back.
// Catches nest: the first made sets the handlers, the last gone gives the signals back to what
// had them, unless the status is settled, when the handlers stay for the rest of the run.
// Make and destroy them on one thread at a time.
class EndingSignals {
public:
    // Runs on the thread the signal reached, before the signal ends the process: only
    // async-signal-safe calls. Nothing: the catch only holds the signals.
    using BeforeEnding = void (*)();

    explicit EndingSignals(BeforeEnding beforeEnding = nullptr);
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // Every signal a process may catch whose default action ends it, the real-time ones included.
    static std::span<const int> all();

private:
    int slot_ = -1;  // where its hook is kept for the handler
};

// The calling thread's alternate signal stack, for as long as the thread lives: one of its own
// when it has none (a sanitizer's, say).
void giveThisThreadASignalStack();

}  // namespace tarnwick
