#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testkit {

// The signals whose default action ends a process, as the kernel has it: each is raised in a
// child of the test's with its default action, and those that end the child are the list.
// SIGKILL, which no program can catch, is left out. Worked out once per test program.
const std::vector<int>& signalsThatEndAProcess();

// The signals a fault of the processor comes as; a sanitizer reports them itself, with a status
// of its own, when one is sent.
bool isProcessorFault(int signal);

// A deadline for a child of the test's that nothing in it can catch, ignore or put off: the
// process is killed (SIGKILL) once `seconds` have passed, so that a child that hangs fails its
// test instead of hanging it.
void killThisProcessAfter(int seconds);

// The variables that load handlers of someone else's into the built program before it starts, as
// a profiler or a preloaded library would be: SIGUSR1 is taken and let go; with `ticks`, a
// profiling timer ticks every millisecond of the program's time (SIGPROF, taken and let go), and
// the program's end writes how many ticks came into that file.
// With `stoppingHandler`, SIGUSR2's handler stops the process (SIGTSTP) while it runs, and returns
// once it is continued: a stop that comes while a handler of someone else's holds the terminal.
std::map<std::string, std::string> returningHandlersPreloaded(const std::optional<std::filesystem::path>& ticks = {},
                                                              bool stoppingHandler = false);

// What a crash reporter does once it noted a signal: hands it to the default action (the signal
// raised again, or a fault left to come again), returns, sets the default and returns, or returns
// having asked to be reset when it ran (SA_RESETHAND).
enum class ReporterWay { handOn, returning, resetAndReturn, resetByFlag };

// The variables that load a crash reporter into the built program before it starts: SIGUSR1,
// SIGQUIT, SIGABRT and SIGSEGV are noted in the file `reports` ("reported 3", a line each), then
// dealt with the reporter's `way`. With `actOn`, a named pipe, a thread of the reporter's own
// faults once `f` comes through it, or calls abort() once `a` does.
std::map<std::string, std::string> crashReporterPreloaded(const std::filesystem::path& reports,
                                                          const std::optional<std::filesystem::path>& actOn = {},
                                                          ReporterWay way = ReporterWay::handOn);

}  // namespace tarnwick::testkit
