// The built program at a terminal: on a pseudo-terminal of the test's own, under a stand-in
// shell with job control. The terminal gets its own mode back on every way out, a stop and a
// continue draw the prompt's line again, and after Ctrl-D what is typed stays for the shell.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testkit/ending_signal_kit.h"
#include "testkit/held_writing.h"
#include "testkit/patience.h"
#include "testkit/pseudo_terminal.h"
#include "testkit/temp_folder.h"
#include "testkit/terminal_program.h"

namespace tarnwick {
namespace {

using testkit::describeMode;
using testkit::sameMode;

const std::filesystem::path kDefaultSession = std::filesystem::path(TARNWICK_SOURCE_DIR) / "sessions/default.json";

// The line editor's mode is in force, or comes back within a few seconds: a handler of someone
// else's (a profiler's tick) sees the terminal's own mode while it runs.
bool editingModeComesBack(const testkit::TerminalProgram& program) {
    return testkit::within(std::chrono::seconds(5), [&] { return !(program.mode().c_lflag & (ICANON | ECHO)); });
}

// Whether `signal` waits, sent to the process and taken by none of its threads yet.
bool pendingForTheProcess(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("ShdPnd:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

class ConsoleTerminalProgramTest : public ::testing::Test {
protected:
    // The program at its first prompt, the editing mode set.
    testkit::TerminalProgram& start(std::map<std::string, std::string> environment = {}, bool jobControl = true,
                                    std::vector<int> ignored = {}) {
        testkit::TerminalProgram::Options options{home.path(), kDefaultSession};
        options.environment = std::move(environment);
        options.jobControl = jobControl;
        options.ignored = std::move(ignored);
        program.emplace(std::move(options));
        EXPECT_TRUE(program->started());
        EXPECT_TRUE(program->waitFor("ready")) << program->drawn();
        EXPECT_TRUE(program->waitFor("> ")) << program->drawn();
        EXPECT_TRUE(editingModeComesBack(*program)) << describeMode(program->mode());
        return *program;
    }
    // With "scr" typed before, the line goes on where it was: "een" makes it "screen", which runs;
    // then quit ends the run.
    void finishTheLineAndQuit(const std::string& how) {
        program->type("een\r");
        ASSERT_TRUE(program->waitFor("\nok")) << how << "\n" << program->drawn();
        EXPECT_EQ(program->drawn().find("Unknown command"), std::string::npos) << how << "\n" << program->drawn();
        program->type("quit\r");
        expectEnd(0, how);
    }
    // The program ended as expected, and the terminal has its own mode again.
    void expectEnd(std::optional<int> expected, const std::string& how) {
        EXPECT_EQ(program->waitUntilEnded(), expected) << how << "\n" << program->events() << program->drawn();
        EXPECT_TRUE(sameMode(program->mode(), program->modeBefore()))
            << how << ": " << describeMode(program->mode()) << " instead of " << describeMode(program->modeBefore());
    }

    testkit::TempFolder home;
    std::optional<testkit::TerminalProgram> program;
};

TEST_F(ConsoleTerminalProgramTest, QuitGivesTheTerminalItsOwnModeBack) {
    start().type("quit\r");
    expectEnd(0, "quit");
}

// Ctrl-D on an empty line ends the input: the program reads nothing after it, so what follows
// (typed at once, as fast as a paste) is left for the shell, in the terminal's own mode.
TEST_F(ConsoleTerminalProgramTest, CtrlDEndsTheInputAndLeavesWhatFollowsForTheShell) {
    start().type("\x04" "echo typed after\n");
    expectEnd(0, "Ctrl-D");
    EXPECT_EQ(program->unread(), "echo typed after\n");
}

// Lines typed ahead while a command runs stay in the terminal until a prompt takes them, so
// those after the one that ends the run are left for the shell.
TEST_F(ConsoleTerminalProgramTest, WhatIsTypedAheadAfterQuitIsLeftForTheShell) {
    start().type("wait 1\rquit\recho LEFT\r");
    expectEnd(0, "quit typed ahead");
    EXPECT_EQ(program->unread(), "echo LEFT\n");
}

TEST_F(ConsoleTerminalProgramTest, SignalsThatLogOutGiveTheTerminalItsOwnModeBack) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        start().type("swi");
        ASSERT_TRUE(program->waitFor("swi")) << program->drawn();
        if (signal == SIGINT)
            program->type("\x03");  // Ctrl-C
        else
            program->signal(signal);
        expectEnd(0, strsignal(signal));
    }
}

// A second signal while the run ends ends it at once with status 1, the terminal's mode put back
// first. Two signals of one kind pending at once are one; SIGINT and SIGTERM are two. SIGSTOP
// leaves the editing mode in force while the shell takes the terminal, so the mode is put back
// from the background, without the program being stopped for it.
TEST_F(ConsoleTerminalProgramTest, ASecondSignalEndsTheRunAtOnceAfterGivingTheTerminalBack) {
    start();
    program->signal(SIGSTOP);
    ASSERT_TRUE(program->waitUntilStopped());
    program->signal(SIGINT);
    program->signal(SIGTERM);
    program->signal(SIGCONT);
    expectEnd(1, "SIGINT and SIGTERM");
}

// Every signal whose default action ends the program gives the terminal its own mode back first,
// then ends the program as that signal does: a kill of any kind from the shell, a timer, a limit,
// the real-time signals. (Those that log out are above; the program ignores SIGPIPE so that a
// closed output fails its writes; a sanitizer reports a fault sent from outside itself.)
TEST_F(ConsoleTerminalProgramTest, EverySignalThatEndsTheProgramGivesTheTerminalItsOwnModeBack) {
    for (const int signal : testkit::signalsThatEndAProcess()) {
        if (signal == SIGINT || signal == SIGTERM || signal == SIGHUP || signal == SIGPIPE ||
            testkit::isProcessorFault(signal))
            continue;
        start().type("swi");
        ASSERT_TRUE(program->waitFor("swi")) << program->drawn();
        program->signal(signal);
        expectEnd(-signal, strsignal(signal));
    }
}

// Once the program said the status it ends with, signals sent after it, a second Ctrl-C among
// them, leave that status, and the terminal its own mode.
TEST_F(ConsoleTerminalProgramTest, SignalsAfterTheStatusIsSaidLeaveThatStatus) {
    start().type("\x03");  // Ctrl-C
    ASSERT_TRUE(program->waitFor("application ended with status 0")) << program->drawn();
    program->type("\x03\x1c");  // Ctrl-C and Ctrl-\ again
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGHUP}) program->signal(signal);
    expectEnd(0, "signals after the status");
}

