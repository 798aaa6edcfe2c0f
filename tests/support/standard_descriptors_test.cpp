// A process started without standard descriptors gets stand-ins in their places, so that the
// descriptors it opens itself land elsewhere. Each case closes the standard descriptors of a
// child process of its own.

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/standard_descriptors.h"

namespace tarnwick {
namespace {

class StandardDescriptorsTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A stand-in reads as ended and refuses a write as a closed descriptor does.
bool readsAsEndedAndRefusesWrites(int fd) {
    char byte = 0;
    return read(fd, &byte, 1) == 0 && write(fd, "x", 1) < 0 && errno == EBADF;
}

TEST_F(StandardDescriptorsTest, EachClosedOneGetsAStandInAndTheProgramsOwnLandElsewhere) {
    // Every combination of the three closed, the others left as they were.
    for (int closed = 1; closed < 8; ++closed) {
        EXPECT_EXIT(
            {
                for (int fd = 0; fd <= 2; ++fd)
                    if (closed & (1 << fd)) close(fd);
                if (!takeClosedStandardDescriptors()) std::_Exit(3);
                int ends[2];
                if (pipe(ends) != 0 || ends[0] <= 2 || ends[1] <= 2) std::_Exit(4);
                for (int fd = 0; fd <= 2; ++fd) {
                    if (!(closed & (1 << fd))) continue;
                    if (!readsAsEndedAndRefusesWrites(fd)) std::_Exit(5);
                }
                // The one kept open is the one it was.
                if (!(closed & 4) && fcntl(STDERR_FILENO, F_GETFD) < 0) std::_Exit(6);
                std::_Exit(7);
            },
            ::testing::ExitedWithCode(7), "")
            << "closed: " << closed;
    }
}

}  // namespace
}  // namespace tarnwick
