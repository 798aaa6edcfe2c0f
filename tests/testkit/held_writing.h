#pragma once

// A writer held on a full pipe, seen from outside: the pipe a reader made non-blocking, filled and
// read late, and where a thread (of the test's, or a started program's main thread) waits while
// it writes.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace tarnwick::testkit {

// A pipe whose writing end does not block, as a reader that set O_NONBLOCK on the pipe it shares
// leaves it; the reading end blocks.
class NonBlockingPipe {
public:
    NonBlockingPipe();
    ~NonBlockingPipe();
    NonBlockingPipe(const NonBlockingPipe&) = delete;
    NonBlockingPipe& operator=(const NonBlockingPipe&) = delete;

    int reader() const { return ends_[0]; }
    int writer() const { return ends_[1]; }
    // As a reader that went away.
    void closeReader();
    // Writes until the pipe takes nothing more, as a reader that stopped reading leaves it; what
    // it wrote.
    std::string fill() const;
    // Reads `size` bytes, waiting for each (fewer only at the end of the pipe).
    std::string read(std::size_t size) const;

private:
    int ends_[2] = {-1, -1};
};

// Whether the thread whose folder in /proc is given (/proc/<pid> for a process's main thread,
// /proc/self/task/<tid> for a thread of the test's) is held writing to `fd`: in a write to it, or
// asleep until it takes more (a poll of that descriptor alone, for room to write).
bool heldWritingTo(const std::filesystem::path& thread, int fd);

// Until the thread is held writing to `fd`, for `patience`: false when it never was, or when
// `finished` says first that it never will be.
bool waitUntilHeldWritingTo(const std::filesystem::path& thread, int fd, const std::function<bool()>& finished,
                            std::chrono::seconds patience);

}  // namespace tarnwick::testkit
