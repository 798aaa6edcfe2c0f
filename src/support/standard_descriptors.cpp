#include "support/standard_descriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

namespace {

bool closed(int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

// A descriptor that reads as ended and refuses writes: the null device opened for reading, or,
// where it cannot be opened, the reading end of a pipe whose writing end is closed.
int nothingToReadOrWrite() {
    const int null = open("/dev/null", O_RDONLY | O_NOCTTY);
    if (null >= 0) return null;
    int ends[2];
    if (pipe(ends) != 0) return -1;
    close(ends[1]);
    return ends[0];
}

}  // namespace

bool takeClosedStandardDescriptors() {
    bool allOpen = true;
    // In order, so that each stand-in takes the lowest number free, the one it stands in for.
    for (int fd = 0; fd <= 2; ++fd) {
        if (!closed(fd)) continue;
        const int standIn = nothingToReadOrWrite();
        if (standIn != fd && standIn >= 0) {
            if (dup2(standIn, fd) < 0) allOpen = false;
            close(standIn);
        }
        if (standIn < 0) allOpen = false;
    }
    return allOpen;
}

}  // namespace tarnwick
