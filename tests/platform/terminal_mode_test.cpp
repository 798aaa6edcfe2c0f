// The terminal's mode for the console's line editor, on a pseudo-terminal of the test's own:
// keystrokes come one by one without echo, and the terminal's own mode comes back when the mode
// ends, while the process is stopped, and before a signal ends the process.

#include <atomic>
#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sim/console/terminal_mode.h"
#include "support/job_control.h"
#include "testkit/ending_signal_kit.h"
#include "testkit/pseudo_terminal.h"
#include "testkit/stack_overflow.h"

namespace tarnwick {
namespace {

using testkit::describeMode;
using testkit::sameMode;
using namespace std::chrono_literals;

bool readable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
}

// What the master side reads until `mark` comes, which the test writes on the terminal side:
// anything before it is the terminal's echo of what was typed.
std::string echoBefore(const testkit::PseudoTerminal& pty, const std::string& mark) {
    EXPECT_EQ(write(pty.terminal(), mark.data(), mark.size()), static_cast<ssize_t>(mark.size()));
    std::string shown;
    while (shown.find(mark) == std::string::npos) {
        const auto more = pty.readMaster(10s);
        if (!more) break;
        shown += *more;
    }
    return shown.substr(0, shown.find(mark));
}

class TerminalModeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.opened()); }

    testkit::PseudoTerminal pty;
    const termios own = pty.mode();  // the terminal's own mode, as the shell left it
};

