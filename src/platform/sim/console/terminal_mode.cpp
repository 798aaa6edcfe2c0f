#include "platform/sim/console/terminal_mode.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>

#include "support/job_control.h"

namespace tarnwick::sim {

namespace {

// What the signal handlers know of the one terminal set for line editing. Handlers run on any
// thread and may call only async-signal-safe functions: tcgetpgrp, getpgrp, gettid, tcsetattr,
// sigaction, pthread_sigmask, raise, nanosleep, poll and write.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::uint32_t>::is_always_lock_free &&
                  std::atomic<pid_t>::is_always_lock_free,
              "the handlers read these atomics");
std::atomic<int> editedTerminal{-1};
std::atomic<int> continuedWriter{-1};
// The output terminal opened anew without waiting (O_NONBLOCK on a description of its own, so the
// shell's is untouched): what an end writes never holds the end up, even on a terminal whose
// output is stopped (Ctrl-S) or taken by a writer that waits.
std::atomic<int> lineEndWriter{-1};
// The output terminal as the process was given it, for the line end where no description of its
// own could be had (a terminal this user may not open anew, after su say).
std::atomic<int> givenOutput{-1};
std::atomic<bool> lineOpen{false};  // the last output left the cursor after text on its row
termios editingMode{};
termios ownMode{};

// Where the terminal's mode stands, in one word that every step changes whole. The terminal's
// mode is written by one thread at a time, the one that holds kChanging, and a setter's "may the
// mode be set" and its taking kChanging are one step. A give-back first says why (for good, or one
// more suspension: a stop or an earlier handler under way), so that no setter takes kChanging
// after it, then waits for the writer already under way: a setter's write never lands after the
// give-back's.
constexpr std::uint32_t kChanging = 1u << 0;      // a thread is writing the terminal's mode now
constexpr std::uint32_t kInForce = 1u << 1;       // the editing mode is set by this process
constexpr std::uint32_t kForGood = 1u << 2;       // given back for good: nothing sets it again
constexpr std::uint32_t kSuspension = 1u << 8;    // counts stops and earlier handlers under way
std::atomic<std::uint32_t> modeState{0};
// The thread that holds kChanging, once it took it: a give-back on that very thread (a signal that
// cut its change short) has nothing to wait for.
std::atomic<pid_t> changer{0};

std::atomic<const TerminalModeSeams*> seams{nullptr};

// The stops of job control the mode gives the terminal back for: Ctrl-Z's, and those for a use of
// the terminal from the background (which the console's reader and the program's writes ask for:
// job_control::stopForTheTerminal).
constexpr int kStops[] = {SIGTSTP, SIGTTIN, SIGTTOU};
struct sigaction previousStops[std::size(kStops)]{}, previousContinue{};
struct sigaction onStop{};
bool stopsCaught[std::size(kStops)]{};
bool continueCaught = false;
// A stop came, and the line editor has not heard yet that the program went on after it: whoever
// takes the editing mode again first (the continue, the stop's own handler, or an earlier handler
// that returns last, when a tick held the terminal across the stop) tells it, so that the line is
// drawn again whichever way the mode comes back.
std::atomic<bool> redrawOwed{false};

// What a change of the mode holds on its thread: SIGTTOU (a change from the background must not
// stop the process), the stop and the continue, and the signals that may end the process but the
// processor's faults (which cannot wait): no handler on this very thread waits for the change it
// cut short. Set once the catch is made, before the handlers can need it.
sigset_t heldWhileChanging{};

// The terminal held for one change of its mode, by this thread alone. A setter takes it only
// while the mode may be set; a give-back takes it whatever, once the writer before it is done,
// waiting a second at the most for another thread, and not at all for a change this very thread
// began and a signal cut short, which never finishes: a give-back not held writes anyway.
class ModeChange {
public:
    enum class Kind { setting, givingBack };

    explicit ModeChange(Kind kind) {
        pthread_sigmask(SIG_BLOCK, &heldWhileChanging, &mask_);
        std::uint32_t seen = modeState.load();
        bool toldTheSeam = false;
        for (int tries = 0;;) {
            if (kind == Kind::setting && ((seen & kForGood) || seen >= kSuspension)) return;
            if (!(seen & kChanging)) {
                if (modeState.compare_exchange_weak(seen, seen | kChanging)) {
                    held_ = true;
                    wasInForce_ = seen & kInForce;
                    changer = gettid();
                    return;
                }
                continue;
            }
            if (changer.load() == gettid()) return;
            if (const TerminalModeSeams* seam = seams.load(); seam && seam->waitingForAChange && !toldTheSeam) {
                toldTheSeam = true;
                seam->waitingForAChange();
            }
            if (++tries == 1000) return;
            timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
            seen = modeState.load();
        }
    }
    ~ModeChange() {
        if (held_) finish(wasInForce_);
        pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
    }
    ModeChange(const ModeChange&) = delete;
    ModeChange& operator=(const ModeChange&) = delete;

