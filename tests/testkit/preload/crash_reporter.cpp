// Loaded into the program before it starts (LD_PRELOAD), as a crash reporter is: its handlers
// take SIGUSR1, SIGQUIT, SIGABRT and SIGSEGV, note the signal in the file TARNWICK_TEST_REPORTS
// names, then hand it to the default action, as such a reporter does: the default set and the
// signal raised again, or, for a fault of the processor, the default set and the fault left to
// come again when its instruction runs again. With TARNWICK_TEST_FAULT set to a named pipe, a
// thread of the library's own faults once a byte comes through it.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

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
    std::signal(signal, SIG_DFL);
    const bool fault = (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL) && info->si_code > 0;
    if (!fault) raise(signal);
}

void faultWhenTold(const char* pipe) {
    const int told = open(pipe, O_RDONLY | O_CLOEXEC);
    char byte = 0;
    if (told < 0 || read(told, &byte, 1) != 1) return;
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

__attribute__((constructor)) void installReporter() {
    for (const int signal : {SIGUSR1, SIGQUIT, SIGABRT, SIGSEGV}) {
        struct sigaction reporter{};
        reporter.sa_sigaction = report;
        reporter.sa_flags = SA_SIGINFO;
        sigemptyset(&reporter.sa_mask);
        sigaction(signal, &reporter, nullptr);
    }
    if (const char* pipe = std::getenv("TARNWICK_TEST_FAULT")) std::thread(faultWhenTold, pipe).detach();
}

}  // namespace