TEST_F(TerminalModeTest, KeystrokesComeOneByOneUnechoedAndTheModeComesBackWhenItEnds) {
    {
        const auto mode = sim::TerminalMode::forLineEditing(pty.terminal());
        ASSERT_TRUE(mode);
        const termios editing = pty.mode();
        EXPECT_FALSE(editing.c_lflag & (ICANON | ECHO | IEXTEN)) << describeMode(editing);
        EXPECT_TRUE(editing.c_lflag & ISIG) << "Ctrl-C still interrupts";
        EXPECT_TRUE(editing.c_iflag & ICRNL) << "Return still arrives as a line feed";

        // A key reaches the reader without Return, and the terminal shows nothing of it.
        pty.type("ab");
        char keys[8] = {};
        ASSERT_EQ(read(pty.terminal(), keys, sizeof keys), 2);
        EXPECT_EQ(std::string(keys, 2), "ab");
        EXPECT_EQ(echoBefore(pty, "|"), "");

        EXPECT_FALSE(sim::TerminalMode::forLineEditing(pty.terminal())) << "one terminal at a time";
    }
    EXPECT_TRUE(sameMode(pty.mode(), own)) << describeMode(pty.mode());
    pty.type("cd\n");
    char line[8] = {};
    ASSERT_EQ(read(pty.terminal(), line, sizeof line), 3) << "a line of the terminal's own";
    EXPECT_EQ(echoBefore(pty, "|"), "cd\r\n") << "the terminal echoes again";

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_FALSE(sim::TerminalMode::forLineEditing(pipeEnds[0])) << "a pipe is no terminal";
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

// The shell gives the terminal back in its own mode when it continues the program: the editing
// mode is set again and whoever draws the line hears of it; once given back for good, a continue
// leaves the terminal's own mode.
TEST_F(TerminalModeTest, AContinueSetsTheEditingModeAgainUntilItIsGivenBackForGood) {
    const auto mode = sim::TerminalMode::forLineEditing(pty.terminal());
    ASSERT_TRUE(mode);
    const termios editing = pty.mode();
    ASSERT_GE(mode->continuedSignal(), 0);
    EXPECT_FALSE(readable(mode->continuedSignal()));

    ASSERT_EQ(tcsetattr(pty.terminal(), TCSANOW, &own), 0);  // as the shell leaves it
    raise(SIGCONT);
    EXPECT_TRUE(sameMode(pty.mode(), editing)) << describeMode(pty.mode());
    EXPECT_TRUE(readable(mode->continuedSignal()));
    char drained[8];
    while (read(mode->continuedSignal(), drained, sizeof drained) > 0) {
    }

    mode->restore();
    EXPECT_TRUE(sameMode(pty.mode(), own)) << describeMode(pty.mode());
    raise(SIGCONT);
    EXPECT_TRUE(sameMode(pty.mode(), own)) << describeMode(pty.mode());
    EXPECT_FALSE(readable(mode->continuedSignal()));
}

// Where the child runs: in a process group of its own (so that a stop is not ignored as in an
// orphaned group), in a session of its own whose parent is in another (a stop is ignored), or
// leading a session of its own whose controlling terminal is the test's, as a program started
// straight in a terminal pane is: no shell there takes the terminal back when it stops.
enum class Place { group, orphaned, leadingTheTerminal };

// In a child of the test's, placed so, with no core file and a deadline: `body` after the mode
// is set, then what the child writes to `report` before it ends.
pid_t childWithTheMode(int terminal, int report, void (*body)(const sim::TerminalMode&, int report),
                       Place place = Place::group, void (*beforeTheMode)() = nullptr) {
    const pid_t child = fork();
    if (child != 0) return child;
    if (place == Place::group) {
        setpgid(0, 0);
    } else {
        setsid();
        if (place == Place::leadingTheTerminal && ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(91);
    }
    testkit::killThisProcessAfter(30);
    // As a program started from a shell's prompt has them, however the test was started (a job
    // in the background of a shell without job control ignores SIGINT and SIGQUIT).
    for (const int signal : EndingSignals::all())
        if (struct sigaction now{}; sigaction(signal, nullptr, &now) == 0 && isIgnored(now)) std::signal(signal, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDERR_FILENO);  // a sanitizer's report of the crash made on purpose
    if (beforeTheMode) beforeTheMode();
    auto mode = sim::TerminalMode::forLineEditing(terminal);
    if (!mode) _exit(90);
    body(*mode, report);
    mode.reset();
    _exit(0);
}

// Under a sanitizer, a crash is the sanitizer's to report, and it ends the process with a status.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerTakesCrashes = true;
#elif defined(__has_feature)
constexpr bool kSanitizerTakesCrashes = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitizerTakesCrashes = false;
#endif

struct Ending {
    int status = 0;
    termios mode{};
};

Ending endingOf(testkit::PseudoTerminal& pty, void (*body)(const sim::TerminalMode&, int),
                void (*beforeTheMode)() = nullptr) {
    const pid_t child = childWithTheMode(pty.terminal(), -1, body, Place::group, beforeTheMode);
    Ending ending;
    waitpid(child, &ending.status, 0);
    ending.mode = pty.mode();
    return ending;
}

// A signal that ends the process where it stands finds the terminal's own mode given back, and
// still ends the process as that signal does.
TEST_F(TerminalModeTest, ASignalThatEndsTheProcessFindsTheTerminalsOwnModeAndStillEndsIt) {

    const Ending quit = endingOf(pty, [](const sim::TerminalMode&, int) { raise(SIGQUIT); });
    EXPECT_TRUE(WIFSIGNALED(quit.status) && WTERMSIG(quit.status) == SIGQUIT) << quit.status;
    EXPECT_TRUE(sameMode(quit.mode, own)) << describeMode(quit.mode);

    const Ending aborted = endingOf(pty, [](const sim::TerminalMode&, int) { std::abort(); });
    EXPECT_TRUE(WIFSIGNALED(aborted.status) && WTERMSIG(aborted.status) == SIGABRT) << aborted.status;
    EXPECT_TRUE(sameMode(aborted.mode, own)) << describeMode(aborted.mode);

    // A real fault: the handler returns, and the instruction faults again.
    const Ending crashed = endingOf(pty, [](const sim::TerminalMode&, int) {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    });
    if (kSanitizerTakesCrashes)
        EXPECT_FALSE(WIFEXITED(crashed.status) && WEXITSTATUS(crashed.status) == 0) << "the sanitizer reports it";
    else
        EXPECT_TRUE(WIFSIGNALED(crashed.status) && WTERMSIG(crashed.status) == SIGSEGV) << crashed.status;
    EXPECT_TRUE(sameMode(crashed.mode, own)) << describeMode(crashed.mode);
}

// The signal the next child raises on itself (fork copies it).
int signalToRaise = 0;

// Every signal whose default action ends the process, not only those a person types: a kill of
// any kind, a timer, a limit, the real-time signals, a stack that overflowed.
TEST_F(TerminalModeTest, EverySignalThatEndsTheProcessFindsTheTerminalsOwnMode) {
    for (const int signal : testkit::signalsThatEndAProcess()) {
        // Faults come from the processor in the test above; a sanitizer takes those sent.
        if (testkit::isProcessorFault(signal)) continue;
        signalToRaise = signal;
        const Ending ended = endingOf(pty, [](const sim::TerminalMode&, int) { raise(signalToRaise); });
        EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == signal) << strsignal(signal) << ended.status;
        EXPECT_TRUE(sameMode(ended.mode, own)) << strsignal(signal) << ": " << describeMode(ended.mode);
    }

    const Ending overflowed = endingOf(pty, [](const sim::TerminalMode&, int) { testkit::overflowTheStack(); });
    EXPECT_FALSE(WIFEXITED(overflowed.status) && WEXITSTATUS(overflowed.status) == 0) << overflowed.status;
    EXPECT_TRUE(sameMode(overflowed.mode, own)) << "a stack that overflowed: " << describeMode(overflowed.mode);
}

// A continue handler on another thread may hold the number of the pipe it tells through at any
// moment, so the pipe outlives the mode: a file opened after the mode is gone never takes its
// number, and the next mode tells through it, emptied.
TEST_F(TerminalModeTest, TheContinuePipeOutlivesTheModeSoNoFileTakesItsNumber) {
    int heard = -1;
    {
        const auto mode = sim::TerminalMode::forLineEditing(pty.terminal());
        ASSERT_TRUE(mode);
        heard = mode->continuedSignal();
        ASSERT_GE(heard, 0);
        raise(SIGCONT);
        ASSERT_TRUE(readable(heard));
    }
    const int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_NE(file, heard);
    close(file);
    EXPECT_NE(fcntl(heard, F_GETFD), -1) << "still open";

    const auto again = sim::TerminalMode::forLineEditing(pty.terminal());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->continuedSignal(), heard);
    EXPECT_FALSE(readable(heard)) << "what the last mode was told is not told again";
}