    bool held() const { return held_; }
    bool wasInForce() const { return wasInForce_; }
    // The change is written: the terminal has the editing mode or not, and is free for the next.
    void finish(bool inForce) {
        changer = 0;
        std::uint32_t seen = modeState.load();
        while (!modeState.compare_exchange_weak(seen, (seen & ~(kChanging | kInForce)) | (inForce ? kInForce : 0))) {
        }
        held_ = false;
    }

private:
    sigset_t mask_;
    bool held_ = false;
    bool wasInForce_ = false;
};

// Sets the editing mode, unless it was given back for good or an earlier handler that may end the
// process runs: once either has taken its place in line, no setter comes after it.
bool setEditingMode(int fd) {
    ModeChange change(ModeChange::Kind::setting);
    if (!change.held()) return false;
    if (const TerminalModeSeams* seam = seams.load(); seam && seam->beforeWritingTheEditingMode)
        seam->beforeWritingTheEditingMode();
    const bool set = tcsetattr(fd, TCSANOW, &editingMode) == 0;
    if (const TerminalModeSeams* seam = seams.load(); seam && seam->afterWritingTheEditingMode)
        seam->afterWritingTheEditingMode();
    change.finish(set || change.wasInForce());
    return set;
}

// Why the mode is given back: until the process goes on (it stops, or an earlier handler that may
// end it runs), or for good (the end of the run, or of the process).
enum class GivingBack { untilItGoesOn, forGood };

// The one way the terminal's own mode is put back, whatever puts it back: first why (for good, or
// one more suspension until the process goes on, so that no setter after it sets the mode), then the
// wait for the change under way on another thread, then the terminal's own mode, written only
// when the editing mode is in force: in the background a shell may have set the terminal its own
// way since.
void giveBack(GivingBack why) {
    const int fd = editedTerminal.load();
    if (fd < 0) return;
    if (why == GivingBack::forGood) modeState.fetch_or(kForGood);
    if (why == GivingBack::untilItGoesOn) modeState.fetch_add(kSuspension);
    ModeChange change(ModeChange::Kind::givingBack);
    // A change that never finished may have left anything written: the terminal's own mode then.
    if (!change.held() || change.wasInForce()) tcsetattr(fd, TCSANOW, &ownMode);
    if (change.held()) change.finish(false);
    if (const TerminalModeSeams* seam = seams.load(); seam && seam->afterGivingBack) seam->afterGivingBack();
}

// Sets the editing mode again when the process is in the terminal's foreground. In the
// background (a shell's bg, or a kill that continues a stopped job so that it can end) the
// terminal belongs to someone else and keeps its mode until a later continue finds the process
// in front. False when nothing was set.
bool takeAgain() {
    const int fd = editedTerminal.load();
    return fd >= 0 && job_control::inTheForegroundOf(fd) && setEditingMode(fd);
}

// One suspension lifted: true when it was the last, and the editing mode may be set again.
bool goesOn() {
    std::uint32_t seen = modeState.load();
    while (seen >= kSuspension && !modeState.compare_exchange_weak(seen, seen - kSuspension)) {
    }
    return seen >= kSuspension && seen - kSuspension < kSuspension;
}

void tellContinued() {
    if (const int writer = continuedWriter.load(); writer >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = write(writer, &byte, 1);
    }
}

// Sets the editing mode again, and tells the line editor when a stop came before.
void takeAgainAfterAStop() {
    if (takeAgain() && redrawOwed.exchange(false)) tellContinued();
}

void stopping(int signal) {
    const int savedErrno = errno;
    // Suspended until the process goes on: an earlier handler's tick that returns before the stop
    // happens must not set the editing mode for the shell.
    giveBack(GivingBack::untilItGoesOn);
    redrawOwed = true;
    // The stop itself, by its default action and not held back: the process stops here and goes
    // on from here when continued. A stop that never happened (a process group that no shell
    // controls ignores it) must not leave the terminal's own mode behind.
    struct sigaction stop{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(signal, &stop, nullptr);
    job_control::stopHere(signal);
    // The continue's own handler may have come first and found the mode suspended: whoever sets
    // it tells the line editor.
    if (goesOn()) takeAgainAfterAStop();
    sigaction(signal, &onStop, nullptr);
    errno = savedErrno;
}

void continuing(int) {
    const int savedErrno = errno;
    // A continue tells the line editor even with no stop seen (one by SIGSTOP, which nothing
    // catches): drawing the line again costs nothing.
    redrawOwed = true;
    takeAgainAfterAStop();
    errno = savedErrno;
}

// Before a signal may end the process where it stands: the terminal's own mode back. For an end
// for good, for ever, and what the shell prints of the end ("Quit") on a line of its own, not
// after what was typed. For an earlier handler's signal, until that handler returns.
void beforeEnding(bool forGood) {
    giveBack(forGood ? GivingBack::forGood : GivingBack::untilItGoesOn);
    if (!forGood) return;
    // A terminal that does not take the line end at once goes without it.
    if (!lineOpen.exchange(false)) return;
    // This process may be in the terminal's background (its run ends while a shell has the
    // terminal), and must not be stopped for the line end.
    const job_control::SignalHeld held(SIGTTOU);
    if (const int output = lineEndWriter.load(); output >= 0) {
        [[maybe_unused]] const auto written = write(output, "\r\n", 2);
    } else if (const int given = givenOutput.load(); given >= 0) {
        // That description may block: only when it has room now, so the write does not wait.
        pollfd room{given, POLLOUT, 0};
        if (poll(&room, 1, 0) == 1 && (room.revents & POLLOUT))
            [[maybe_unused]] const auto written = write(given, "\r\n", 2);
    }
}

// The earlier handler returned: the process goes on, in the editing mode once no other such
// handler runs.
void afterReturn() {
    if (goesOn()) takeAgainAfterAStop();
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

// The output terminal opened anew, not waiting, under one number kept for the rest of the process
// (as the continue pipe is, and for the same reason): a handler may hold the number at any moment,
// and a later mode puts its own terminal under it. -1 when it could not be opened: no line end
// then.
int lineEndWriterFor(int output) {
    static int kept = -1;
    if (output < 0) return -1;
    constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    char path[48];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", output);
    int opened = open(path, kFlags);
    char name[256];
    if (opened < 0 && ttyname_r(output, name, sizeof name) == 0) opened = open(name, kFlags);
    struct stat wanted{}, got{};
    if (opened >= 0 && (fstat(output, &wanted) != 0 || fstat(opened, &got) != 0 || !S_ISCHR(got.st_mode) ||
                        wanted.st_rdev != got.st_rdev)) {
        close(opened);
        opened = -1;
    }
    if (opened < 0) return -1;
    if (kept < 0) return kept = opened;
    const int moved = dup3(opened, kept, O_CLOEXEC);
    close(opened);
    return moved < 0 ? -1 : kept;
}

void catchSignals() {
    struct sigaction onContinue{};
    onContinue.sa_handler = continuing;
    onContinue.sa_flags = SA_RESTART;
    sigemptyset(&onContinue.sa_mask);
    continueCaught = sigaction(SIGCONT, &onContinue, &previousContinue) == 0;

    // A stop the process was started ignoring (no job control) stays ignored.
    onStop.sa_handler = stopping;
    onStop.sa_flags = SA_RESTART;
    sigemptyset(&onStop.sa_mask);
    for (std::size_t stop = 0; stop < std::size(kStops); ++stop) {
        sigaction(kStops[stop], nullptr, &previousStops[stop]);
        stopsCaught[stop] = !isIgnored(previousStops[stop]) && sigaction(kStops[stop], &onStop, nullptr) == 0;
    }
}

void releaseSignals() {
    for (std::size_t stop = 0; stop < std::size(kStops); ++stop)
        if (std::exchange(stopsCaught[stop], false)) sigaction(kStops[stop], &previousStops[stop], nullptr);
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
    for (const int held : {SIGTTOU, SIGTSTP, SIGTTIN, SIGCONT}) sigaddset(&heldWhileChanging, held);
    for (const int signal : EndingSignals::all())
        if (!isProcessorFaultSignal(signal)) sigaddset(&heldWhileChanging, signal);
    lineEndWriter = lineEndWriterFor(output);
    givenOutput = output;
    lineOpen = false;
    redrawOwed = false;
    modeState = 0;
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
    lineEndWriter = -1;
    givenOutput = -1;
}

void TerminalMode::wrote(std::string_view text) const {
    // A bell moves nothing.
    const std::size_t last = text.find_last_not_of('\a');
    if (last != std::string_view::npos) lineOpen = text[last] != '\n';
}

void TerminalMode::restore() const { giveBack(GivingBack::forGood); }

void setTerminalModeSeams(const TerminalModeSeams* testSeams) { seams = testSeams; }

}  // namespace tarnwick::sim
