// Every signal that ends the process runs what must be put back first, then still ends the
// process as that signal does; a handler that had a signal before the catch keeps it; once the
// program has settled the status it ends with, a signal sent from outside ends the process with
// that status. Each case runs in a child process of its own.

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ending_signals.h"
#include "support/executor.h"
#include "support/process_ending.h"
#include "testkit/ending_signal_kit.h"
#include "testkit/stack_overflow.h"

namespace tarnwick {
namespace {

void say(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    [[maybe_unused]] const auto written = write(STDERR_FILENO, text, length);
}

// Says what each hook call was: "put back for good", "put back for a while", "taken again".
constexpr EndingHook kSayingHook{[](bool forGood) { say(forGood ? "put back for good\n" : "put back for a while\n"); },
                                 [] { say("taken again\n"); }};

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

// The catch takes every signal the kernel ends a process with, and nothing else.
TEST_F(EndingSignalsTest, TheCatchTakesExactlyTheSignalsThatEndAProcess) {
    std::vector<int> caught(EndingSignals::all().begin(), EndingSignals::all().end());
    std::sort(caught.begin(), caught.end());
    EXPECT_EQ(caught, testkit::signalsThatEndAProcess());
}

TEST_F(EndingSignalsTest, EverySignalThatEndsTheProcessPutsThingsBackAndStillEndsIt) {
    for (const int signal : testkit::signalsThatEndAProcess()) {
        // A sanitizer takes a fault sent by kill as its own; AStackThatOverflows... covers faults.
        if (testkit::isProcessorFault(signal)) continue;
        EXPECT_EXIT(
            {
                noCoreFile();
                std::signal(signal, SIG_DFL);  // however the test was started
                const EndingSignals catching(&kSayingHook);
                raise(signal);
                std::exit(0);
            },
            ::testing::KilledBySignal(signal), "put back for good")
            << strsignal(signal);
    }
}

// A stack that overflowed leaves the handler no room but the alternate stack: the thread that
// made the catch has one, and so has every worker thread.
TEST_F(EndingSignalsTest, AStackThatOverflowsStillPutsThingsBack) {
    EXPECT_EXIT(
        {
            noCoreFile();
            const EndingSignals catching(&kSayingHook);
            testkit::overflowTheStack();
            std::exit(0);
        },
        endedByCrash, "put back");
    EXPECT_EXIT(
        {
            noCoreFile();
            const EndingSignals catching(&kSayingHook);
            ThreadExecutor worker("deep");
            worker.sync([] { testkit::overflowTheStack(); });
            std::exit(0);
        },
        endedByCrash, "put back");
}

// A child that makes a catch, settles its status and lets its catch go (as the program does on its
// way out), tells the test, and waits for nothing but a signal: the test's signals are the only way
// it ends. Its status, as waitpid has it.
int settledChildAfter(std::initializer_list<int> signals) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        testkit::killThisProcessAfter(30);
        noCoreFile();
        {
            const EndingSignals catching(&kSayingHook);
            process_ending::settle(3);
        }
        [[maybe_unused]] auto said = write(ready[1], "r", 1);
        while (true) pause();
    }
    char heard;
    [[maybe_unused]] auto got = read(ready[0], &heard, 1);
    for (const int signal : signals) kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    return status;
}

// Once the program said its status, a signal from outside that would end it ends it at once with
// that status, to the last moment of the process: a run held up after saying it still ends, and
// ends as it said.
TEST_F(EndingSignalsTest, OnceTheStatusIsSettledASignalSentFromOutsideEndsTheProcessWithIt) {
    for (const int signal : {SIGUSR1, SIGQUIT, SIGALRM, SIGABRT, SIGSEGV, SIGRTMIN}) {
        // A sanitizer's handler, there before the catch, keeps the faults it takes.
        struct sigaction before{};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_DFL) continue;
        const int status = settledChildAfter({signal});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << strsignal(signal) << ": " << status;
    }
}

// The process's own alarm comes as the kernel's word, as a terminal's keys do: it too ends a run
// whose status is settled with that status.
TEST_F(EndingSignalsTest, TheProcesssOwnAlarmEndsARunWhoseStatusIsSettledWithIt) {
    EXPECT_EXIT(
        {
            const EndingSignals catching(&kSayingHook);
            process_ending::settle(4);
            testkit::killThisProcessAfter(30);
            alarm(1);
            while (true) pause();
        },
        ::testing::ExitedWithCode(4), "put back for good");
}