// A handler of someone else's, there before the program.
void installEarlierHandler(int signal, void (*handler)(int)) {
    struct sigaction earlier{};
    earlier.sa_handler = handler;
    sigemptyset(&earlier.sa_mask);
    sigaction(signal, &earlier, nullptr);
}

// Stopped (Ctrl-Z, or a stop for the terminal, as a read from the background asks), the process
// leaves the terminal in its own mode for the shell; continued, it sets the editing mode again and
// says so, so that the line is drawn again. So too when the stop comes while a profiler's tick
// holds the terminal (its handler runs, here the one that stops): the continue cannot take the
// editing mode while the tick holds it, so the tick's return takes it, and says so.
void (*stopTheChild)() = nullptr;

TEST_F(TerminalModeTest, AStopGivesTheTerminalBackAndAContinueTakesItAgain) {
    struct Way {
        const char* name;
        void (*stop)();
        void (*beforeTheMode)();
    };
    for (const Way& way :
         {Way{"Ctrl-Z", [] { raise(SIGTSTP); }, nullptr},
          Way{"a stop for the terminal", [] { job_control::stopHere(SIGTTIN); }, nullptr},
          Way{"Ctrl-Z while a tick runs", [] { raise(SIGPROF); },
              [] { installEarlierHandler(SIGPROF, [](int) { raise(SIGTSTP); }); }}}) {
        stopTheChild = way.stop;
        int talk[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, talk), 0);
        const pid_t child = childWithTheMode(
            pty.terminal(), talk[1],
            [](const sim::TerminalMode& mode, int test) {
                stopTheChild();
                pollfd continued{mode.continuedSignal(), POLLIN, 0};
                const char heard = poll(&continued, 1, 10000) == 1 ? 'y' : 'n';
                [[maybe_unused]] auto written = write(test, &heard, 1);
                char looked;
                [[maybe_unused]] auto read = ::read(test, &looked, 1);  // until the test has looked
            },
            Place::group, way.beforeTheMode);
        close(talk[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WUNTRACED), child) << way.name;
        ASSERT_TRUE(WIFSTOPPED(status)) << way.name << ": " << status;
        EXPECT_TRUE(sameMode(pty.mode(), own)) << way.name << ": " << describeMode(pty.mode());

        kill(child, SIGCONT);
        char heard = 0;
        EXPECT_EQ(read(talk[0], &heard, 1), 1) << way.name;
        EXPECT_EQ(heard, 'y') << way.name << ": the line editor never heard that the program went on";
        EXPECT_FALSE(pty.mode().c_lflag & (ICANON | ECHO)) << way.name << ": " << describeMode(pty.mode());
        EXPECT_EQ(write(talk[0], "k", 1), 1);
        close(talk[0]);
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << way.name << ": " << status;
        EXPECT_TRUE(sameMode(pty.mode(), own)) << way.name << ": " << describeMode(pty.mode());
    }
}

