#pragma once

#include <memory>
#include <string_view>

#include "support/ending_signals.h"

namespace tarnwick::sim {

// The terminal on the console's input, set for the console's line editor for as long as this lives:
// keystrokes come one by one as typed and the terminal echoes none of them (the editor draws them
// on the prompt's line). Ctrl-C and the terminal's own Return and line-feed handling stay as they
// were. The terminal's own mode comes back when this is destroyed, or at restore(). One terminal at
// a time.
//
// The terminal has its own mode on every way out that the process can catch. A stop (Ctrl-Z, or one
// for a read of the terminal from the background) gives it back while stopped. Continuing in the
// terminal's foreground (the shell's fg) sets the editing mode again and makes `continuedSignal()`
// readable, for the editor to draw its line again; continuing in the background (the shell's bg, or
// its kill of a stopped job, which sends a continue after the signal) leaves the terminal to
// whoever has it, until a later continue finds the process in front. Whichever way the editing mode
// comes back after a stop (the continue, or an earlier handler that held the terminal across the
// stop and returns last), the line is drawn again. Giving the mode back never stops the process: it
// happens only while the editing mode is in force, and is done even from the background. Every
// signal that ends the process where it stands (Ctrl-\, a kill, a timer, an abort, a crash, a stack
// that overflowed) gives it back first, then ends the process as that signal does (EndingSignals),
// after ending the line the output left open (told by `wrote`), so that what the shell prints of
// the end starts a line of its own, unless the terminal does not take it at once (its output
// stopped with Ctrl-S, say): nothing an end writes holds the end up. The line end goes through a
// description of the terminal opened anew without waiting, or, where this user may not open it
// (after su, say), through `output` when that has room at once. Once an end has given the mode
// back, nothing sets it again, not even a continue that comes with it. A signal that a handler had
// before the program (a profiler's timer) gives the mode back while that handler runs, which may
// end the process, and takes it again when it returns. The catch is in place before the editing
// mode is first set. A signal the process was started ignoring stays ignored.
class TerminalMode {
public:
    // Nothing when `fd` is no terminal or its mode cannot be changed. `output` is where the
    // process writes to the terminal (-1: nowhere).
    static std::unique_ptr<TerminalMode> forLineEditing(int fd, int output = -1);
    ~TerminalMode();
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

    // Puts the terminal's own mode back for good, as an end does and by the same way (after any
    // change of the mode under way on another thread, a continue's, say): a stop and a continue
    // leave it so. Safe to call more than once, from any thread.
    void restore() const;
    // Each piece written to `output`, as written: where it left the cursor.
    void wrote(std::string_view text) const;
    // Readable (a byte each time) once the program continued after a stop; -1 when none could be
    // made. Never blocks its writer; read it without blocking.
    int continuedSignal() const { return continued_; }

private:
    explicit TerminalMode(int continued);

    int continued_;
    // Every signal that ends the process gives the terminal its own mode back first.
    EndingSignals endingSignals_;
};

// For tests: calls at the two moments whose order decides the mode the terminal is left in, so
// that a test can hold one side still. Each runs on the thread changing the mode, which may be in a
// signal handler, so each may make only async-signal-safe calls.
struct TerminalModeSeams {
    // A setter has taken the terminal for its change and has not written the editing mode yet.
    void (*beforeWritingTheEditingMode)() = nullptr;
    // A give-back (or another setter) found another thread's change under way and waits for it.
    void (*waitingForAChange)() = nullptr;
    // A give-back has put the terminal's own mode back (a stop's, before the process stops).
    void (*afterGivingBack)() = nullptr;
    // A setter has written the editing mode and still holds the terminal.
    void (*afterWritingTheEditingMode)() = nullptr;
};
// `seams` (kept, not copied) until it is set again; nullptr for none, as outside tests.
void setTerminalModeSeams(const TerminalModeSeams* seams);

}  // namespace tarnwick::sim
