#pragma once

namespace tarnwick::job_control {

// Whether the process's group is the terminal's foreground one, where it may read and set the
// terminal; also true when the terminal is not the process's controlling one (no job control
// works on it then). Async-signal-safe.
bool inTheForegroundOf(int terminal);

// Whether the process's group is orphaned, as the kernel judges it for job control: none of its
// members has a parent in another group of the same session, so no shell can continue it, and a
// stop for the terminal never comes there (a read from the background fails with EIO instead).
// Read off /proc; where it cannot be read, orphaned, so that nothing waits for a stop that may
// never come.
bool processGroupIsOrphaned();

// Stops the process as the terminal stops a job that reads it from the background (SIGTTIN, by
// its default action or by the handler of whoever must put something back first), on the
// calling thread, even where SIGTTIN is blocked; returns once it goes on. Where the stop never
// happens (an orphaned group), it returns at once.
void stopForTerminalInput();

}  // namespace tarnwick::job_control
