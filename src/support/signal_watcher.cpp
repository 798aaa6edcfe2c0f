#include "support/signal_watcher.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>

#include "support/ending_signals.h"
#include "support/job_control.h"
#include "support/process_ending.h"

namespace tarnwick {

SignalWatcher::SignalWatcher(RunLoop& loop, std::function<void()> onSignal, std::function<void()> interrupt)
    : loop_(loop), onSignal_(std::move(onSignal)), interrupt_(std::move(interrupt)) {
    sigemptyset(&signals_);
    sigemptyset(&taken_);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // One the process was started ignoring (SIGHUP under nohup, SIGINT for a script's
        // background job) stays ignored: blocked, the kernel would keep it for the watcher.
        struct sigaction now{};
        if (sigaction(signal, nullptr, &now) == 0 && isIgnored(now)) continue;
        sigaddset(&signals_, signal);
        if (wakeUp_ == 0) wakeUp_ = signal;
    }
    if (wakeUp_ == 0) return;  // nothing to watch
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    // The stops it is asked for come to its thread alone, held there from its start; every other
    // thread is stopped by them as the terminal stops a process. One the process was started
    // ignoring stays ignored.
    taken_ = signals_;
    sigset_t stops, before;
    sigemptyset(&stops);
    for (const int stop : {SIGTTIN, SIGTTOU}) {
        if (struct sigaction now{}; sigaction(stop, nullptr, &now) != 0 || isIgnored(now)) continue;
        sigaddset(&taken_, stop);
        sigaddset(&stops, stop);
    }
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    thread_ = std::thread([this] { watch(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    job_control::setStopMaker(this);
}

SignalWatcher::~SignalWatcher() {
    if (!thread_.joinable()) return;
    // First, while the thread still answers a stop being made.
    job_control::setStopMaker(nullptr);
    stopping_ = true;
    // The watcher has the signals blocked, so this one waits for its sigwait.
    pthread_kill(thread_.native_handle(), wakeUp_);
    thread_.join();
    {
        std::lock_guard lock(stopsMutex_);
        stopsDone_ = stopsAsked_;
        runEnds_ = true;
    }
    stopsAnswered_.notify_all();
}

namespace {

std::atomic<const SignalWatcherSeams*> currentSeams{nullptr};

// The first of `signals` sent to the process and not taken yet by any thread; 0 for none.
int waitingAmong(const sigset_t& signals) {
    sigset_t waiting;
    if (sigpending(&waiting) != 0) return 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        if (sigismember(&signals, signal) == 1 && sigismember(&waiting, signal) == 1) return signal;
    return 0;
}

}  // namespace

void setSignalWatcherSeams(const SignalWatcherSeams* seams) { currentSeams = seams; }

void SignalWatcher::endAsASecondSignal(int signal) {
    if (process_ending::claimForSignal(signal)) endNow(kSecondSignalStatus);
    // The program settled its status first. Until its status line is out (it may wait on a full
    // pipe, or a terminal whose output is stopped) the run has not said it: the second signal ends
    // it with status 1 all the same, and the line is never said.
    if (process_ending::cutTheLastLinesShort() && process_ending::amend(kSecondSignalStatus))
        endNow(kSecondSignalStatus);
    endNow(*process_ending::settledStatus());
}

int SignalWatcher::secondSignalWaiting() const { return signalled_ ? waitingAmong(signals_) : 0; }

bool SignalWatcher::stopForTheTerminal(int signal) {
    // No signal here logs out (or the stop is no watcher's): nothing to tell apart.
    if (!sigismember(&taken_, signal) || !thread_.joinable()) {
        job_control::stopHere(signal);
        return true;
    }
    std::unique_lock lock(stopsMutex_);
    const std::uint64_t asked = ++stopsAsked_;
    lock.unlock();
    pthread_kill(thread_.native_handle(), signal);
    lock.lock();
    stopsAnswered_.wait(lock, [&] { return stopsDone_ >= asked; });
    return !runEnds_;
}

void SignalWatcher::answerTheStops(int signal) {
    std::uint64_t asked = 0;
    {
        std::lock_guard lock(stopsMutex_);
        asked = stopsAsked_;
    }
    // A signal that logs out, taken or waiting here, ends the run, as does the program's own end:
    // nothing more is read, and the process is not stopped where its end would wait for a
    // continue.
    const bool runEnds = signalled_ || waitingAmong(signals_) != 0 || process_ending::settledStatus();
    if (!runEnds) job_control::stopHere(signal);
    {
        std::lock_guard lock(stopsMutex_);
        stopsDone_ = std::max(stopsDone_, asked);
        runEnds_ = runEnds;
    }
    stopsAnswered_.notify_all();
}

void SignalWatcher::watch() {
    giveThisThreadASignalStack();
    while (true) {
        if (const SignalWatcherSeams* seams = currentSeams.load(); seams && seams->beforeTaking) seams->beforeTaking();
        int signal = 0;
        if (sigwait(&taken_, &signal) != 0) continue;
        if (stopping_) return;
        if (signal == SIGTTIN || signal == SIGTTOU) {
            answerTheStops(signal);
            continue;
        }
        if (signalled_) endAsASecondSignal(signal);
        // The program settled the status it ends with before any signal: that status is how it
        // ends, now.
        if (const auto settled = process_ending::settledStatus()) endNow(*settled);
        signalled_ = true;
        // Signals that came together (two sent to a stopped process, say), or a second one that
        // came while this thread waited for a turn (long, on a busy machine), are two signals
        // however the threads are scheduled: the loop looks for one still waiting before the
        // logout starts, and this thread takes it next otherwise.
        loop_.post([signals = signals_, onSignal = onSignal_] {
            if (const int second = waitingAmong(signals)) endAsASecondSignal(second);
            onSignal();
        });
        if (interrupt_) interrupt_();
    }
}

}  // namespace tarnwick
