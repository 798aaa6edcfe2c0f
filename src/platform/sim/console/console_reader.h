#pragma once

#include <string>
#include <thread>

namespace tarnwick::sim {

class Console;
class TerminalMode;

// Reads the console's input (standard input) on a thread of its own and hands the console whole
// lines, a trailing carriage return removed; a line longer than the console reads is refused
// whole, and the end of input (or a read error) ends the input. At a terminal (`keystrokes`) it
// hands over the keystrokes as read instead, for the console's line editor, a byte at a time with
// whether more already wait behind it (what came in one go with an Escape is its sequence), and
// only while a prompt wants keys: what is typed while a command runs stays in the terminal until
// the next prompt, and nothing is read after the line that ended the run or the Ctrl-D that ended
// the input, so that what is typed next reaches the shell; `terminal` then gets its own
// mode back at once, and after a stop and a continue the editor draws its line again. It never
// runs a command itself: the console runs them on the main loop. Stopping it (its destruction)
// does not wait for input.
//
// A terminal read from the terminal's background stops the process, as it stops any job that
// reads it there, until a continue: job_control::stopForTheTerminal makes that stop (the signal
// watcher's, in the program), or says that the run ends instead (a signal that logs out came),
// when nothing more is read. The kernel never stops the process itself for such a read (SIGTTIN
// is held on the reader's thread, so the read fails), since its stop would come again at every
// continue, before the signal that came with the continue could be acted on. Where no stop can
// come (SIGTTIN ignored, or an orphaned process group), that read fails the input, as the kernel
// has it.
class ConsoleReader {
public:
    ConsoleReader(Console& console, int fd, bool keystrokes = false, const TerminalMode* terminal = nullptr);
    ~ConsoleReader();
    ConsoleReader(const ConsoleReader&) = delete;
    ConsoleReader& operator=(const ConsoleReader&) = delete;

private:
    void read();
    void readLines(const char* bytes, std::size_t count);
    void finishLine();
    // True once the keystrokes ended the input: the terminal is given back, nothing more is read.
    bool typingEnded(bool ended);
    // After a read of the terminal failed: whether it failed for being made from the terminal's
    // background, where a stop for the terminal comes.
    bool readFromTheBackground() const;

    Console& console_;
    int fd_;
    bool keystrokes_;
    const TerminalMode* terminal_;
    bool stopsForTheTerminal_ = false;  // a terminal, and SIGTTIN neither ignored nor held at start
    // Written 0 to stop for good, 1 when the keyboard is wanted again or no longer.
    int wake_[2] = {-1, -1};
    std::string line_;
    bool overlong_ = false;
    std::thread thread_;
};

}  // namespace tarnwick::sim