// Where no shell controls the process group, the stop never happens: the process goes on in the
// editing mode it had.
TEST_F(TerminalModeTest, AStopThatNeverHappensLeavesTheEditingMode) {
    int talk[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, talk), 0);
    const pid_t child = childWithTheMode(
        pty.terminal(), talk[1],
        [](const sim::TerminalMode&, int test) {
            raise(SIGTSTP);
            [[maybe_unused]] auto written = write(test, "r", 1);
            char looked;
            [[maybe_unused]] auto read = ::read(test, &looked, 1);
        },
        Place::orphaned);
    close(talk[1]);
    char said = 0;
    EXPECT_EQ(read(talk[0], &said, 1), 1);
    EXPECT_FALSE(pty.mode().c_lflag & (ICANON | ECHO)) << describeMode(pty.mode());
    EXPECT_EQ(write(talk[0], "k", 1), 1);
    close(talk[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The terminal side in the next child (fork copies it), for its handlers to look at.
int childsTerminal = -1;
volatile sig_atomic_t handlerSawItsOwnMode = 0;

// A handler that had the signal before the program (a profiler's tick, a library's) sees the
// terminal's own mode while it runs, in case it ends the process, and the line editor has its mode
// again once it returns; the process goes on and ends its own way.
TEST_F(TerminalModeTest, AnEarlierHandlerRunsInTheTerminalsOwnModeAndTheEditingModeComesBackAfter) {
    childsTerminal = pty.terminal();
    int talk[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, talk), 0);
    const pid_t child = childWithTheMode(
        pty.terminal(), talk[1],
        [](const sim::TerminalMode&, int test) {
            bool everyTime = true;
            for (int tick = 0; tick < 3; ++tick) {
                handlerSawItsOwnMode = 0;
                raise(SIGPROF);
                termios after{};
                tcgetattr(childsTerminal, &after);
                everyTime = everyTime && handlerSawItsOwnMode && !(after.c_lflag & (ICANON | ECHO));
            }
            [[maybe_unused]] auto written = write(test, everyTime ? "y" : "n", 1);
        },
        Place::group,
        [] {
            installEarlierHandler(SIGPROF, [](int) {
                termios seen{};
                handlerSawItsOwnMode = tcgetattr(childsTerminal, &seen) == 0 && (seen.c_lflag & ECHO);
            });
        });
    close(talk[1]);
    char said = 0;
    EXPECT_EQ(read(talk[0], &said, 1), 1);
    EXPECT_EQ(said, 'y');
    close(talk[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(sameMode(pty.mode(), own)) << describeMode(pty.mode());

    // One that ends the process (as a sanitizer's report does) finds the terminal's own mode.
    const Ending ended = endingOf(
        pty, [](const sim::TerminalMode&, int) { raise(SIGUSR2); },
        [] { installEarlierHandler(SIGUSR2, [](int) { _exit(9); }); });
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 9) << ended.status;
    EXPECT_TRUE(sameMode(ended.mode, own)) << describeMode(ended.mode);
}

// A crash reporter, there before the program: it reports, then hands its signal to the default
// action, raising it again or leaving a fault to come again. The end that follows is for good: it
// finds the terminal's own mode, and nothing takes the editing mode in between.
void installCrashReporter(int signal) {
    struct sigaction reporter{};
    reporter.sa_flags = SA_SIGINFO;
    reporter.sa_sigaction = [](int raised, siginfo_t* info, void*) {
        std::signal(raised, SIG_DFL);
        if (!(testkit::isProcessorFault(raised) && info->si_code > 0)) raise(raised);
    };
    sigemptyset(&reporter.sa_mask);
    sigaction(signal, &reporter, nullptr);
}

TEST_F(TerminalModeTest, ACrashReportersEndFindsTheTerminalsOwnMode) {
    for (const int signal : {SIGQUIT, SIGUSR1, SIGABRT, SIGSEGV}) {
        signalToRaise = signal;
        const Ending ended = endingOf(
            pty, [](const sim::TerminalMode&, int) { raise(signalToRaise); },
            [] { installCrashReporter(signalToRaise); });
        EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == signal) << strsignal(signal) << ended.status;
        EXPECT_TRUE(sameMode(ended.mode, own)) << strsignal(signal) << ": " << describeMode(ended.mode);
        ASSERT_EQ(tcsetattr(pty.terminal(), TCSANOW, &own), 0);
    }

    // A real fault, on a thread of a library's own.
    const Ending crashed = endingOf(
        pty,
        [](const sim::TerminalMode&, int) {
            std::thread([] {
                void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                *static_cast<volatile int*>(page) = 1;
            }).join();
        },
        [] { installCrashReporter(SIGSEGV); });
    EXPECT_TRUE(WIFSIGNALED(crashed.status) && WTERMSIG(crashed.status) == SIGSEGV) << crashed.status;
    EXPECT_TRUE(sameMode(crashed.mode, own)) << "a fault: " << describeMode(crashed.mode);
}

// A program started straight in a terminal pane leads the terminal's session: stopped, no shell
// takes the terminal back, so it keeps the editing mode. Sent a signal that ends it and then
// continued, the continue's "set the mode again" and the end's "give it back" come at once, on
// threads of their own: the end must win every time. Many tries, so that a race shows.
TEST_F(TerminalModeTest, AStoppedLeaderOfTheTerminalSignalledAndContinuedAlwaysEndsWithTheTerminalsOwnMode) {
    int lost = 0;
    int tries = 0;
    for (const int signal : {SIGUSR1, SIGQUIT, SIGALRM, SIGSEGV}) {
        signalToRaise = signal;
        for (int attempt = 0; attempt < 40; ++attempt, ++tries) {
            int talk[2];
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, talk), 0);
            const pid_t child = childWithTheMode(
                pty.terminal(), talk[1],
                [](const sim::TerminalMode&, int test) {
                    // Threads for the signals to land on, as the program has.
                    for (int idle = 0; idle < 3; ++idle) std::thread([] { while (true) pause(); }).detach();
                    [[maybe_unused]] auto written = write(test, "r", 1);
                    while (true) pause();
                },
                Place::leadingTheTerminal);
            close(talk[1]);
            char ready = 0;
            ASSERT_EQ(read(talk[0], &ready, 1), 1) << "the child could not lead the terminal";
            close(talk[0]);
            kill(child, SIGSTOP);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
            ASSERT_TRUE(WIFSTOPPED(status)) << status;
            kill(child, signal);
            kill(child, SIGCONT);
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(signal) << ": " << status;
            if (!sameMode(pty.mode(), own)) {
                ++lost;
                ASSERT_EQ(tcsetattr(pty.terminal(), TCSANOW, &own), 0);
            }
        }
    }
    EXPECT_EQ(lost, 0) << "the terminal was left in the editing mode in " << lost << " of " << tries << " tries";
}

