/*
 * Works out by experiment which signals end a process by their default action, and builds the
 * environment maps that preload the test's handler libraries into the built program.
 * signalsThatEndAProcess tries each catchable signal in a forked child through endsAProcess and
 * keeps the list in a function-local static. killThisProcessAfter arms a one-shot kernel timer.
 * Both preload builders start from preloading(), which sets LD_PRELOAD and the sanitizer option,
 * then add their own variables.
 */
#include "testkit/ending_signal_kit.h"

#include <csignal>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::testkit {

namespace {

// A forked child inherits the test's handlers and signal mask, so the child sets the default
// action and unblocks the signal before raising it; _exit(0) runs only when the signal did not end
// it. Core files are turned off, so an ending signal leaves none behind.
bool endsAProcess(int signal) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        struct sigaction byDefault{};
        byDefault.sa_handler = SIG_DFL;
        sigaction(signal, &byDefault, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal);
        _exit(0);
    }
    if (child < 0) return false;
    int status = 0;
    // WUNTRACED reports a child that a stop signal stopped instead of ending; that child is killed
    // and reaped, and its signal does not count as ending a process.
    waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

}  // namespace

const std::vector<int>& signalsThatEndAProcess() {
    // The lambda runs on the first call only; every later call returns the same list.
    static const std::vector<int> signals = [] {
        std::vector<int> ending;
        for (int signal = 1; signal <= SIGRTMAX; ++signal) {
            // Those the C library keeps for itself (between the standard and the real-time ones)
            // are no program's to catch.
            struct sigaction now{};
            if (signal == SIGKILL || signal == SIGSTOP || sigaction(signal, nullptr, &now) != 0) continue;
            if (endsAProcess(signal)) ending.push_back(signal);
        }
        return ending;
    }();
    return signals;
}

bool isProcessorFault(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

void killThisProcessAfter(int seconds) {
    sigevent deadline{};
    deadline.sigev_notify = SIGEV_SIGNAL;
    deadline.sigev_signo = SIGKILL;
    timer_t timer{};
    // With SIGEV_SIGNAL and SIGKILL, the timer's expiry kills the process outright; when the timer
    // cannot be created, no deadline is set and the call just returns.
    if (timer_create(CLOCK_MONOTONIC, &deadline, &timer) != 0) return;
    // A zero interval makes the timer fire once, `seconds` after now.
    const itimerspec once{{0, 0}, {seconds, 0}};
    timer_settime(timer, 0, &once, nullptr);
}

namespace {

std::map<std::string, std::string> preloading(const char* library) {
    std::map<std::string, std::string> variables{{"LD_PRELOAD", library}};
    // The address sanitizer wants its own library loaded first, and a preloaded one comes before.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Appends to options already set, with a colon only when there were some: unset gives
    // "verify_asan_link_order=0", "a=1" gives "a=1:verify_asan_link_order=0".
    variables["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
    return variables;
}

}  // namespace

std::map<std::string, std::string> returningHandlersPreloaded(const std::optional<std::filesystem::path>& ticks,
                                                              bool stoppingHandler) {
    auto variables = preloading(TARNWICK_RETURNING_SIGNAL_HANDLERS);
    if (ticks) variables["TARNWICK_TEST_TICKS"] = ticks->string();
    if (stoppingHandler) variables["TARNWICK_TEST_STOPPING_HANDLER"] = "1";
    return variables;
}

std::map<std::string, std::string> crashReporterPreloaded(const std::filesystem::path& reports,
                                                          const std::optional<std::filesystem::path>& actOn,
                                                          ReporterWay way) {
    auto variables = preloading(TARNWICK_CRASH_REPORTER);
    variables["TARNWICK_TEST_REPORTS"] = reports.string();
    if (actOn) variables["TARNWICK_TEST_FAULT"] = actOn->string();
    switch (way) {
    // handOn sets no variable, since the reporter takes an unset way as handing on.
    case ReporterWay::handOn: break;
    case ReporterWay::returning: variables["TARNWICK_TEST_REPORTER_WAY"] = "return"; break;
    case ReporterWay::resetAndReturn: variables["TARNWICK_TEST_REPORTER_WAY"] = "reset-and-return"; break;
    case ReporterWay::resetByFlag: variables["TARNWICK_TEST_REPORTER_WAY"] = "reset-by-flag"; break;
    }
    return variables;
}

}  // namespace tarnwick::testkit