// What the process does to itself (an abort, a fault) is no one's word on its status: it still
// ends the process, with what must be put back put back.
TEST_F(EndingSignalsTest, WhatTheProcessDoesToItselfEndsItEvenOnceTheStatusIsSettled) {
    EXPECT_EXIT(
        {
            noCoreFile();
            const EndingSignals catching(&kSayingHook);
            process_ending::settle(0);
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "put back for good");
}

// A handler that had the signal before the catch (a profiler's, a preloaded library's) takes it
// and returns: what was put back is taken again, the end is nobody's, and the program ends with
// the status it settles, the handler still in place for the next signal.
TEST_F(EndingSignalsTest, AnEarlierHandlerThatReturnsLeavesNoTraceAndTheProgramEndsItsOwnWay) {
    EXPECT_EXIT(
        {
            static volatile sig_atomic_t taken = 0;
            struct sigaction earlier{};
            earlier.sa_handler = [](int) { taken = taken + 1; };
            sigaction(SIGUSR1, &earlier, nullptr);
            const EndingSignals catching(&kSayingHook);
            raise(SIGUSR1);
            raise(SIGUSR1);
            std::exit(taken == 2 && process_ending::settle(0) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "put back for a while\ntaken again\nput back for a while\ntaken again\n$");
}

// An earlier handler that ends the process (a sanitizer's report) finds things put back.
TEST_F(EndingSignalsTest, AnEarlierHandlerThatEndsTheProcessFindsThingsPutBack) {
    EXPECT_EXIT(
        {
            struct sigaction earlier{};
            earlier.sa_flags = SA_SIGINFO;
            earlier.sa_sigaction = [](int, siginfo_t*, void*) { _exit(9); };
            sigaction(SIGUSR2, &earlier, nullptr);
            const EndingSignals catching(&kSayingHook);
            raise(SIGUSR2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(9), "put back for a while\n$");
}

// A handler that asked to be reset once it ran has one turn; the next signal ends the process.
TEST_F(EndingSignalsTest, AnEarlierHandlerThatResetsItselfHasOneTurn) {
    EXPECT_EXIT(
        {
            struct sigaction once{};
            once.sa_handler = [](int) { say("once\n"); };
            once.sa_flags = SA_RESETHAND;
            sigaction(SIGUSR1, &once, nullptr);
            const EndingSignals catching(&kSayingHook);
            raise(SIGUSR1);
            raise(SIGUSR1);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGUSR1), "once\ntaken again\nput back for good");
}

// A crash reporter's handler, there before the catch: it reports, then hands its signal to the
// default action (sets the default and raises the signal again, or leaves a fault of the
// processor to come again). It has had its turn: what comes is the end, put back for good, and
// nothing is taken again before it.
TEST_F(EndingSignalsTest, AnEarlierHandlerThatHandsItsSignalToTheDefaultActionEndsTheProcessForGood) {
    for (const int signal : {SIGUSR1, SIGQUIT, SIGABRT, SIGTERM}) {
        EXPECT_EXIT(
            {
                noCoreFile();
                struct sigaction reporter{};
                reporter.sa_handler = [](int raised) {
                    say("reported\n");
                    std::signal(raised, SIG_DFL);
                    raise(raised);
                };
                sigaction(signal, &reporter, nullptr);
                const EndingSignals catching(&kSayingHook);
                raise(signal);
                std::exit(0);
            },
            ::testing::KilledBySignal(signal),
            // An abort of its own is the end before the reporter runs (below).
            signal == SIGABRT ? "^put back for good\nreported\n$" : "^put back for a while\nreported\nput back for good\n$")
            << strsignal(signal);
    }
    EXPECT_EXIT(
        {
            noCoreFile();
            struct sigaction reporter{};
            reporter.sa_flags = SA_SIGINFO;
            reporter.sa_sigaction = [](int raised, siginfo_t*, void*) {
                say("reported\n");
                std::signal(raised, SIG_DFL);
            };
            sigaction(SIGSEGV, &reporter, nullptr);
            const EndingSignals catching(&kSayingHook);
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "^put back for a while\nreported\nput back for good\n$");
    // Reset on its first run by the kernel's rule (SA_RESETHAND), and raised again.
    EXPECT_EXIT(
        {
            struct sigaction once{};
            once.sa_handler = [](int raised) { raise(raised); };
            once.sa_flags = SA_RESETHAND;
            sigaction(SIGUSR2, &once, nullptr);
            const EndingSignals catching(&kSayingHook);
            raise(SIGUSR2);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGUSR2), "^put back for a while\nput back for good\n$");
}

// One that sets the default, or ignoring, and returns with nothing to come leaves the process
// going on. After the default, the next signal still finds the catch, and puts back before it ends
// the process; ignored, the next one is ignored, not taken for an end.
TEST_F(EndingSignalsTest, AnEarlierHandlerThatSetsTheDefaultOrIgnoringAndReturnsLeavesTheProcessGoingOn) {
    for (const bool ignoring : {false, true}) {
        const std::function<bool(int)> ended = ignoring ? std::function<bool(int)>(::testing::ExitedWithCode(0))
                                                        : ::testing::KilledBySignal(SIGUSR1);
        EXPECT_EXIT(
            {
                struct sigaction letGo{};
                letGo.sa_handler = ignoring ? +[](int raised) { std::signal(raised, SIG_IGN); }
                                            : +[](int raised) { std::signal(raised, SIG_DFL); };
                sigaction(SIGUSR1, &letGo, nullptr);
                const EndingSignals catching(&kSayingHook);
                raise(SIGUSR1);
                say("went on\n");
                raise(SIGUSR1);
                say("went on again\n");
                std::exit(0);
            },
            ended,
            ignoring ? "^put back for a while\ntaken again\nwent on\nwent on again\n$"
                     : "^put back for a while\ntaken again\nwent on\nput back for good\n$")
            << (ignoring ? "ignoring" : "the default");
    }
}

// abort() raises SIGABRT, and when a handler returns from it, sets the default action and raises
// it again, around the catch. An abort is the end whatever the earlier handler does with it
// (returns, sets the default and returns, asked to be reset): what must be put back is put back
// for good before that handler runs, on whichever thread aborts, and nothing is taken again.
TEST_F(EndingSignalsTest, AnAbortIsTheEndWhateverAnEarlierHandlerDoesWithIt) {
    enum class Way { returns, resetsAndReturns, askedToBeReset };
    for (const Way way : {Way::returns, Way::resetsAndReturns, Way::askedToBeReset}) {
        for (const bool onAnotherThread : {false, true}) {
            EXPECT_EXIT(
                {
                    noCoreFile();
                    struct sigaction reporter{};
                    reporter.sa_handler = way == Way::resetsAndReturns ? +[](int raised) {
                        say("reported\n");
                        std::signal(raised, SIG_DFL);
                    } : +[](int) { say("reported\n"); };
                    reporter.sa_flags = way == Way::askedToBeReset ? SA_RESETHAND : 0;
                    sigaction(SIGABRT, &reporter, nullptr);
                    const EndingSignals catching(&kSayingHook);
                    if (onAnotherThread)
                        std::thread([] { std::abort(); }).join();
                    else
                        std::abort();
                },
                ::testing::KilledBySignal(SIGABRT), "^put back for good\nreported\n$")
                << static_cast<int>(way) << (onAnotherThread ? " on another thread" : "");
        }
    }
    // SIGABRT sent from another process is no abort: a handler that returns from it leaves the
    // process going on.
    EXPECT_EXIT(
        {
            struct sigaction reporter{};
            reporter.sa_handler = [](int) { say("reported\n"); };
            sigaction(SIGABRT, &reporter, nullptr);
            const EndingSignals catching(&kSayingHook);
            const pid_t self = getpid();
            const pid_t sender = fork();
            if (sender == 0) {
                kill(self, SIGABRT);
                _exit(0);
            }
            waitpid(sender, nullptr, 0);
            say("went on\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^put back for a while\nreported\ntaken again\nwent on\n$");
}

// The end is decided once: a signal that took it keeps it, a status settled keeps it.
TEST_F(EndingSignalsTest, TheEndIsDecidedOnce) {
    EXPECT_EXIT(
        {
            const bool claimed = process_ending::claimForSignal(SIGQUIT) && process_ending::claimForSignal(SIGINT);
            std::exit(claimed && !process_ending::settle(0) && !process_ending::settledStatus() ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            const bool settled = process_ending::settle(7) && process_ending::settle(7) && !process_ending::settle(0);
            std::exit(settled && !process_ending::claimForSignal(SIGINT) && process_ending::settledStatus() == 7 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// The last lines cut short by a second signal stay cut: a writer back from its wait for room
// writes nothing more (it waits for the signal's end, here one that went astray), and a line
// said after the cut does not undo it.
TEST_F(EndingSignalsTest, LastLinesCutShortStayCut) {
    EXPECT_EXIT(
        {
            testkit::killThisProcessAfter(60);
            process_ending::settle(0);
            process_ending::waitingToSay();
            if (!process_ending::cutTheLastLinesShort() || !process_ending::amend(1)) std::exit(4);
            process_ending::said();
            if (!process_ending::cutTheLastLinesShort()) std::exit(5);
            process_ending::goingOnSaying();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}

// A signal that took the end and then never ended the process (an end gone astray) is waited for
// a few seconds, not for ever: the program ends as a shell reports an end by that signal.
TEST_F(EndingSignalsTest, AnEndThatWentAstrayIsWaitedForAFewSecondsOnly) {
    EXPECT_EXIT(
        {
            testkit::killThisProcessAfter(60);
            process_ending::claimForSignal(SIGUSR1);
            process_ending::awaitTheSignalsEnd();
        },
        ::testing::ExitedWithCode(128 + SIGUSR1), "");
}

// A hook that does not fit is refused aloud, never dropped; the hooks that fit still run.
TEST_F(EndingSignalsTest, AHookThatDoesNotFitIsRefusedAloud) {
    EXPECT_EXIT(
        {
            std::vector<std::unique_ptr<EndingSignals>> catches;
            try {
                for (int more = 0; more < 64; ++more) catches.push_back(std::make_unique<EndingSignals>(&kSayingHook));
            } catch (const std::length_error& refused) {
                say("refused\n");
            }
            raise(SIGUSR1);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGUSR1), "refused\nput back for good\n");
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
                    const EndingSignals inner(&kSayingHook);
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