// Ctrl-\ ends the program as SIGQUIT does (no core file here: the test forbids it), after the
// terminal has its own mode back and the typed line is ended, so that the shell's word of it
// stands on a line of its own.
TEST_F(ConsoleTerminalProgramTest, CtrlBackslashEndsTheProgramAsSigquitDoesWithTheTerminalsModeBack) {
    start().type("scr");
    ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
    program->type("\x1c");
    expectEnd(-SIGQUIT, "Ctrl-\\");
    program->print("Quit (core dumped)\r\n");
    ASSERT_TRUE(program->waitFor("Quit")) << program->drawn();
    const auto rows = program->screen().screen();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2], "> scr") << program->drawn();
    EXPECT_EQ(rows.back(), "Quit (core dumped)") << program->drawn();
}

// Run by a user who may not open the terminal anew (after su, say: a terminal of another user's),
// the program has no description of its own to write an end's line end through: it writes it
// through the terminal it was given, when that takes it at once, so the shell's word of the end
// still stands on a line of its own, after Ctrl-\ or a kill. With the output stopped (Ctrl-S) it
// takes nothing at once, and the end goes without the line end rather than wait.
TEST_F(ConsoleTerminalProgramTest, AnEndStillEndsTheTypedLineWhereTheTerminalCannotBeOpenedAnew) {
    const auto startClosed = [this] {
        testkit::TerminalProgram::Options options{home.path(), kDefaultSession};
        options.terminalClosedToTheProgram = true;
        program.emplace(std::move(options));
        ASSERT_EQ(program->notStarted(), "");
        ASSERT_TRUE(program->waitFor("> ")) << program->events() << program->drawn();
        program->type("scr");
        ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
    };
    startClosed();
    ASSERT_TRUE(program->stopOutput());
    program->signal(SIGUSR1);
    expectEnd(-SIGUSR1, "SIGUSR1 with the output stopped");

    for (const int signal : {SIGQUIT, SIGUSR1}) {
        startClosed();
        if (signal == SIGQUIT)
            program->type("\x1c");  // Ctrl-\ .
        else
            program->signal(signal);
        expectEnd(-signal, strsignal(signal));
        program->print("Ended\r\n");
        ASSERT_TRUE(program->waitFor("Ended")) << program->drawn();
        const auto rows = program->screen().screen();
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[rows.size() - 2], "> scr") << strsignal(signal) << "\n" << program->drawn();
        EXPECT_EQ(rows.back(), "Ended") << strsignal(signal) << "\n" << program->drawn();
    }
}

