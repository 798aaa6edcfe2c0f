#include "platform/sim/console/terminal_mode.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

namespace tarnwick::sim {

namespace {

// What the signal handlers know of the one terminal set for line editing. Handlers run on any
// thread and may call only async-signal-safe functions: tcgetpgrp, getpgrp, tcsetattr, sigaction,
// pthread_sigmask, raise, nanosleep and write.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handlers read these atomics");
std::atomic<int> editedTerminal{-1};
std::atomic<bool> editing{false};  // the editing mode is wanted (not given back for good)
std::atomic<bool> inForce{false};  // the terminal has the editing mode now, set by this process
std::atomic<bool> ended{false};    // an end gave the mode back: nothing sets it again
std::atomic<int> suspensions{0};   // earlier handlers running that may end the process
std::atomic<int> changes{0};       // threads setting or giving back the mode now
std::atomic<int> continuedWriter{-1};
std::atomic<int> outputTerminal{-1};
std::atomic<bool> lineOpen{false};  // the last output left the cursor after text on its row
termios editingMode{};
termios ownMode{};

struct sigaction previousStop{}, previousContinue{};
struct sigaction onStop{};
bool stopCaught = false;
bool continueCaught = false;

// Held while this process writes to the terminal (its mode, or the end of a line): a process
// that is not in the terminal's foreground may have to (its run ends while a shell has the
// terminal), and must not be stopped for it.
class TtouHeld {
public:
    TtouHeld() {
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        pthread_sigmask(SIG_BLOCK, &ttou, &mask_);
    }
    ~TtouHeld() { pthread_sigmask(SIG_SETMASK, &mask_, nullptr); }
    TtouHeld(const TtouHeld&) = delete;
    TtouHeld& operator=(const TtouHeld&) = delete;

private:
    sigset_t mask_;
};

// What a change of the mode holds on its thread: SIGTTOU, and the signals that may end the
// process but the processor's faults (which cannot wait). Set once the catch is made, before the
// handlers can need it.
sigset_t heldWhileChanging{};

// One change of the terminal's mode on this thread, counted while it runs so that an end waits
// for it (waitForOtherChanges), and never cut short by an end on this very thread: the end comes
// once the change is whole.
class ModeChange {
public:
    ModeChange() {
        pthread_sigmask(SIG_BLOCK, &heldWhileChanging, &mask_);
        ++changes;
    }
    ~ModeChange() {
        --changes;
        pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
    }
    ModeChange(const ModeChange&) = delete;
    ModeChange& operator=(const ModeChange&) = delete;

private:
    sigset_t mask_;
};

// Puts the terminal's own mode back if the editing mode is in force, and only then: in the
// background a shell may have set the terminal its own way since. True when it wrote the mode.
bool giveBack() {
    const int fd = editedTerminal.load();
    if (fd < 0) return false;
    const ModeChange change;
    if (!inForce.exchange(false)) return false;
    tcsetattr(fd, TCSANOW, &ownMode);
    return true;
}

// Whether the terminal is the process's to set: its group is the terminal's foreground one, or the
// terminal is not its controlling terminal at all (no job control works on it then).
bool inFront(int fd) {
    const pid_t front = tcgetpgrp(fd);
    return front < 0 ? errno == ENOTTY : front == getpgrp();
}

// Sets the editing mode, unless an end or an earlier handler that may end the process has given
// it back meanwhile. Whoever gives the mode back before the process may end waits for the changes
// under way (waitForOtherChanges), and a change that counted itself in sees what they decided:
// the mode the terminal is left in is the last one written, whichever threads the signals reached.
bool setEditingMode(int fd) {
    const ModeChange change;
    if (ended.load() || suspensions.load() != 0) return false;
    inForce = true;
    return tcsetattr(fd, TCSANOW, &editingMode) == 0;
}

// Until no other thread is changing the mode, for a second at the most; false when the second
// passed (a change this very thread began and a fault cut short, say).
bool waitForOtherChanges() {
    for (int tries = 0; changes.load() > 0; ++tries) {
        if (tries == 1000) return false;
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

// Sets the editing mode again when the process is in the terminal's foreground. In the
// background (a shell's bg, or a kill that continues a stopped job so that it can end) the
// terminal belongs to someone else and keeps its mode until a later continue finds the process
// in front. False when nothing was set, or the mode was given back for good even while this ran.
bool takeAgain() {
    const int fd = editedTerminal.load();
    if (fd < 0 || !editing.load() || !inFront(fd) || !setEditingMode(fd)) return false;
    if (editing.load()) return true;
    giveBack();
    return false;
}

void stopping(int) {
    const int savedErrno = errno;
    giveBack();
    // The stop itself, by its default action and not held back: the process stops here and goes
    // on from here when continued. A stop that never happened (a process group that no shell
    // controls ignores it) must not leave the terminal's own mode behind.
    struct sigaction stop{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    sigset_t stopOnly, mask;
    sigemptyset(&stopOnly);
    sigaddset(&stopOnly, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stopOnly, &mask);
    raise(SIGTSTP);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    takeAgain();
    sigaction(SIGTSTP, &onStop, nullptr);
    errno = savedErrno;
}

void continuing(int) {
    const int savedErrno = errno;
    if (const int writer = continuedWriter.load(); takeAgain() && writer >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = write(writer, &byte, 1);
    }
    errno = savedErrno;
}

// Before a signal may end the process where it stands: the terminal's own mode back. For an end
// for good, for ever, and what the shell prints of the end ("Quit") on a line of its own, not
// after what was typed. For an earlier handler's signal, until that handler returns.
void beforeEnding(bool forGood) {
    if (forGood) {
        ended = true;
        editing = false;
    } else {
        ++suspensions;
    }
    // First the changes under way, a setter's among them; then the mode back; then whatever
    // other thread gave it back meanwhile (another end's, say), which took "in force" first and
    // may still be writing: the process ends only once the terminal's own mode is written.
    bool alone = waitForOtherChanges();
    const bool gaveBack = giveBack();
    alone = waitForOtherChanges() && alone;
    // A change that never finished may have taken "in force" without writing the mode it meant:
    // at the end, the terminal's own mode is written whatever it says.
    const int fd = editedTerminal.load();
    if (!gaveBack && !alone && forGood && fd >= 0) {
        const TtouHeld held;
        tcsetattr(fd, TCSANOW, &ownMode);
    }
    if (!forGood) return;
    if (const int output = outputTerminal.load(); output >= 0 && lineOpen.exchange(false)) {
        const TtouHeld held;
        [[maybe_unused]] const auto written = write(output, "\r\n", 2);
    }
}

// The earlier handler returned: the process goes on, in the editing mode once no other such
// handler runs.
void afterReturn() {
    int running = suspensions.load();
    while (running > 0 && !suspensions.compare_exchange_weak(running, running - 1)) {
    }
    if (running == 1) takeAgain();
}

constexpr EndingHook kGiveTheTerminalBack{beforeEnding, afterReturn};

// The pipe a continue is told through, made once and kept open for the rest of the process: a
// continue handler on another thread may hold the writing end's number at any moment, and a
// number closed under it could be a file's by the time it writes. A new mode starts with nothing
// in it. The reading end, or -1 when no pipe could be made.
int continuedReader() {
    static const int reader = [] {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        continuedWriter = ends[1];
        return ends[0];
    }();
    char stale[64];
    if (reader >= 0)
        while (read(reader, stale, sizeof stale) > 0) {
        }
    return reader;
}

void catchSignals() {
    struct sigaction onContinue{};
    onContinue.sa_handler = continuing;
    onContinue.sa_flags = SA_RESTART;
    sigemptyset(&onContinue.sa_mask);
    continueCaught = sigaction(SIGCONT, &onContinue, &previousContinue) == 0;

    // A stop the process was started ignoring (no job control) stays ignored.
    sigaction(SIGTSTP, nullptr, &previousStop);
    stopCaught = !isIgnored(previousStop);
    if (stopCaught) {
        onStop.sa_handler = stopping;
        onStop.sa_flags = SA_RESTART;
        sigemptyset(&onStop.sa_mask);
        sigaction(SIGTSTP, &onStop, nullptr);
    }
}

void releaseSignals() {
    if (std::exchange(stopCaught, false)) sigaction(SIGTSTP, &previousStop, nullptr);
    if (std::exchange(continueCaught, false)) sigaction(SIGCONT, &previousContinue, nullptr);
}

}  // namespace

TerminalMode::TerminalMode(int continued) : continued_(continued), endingSignals_(&kGiveTheTerminalBack) {}

std::unique_ptr<TerminalMode> TerminalMode::forLineEditing(int fd, int output) {
    termios saved{};
    int unset = -1;
    if (!isatty(fd) || tcgetattr(fd, &saved) != 0 || !editedTerminal.compare_exchange_strong(unset, -2))
        return nullptr;
    // The catch first, so that a signal that ends the process finds the hook in place however soon
    // after the mode is set it comes.
    std::unique_ptr<TerminalMode> mode;
    try {
        mode.reset(new TerminalMode(continuedReader()));
    } catch (...) {
        editedTerminal = -1;
        throw;
    }
    termios edited = saved;
    // No line of the terminal's own, no echo, and no Ctrl-V or Ctrl-O of its own either.
    edited.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    edited.c_cc[VMIN] = 1;
    edited.c_cc[VTIME] = 0;
    editingMode = edited;
    ownMode = saved;
    sigemptyset(&heldWhileChanging);
    sigaddset(&heldWhileChanging, SIGTTOU);
    for (const int signal : EndingSignals::all())
        if (!isProcessorFaultSignal(signal)) sigaddset(&heldWhileChanging, signal);
    outputTerminal = output;
    lineOpen = false;
    ended = false;
    editing = true;
    editedTerminal = fd;
    // Now, not after the output drains: what was typed before stays to be read.
    if (!setEditingMode(fd)) return nullptr;
    catchSignals();
    return mode;
}

TerminalMode::~TerminalMode() {
    restore();
    releaseSignals();
    editedTerminal = -1;
    outputTerminal = -1;
}

void TerminalMode::wrote(std::string_view text) const {
    // A bell moves nothing.
    const std::size_t last = text.find_last_not_of('\a');
    if (last != std::string_view::npos) lineOpen = text[last] != '\n';
}

void TerminalMode::restore() const {
    editing = false;
    giveBack();
}

}  // namespace tarnwick::sim
