// Every signal that ends the process runs what must be put back first, then still ends the
// process as that signal does; once the program has settled the status it ends with, a signal
// sent from outside leaves that status standing. Each case runs in a child process of its own.

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ending_signals.h"
#include "support/executor.h"
#include "support/process_ending.h"
#include "testkit/stack_overflow.h"

namespace tarnwick {
namespace {

void putBack() {
    constexpr char said[] = "put back\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, said, sizeof said - 1);
}

// A signal that dumps core leaves no file behind in the test's folder.
void noCoreFile() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// Under a sanitizer, a crash is the sanitizer's to report, and it ends the process with a status.
bool endedByCrash(int status) {
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0) && !(WIFSIGNALED(status) && WTERMSIG(status) != SIGSEGV);
}

class EndingSignalsTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EndingSignalsTest, EverySignalThatEndsTheProcessPutsThingsBackAndStillEndsIt) {
    for (const int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR, SIGIO, SIGSYS,
                             SIGTRAP, SIGQUIT, SIGABRT, SIGTERM, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX}) {
        EXPECT_EXIT(
            {
                noCoreFile();
                std::signal(signal, SIG_DFL);  // however the test was started
                const EndingSignals catching(putBack);
                raise(signal);
                std::exit(0);
            },
            ::testing::KilledBySignal(signal), "put back")
            << strsignal(signal);
    }
    EXPECT_GE(EndingSignals::all().size(), 22u + static_cast<std::size_t>(SIGRTMAX - SIGRTMIN + 1));
}

// A stack that overflowed leaves the handler no room but the alternate stack: the thread that
// made the catch has one, and so has every worker thread.
TEST_F(EndingSignalsTest, AStackThatOverflowsStillPutsThingsBack) {
    EXPECT_EXIT(
        {
            noCoreFile();
            const EndingSignals catching(putBack);
            testkit::overflowTheStack();
            std::exit(0);
        },
        endedByCrash, "put back");
    EXPECT_EXIT(
        {
            noCoreFile();
            const EndingSignals catching(putBack);
            ThreadExecutor worker("deep");
            worker.sync([] { testkit::overflowTheStack(); });
            std::exit(0);
        },
        endedByCrash, "put back");
}

// A child that settles its status, tells the test, and ends with that status once the test has
// sent its signals and said so; a signal that ended it instead shows in its status.
int settledChildAfter(std::initializer_list<int> signals) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        alarm(30);
        noCoreFile();
        const EndingSignals catching(putBack);
        process_ending::settle(3);
        [[maybe_unused]] auto said = write(ready[1], "r", 1);
        char heard;
        [[maybe_unused]] auto got = read(go[0], &heard, 1);
        _exit(*process_ending::settledStatus());
    }
    char heard;
    [[maybe_unused]] auto got = read(ready[0], &heard, 1);
    for (const int signal : signals) kill(child, signal);
    // The signals are pending before the child can read this, so it meets them first.
    [[maybe_unused]] auto said = write(go[1], "g", 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (const int end : {ready[0], ready[1], go[0], go[1]}) close(end);
    return status;
}

TEST_F(EndingSignalsTest, OnceTheStatusIsSettledASignalSentFromOutsideLeavesIt) {
    const int status = settledChildAfter({SIGUSR1, SIGQUIT, SIGALRM, SIGABRT, SIGSEGV, SIGRTMIN});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
}

// What the process does to itself (an abort, a fault) is no one's word on its status: it still
// ends the process, with what must be put back put back.
TEST_F(EndingSignalsTest, WhatTheProcessDoesToItselfEndsItEvenOnceTheStatusIsSettled) {
    EXPECT_EXIT(
        {
            noCoreFile();
            const EndingSignals catching(putBack);
            process_ending::settle(0);
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "put back");
}

// A signal that took the end first keeps it: the program may no longer settle a status of its own.
TEST_F(EndingSignalsTest, ASignalThatTookTheEndKeepsIt) {
    EXPECT_EXIT(
        {
            struct sigaction quiet{};
            quiet.sa_handler = [](int) {};
            sigaction(SIGUSR1, &quiet, nullptr);
            const EndingSignals catching([] {
                constexpr char said[] = "ending\n";
                [[maybe_unused]] auto written = write(STDERR_FILENO, said, sizeof said - 1);
            });
            // Handed on to the quiet handler, which leaves the process running.
            raise(SIGUSR1);
            std::exit(process_ending::settle(0) ? 0 : 4);
        },
        ::testing::ExitedWithCode(4), "ending");
}

// The last catch gives each signal back to what had it: ignored stays ignored, a handler of
// someone else's is that handler again.
TEST_F(EndingSignalsTest, TheSignalsGoBackToWhatHadThemAndIgnoredOnesAreNeverTaken) {
    EXPECT_EXIT(
        {
            signal(SIGUSR2, SIG_IGN);
            {
                const EndingSignals outer;
                {
                    const EndingSignals inner(putBack);
                }
                struct sigaction now{};
                sigaction(SIGUSR1, nullptr, &now);
                if (!(now.sa_flags & SA_SIGINFO)) std::exit(5);  // the inner one took it away
                raise(SIGUSR2);  // ignored still
            }
            struct sigaction now{};
            sigaction(SIGUSR1, nullptr, &now);
            std::exit(now.sa_handler == SIG_DFL && !(now.sa_flags & SA_SIGINFO) ? 6 : 7);
        },
        ::testing::ExitedWithCode(6), "");
}

}  // namespace
}  // namespace tarnwick