// Ctrl-Z stops the program with the terminal in its own mode for the shell; the shell's fg
// continues it, and the prompt and the half-typed line are drawn again where the shell left
// the cursor, so the line goes on as seen.
TEST_F(ConsoleTerminalProgramTest, CtrlZAndFgDrawThePromptAndTheHalfTypedLineAgain) {
    start().type("scr");
    // The terminal drops what is typed but not yet read when a key signals, as it should.
    ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
    program->type("\x1a");
    ASSERT_EQ(program->waitUntilStopped(), SIGTSTP) << program->drawn();
    EXPECT_TRUE(sameMode(program->mode(), program->modeBefore())) << describeMode(program->mode());
    program->print("\r\n[1]+  Stopped                 tarnwick\r\n$ fg\r\ntarnwick\r\n");
    program->fg();
    ASSERT_TRUE(program->waitFor("$ fg")) << program->drawn();
    ASSERT_TRUE(program->waitFor("> scr")) << program->drawn();
    EXPECT_EQ(program->screen().screen().back(), "> scr");
    EXPECT_FALSE(program->mode().c_lflag & (ICANON | ECHO)) << describeMode(program->mode());

    finishTheLineAndQuit("quit after fg");
}

// A job stopped with Ctrl-Z and then killed from the shell (the signal, then a continue to let it
// act) ends as the signal ends it, from the background: it logs out, prints its status and exits,
// and leaves the terminal in the shell's mode, never taking it on the way.
TEST_F(ConsoleTerminalProgramTest, AStoppedJobKilledFromTheShellLogsOutWithoutTakingTheTerminal) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        start().type("scr");
        ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
        program->type("\x1a");
        ASSERT_EQ(program->waitUntilStopped(), SIGTSTP) << program->drawn();
        program->killJob(signal);
        expectEnd(0, strsignal(signal));
        EXPECT_NE(program->drawn().find("application ended with status 0"), std::string::npos) << program->drawn();
    }
}

// The shell's bg continues the job in the background: the terminal keeps the shell's mode, and the
// program stops at its first read of the terminal (SIGTTIN) as any program does there. The fg
// after it gives the program the terminal again, and the line goes on with what was typed.
TEST_F(ConsoleTerminalProgramTest, BgLeavesTheTerminalAloneUntilFgGivesItBack) {
    start().type("scr");
    ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
    program->type("\x1a");
    ASSERT_EQ(program->waitUntilStopped(), SIGTSTP) << program->drawn();
    program->bg();
    program->type("een\r");  // a line in the terminal's own mode, for the program to read
    EXPECT_EQ(program->waitUntilStopped(), SIGTTIN) << program->events();
    EXPECT_TRUE(sameMode(program->mode(), program->modeBefore())) << describeMode(program->mode());
    program->fg();
    ASSERT_TRUE(program->waitFor("\nok")) << program->events() << program->drawn();
    EXPECT_EQ(program->drawn().find("Unknown command"), std::string::npos) << program->drawn();
    EXPECT_FALSE(program->mode().c_lflag & (ICANON | ECHO)) << describeMode(program->mode());
    program->type("quit\r");
    expectEnd(0, "quit after bg and fg");
}

