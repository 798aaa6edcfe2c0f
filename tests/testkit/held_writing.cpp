/*
 * Gives tests a pipe whose writing end does not block, and a way to see from /proc whether a
 * thread waits writing to a descriptor. heldWritingTo reads the thread's syscall file and, for a
 * poll, the pollfd in the thread's memory. waitUntilHeldWritingTo repeats that check through
 * within() until it holds, `finished` says yes, or the patience runs out.
 */
#include "testkit/held_writing.h"

#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "testkit/patience.h"

namespace tarnwick::testkit {

NonBlockingPipe::NonBlockingPipe() {
    // Only the writing end gets O_NONBLOCK, so fill() stops at a full pipe while read() waits for
    // data. When pipe2 fails, both ends stay -1.
    if (pipe2(ends_, O_CLOEXEC) == 0) fcntl(ends_[1], F_SETFL, fcntl(ends_[1], F_GETFL) | O_NONBLOCK);
}

NonBlockingPipe::~NonBlockingPipe() {
    closeReader();
    if (ends_[1] >= 0) close(ends_[1]);
}

void NonBlockingPipe::closeReader() {
    if (ends_[0] >= 0) close(ends_[0]);
    ends_[0] = -1;
}

std::string NonBlockingPipe::fill() const {
    const std::string block(4096, 'f');
    std::string filled;
    // A write to the full pipe returns -1 and ends the loop; a partial write appends only its
    // count, so `filled` matches what went in.
    for (ssize_t n; (n = ::write(ends_[1], block.data(), block.size())) > 0;)
        filled.append(block, 0, static_cast<std::size_t>(n));
    return filled;
}

std::string NonBlockingPipe::read(std::size_t size) const {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    // Stops early at the pipe's end (0) or an error (-1), leaving fewer bytes.
    for (ssize_t n; got < size && (n = ::read(ends_[0], bytes.data() + got, size - got)) > 0;)
        got += static_cast<std::size_t>(n);
    bytes.resize(got);
    return bytes;
}

bool heldWritingTo(const std::filesystem::path& thread, int fd) {
    // The system call the thread waits in: its number, then its arguments in hexadecimal.
    std::ifstream file(thread / "syscall");
    long call = -1;
    std::string first, second;
    // A file that does not read as a number and two words counts as not held.
    if (!(file >> call >> first >> second)) return false;
    const auto number = [](const std::string& text) { return std::stoull(text, nullptr, 16); };
    if (call == SYS_write) return number(first) == static_cast<unsigned long long>(fd);
    bool polls = call == SYS_ppoll;
#ifdef SYS_poll
    polls = polls || call == SYS_poll;
#endif
    // For poll and ppoll, the first argument is the pollfd array's address and the second its
    // count; only a poll of exactly one descriptor counts.
    if (!polls || number(second) != 1) return false;
    // The one descriptor it polls, read where the thread keeps it.
    pollfd polled{};
    const int memory = open((thread / "mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (memory < 0) return false;
    // When the thread's memory cannot be read in full, the result is false.
    const bool read = pread(memory, &polled, sizeof polled, static_cast<off_t>(number(first))) ==
                      static_cast<ssize_t>(sizeof polled);
    close(memory);
    return read && polled.fd == fd && (polled.events & POLLOUT) != 0;
}

bool waitUntilHeldWritingTo(const std::filesystem::path& thread, int fd, const std::function<bool()>& finished,
                            std::chrono::seconds patience) {
    bool held = false;
    // `held` keeps the last check, so an end that `finished` brought first returns false.
    within(patience, [&] {
        held = heldWritingTo(thread, fd);
        return held || finished();
    });
    return held;
}

}  // namespace tarnwick::testkit