// Signals that end the process, on several threads at once (a kill from the shell while Ctrl-\ is
// typed, say): whichever ends it, the terminal's own mode is written first, never left half given
// back by another. Many tries, so that a race shows.
TEST_F(TerminalModeTest, SeveralEndsAtOnceOnSeveralThreadsLeaveTheTerminalsOwnMode) {
    int lost = 0;
    constexpr int kTries = 300;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const Ending ended = endingOf(pty, [](const sim::TerminalMode&, int) {
            static std::atomic<bool> go{false};
            std::vector<std::thread> enders;
            for (const int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM})
                enders.emplace_back([signal] {
                    while (!go) {
                    }
                    raise(signal);
                });
            go = true;
            for (auto& ender : enders) ender.join();
        });
        EXPECT_TRUE(WIFSIGNALED(ended.status)) << ended.status;
        if (!sameMode(ended.mode, own)) {
            ++lost;
            ASSERT_EQ(tcsetattr(pty.terminal(), TCSANOW, &own), 0);
        }
    }
    EXPECT_EQ(lost, 0) << "the terminal was left in the editing mode in " << lost << " of " << kTries << " tries";
}

// A setter held still between taking the terminal and writing the editing mode (a continue's,
// on a thread of its own), until a give-back on another thread waits for it: only then does it
// write. Whatever gives the mode back must come after that write, or the editing mode is left.
// Only the first setter is held: those after it (the continue that ends a stop) go on.
sem_t setterHeld;
sem_t setterFree;
std::atomic<bool> holdTheNextSetter{false};
constexpr sim::TerminalModeSeams kHoldTheSetter{
    [] {
        if (!holdTheNextSetter.exchange(false)) return;
        sem_post(&setterHeld);
        while (sem_wait(&setterFree) != 0) {
        }
    },
    [] { sem_post(&setterFree); }};

