#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/process_ending.h"
#include "support/signal_watcher.h"

namespace tarnwick {
namespace {

// Each case runs in a child process of its own: the watcher blocks the signals for good.
class SignalWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SignalWatcherTest, ASignalOnlyWakesTheMainLoopAndTheProgramEndsItsOwnWay) {
    EXPECT_EXIT(
        {
            SystemClock clock;
            RunLoop loop(clock);
            bool terminated = false;
            SignalWatcher watcher(loop, [&] {
                terminated = true;
                loop.stop();
            });
            kill(getpid(), SIGTERM);
            loop.run();
            std::exit(terminated ? 7 : 8);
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
            SignalWatcher watcher(
                loop, [] { kill(getpid(), SIGINT); }, nullptr, [] { std::fputs("put back\n", stderr); });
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
            SignalWatcher watcher(
                loop,
                [&] {
                    heard.set_value();
                    std::_Exit(0);
                },
                [heardFirst] { heardFirst.wait(); }, [] { std::fputs("put back\n", stderr); });
            loop.run();
            std::exit(2);
        },
        ::testing::ExitedWithCode(1), "put back");
}

bool pending(int signal) {
    sigset_t waiting;
    sigpending(&waiting);
    return sigismember(&waiting, signal) == 1;
}

// Sends the signal and waits until the watcher has taken it; it takes one signal at a time.
void sendAndSeeTaken(int signal) {
    kill(getpid(), signal);
    while (pending(signal)) std::this_thread::yield();
}

// Once the program has said the status it ends with, that is the status it ends with: signals
// sent after it, any number of them, change nothing. The program's end (the status line) is held
// until the watcher took every signal, and the last is sent only after the ones before it were
// handled, so a watcher that still forced the end would have done so.
TEST_F(SignalWatcherTest, SignalsAfterTheProgramSettledItsStatusLeaveThatStatus) {
    EXPECT_EXIT(
        {
            SystemClock clock;
            RunLoop loop(clock);
            SignalWatcher watcher(loop, [&] { loop.stop(); }, nullptr, [] { std::fputs("forced\n", stderr); });
            kill(getpid(), SIGTERM);
            loop.run();
            if (!process_ending::settle(5)) std::exit(6);
            sendAndSeeTaken(SIGINT);
            sendAndSeeTaken(SIGTERM);
            sendAndSeeTaken(SIGHUP);
            sendAndSeeTaken(SIGINT);
            std::exit(*process_ending::settledStatus());
        },
        ::testing::ExitedWithCode(5), "^$");
}

// A second signal that comes before the status is settled takes the end: the program can no
// longer settle a status of its own (so says none), and the run ends with status 1.
TEST_F(SignalWatcherTest, ASecondSignalBeforeTheStatusIsSettledKeepsTheProgramFromSettlingIt) {
    EXPECT_EXIT(
        {
            SystemClock clock;
            RunLoop loop(clock);
            SignalWatcher watcher(loop, [] { kill(getpid(), SIGINT); }, nullptr, [] {
                // What the program's own end would find, had it come now.
                std::fputs(process_ending::settle(0) ? "settled 0\n" : "not settled\n", stderr);
            });
            kill(getpid(), SIGHUP);
            loop.run();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "not settled");
}

}  // namespace
}  // namespace tarnwick