// A stop that comes while a handler of someone else's holds the terminal (a profiler's tick when
// Ctrl-Z is typed): the handler's return takes the editing mode back after fg, and the prompt and
// the half-typed line are drawn again all the same.
TEST_F(ConsoleTerminalProgramTest, AStopWhileAPreloadedHandlerRunsStillDrawsTheLineAgainAfterFg) {
    start(testkit::returningHandlersPreloaded({}, /*stoppingHandler=*/true)).type("scr");
    ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
    program->signal(SIGUSR2);
    ASSERT_EQ(program->waitUntilStopped(), SIGTSTP) << program->events() << program->drawn();
    EXPECT_TRUE(sameMode(program->mode(), program->modeBefore())) << describeMode(program->mode());
    program->print("\r\n$ fg\r\n");
    program->fg();
    ASSERT_TRUE(program->waitFor("$ fg")) << program->drawn();
    ASSERT_TRUE(program->waitFor("> scr")) << program->drawn();
    EXPECT_TRUE(editingModeComesBack(*program)) << describeMode(program->mode());
    finishTheLineAndQuit("quit after a stop in a handler");
}

// A job in the background that reads the terminal stops there (SIGTTIN), as any program does, and
// a kill of the job from the shell (the signal, then a continue) ends it as a logout, without a
// key and without fg: it never stops again for the terminal on its way out, though what was typed
// still waits there. Started in the background (`tarnwick &`), or put there with Ctrl-Z and bg;
// or stopped for its output (SIGTTOU), at a terminal that stops output from the background.
TEST_F(ConsoleTerminalProgramTest, ABackgroundJobStoppedForTheTerminalEndsWhenTheShellKillsIt) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        testkit::TerminalProgram::Options options{home.path(), kDefaultSession};
        options.background = true;
        program.emplace(std::move(options));
        ASSERT_TRUE(program->waitFor("> ")) << program->drawn();
        program->type("x");  // typed at the shell's prompt, and left unread by the stand-in
        ASSERT_EQ(program->waitUntilStopped(), SIGTTIN) << program->events() << program->drawn();
        program->killJob(signal);
        expectEnd(0, std::string("started in the background, killed with ") + strsignal(signal));
        EXPECT_NE(program->drawn().find("application ended with status 0"), std::string::npos) << program->drawn();

        start().type("scr");
        ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
        program->type("\x1a");
        ASSERT_EQ(program->waitUntilStopped(), SIGTSTP) << program->drawn();
        program->bg();
        program->type("een\r");
        ASSERT_EQ(program->waitUntilStopped(), SIGTTIN) << program->events();
        program->killJob(signal);
        expectEnd(0, std::string("put in the background with bg, killed with ") + strsignal(signal));

        // A terminal that stops output from the background (stty tostop) stops it at its first
        // line there; killed, it writes its last lines all the same, and exits.
        testkit::TerminalProgram::Options tostop{home.path(), kDefaultSession};
        tostop.background = true;
        tostop.tostop = true;
        program.emplace(std::move(tostop));
        ASSERT_EQ(program->waitUntilStopped(), SIGTTOU) << program->events() << program->drawn();
        program->killJob(signal);
        expectEnd(0, std::string("stopped for its output, killed with ") + strsignal(signal));
        EXPECT_NE(program->drawn().find("application ended with status 0"), std::string::npos) << program->drawn();
    }
}

// Handlers that were in place before the program (a preloaded library's) keep their signals: one
// that returns leaves no trace, the line editor keeps its mode, and quit ends the run as ever.
TEST_F(ConsoleTerminalProgramTest, ASignalAPreloadedHandlerTakesAndReturnsFromLeavesTheRunAsItWas) {
    start(testkit::returningHandlersPreloaded());
    for (int sent = 0; sent < 3; ++sent) program->signal(SIGUSR1);
    program->type("help\r");
    ASSERT_TRUE(program->waitFor("\nok")) << program->drawn();
    EXPECT_FALSE(program->mode().c_lflag & (ICANON | ECHO)) << describeMode(program->mode());
    program->type("quit\r");
    expectEnd(0, "quit after SIGUSR1 taken by a preloaded handler");
    EXPECT_NE(program->drawn().find("application ended with status 0"), std::string::npos) << program->drawn();
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A crash reporter loaded before the program reports a signal, then hands it to the default
// action: the end that follows is the signal's, and finds the terminal's own mode and the typed
// line ended, however the signal came (a key, a kill from the shell).
TEST_F(ConsoleTerminalProgramTest, ACrashReportersEndGivesTheTerminalItsOwnModeBack) {
    const auto reports = home.path() / "reports";
    for (const int signal : {SIGQUIT, SIGUSR1, SIGABRT, SIGSEGV}) {
        std::filesystem::remove(reports);
        start(testkit::crashReporterPreloaded(reports)).type("scr");
        ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
        if (signal == SIGQUIT)
            program->type("\x1c");  // Ctrl-\ .
        else
            program->signal(signal);
        expectEnd(-signal, strsignal(signal));
        EXPECT_EQ(fileText(reports), "reported " + std::to_string(signal) + "\n") << strsignal(signal);
        program->print("Ended\r\n");
        ASSERT_TRUE(program->waitFor("Ended")) << program->drawn();
        const auto rows = program->screen().screen();
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[rows.size() - 2], "> scr") << strsignal(signal) << "\n" << program->drawn();
    }
}

