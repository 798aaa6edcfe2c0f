#include "support/descriptor_writing.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick {

std::optional<int> writeWhole(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        const int error = written < 0 ? errno : 0;
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) return error;
        // Full for now. The write that follows the wait tells whether it takes more: a pipe
        // whose reader left wakes the wait too, and fails that write.
        pollfd room{fd, POLLOUT, 0};
        int ready;
        do ready = ::poll(&room, 1, -1);
        while (ready < 0 && errno == EINTR);
        if (ready < 0) return errno;
    }
    return std::nullopt;
}

}  // namespace tarnwick
