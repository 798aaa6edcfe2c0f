// The program's entry point: the one place that chooses the backend. Everything above the ports
// runs against `platform::current()`; here the simulated session is made and installed.

#include "app/entry_point.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/diagnose_mode.h"
#include "app/locate_mode.h"
#include "app/program_mode.h"
#include "installation/installation_bootstrap.h"
#include "platform/platform.h"
#include "platform/shared_application.h"
#include "platform/sim/console/console.h"
#include "platform/sim/console/console_reader.h"
#include "platform/sim/console/console_settings.h"
#include "platform/sim/console/terminal_mode.h"
#include "platform/sim/simulated_session.h"
#include "support/ending_signals.h"
#include "support/executor.h"
#include "support/files.h"
#include "support/process_ending.h"
#include "support/run_loop.h"
#include "support/signal_watcher.h"
#include "support/standard_descriptors.h"

namespace tarnwick::app {

namespace {

// Where virtual time starts: the uptime the simulated session starts with, as in the tests.
constexpr double kVirtualTimeStart = 1000.0;

// The status of a run that ended: a scripted answer that fit no alert went on as if nobody
// answered it, and the session file is reported as the invalid one it is.
int endOfRun(sim::SimulatedSession& session) {
    if (const auto& error = session.alertScript.error) {
        files::writeWholeThrough(stderr, *error + "\n");
        return 2;
    }
    return 0;
}

// The delegate of the normal run: the installation dialog's when the running copy must first be
// installed, else the menu-bar application's.
std::shared_ptr<platform::ApplicationDelegate> makeDelegate() {
    if (auto installer = ApplicationInstallationBootstrap::delegateIfNeeded()) return installer;
    return std::make_shared<AppDelegate>();
}

// The normal run: the application object with its delegate, as an accessory app (a status item,
// no Dock icon), until it terminates. With the console on, the simulated user drives it through
// standard input and standard output; the console prints "ready" once launching has finished and
// the application's end with its status.
int runNormal(RunLoop& loop, sim::SimulatedSession& session, const sim::ConsoleSettings& settings) {
    platform::SharedApplication& application = *platform::current().application;
    // Every signal that ends the process is caught for the run, so that once the run has said the
    // status it ends with, a signal sent after that ends it with that status.
    const EndingSignals endingSignals;
    // Outlives the console: the terminal gets its own mode back after the last line is printed.
    std::unique_ptr<sim::TerminalMode> terminal;
    std::optional<sim::FileDescriptorSink> sink;
    std::optional<sim::Console> console;
    // Termination as on a logout: the delegate hears will-terminate once (drafts committed, the
    // snapshot flushed) and the loop stops.
    const auto terminate = [&session] { session.logOut(); };
    if (settings.enabled) {
        // The terminal's mode hears where the output left the cursor, for a signal that ends the
        // process where it stands.
        // Its waits for room tell the end of the run where the last lines stand.
        static constexpr files::WaitsTold kSayingWaits{process_ending::waitingToSay, process_ending::goingOnSaying};
        sink.emplace(
            STDOUT_FILENO,
            [&terminal](std::string_view text) {
                if (terminal) terminal->wrote(text);
            },
            &kSayingWaits);
        // A person at a terminal types and reads on the same one: the console's line editor
        // draws the prompt and what is typed. Anything else reads whole lines as they come.
        if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1)
            terminal = sim::TerminalMode::forLineEditing(STDIN_FILENO, STDOUT_FILENO);
        console.emplace(session, *sink, terminal != nullptr, [] {
            winsize size{};
            return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? std::size_t{size.ws_col} : std::size_t{0};
        });
        console->quit = terminate;
    }
    // Before any thread of the run starts (the delegate's workers, the console's reader): the
    // signals are blocked for every thread started from here on. After the console: its thread,
    // which interrupts the console, ends before the console does. A second signal ends the
    // process at once, and the terminal gets its own mode back first (its catch's hook).
    SignalWatcher signals(loop, terminate, [&console] {
        if (console) console->interrupt();
    });
    // The application holds its delegate weakly; the run holds it until the loop returns.
    const std::shared_ptr<platform::ApplicationDelegate> delegate = makeDelegate();
    application.setDelegate(delegate);
    application.setActivationPolicy(platform::ActivationPolicy::accessory);
    // Destroyed first: no command reaches a delegate that is gone.
    std::optional<sim::ConsoleReader> reader;
    if (console) reader.emplace(*console, STDIN_FILENO, terminal != nullptr, terminal.get());
    // Launching finishes on the loop's first turn, as run() would do it; the console takes
    // commands once what launching set going on the loop (the first snapshot, say) has run.
    loop.post([&loop, &application, &console] {
        application.finishLaunching();
        if (console)
            loop.post([&console] { console->launched(); });
    });
    application.run();
    int status = endOfRun(session);
    // Output that could not be written (a closed pipe, a full disk) is no success.
    if (status == 0 && sink && sink->failure()) status = 1;
    // Settled before it is said: a signal that took the end first ends the run at once as that
    // signal does (a second Ctrl-C with status 1), and says no status; one that comes after
    // ends the run with this status, even while the line waits to be written.
    // A second signal sent during the logout counts though the watcher's thread has not taken it.
    if (const int second = signals.secondSignalWaiting()) SignalWatcher::endAsASecondSignal(second);
    if (!process_ending::settle(status)) process_ending::awaitTheSignalsEnd();
    if (console) console->applicationEnded(status);
    process_ending::said();
    if (const auto lost = sink ? sink->failure() : std::nullopt) {
        // The status line itself may be what could not be written; from here on the run ends as
        // failed, a signal sent meanwhile too.
        if (status == 0) {
            status = 1;
            process_ending::amend(status);
        }
        files::writeWholeThrough(stderr, sim::outputLostSentence(*lost) + "\n");
    }
    return status;
}

}  // namespace

