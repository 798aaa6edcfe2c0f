// The built program started without one of its standard descriptors (`<&-`, `>&-`, `2>&-`): the
// program's own descriptors never take their numbers, so closed output fails at once, closed
// input is the end of input, and closed error output leaves the run as it is.

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "testkit/console_process.h"
#include "testkit/patience.h"
#include "testkit/temp_folder.h"

namespace tarnwick {
namespace {

const std::filesystem::path kDefaultSession = std::filesystem::path(TARNWICK_SOURCE_DIR) / "sessions/default.json";
// Each of these runs ends at once; a broken one hangs, and is given up on sooner than a slow one.
constexpr int kPatience = 30;
const std::string kClosedOutput = "The console's output could not be written: bad file descriptor.\n";

testkit::ConsoleProcess::Options startedWithout(const testkit::TempFolder& home, int closed) {
    testkit::ConsoleProcess::Options options{home.path(), kDefaultSession, {}, {}, true};
    options.patience = kPatience;
    options.closedStandardDescriptors = {closed};
    return options;
}

// Until the program takes SIGTERM as a logout (it blocks it for its watcher) or has ended: a
// SIGTERM sent before that would end it by the signal's default action, as any program.
bool takesSigtermOrEnded(pid_t pid) {
    return testkit::within(std::chrono::seconds(kPatience), [pid] {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return true;  // ended
            if (line.rfind("SigBlk:", 0) == 0) return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
        }
        return true;  // gone
    });
}

std::string whatIsAt(pid_t pid, int fd) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error).string();
}

// Its input still open, so that only the output can end the run: it ends at once, failed, and says
// why. Sent SIGTERM as it starts, it ends so too, however far it got.
TEST(ProgramStandardDescriptorsTest, ClosedOutputEndsTheRunAtOnceWithStatusOneAndSaysWhy) {
    testkit::TempFolder home;
    {
        testkit::ConsoleProcess program(startedWithout(home, STDOUT_FILENO));
        program.write("help\n");
        EXPECT_EQ(program.finish(), 1) << "the run did not end by itself";
        EXPECT_EQ(program.standardError(), kClosedOutput);
    }
    testkit::ConsoleProcess program(startedWithout(home, STDOUT_FILENO));
    ASSERT_TRUE(takesSigtermOrEnded(program.pid()));
    program.signal(SIGTERM);
    EXPECT_EQ(program.finish(), 1) << "SIGTERM did not end the run";
    EXPECT_EQ(program.standardError(), kClosedOutput);
}

// Closed input is read as its end: the run logs out as on quit.
TEST(ProgramStandardDescriptorsTest, ClosedInputIsTheEndOfInput) {
    testkit::TempFolder home;
    testkit::ConsoleProcess program(startedWithout(home, STDIN_FILENO));
    EXPECT_EQ(program.finish(), 0) << "the run did not end by itself";
    EXPECT_EQ(program.rest().back(), "@1000.000 application ended with status 0");
    EXPECT_EQ(program.standardError(), "");
}

// Closed error output changes nothing of the run, and none of the program's own descriptors
// (its pipes, its files) stands where error output would be: what it says there goes nowhere.
TEST(ProgramStandardDescriptorsTest, ClosedErrorOutputLeavesTheRunAsItIs) {
    testkit::TempFolder home;
    testkit::ConsoleProcess program(startedWithout(home, STDERR_FILENO));
    ASSERT_EQ(program.ready().back(), "ready");
    EXPECT_EQ(program.send("switch 2").back(), "ok");
    EXPECT_EQ(whatIsAt(program.pid(), STDERR_FILENO), "/dev/null");
    program.closeInput();
    EXPECT_EQ(program.finish(), 0);
    EXPECT_EQ(program.rest().back(), "@1000.000 application ended with status 0");
}

}  // namespace
}  // namespace tarnwick
