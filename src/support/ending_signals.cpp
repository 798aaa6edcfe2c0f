#include "support/ending_signals.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <vector>

#include "support/process_ending.h"

namespace tarnwick {

namespace {

// What the handler reads. It runs on any thread and may call only async-signal-safe functions:
// getpid, sigaction, raise and what the hooks call.
constexpr int kHooks = 4;
std::atomic<EndingSignals::BeforeEnding> hooks[kHooks];
struct sigaction previous[NSIG]{};
bool caught[NSIG]{};
int catches = 0;  // how many catches live; made and destroyed on one thread at a time

// The signals whose default action ends the process, but SIGKILL, which nothing catches.
constexpr int kStandard[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
                             SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,   SIGSTKFLT, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};

// A fault of the processor, which comes again when its instruction runs again; the same signals
// sent by kill are no fault (their codes are not positive).
bool raisedByTheProcessor(int signal, const siginfo_t* info) {
    if (signal != SIGSEGV && signal != SIGBUS && signal != SIGFPE && signal != SIGILL) return false;
    return info != nullptr && info->si_code > 0;
}

// Sent by someone outside the process: another process's kill, or the terminal's keys and hangup.
// What the process did to itself (a fault, an abort, its own timers) is not.
bool sentFromOutside(int signal, const siginfo_t* info) {
    if (info == nullptr || raisedByTheProcessor(signal, info)) return false;
    switch (info->si_code) {
    case SI_KERNEL: return true;
    case SI_USER:
    case SI_QUEUE:
    case SI_TKILL: return info->si_pid != getpid();
    default: return false;
    }
}

void onEndingSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    // The program said the status it ends with: a signal sent now leaves that status standing.
    if (!process_ending::claimForSignal() && sentFromOutside(signal, info)) {
        errno = savedErrno;
        return;
    }
    for (auto& hook : hooks)
        if (const auto run = hook.load()) run();
    // Whatever had the signal before takes it now. A fault comes again when its instruction runs
    // again on return; any other signal is sent again, held until this handler returns.
    sigaction(signal, &previous[signal], nullptr);
    if (!raisedByTheProcessor(signal, info)) raise(signal);
    errno = savedErrno;
}

bool ignored(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

bool ours(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == onEndingSignal;
}

// The calling thread's own alternate stack, given up when the thread ends.
class ThreadSignalStack {
public:
    ThreadSignalStack() = default;
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;
    ~ThreadSignalStack() {
        if (memory_ == nullptr) return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_ONSTACK)) return;
        if (current.ss_sp == memory_) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(memory_, size_);
    }

    void give() {
        stack_t current{};
        if (memory_ != nullptr || sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
        // Room for the handler and for what it hands the signal on to (a sanitizer's report).
        size_ = std::max<std::size_t>(std::size_t{64} * 1024, static_cast<std::size_t>(sysconf(_SC_MINSIGSTKSZ)) * 4);
        void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
        stack_t mine{};
        mine.ss_sp = memory;
        mine.ss_size = size_;
        if (sigaltstack(&mine, nullptr) != 0) {
            munmap(memory, size_);
            return;
        }
        memory_ = memory;
    }

private:
    void* memory_ = nullptr;
    std::size_t size_ = 0;
};

thread_local ThreadSignalStack threadSignalStack;

}  // namespace

std::span<const int> EndingSignals::all() {
    static const std::vector<int> signals = [] {
        std::vector<int> all(std::begin(kStandard), std::end(kStandard));
        for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) all.push_back(realTime);
        return all;
    }();
    return signals;
}

void giveThisThreadASignalStack() { threadSignalStack.give(); }

EndingSignals::EndingSignals(BeforeEnding beforeEnding) {
    if (beforeEnding)
        for (int slot = 0; slot < kHooks; ++slot) {
            BeforeEnding none = nullptr;
            if (hooks[slot].compare_exchange_strong(none, beforeEnding)) {
                slot_ = slot;
                break;
            }
        }
    if (catches++ > 0) return;
    giveThisThreadASignalStack();
    for (const int signal : all()) {
        struct sigaction was{};
        if (sigaction(signal, nullptr, &was) != 0 || ignored(was) || ours(was)) continue;
        struct sigaction catching{};
        catching.sa_sigaction = onEndingSignal;
        catching.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
        sigemptyset(&catching.sa_mask);
        previous[signal] = was;
        if (sigaction(signal, &catching, nullptr) == 0) caught[signal] = true;
    }
}

EndingSignals::~EndingSignals() {
    if (slot_ >= 0) hooks[slot_] = nullptr;
    if (--catches > 0) return;
    // Once the program said how it ends, a signal sent until the process is gone changes nothing.
    if (process_ending::settledStatus()) return;
    for (const int signal : all()) {
        if (!caught[signal]) continue;
        caught[signal] = false;
        struct sigaction now{};
        // Only what is still ours is given back: whoever took the signal since keeps it.
        if (sigaction(signal, nullptr, &now) == 0 && ours(now)) sigaction(signal, &previous[signal], nullptr);
    }
}

}  // namespace tarnwick
