#pragma once

#include <csignal>
#include <span>

namespace tarnwick {

// What one owner must put back before a signal ends the process (a terminal's mode), and take
// again when the signal turned out not to end it. Both run on the thread the signal reached, and
// may make only async-signal-safe calls.
struct EndingHook {
    // `forGood`: the process ends now, by the signal's default action or by the program's own
    // forced end. Otherwise a handler that had the signal before the catch takes it now; it may
    // end the process (a sanitizer's report), return (a profiler's tick), or hand the signal to
    // its default action (a crash reporter's way), when the call for good follows at once.
    void (*beforeEnding)(bool forGood) = nullptr;
    // That earlier handler returned, and kept the signal from ending the process: it goes on.
    void (*afterReturn)() = nullptr;
};

// Catches, for as long as one lives, every signal whose default action ends the process: what
// must be put back before the process ends (a terminal's mode) is put back however it ends, by a
// kill, Ctrl-\, a timer, an abort or a crash, and the process then ends as that signal ends it.
// A fault of the processor is left to happen again when its instruction runs again; any other
// signal is sent again. A signal that a handler had before the catch is that handler's: the hooks
// put back what they must, the handler runs, and when it returns the process goes on as if the
// signal had never come, its end unclaimed (process_ending::claimForSignal), unless it gave the
// signal to its default action meanwhile (set the default and raised it again, or left a fault to
// come again, as a crash reporter does; or it asked to be reset and raised it): the end that
// follows is an end for good, with nothing taken again in between. An abort of the process's own
// is an end for good before that handler runs, whatever it does: abort() raises SIGABRT again by
// its default action once the handler returns. Once the program has
// said the status it ends with (process_ending::settle), a signal sent from outside that would
// end the process ends it with that status instead; what the process does to itself (a fault, an
// abort) still ends it by its signal. A signal the process was started ignoring stays ignored,
// and one the process blocks (those a SignalWatcher takes) never reaches the catch.
//
// The handlers run on an alternate signal stack on every thread that has one
// (giveThisThreadASignalStack: the thread that makes the catch gets one), so that a stack that
// overflowed still puts things back. Catches nest: the first made sets the handlers, the last
// gone gives the signals back to what had them, unless the status is settled, when the handlers
// stay until the process is gone. Make and destroy them on one thread at a time.
class EndingSignals {
public:
    // `hook` (kept, not copied: it must outlive the catch) runs before every end while this
    // lives. A few hooks fit at once; one more is refused with std::length_error.
    explicit EndingSignals(const EndingHook* hook = nullptr);
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // Every signal a process may catch whose default action ends it, the real-time ones included.
    static std::span<const int> all();

private:
    int slot_ = -1;  // where its hook is kept for the handler
};

// Ends the process now with `status`, after every hook has put back what it must: the one way
// the program ends itself where it stands (a second Ctrl-C, a signal after the status was said).
// Async-signal-safe.
[[noreturn]] void endNow(int status);

// Whether the signal is one a fault of the processor comes as (it may also be sent by a kill).
bool isProcessorFaultSignal(int signal);

// Whether the action ignores its signal.
bool isIgnored(const struct sigaction& action);

// The calling thread's alternate signal stack, for as long as the thread lives: one of its own
// when it has none (a sanitizer's, say). Every thread the program starts takes one first.
void giveThisThreadASignalStack();

}  // namespace tarnwick
