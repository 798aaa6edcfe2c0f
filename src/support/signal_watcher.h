#pragma once

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "support/job_control.h"
#include "support/run_loop.h"

namespace tarnwick {

// Turns the signals that ask the process to end (SIGINT, SIGTERM, SIGHUP) into work on the main
// loop, so that the application ends as it does on a logout instead of dying where it stands.
//
// Make it on the main thread before any other thread starts: it blocks the signals there, every
// thread started later inherits the block, and one watcher thread receives them all. The first
// signal posts `onSignal` to the loop (and calls `interrupt` on the watcher thread, for whatever
// keeps the loop from turning, such as a modal alert waiting for an answer). A second signal,
// while the process is ending, ends it at once with status 1 (endNow: what must be put back even
// then, such as a terminal's mode, is put back first), until the status line of the first is
// out (process_ending::said). Once the program has settled the status it ends with
// (process_ending::settle), any of these signals that is not such a second one ends the process at
// once with that status, so that a run held up after saying it (its last line waiting on a full
// pipe) can still be ended, and ends as it said. The signals stay blocked after the watcher is
// gone: the process is ending then. One of them that the process was started ignoring (nohup's SIGHUP, the SIGINT
// of a script's background job) is left ignored, as a shell's user expects.
class SignalWatcher : private job_control::StopMaker {
public:
    SignalWatcher(RunLoop& loop, std::function<void()> onSignal, std::function<void()> interrupt = nullptr);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    static constexpr int kSecondSignalStatus = 1;

    // A signal sent after the first was taken and not taken yet itself (the watcher's thread has
    // not had its turn): a second signal all the same, for the program to end by before it settles
    // its own status. 0 when there is none, or no first.
    int secondSignalWaiting() const;
    // Ends the process as a second signal does: with status 1, or with the status the program
    // settled if it did first. What must be put back is put back first.
    [[noreturn]] static void endAsASecondSignal(int signal);

    // For a reader or writer of the process's terminal that found the process in the terminal's
    // background (its read failed there, or its write would stop it; the signal held on its
    // thread): stops the process as the terminal would have (job_control::stopHere, SIGTTIN for
    // a read, SIGTTOU for a write), unless a signal that logs out came, taken or still waiting,
    // or the program settled its status: the run ends then, and nothing more need be read or held
    // back. Only the watcher's thread, which takes those signals, can tell that whichever thread
    // runs first after a continue (a shell's kill of a stopped job sends the signal, then a
    // continue), so the stop is made there. True once the process went on after the stop; false
    // when the run ends. From any thread but the watcher's; while the watcher lives, every
    // job_control::stopForTheTerminal comes here.
    bool stopForTheTerminal(int signal);

private:
    bool makeStop(int signal) override { return stopForTheTerminal(signal); }
    void watch();
    void answerTheStops(int signal);

    RunLoop& loop_;
    std::function<void()> onSignal_;
    std::function<void()> interrupt_;
    sigset_t signals_;
    sigset_t taken_;  // the signals the watcher's thread takes: those, and the stops it is asked for
    int wakeUp_ = 0;  // a signal of the set, that the destructor wakes the watcher with
    std::mutex stopsMutex_;
    std::condition_variable stopsAnswered_;
    std::uint64_t stopsAsked_ = 0;
    std::uint64_t stopsDone_ = 0;
    bool runEnds_ = false;  // the last stop asked for was not made: the run ends
    std::atomic<bool> stopping_{false};
    std::atomic<bool> signalled_{false};  // a first signal was taken
    std::thread thread_;
};

// For tests: a call at the moment that decides how a stop for the terminal and a signal that
// logs out are ordered, so that a test can hold the watcher still there.
struct SignalWatcherSeams {
    // The watcher's thread is about to take the next signal (or stop asked for).
    void (*beforeTaking)() = nullptr;
};
// `seams` (kept, not copied) until it is set again; nullptr for none, as outside tests.
void setSignalWatcherSeams(const SignalWatcherSeams* seams);

}  // namespace tarnwick