int runMain(int argc, char** argv) {
    // Before anything opens a descriptor: none of the program's own may stand where standard
    // input, output or error would be, had the process been started with them.
    takeClosedStandardDescriptors();
    const std::vector<std::string> arguments(argv, argv + argc);
    const ProgramMode mode = programMode(arguments);
    sim::ConsoleSettings console;
    try {
        console = sim::readConsoleSettings();
    } catch (const std::exception& error) {
        files::writeWholeThrough(stderr, std::string(error.what()) + "\n");
        return 2;
    }
    // A JSON mode whose reader went away fails its write (status 1) instead of dying silently;
    // so does the console, which then ends as at the end of its input, and the run fails.
    if (mode != ProgramMode::finishInstallerEject) std::signal(SIGPIPE, SIG_IGN);

    // Virtual time serves the console's normal run only: there only `wait` moves the clock, and
    // every actor runs on the main loop, so a run is deterministic.
    const bool virtualTime = mode == ProgramMode::normal && console.virtualTime;
    std::unique_ptr<Clock> clock;
    if (virtualTime)
        clock = std::make_unique<ManualClock>(kVirtualTimeStart);
    else
        clock = std::make_unique<SystemClock>();
    RunLoop loop(*clock);
    MainLoopScope mainLoop(loop);
    std::optional<ExecutorFactoryScope> executors;
    if (virtualTime) executors.emplace([&loop](const std::string&) { return std::make_shared<LoopExecutor>(loop); });

    std::unique_ptr<sim::SimulatedSession> session;
    try {
        session = sim::makeProgramSession(loop);
    } catch (const std::exception& error) {
        files::writeWholeThrough(stderr, std::string(error.what()) + "\n");
        return 2;
    }
    platform::PlatformScope platformScope(session->platform());
    session->system().arguments = arguments;

    switch (mode) {
    case ProgramMode::finishInstallerEject: return runFinishInstallerEject(arguments);
    case ProgramMode::locate: return runLocate(arguments);
    case ProgramMode::diagnose: return runDiagnose();
    case ProgramMode::normal: break;
    }
    return runNormal(loop, *session, console);
}

}  // namespace tarnwick::app
