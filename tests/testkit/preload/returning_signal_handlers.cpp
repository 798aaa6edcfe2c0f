// Loaded into the program before it starts (LD_PRELOAD), as a profiler or a library of someone
// else's would be: handlers of its own that take a signal and return. SIGUSR1 is taken and let
// go; with TARNWICK_TEST_STOPPING_HANDLER set, SIGUSR2's handler stops the process (SIGTSTP, as if
// Ctrl-Z came while it ran) and returns a moment after the process is continued; with
// TARNWICK_TEST_TICKS set to a file, a profiler's timer ticks every millisecond (SIGPROF),
// and at the process's end the file says how many ticks came. The ticks keep the time of the
// clock on the wall, not of the process: the kernel looks at a process's own time only at its
// clock's ticks, so a process that runs in short bursts on a busy machine may go without a single
// tick of a timer on its own time.

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <ctime>

namespace {

volatile sig_atomic_t ticks = 0;

void letGo(int) {}
// Goes on a moment after the continue, as a handler with work left does: the continue's own
// handler, on whichever thread it runs, comes while this one still runs.
void stopWhileHere(int) {
    raise(SIGTSTP);
    const timespec moment{0, 50 * 1000 * 1000};
    nanosleep(&moment, nullptr);
}
void tick(int) { ticks = ticks + 1; }

void take(int signal, void (*handler)(int)) {
    struct sigaction action{};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

__attribute__((constructor)) void installHandlers() {
    take(SIGUSR1, letGo);
    if (std::getenv("TARNWICK_TEST_STOPPING_HANDLER") != nullptr) take(SIGUSR2, stopWhileHere);
    if (std::getenv("TARNWICK_TEST_TICKS") == nullptr) return;
    take(SIGPROF, tick);
    sigevent tickBy{};
    tickBy.sigev_notify = SIGEV_SIGNAL;
    tickBy.sigev_signo = SIGPROF;
    timer_t timer{};
    if (timer_create(CLOCK_MONOTONIC, &tickBy, &timer) != 0) return;
    const itimerspec everyMillisecond{{0, 1000000}, {0, 1000000}};
    timer_settime(timer, 0, &everyMillisecond, nullptr);
}

__attribute__((destructor)) void sayTicks() {
    const char* path = std::getenv("TARNWICK_TEST_TICKS");
    if (path == nullptr) return;
    if (FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%d\n", static_cast<int>(ticks));
        std::fclose(file);
    }
}

}  // namespace
