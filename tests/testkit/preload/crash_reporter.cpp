// Loaded into the program before it starts (LD_PRELOAD), as a crash reporter is: its handlers
// take SIGUSR1, SIGQUIT, SIGABRT and SIGSEGV and note the signal in the file TARNWICK_TEST_REPORTS
// names. Then, as TARNWICK_TEST_REPORTER_WAY says:
// - "hand-on" (or unset): it hands the signal to the default action, as most reporters do: the
//   default set and the signal raised again, or, for a fault of the processor, the default set
//   and the fault left to come again when its instruction runs again;
// - "return": it returns, leaving the signal to whatever comes next (abort() raises it again);
// - "reset-and-return": it sets the default and returns;
// - "reset-by-flag": it was installed with SA_RESETHAND, and returns.
// With TARNWICK_TEST_FAULT set to a named pipe, a thread of the library's own waits for a byte
// through it: `f` makes it fault, `a` makes it call abort().

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

enum class Way { handOn, returning, resetAndReturn, resetByFlag };

Way way = Way::handOn;

void note(int signal) {
    const char* path = std::getenv("TARNWICK_TEST_REPORTS");
    if (path == nullptr) return;
    const int file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) return;
    char line[16] = "reported ";
    std::size_t length = std::strlen(line);
    if (signal >= 10) line[length++] = static_cast<char>('0' + signal / 10);
    line[length++] = static_cast<char>('0' + signal % 10);
    line[length++] = '\n';
    [[maybe_unused]] const auto written = write(file, line, length);
    close(file);
}

void report(int signal, siginfo_t* info, void*) {
    note(signal);
    if (way == Way::returning || way == Way::resetByFlag) return;
    std::signal(signal, SIG_DFL);
    if (way == Way::resetAndReturn) return;
    const bool fault = (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL) && info->si_code > 0;
    if (!fault) raise(signal);
}

void actWhenTold(const char* pipe) {
    const int told = open(pipe, O_RDONLY | O_CLOEXEC);
    char byte = 0;
    if (told < 0 || read(told, &byte, 1) != 1) return;
    if (byte == 'a') std::abort();
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

Way wayOfReporting() {
    const char* named = std::getenv("TARNWICK_TEST_REPORTER_WAY");
    if (named == nullptr) return Way::handOn;
    if (std::strcmp(named, "return") == 0) return Way::returning;
    if (std::strcmp(named, "reset-and-return") == 0) return Way::resetAndReturn;
    if (std::strcmp(named, "reset-by-flag") == 0) return Way::resetByFlag;
    return Way::handOn;
}

__attribute__((constructor)) void installReporter() {
    way = wayOfReporting();
    for (const int signal : {SIGUSR1, SIGQUIT, SIGABRT, SIGSEGV}) {
        struct sigaction reporter{};
        reporter.sa_sigaction = report;
        reporter.sa_flags = SA_SIGINFO | (way == Way::resetByFlag ? SA_RESETHAND : 0);
        sigemptyset(&reporter.sa_mask);
        sigaction(signal, &reporter, nullptr);
    }
    if (const char* pipe = std::getenv("TARNWICK_TEST_FAULT")) std::thread(actWhenTold, pipe).detach();
}

}  // namespace
