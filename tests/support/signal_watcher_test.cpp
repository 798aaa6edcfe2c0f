#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ending_signals.h"
#include "support/job_control.h"
#include "support/process_ending.h"
#include "support/signal_watcher.h"
#include "testkit/ending_signal_kit.h"

namespace tarnwick {
namespace {

// What must be put back before the process ends where it stands, heard as a line.
void putBack(bool) { std::fputs("put back\n", stderr); }
constexpr EndingHook kPutBack{putBack, nullptr};

// What the program's own end would find, had it come when the process ends where it stands.
void trySettling(bool) { std::fputs(process_ending::settle(0) ? "settled 0\n" : "not settled\n", stderr); }
constexpr EndingHook kTrySettling{trySettling, nullptr};

// Each case runs in a child process of its own: the watcher blocks the signals for good.
class SignalWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The watcher's thread, like every thread the program starts, has an alternate signal stack, so
// that a signal that ends the process finds room there whatever became of the stack.
bool onAnAlternateStack() {
    stack_t current{};
    return sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
}

TEST_F(SignalWatcherTest, ASignalOnlyWakesTheMainLoopAndTheProgramEndsItsOwnWay) {
    EXPECT_EXIT(
        {
            SystemClock clock;
            RunLoop loop(clock);
            bool terminated = false;
            std::promise<bool> watcherHasAStack;
            SignalWatcher watcher(
                loop,
                [&] {
                    terminated = true;
                    loop.stop();
                },
                [&] { watcherHasAStack.set_value(onAnAlternateStack()); });
            kill(getpid(), SIGTERM);
            loop.run();
            std::exit(!terminated ? 8 : watcherHasAStack.get_future().get() ? 7 : 9);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(SignalWatcherTest, ASecondSignalWhileTheProgramEndsEndsItAtOnceWithStatusOne) {
    EXPECT_EXIT(
        {
            SystemClock clock;
            RunLoop loop(clock);
            // The termination takes its time; meanwhile the user presses Control-C again. What
            // must be put back even then (a terminal's mode) is, first.
            const EndingSignals catching(&kPutBack);
            SignalWatcher watcher(loop, [] { kill(getpid(), SIGINT); });
            kill(getpid(), SIGHUP);
            loop.run();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "put back");
}

// Two signals that wait together, as they do for a stopped process that is then continued, are
// two signals whichever thread runs first. Here the loop would end the program the moment it hears
// of the first, and the watcher is held until it has: the second must be taken before that.
TEST_F(SignalWatcherTest, TwoSignalsThatArriveTogetherEndAtOnceHoweverTheThreadsAreScheduled) {
    EXPECT_EXIT(
        {
            sigset_t both;
            sigemptyset(&both);
            sigaddset(&both, SIGINT);
            sigaddset(&both, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &both, nullptr);
            kill(getpid(), SIGINT);
            kill(getpid(), SIGTERM);
            SystemClock clock;
            RunLoop loop(clock);
            std::promise<void> heard;
            std::shared_future<void> heardFirst = heard.get_future().share();
            const EndingSignals catching(&kPutBack);
            SignalWatcher watcher(
                loop,
                [&] {
                    heard.set_value();
                    std::_Exit(0);
                },
                [heardFirst] { heardFirst.wait(); });
            loop.run();
            std::exit(2);
        },
        ::testing::ExitedWithCode(1), "put back");
}

// A second signal that comes after the watcher took the first, while its thread waits for a turn
// (held still here, as a busy machine may hold it): the loop finds it waiting before the logout
// starts, and the run ends as a second signal ends it. Once the logout has run, the program finds
// it waiting before it settles its own status.
TEST_F(SignalWatcherTest, ASecondSignalTheWatcherHasNotTakenYetStillEndsTheRunWithStatusOne) {
    EXPECT_EXIT(
        {
            SystemClock clock;
            RunLoop loop(clock);
            const EndingSignals catching(&kPutBack);
            static std::promise<void> secondSent;
            SignalWatcher watcher(loop, [] { std::_Exit(0); },
                                  [] {
                                      kill(getpid(), SIGTERM);
                                      secondSent.set_value();
                                      while (true) pause();
                                  });
            kill(getpid(), SIGINT);
            secondSent.get_future().wait();
            loop.run();
            std::exit(2);
        },
        ::testing::ExitedWithCode(1), "put back");
    EXPECT_EXIT(
        {
            SystemClock clock;
            RunLoop loop(clock);
            static std::promise<void> loggedOut;
            SignalWatcher watcher(loop, [&] { loop.stop(); },
                                  [] {
                                      loggedOut.get_future().wait();
                                      kill(getpid(), SIGHUP);
                                      while (true) pause();
                                  });
            if (watcher.secondSignalWaiting() != 0) std::exit(3);
            kill(getpid(), SIGTERM);
            loop.run();
            loggedOut.set_value();
            for (int tries = 0; tries < 10000 && watcher.secondSignalWaiting() == 0; ++tries) usleep(1000);
            std::_Exit(watcher.secondSignalWaiting() == SIGHUP ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// Once the program has said the status it ends with, that is the status it ends with, and any of
// the signals ends the run at once with it: a run held up after saying it still ends, as it said.
// Here the program never ends of itself. A status amended after it was settled (the status line
// that said it could not be written) is the one from then on. A second signal that comes once the
// status is settled but before its line is out (waiting on a full pipe, or on a terminal whose
// output is stopped; also after an earlier wait for room went on) is a second signal all the
// same: status 1. One that comes while a write of
// the line is under way waits for it: held still past the write, the line is out and the run ends
// as it said; a write that never ends leaves the run to end with status 1 after two seconds.
enum class LastLines { out, waiting, waitingAgain, outAfterTheSignal, neverWritten };
constexpr const char* kLastLinesNames[] = {"out", "waiting", "waiting again after a wait that went on",
                                           "out after the signal", "never written"};

void holdTheWriterUntilASignalWaitsForIt() {
    static int told[2] = {-1, -1};
    static const process_ending::ProcessEndingSeams seams{[] {
        const char byte = 'w';
        [[maybe_unused]] const auto written = write(told[1], &byte, 1);
    }};
    if (pipe(told) != 0) std::exit(7);
    process_ending::setProcessEndingSeams(&seams);
    // The writer, whose line is out once the signal waits for it.
    std::thread([] {
        char byte = 0;
        if (read(told[0], &byte, 1) == 1) process_ending::said();
    }).detach();
}

TEST_F(SignalWatcherTest, ASignalAfterTheProgramSettledItsStatusEndsTheRunWithThatStatus) {
    struct Case {
        int signal;
        bool amended;
        LastLines lines;
        int status;
    };
    for (const auto& [signal, amended, lines, status] :
         {Case{SIGINT, false, LastLines::out, 5}, {SIGTERM, false, LastLines::out, 5}, {SIGHUP, false, LastLines::out, 5},
          {SIGINT, true, LastLines::out, 5}, {SIGINT, false, LastLines::waiting, 1}, {SIGTERM, false, LastLines::waiting, 1},
          {SIGHUP, false, LastLines::waiting, 1}, {SIGTERM, false, LastLines::waitingAgain, 1},
          {SIGTERM, false, LastLines::outAfterTheSignal, 5},
          {SIGINT, true, LastLines::outAfterTheSignal, 5}, {SIGTERM, false, LastLines::neverWritten, 1}}) {
        EXPECT_EXIT(
            {
                SystemClock clock;
                RunLoop loop(clock);
                const EndingSignals catching(&kPutBack);
                SignalWatcher watcher(loop, [&] { loop.stop(); });
                kill(getpid(), SIGTERM);
                loop.run();
                const bool settled = amended ? process_ending::settle(0) && process_ending::amend(5) : process_ending::settle(5);
                if (!settled) std::exit(6);
                if (lines == LastLines::out) process_ending::said();
                if (lines == LastLines::waiting) process_ending::waitingToSay();
                if (lines == LastLines::waitingAgain) {
                    // A reader that fell behind once and caught up, then stopped reading.
                    process_ending::waitingToSay();
                    process_ending::goingOnSaying();
                    process_ending::waitingToSay();
                }
                if (lines == LastLines::outAfterTheSignal) holdTheWriterUntilASignalWaitsForIt();
                testkit::killThisProcessAfter(30);
                kill(getpid(), signal);
                while (true) pause();
            },
            ::testing::ExitedWithCode(status), "put back")
            << strsignal(signal) << (amended ? ", amended" : "") << ", the last lines " << kLastLinesNames[static_cast<int>(lines)];
    }
}

// A signal the process was started ignoring (nohup's SIGHUP, a script's background job's SIGINT)
// stays ignored: the watcher leaves it alone, and the others still log out. With all three
// ignored there is nothing to watch, and the watcher goes as it came.
TEST_F(SignalWatcherTest, ASignalTheProcessWasStartedIgnoringStaysIgnored) {
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            std::signal(SIGINT, SIG_IGN);
            SystemClock clock;
            RunLoop loop(clock);
            int heard = 0;
            {
                SignalWatcher watcher(loop, [&] {
                    ++heard;
                    loop.stop();
                });
                kill(getpid(), SIGHUP);
                kill(getpid(), SIGINT);
                kill(getpid(), SIGTERM);
                loop.run();
            }
            sigset_t blocked;
            pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
            sigset_t waiting;
            sigpending(&waiting);
            const bool leftAlone = !sigismember(&blocked, SIGHUP) && !sigismember(&blocked, SIGINT) &&
                                   !sigismember(&waiting, SIGHUP) && !sigismember(&waiting, SIGINT);
            if (heard != 1 || !leftAlone) std::exit(3);
            std::signal(SIGTERM, SIG_IGN);
            { const SignalWatcher nothingToWatch(loop, [] { std::exit(4); }); }
            kill(getpid(), SIGHUP);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A second signal that comes before the status is settled takes the end: the program can no
// longer settle a status of its own (so says none), and the run ends with status 1.
TEST_F(SignalWatcherTest, ASecondSignalBeforeTheStatusIsSettledKeepsTheProgramFromSettlingIt) {
    EXPECT_EXIT(
        {
            SystemClock clock;
            RunLoop loop(clock);
            const EndingSignals catching(&kTrySettling);
            SignalWatcher watcher(loop, [] { kill(getpid(), SIGINT); });
            kill(getpid(), SIGHUP);
            loop.run();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "not settled");
}


// ---- stops for the terminal

// Whether the signal waits for the thread `tid` of this process alone (sent to it, not taken yet).
bool waitsForTheThread(pid_t tid, int signal) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigPnd:", 0) == 0) return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
    return false;
}

// Whether the process `pid` is stopped now.
bool stoppedNow(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto state = line.rfind(") ");
    return state != std::string::npos && line.compare(state + 2, 1, "T") == 0;
}

// The watcher's thread held before it takes anything, the first time only.
sem_t watcherAtTheTop, watcherLetGo;
std::atomic<pid_t> watcherThread{0};
constexpr SignalWatcherSeams kHoldTheWatcherOnce{[] {
    static bool first = true;
    if (!std::exchange(first, false)) return;
    watcherThread = gettid();
    sem_post(&watcherAtTheTop);
    while (sem_wait(&watcherLetGo) != 0) {
    }
}};

// A stop for the terminal is made as the terminal would make it: the process stops, and the call
// returns once a continue came (sent here by a process of the test's, as a shell's fg would).
TEST_F(SignalWatcherTest, AStopForTheTerminalStopsTheProcessUntilAContinue) {
    EXPECT_EXIT(
        {
            setpgid(0, 0);  // a group a shell could continue: the stop is not ignored
            testkit::killThisProcessAfter(30);
            SystemClock clock;
            RunLoop loop(clock);
            SignalWatcher watcher(loop, [] {});
            const pid_t stopped = getpid();
            if (fork() == 0) {
                while (!stoppedNow(stopped)) usleep(1000);
                kill(stopped, SIGCONT);
                std::_Exit(0);
            }
            std::_Exit(watcher.stopForTheTerminal(SIGTTIN) ? 7 : 3);
        },
        ::testing::ExitedWithCode(7), "");
}

// A shell's kill of a job stopped for the terminal sends the signal, then a continue: the reader
// may ask for the stop again (as it asks, through job_control, which goes to the watcher while it
// lives) before the watcher's thread took the signal (held still here, the signal and the ask both
// waiting for it). It is the run's end all the same: no stop, or the process would stop again
// where the signal waits for it, until another continue.
TEST_F(SignalWatcherTest, AStopForTheTerminalAskedForWhileASignalThatLogsOutWaitsIsNotMade) {
    EXPECT_EXIT(
        {
            setpgid(0, 0);
            testkit::killThisProcessAfter(30);
            sem_init(&watcherAtTheTop, 0, 0);
            sem_init(&watcherLetGo, 0, 0);
            setSignalWatcherSeams(&kHoldTheWatcherOnce);
            SystemClock clock;
            RunLoop loop(clock);
            SignalWatcher watcher(loop, [] {});
            while (sem_wait(&watcherAtTheTop) != 0) {
            }
            kill(getpid(), SIGTERM);
            static std::atomic<int> answer{-1};
            std::thread reader([] { answer = job_control::stopForTheTerminal(SIGTTIN) ? 1 : 0; });
            while (!waitsForTheThread(watcherThread, SIGTTIN)) usleep(1000);
            sem_post(&watcherLetGo);
            reader.join();
            std::_Exit(answer == 0 ? 7 : 3);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace tarnwick
