#pragma once

#include <optional>
#include <string_view>

namespace tarnwick {

// Writes the whole text to the descriptor as one blocking write would, on one that does not block
// too (a reader that set O_NONBLOCK on the pipe it shares with the program): while it takes
// nothing more, the caller waits asleep in poll until it does, and a signal that interrupts the
// write or the wait leaves it to go on. Nothing once all of it is written; else why not: the
// errno of the call that failed (EPIPE for a pipe nobody reads, ENOSPC for a full disk), or 0 for
// a write that took nothing.
std::optional<int> writeWhole(int fd, std::string_view text);

}  // namespace tarnwick