// Starts a continue on a thread of its own (`setter`) and returns once it is held before its
// write; false when it never got there.
bool holdAContinuesSetter(std::thread& setter) {
    sem_init(&setterHeld, 0, 0);
    sem_init(&setterFree, 0, 0);
    holdTheNextSetter = true;
    sim::setTerminalModeSeams(&kHoldTheSetter);
    setter = std::thread([] { raise(SIGCONT); });
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 10;
    while (sem_timedwait(&setterHeld, &deadline) != 0)
        if (errno != EINTR) return false;
    return true;
}

// The same in a child whose body ends with the give-back: the thread is never joined.
bool holdAContinuesSetter() {
    std::thread setter;
    const bool held = holdAContinuesSetter(setter);
    setter.detach();
    return held;
}

// Whether the terminal side has the echo of the terminal's own mode now.
bool echoing(int terminal) {
    termios now{};
    return tcgetattr(terminal, &now) == 0 && (now.c_lflag & ECHO);
}

// Every way the mode is given back waits for a change another thread has under way, then gives
// it back: restore() (quit, Ctrl-D), an end, an earlier handler that may end the process, a stop.
// The setter is held still, so that the order is tested every time, not by chance.
TEST_F(TerminalModeTest, EveryGiveBackWaitsForTheChangeAnotherThreadHasUnderWay) {
    {
        const auto mode = sim::TerminalMode::forLineEditing(pty.terminal());
        ASSERT_TRUE(mode);
        std::thread setter;
        const bool held = holdAContinuesSetter(setter);
        if (held) mode->restore();
        sem_post(&setterFree);  // in case the give-back never waited for it
        setter.join();
        sim::setTerminalModeSeams(nullptr);
        ASSERT_TRUE(held);
        EXPECT_TRUE(sameMode(pty.mode(), own)) << "restore: " << describeMode(pty.mode());
    }
    ASSERT_EQ(tcsetattr(pty.terminal(), TCSANOW, &own), 0);

    const Ending ended = endingOf(pty, [](const sim::TerminalMode&, int) {
        if (!holdAContinuesSetter()) _exit(80);
        raise(SIGUSR1);
    });
    EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == SIGUSR1) << ended.status;
    EXPECT_TRUE(sameMode(ended.mode, own)) << "an end: " << describeMode(ended.mode);
    ASSERT_EQ(tcsetattr(pty.terminal(), TCSANOW, &own), 0);

    childsTerminal = pty.terminal();
    const Ending earlier = endingOf(
        pty,
        [](const sim::TerminalMode&, int) {
            if (!holdAContinuesSetter()) _exit(80);
            raise(SIGUSR2);
        },
        [] { installEarlierHandler(SIGUSR2, [](int) { _exit(echoing(childsTerminal) ? 7 : 8); }); });
    EXPECT_TRUE(WIFEXITED(earlier.status) && WEXITSTATUS(earlier.status) == 7)
        << "an earlier handler saw the editing mode: " << earlier.status;
    ASSERT_EQ(tcsetattr(pty.terminal(), TCSANOW, &own), 0);

    const pid_t stopped = childWithTheMode(pty.terminal(), -1, [](const sim::TerminalMode&, int) {
        if (!holdAContinuesSetter()) _exit(80);
        raise(SIGTSTP);
    });
    int status = 0;
    ASSERT_EQ(waitpid(stopped, &status, WUNTRACED), stopped);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_TRUE(sameMode(pty.mode(), own)) << "a stop: " << describeMode(pty.mode());
    kill(stopped, SIGCONT);
    waitpid(stopped, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Between a stop's give-back and the stop itself, a profiler's tick comes and its handler
// returns: the editing mode is not taken again then, or the shell would get the terminal in it.
std::atomic<bool> tickOnce{false};
constexpr sim::TerminalModeSeams kTickAfterTheGiveBack{nullptr, nullptr, [] {
                                                           if (tickOnce.exchange(false)) raise(SIGPROF);
                                                       }};

TEST_F(TerminalModeTest, AnEarlierHandlerReturningBeforeAStopHappensLeavesTheTerminalsOwnModeForTheShell) {
    const pid_t child = childWithTheMode(
        pty.terminal(), -1,
        [](const sim::TerminalMode&, int) {
            tickOnce = true;
            sim::setTerminalModeSeams(&kTickAfterTheGiveBack);
            raise(SIGTSTP);
            if (tickOnce) _exit(81);  // the tick never came
        },
        Place::group, [] { installEarlierHandler(SIGPROF, [](int) {}); });
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_TRUE(sameMode(pty.mode(), own)) << describeMode(pty.mode());
    kill(child, SIGCONT);
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A signal that a change of the mode cannot hold (a fault's, sent from outside) lands on the very
// thread that has just written the editing mode, and ends the process: the change never finishes,
// so the give-back has nothing to wait for and writes the terminal's own mode at once.
constexpr sim::TerminalModeSeams kCutTheChangeShort{nullptr, nullptr, nullptr, [] { raise(signalToRaise); }};

TEST_F(TerminalModeTest, ASignalThatCutsAChangeShortOnItsOwnThreadStillFindsTheTerminalsOwnMode) {
    for (const int signal : {SIGSEGV, SIGILL}) {
        signalToRaise = signal;
        const Ending ended = endingOf(pty, [](const sim::TerminalMode&, int) {
            sim::setTerminalModeSeams(&kCutTheChangeShort);
            raise(SIGCONT);  // the continue sets the editing mode again, and is cut short
            _exit(70);
        });
        if (kSanitizerTakesCrashes)
            EXPECT_FALSE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 70) << strsignal(signal);
        else
            EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == signal) << strsignal(signal) << ended.status;
        EXPECT_TRUE(sameMode(ended.mode, own)) << strsignal(signal) << ": " << describeMode(ended.mode);
        ASSERT_EQ(tcsetattr(pty.terminal(), TCSANOW, &own), 0);
    }
}

// Output stopped (Ctrl-S, or tcflow) while a thread waits to write to the terminal: an end still
// ends the process at once, with the terminal's own mode, and the line end it would have written
// goes without, since nothing an end writes may hold the end up.
TEST_F(TerminalModeTest, AnEndOnATerminalWhoseOutputIsStoppedGoesWithoutTheLineEnd) {
    ASSERT_EQ(tcflow(pty.terminal(), TCOOFF), 0);
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        testkit::killThisProcessAfter(30);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGUSR1, SIG_DFL);
        auto mode = sim::TerminalMode::forLineEditing(pty.terminal(), pty.terminal());
        if (!mode) _exit(90);
        mode->wrote("> scr");
        // A writer that waits for the stopped output, as the console's answers would.
        std::thread([terminal = pty.terminal()] {
            const std::string answer(4096, 'x');
            [[maybe_unused]] const auto written = write(terminal, answer.data(), answer.size());
        }).detach();
        raise(SIGUSR1);
        _exit(71);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << status;
    EXPECT_TRUE(sameMode(pty.mode(), own)) << describeMode(pty.mode());
    ASSERT_EQ(tcflow(pty.terminal(), TCOON), 0);
    EXPECT_EQ(pty.readMaster(50ms), std::nullopt) << "nothing was written while the output was stopped";
}

// The catch is made before the mode is set, so a catch with no room for its hook leaves the
// terminal as it was, and says so.
TEST_F(TerminalModeTest, NoRoomForTheCatchesHookLeavesTheTerminalAsItWas) {
    static constexpr EndingHook kNothing{};
    std::vector<std::unique_ptr<EndingSignals>> full;
    try {
        for (int more = 0; more < 64; ++more) full.push_back(std::make_unique<EndingSignals>(&kNothing));
    } catch (const std::length_error&) {
    }
    EXPECT_THROW(sim::TerminalMode::forLineEditing(pty.terminal()), std::length_error);
    EXPECT_TRUE(sameMode(pty.mode(), own)) << describeMode(pty.mode());
    full.pop_back();
    EXPECT_TRUE(sim::TerminalMode::forLineEditing(pty.terminal())) << "the terminal is free again";
    EXPECT_TRUE(sameMode(pty.mode(), own)) << describeMode(pty.mode());
}

}  // namespace
}  // namespace tarnwick
