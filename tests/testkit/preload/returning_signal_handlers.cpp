// Loaded into the program before it starts (LD_PRELOAD), as a profiler or a library of someone
// else's would be: handlers of its own that take a signal and return. SIGUSR1 is taken and let
// go; with TARNWICK_TEST_TICKS set to a file, a profiling timer ticks every millisecond of the
// process's time (SIGPROF), and at the process's end the file says how many ticks came.

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/time.h>

namespace {

volatile sig_atomic_t ticks = 0;

void letGo(int) {}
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
    if (std::getenv("TARNWICK_TEST_TICKS") == nullptr) return;
    take(SIGPROF, tick);
    const itimerval everyMillisecond{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_PROF, &everyMillisecond, nullptr);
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
