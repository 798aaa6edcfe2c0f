// Where a process stands in job control: a group a shell can continue, or an orphaned one, where
// no stop for the terminal ever comes. Each case places a child process of its own.

#include <csignal>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/job_control.h"
#include "testkit/ending_signal_kit.h"

namespace tarnwick {
namespace {

class JobControlTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(JobControlTest, AGroupIsOrphanedWhenNoMembersParentIsInAnotherGroupOfItsSession) {
    // A group of its own in its parent's session, as a shell's job: not orphaned.
    EXPECT_EXIT(
        {
            setpgid(0, 0);
            std::_Exit(job_control::processGroupIsOrphaned() ? 3 : 7);
        },
        ::testing::ExitedWithCode(7), "");
    // A session of its own, its parent in another: orphaned, as a job whose shell has gone.
    EXPECT_EXIT(
        {
            setsid();
            std::_Exit(job_control::processGroupIsOrphaned() ? 7 : 3);
        },
        ::testing::ExitedWithCode(7), "");
    // Its own parent in its group and session, the grandparent outside the group: the parent
    // holds the group together, as a script's shell holds its commands'.
    EXPECT_EXIT(
        {
            setpgid(0, 0);
            const pid_t child = fork();
            if (child == 0) std::_Exit(job_control::processGroupIsOrphaned() ? 3 : 7);
            int status = 0;
            waitpid(child, &status, 0);
            std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 4);
        },
        ::testing::ExitedWithCode(7), "");
}

// Where no stop comes (an orphaned group), the stop for the terminal returns at once.
TEST_F(JobControlTest, AStopForTheTerminalThatNeverComesReturnsAtOnce) {
    EXPECT_EXIT(
        {
            setsid();
            testkit::killThisProcessAfter(30);
            job_control::stopHere(SIGTTIN);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace tarnwick
