#include "support/ending_signals.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "support/process_ending.h"

namespace tarnwick {

namespace {

// What the handler reads. It runs on any thread and may call only async-signal-safe functions:
// getpid, sigaction, sigpending, pthread_sigmask, raise, _exit and what the hooks and earlier handlers
// call.
constexpr int kHooks = 4;
std::atomic<const EndingHook*> hooks[kHooks];
struct sigaction previous[NSIG]{};
bool caught[NSIG]{};
// An earlier handler that asked to be reset when it ran (SA_RESETHAND) has had its turn.
std::atomic<bool> spent[NSIG]{};
int catches = 0;  // how many catches live; made and destroyed on one thread at a time

// The signals whose default action ends the process, but SIGKILL, which nothing catches.
constexpr int kStandard[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
                             SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,   SIGSTKFLT, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};

// A fault of the processor, which comes again when its instruction runs again; the same signals
// sent by kill are no fault (their codes are not positive).
bool raisedByTheProcessor(int signal, const siginfo_t* info) {
    return isProcessorFaultSignal(signal) && info != nullptr && info->si_code > 0;
}

// Sent by someone outside the process: another process's kill, or the kernel's word, which is
// how the terminal's keys and hangup come, and also the process's own alarm and interval timers:
// they cannot be told apart, so they count as from outside too. What the process did to itself
// (a fault, an abort, a raise or a kill of its own) does not.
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

void runHooks(bool forGood) {
    for (auto& hook : hooks)
        if (const EndingHook* run = hook.load(); run && run->beforeEnding) run->beforeEnding(forGood);
}

void runReturnHooks() {
    for (auto& hook : hooks)
        if (const EndingHook* run = hook.load(); run && run->afterReturn) run->afterReturn();
}

// A handler of someone else's that had the signal before the catch and has it still.
bool handledEarlier(int signal) {
    const struct sigaction& earlier = previous[signal];
    if (spent[signal].load()) return false;
    if (earlier.sa_flags & SA_SIGINFO) return earlier.sa_sigaction != nullptr;
    return earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN;
}

// Runs the earlier handler as the kernel would have run it: with its own mask added, and reset
// after its first run when it asked to be.
void handOn(int signal, siginfo_t* info, void* context) {
    const struct sigaction& earlier = previous[signal];
    if (earlier.sa_flags & SA_RESETHAND) spent[signal] = true;
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, &earlier.sa_mask, &mask);
    if (earlier.sa_flags & SA_SIGINFO)
        earlier.sa_sigaction(signal, info, context);
    else
        earlier.sa_handler(signal);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

void onEndingSignal(int signal, siginfo_t* info, void* context);

bool ours(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == onEndingSignal;
}

struct sigaction catching() {
    struct sigaction action{};
    action.sa_sigaction = onEndingSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return action;
}

bool pending(int signal) {
    sigset_t waiting;
    return sigpending(&waiting) == 0 && sigismember(&waiting, signal) == 1;
}

// After an earlier handler ran: whether it gave its signal to the default action (it asked to be
// reset, or set the default itself, as a crash reporter does) and that action ends the process as
// soon as this handler returns: the signal raised again and waiting, or a fault that comes again
// when its instruction runs again. A handler that set the default and returned with nothing to
// come finds the catch in place again, its own turn spent, so that the next signal still puts
// things back before it ends the process.
bool handedToTheDefault(int signal, const siginfo_t* info) {
    struct sigaction now{};
    if (sigaction(signal, nullptr, &now) != 0) return false;
    if (!ours(now)) {
        // Another handler of its own, or the signal ignored: the process goes on.
        if ((now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL) return false;
        spent[signal] = true;
        const struct sigaction again = catching();
        sigaction(signal, &again, nullptr);
    }
    return spent[signal].load() && (raisedByTheProcessor(signal, info) || pending(signal));
}

// The end by the signal: what must be put back is put back for good, then the default action
// takes the signal. A fault comes again when its instruction runs again on return; any other
// signal is sent again, held until this handler returns.
void endBySignal(int signal, const siginfo_t* info, bool putBackAlready = false) {
    // The program said the status it ends with: a signal sent now ends the run with that status.
    if (!process_ending::claimForSignal(signal) && sentFromOutside(signal, info))
        endNow(*process_ending::settledStatus());
    if (!putBackAlready) runHooks(true);
    struct sigaction byDefault{};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    if (!raisedByTheProcessor(signal, info)) raise(signal);
}

// An abort of the process's own (abort(), or a raise of its own): whatever an earlier handler
// does with it, the process ends, since abort() sets the default action and raises the signal
// again once the handler returns, around the catch.
bool abortOfItsOwn(int signal, const siginfo_t* info) {
    return signal == SIGABRT && info != nullptr && !sentFromOutside(signal, info);
}

void onEndingSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    if (handledEarlier(signal)) {
        // That handler's business: it ends the process, returns and nothing happened, or hands
        // the signal to the default action, which ends the process once this handler returns.
        // An abort is the end however the handler goes: put back for good before it runs.
        const bool aborting = abortOfItsOwn(signal, info);
        runHooks(aborting);
        handOn(signal, info, context);
        if (!aborting && !handedToTheDefault(signal, info)) {
            runReturnHooks();
            errno = savedErrno;
            return;
        }
        // That handler has had its turn: what comes now is the end, and nothing is taken again
        // before it.
        endBySignal(signal, info, /*putBackAlready=*/aborting);
    } else {
        endBySignal(signal, info);
    }
    errno = savedErrno;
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

EndingSignals::EndingSignals(const EndingHook* hook) {
    if (hook) {
        for (int slot = 0; slot < kHooks && slot_ < 0; ++slot) {
            const EndingHook* none = nullptr;
            if (hooks[slot].compare_exchange_strong(none, hook)) slot_ = slot;
        }
        // A hook left out would leave something not put back at the end, unseen.
        if (slot_ < 0) throw std::length_error("no room for another hook before the process's end");
    }
    if (catches++ > 0) return;
    giveThisThreadASignalStack();
    for (const int signal : all()) {
        struct sigaction was{};
        if (sigaction(signal, nullptr, &was) != 0 || isIgnored(was) || ours(was)) continue;
        previous[signal] = was;
        spent[signal] = false;
        const struct sigaction ending = catching();
        if (sigaction(signal, &ending, nullptr) == 0) caught[signal] = true;
    }
}

EndingSignals::~EndingSignals() {
    if (slot_ >= 0) hooks[slot_] = nullptr;
    if (--catches > 0) return;
    // Once the program said how it ends, the catch stays until the process is gone, so that a
    // signal in its last moments still ends it with that status.
    if (process_ending::settledStatus()) return;
    for (const int signal : all()) {
        if (!caught[signal]) continue;
        caught[signal] = false;
        struct sigaction now{};
        // Only what is still ours is given back: whoever took the signal since keeps it.
        if (sigaction(signal, nullptr, &now) != 0 || !ours(now)) continue;
        struct sigaction back = previous[signal];
        if (spent[signal]) {
            back = {};
            back.sa_handler = SIG_DFL;
        }
        sigaction(signal, &back, nullptr);
    }
}

void endNow(int status) {
    runHooks(true);
    // Straight to the kernel: a sanitizer's _exit would add findings of its own about a run that
    // ends where it stands (threads not joined) and may change the status the run said.
    syscall(SYS_exit_group, status);
    _exit(status);
}

bool isProcessorFaultSignal(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

bool isIgnored(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

}  // namespace tarnwick
