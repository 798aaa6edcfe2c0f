#include "support/signal_watcher.h"

#include <pthread.h>
#include <unistd.h>

#include "support/ending_signals.h"
#include "support/process_ending.h"

namespace tarnwick {

SignalWatcher::SignalWatcher(RunLoop& loop, std::function<void()> onSignal, std::function<void()> interrupt)
    : loop_(loop), onSignal_(std::move(onSignal)), interrupt_(std::move(interrupt)) {
    sigemptyset(&signals_);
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
    thread_ = std::thread([this] { watch(); });
}

SignalWatcher::~SignalWatcher() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    // The watcher has the signals blocked, so this one waits for its sigwait.
    pthread_kill(thread_.native_handle(), wakeUp_);
    thread_.join();
}

namespace {

// The first of `signals` sent to the process and not taken yet by any thread; 0 for none.
int waitingAmong(const sigset_t& signals) {
    sigset_t waiting;
    if (sigpending(&waiting) != 0) return 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        if (sigismember(&signals, signal) == 1 && sigismember(&waiting, signal) == 1) return signal;
    return 0;
}

}  // namespace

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

void SignalWatcher::watch() {
    giveThisThreadASignalStack();
    while (true) {
        int signal = 0;
        if (sigwait(&signals_, &signal) != 0) continue;
        if (stopping_) return;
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