// A real fault on a thread of the reporter's own: the reporter sets the default and returns, and
// the fault comes again. Several tries, since where the fault lands among the program's threads
// and work varies.
TEST_F(ConsoleTerminalProgramTest, AFaultACrashReporterHandsOnGivesTheTerminalItsOwnModeBack) {
    const auto reports = home.path() / "reports";
    const auto faultOn = home.path() / "fault";
    ASSERT_EQ(mkfifo(faultOn.c_str(), 0600), 0);
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::filesystem::remove(reports);
        start(testkit::crashReporterPreloaded(reports, faultOn)).type("scr");
        ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
        {
            std::ofstream tell(faultOn);
            tell << 'f';
        }
        expectEnd(-SIGSEGV, "a fault, try " + std::to_string(attempt));
        EXPECT_EQ(fileText(reports), "reported " + std::to_string(SIGSEGV) + "\n");
    }
}

// An abort() on a thread of the reporter's own, whatever the reporter does once it noted the
// signal (returns, sets the default and returns, asked to be reset, hands it on): abort() raises it
// again by its default action once the reporter is done, and that end finds the terminal's own
// mode and the typed line ended.
TEST_F(ConsoleTerminalProgramTest, AnAbortUnderACrashReporterGivesTheTerminalItsOwnModeBackHoweverTheReporterGoes) {
    const auto reports = home.path() / "reports";
    const auto actOn = home.path() / "act";
    ASSERT_EQ(mkfifo(actOn.c_str(), 0600), 0);
    const std::map<testkit::ReporterWay, std::string> ways{{testkit::ReporterWay::returning, "returns"},
                                                           {testkit::ReporterWay::resetAndReturn, "resets and returns"},
                                                           {testkit::ReporterWay::resetByFlag, "asked to be reset"},
                                                           {testkit::ReporterWay::handOn, "hands it on"}};
    for (const auto& [way, name] : ways) {
        std::filesystem::remove(reports);
        start(testkit::crashReporterPreloaded(reports, actOn, way)).type("scr");
        ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
        {
            std::ofstream tell(actOn);
            tell << 'a';
        }
        expectEnd(-SIGABRT, "an abort, the reporter " + name);
        EXPECT_EQ(fileText(reports), "reported " + std::to_string(SIGABRT) + "\n") << name;
        program->print("Aborted\r\n");
        ASSERT_TRUE(program->waitFor("Aborted")) << program->drawn();
        const auto rows = program->screen().screen();
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[rows.size() - 2], "> scr") << name << "\n" << program->drawn();
    }
}

// Output stopped with Ctrl-S (flow control on, as a terminal has it): nothing an end writes holds
// it up. A signal that ends the program ends it at once, the terminal's own mode given back and the
// line end left out; the first SIGTERM's logout waits on the stopped terminal as on a full pipe,
// and a second SIGTERM, sent once the program waits there, ends the run at once with status 1.
TEST_F(ConsoleTerminalProgramTest, OutputStoppedWithCtrlSHoldsNoEndUp) {
    start().type("scr");
    ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
    ASSERT_TRUE(program->mode().c_iflag & IXON) << describeMode(program->mode());
    ASSERT_TRUE(program->stopOutput());
    program->signal(SIGUSR1);
    expectEnd(-SIGUSR1, "SIGUSR1 with the output stopped");

    start().type("scr");
    ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
    ASSERT_TRUE(program->stopOutput());
    program->signal(SIGTERM);
    // Taken by the program, so that the next is a second signal and not the same one again.
    const auto patience = std::chrono::seconds(testkit::TerminalProgram::kPatience);
    ASSERT_TRUE(testkit::within(patience, [&] { return !pendingForTheProcess(program->pid(), SIGTERM); }));
    const std::filesystem::path main = "/proc/" + std::to_string(program->pid());
    ASSERT_TRUE(testkit::waitUntilHeldWritingTo(main, STDOUT_FILENO, [] { return false; }, patience))
        << "the logout never waited on the stopped terminal: " << fileText(main / "syscall");
    program->signal(SIGTERM);
    expectEnd(1, "two SIGTERMs with the output stopped");
}

// Signals the program was started ignoring stay ignored, the logout's too: SIGHUP under nohup,
// SIGINT and SIGQUIT as a script's background job. The run goes on and ends on quit.
TEST_F(ConsoleTerminalProgramTest, SignalsTheProgramWasStartedIgnoringStayIgnored) {
    for (const std::vector<int>& ignored : {std::vector<int>{SIGHUP}, std::vector<int>{SIGINT, SIGQUIT}}) {
        start({}, true, ignored).type("scr");
        ASSERT_TRUE(program->waitFor("scr")) << program->drawn();
        for (const int signal : ignored) program->signal(signal);
        program->type("een\r");
        ASSERT_TRUE(program->waitFor("\nok")) << program->drawn();
        EXPECT_EQ(program->drawn().find("application ended"), std::string::npos) << program->drawn();
        program->type("quit\r");
        expectEnd(0, "quit after ignored signals");
    }
}

// The processor time the process has spent, user and system, in milliseconds.
long cpuMilliseconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    long user = 0, system = 0;
    // The name in parentheses holds no space here; user and system time are fields 14 and 15.
    for (int index = 1; index <= 15 && stat >> field; ++index) {
        if (index == 14) user = std::stol(field);
        if (index == 15) system = std::stol(field);
    }
    return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

// A profiler's timer ticks every millisecond, its handler returning each time: the line editor
// keeps its mode through them all, and the run ends on quit. The ticks come by the clock on the
// wall, so they come however busy the machine is.
TEST_F(ConsoleTerminalProgramTest, AProfilersTicksNeverTakeTheEditingModeAway) {
    const auto ticks = home.path() / "ticks";
    start(testkit::returningHandlersPreloaded(ticks));
    // Commands until the program has spent a good many milliseconds at work, where the ticks
    // interrupt it.
    for (int command = 0; command < 400 && cpuMilliseconds(program->pid()) < 100; ++command) {
        program->type("screen svg picture.svg\r");
        ASSERT_TRUE(program->waitFor("\nok")) << program->drawn();
        // A tick may be under way (the terminal's own mode while its handler runs); once it
        // returned, the editing mode is back.
        EXPECT_TRUE(editingModeComesBack(*program)) << describeMode(program->mode());
    }
    program->type("quit\r");
    expectEnd(0, "quit with a profiler ticking");
    std::ifstream counted(ticks);
    int count = 0;
    EXPECT_TRUE(counted >> count && count > 0) << "ticks counted: " << count;
}

// Started where no shell takes the terminal back (a terminal pane that runs the program itself),
// stopped, sent a signal that ends it and continued: the continue and the end come at once, and
// the terminal is left in its own mode every time.
TEST_F(ConsoleTerminalProgramTest, AStoppedProgramNoShellTakesTheTerminalFromAlwaysGivesItBackWhenASignalEndsIt) {
    for (const int signal : {SIGUSR1, SIGQUIT, SIGALRM, SIGSEGV}) {
        for (int attempt = 0; attempt < 12; ++attempt) {
            start({}, /*jobControl=*/false);
            program->signal(SIGSTOP);
            ASSERT_TRUE(program->waitUntilStopped()) << program->events();
            program->killJob(signal);  // the signal, then a continue
            const auto ended = program->waitUntilEnded();
            ASSERT_TRUE(ended) << program->events();
            if (!testkit::isProcessorFault(signal)) {
                EXPECT_EQ(*ended, -signal) << strsignal(signal);
            }
            EXPECT_TRUE(sameMode(program->mode(), program->modeBefore()))
                << strsignal(signal) << ", try " << attempt << ": " << describeMode(program->mode());
        }
    }
}

}  // namespace
}  // namespace tarnwick
