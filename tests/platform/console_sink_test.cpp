// The console's output to a file descriptor: a pipe its reader made non-blocking is waited on
// while full and gets every byte; what cannot be written (a pipe nobody reads, a full disk) is a
// failure, kept with its reason.

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sim/console/console_sink.h"
#include "support/files.h"
#include "testkit/child_process.h"
#include "testkit/ending_signal_kit.h"
#include "testkit/held_writing.h"
#include "testkit/patience.h"
#include "testkit/temp_folder.h"

namespace tarnwick {
namespace {

constexpr auto kPatience = std::chrono::seconds(60);

// A write to the sink on a thread of its own, so that the test can hold the pipe's other end
// still and see where the write waits. A write still waiting at the end is let go by closing the
// pipe's reading end.
class WriteOnAThread {
public:
    WriteOnAThread(sim::ConsoleSink& sink, std::string text, testkit::NonBlockingPipe& pipe)
        : pipe_(pipe),
          thread_([this, &sink, text = std::move(text)] {
              tid_.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
              done_.set_value(sink.write(text));
          }),
          folder_("/proc/self/task/" + std::to_string(tid_.get_future().get())),
          result_(done_.get_future()) {}
    ~WriteOnAThread() {
        if (result_.valid() && result_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            pipe_.closeReader();
        thread_.join();
    }

    // Until the write waits for room in `fd`: false when it returned instead.
    bool waitsForRoomIn(int fd) {
        return testkit::waitUntilHeldWritingTo(
            folder_, fd, [this] { return result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            kPatience);
    }
    pthread_t handle() { return thread_.native_handle(); }
    bool result() { return result_.get(); }

private:
    testkit::NonBlockingPipe& pipe_;
    std::promise<pid_t> tid_;
    std::promise<bool> done_;
    std::thread thread_;
    std::filesystem::path folder_;
    std::future<bool> result_;
};

// A handler that returns, so that the signal only interrupts what the thread waits in (no
// SA_RESTART: the call it interrupts fails with EINTR), for as long as this lives.
std::atomic<int> interruptions{0};
class CountedInterruptions {
public:
    explicit CountedInterruptions(int signal) : signal_(signal) {
        struct sigaction counting{};
        counting.sa_handler = [](int) { interruptions = interruptions + 1; };
        sigaction(signal_, &counting, &saved_);
    }
    ~CountedInterruptions() { sigaction(signal_, &saved_, nullptr); }

private:
    int signal_;
    struct sigaction saved_{};
};

// Pipes nobody reads fail their writes with EPIPE instead of ending the test's process.
class ConsoleSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &savedPipe_);
    }
    void TearDown() override { sigaction(SIGPIPE, &savedPipe_, nullptr); }

private:
    struct sigaction savedPipe_{};
};

// Read late: the write waits, asleep, while the pipe is full (a signal that wakes it leaves it
// waiting), and the reader gets all of it, in order, after what filled the pipe; the piece is
// heard once, whole.
TEST_F(ConsoleSinkTest, AFullNonBlockingPipeIsWaitedOnUntilItTakesEveryByte) {
    testkit::NonBlockingPipe pipe;
    ASSERT_GE(pipe.writer(), 0);
    const std::string filled = pipe.fill();
    ASSERT_FALSE(filled.empty());
    std::string text;
    for (int line = 0; text.size() < 3 * filled.size(); ++line) text += "line " + std::to_string(line) + "\n";
    std::string heard;
    sim::FileDescriptorSink sink(pipe.writer(), [&heard](std::string_view piece) { heard += piece; });

    const CountedInterruptions counted(SIGUSR1);
    {
        WriteOnAThread writing(sink, text, pipe);
        ASSERT_TRUE(writing.waitsForRoomIn(pipe.writer())) << "the write did not wait for room";
        pthread_kill(writing.handle(), SIGUSR1);
        ASSERT_TRUE(testkit::within(kPatience, [] { return interruptions.load() == 1; }));
        ASSERT_TRUE(writing.waitsForRoomIn(pipe.writer())) << "the interrupted wait did not go on";
        EXPECT_EQ(pipe.read(filled.size() + text.size()), filled + text);
        EXPECT_TRUE(writing.result());
    }
    EXPECT_EQ(heard, text);
    EXPECT_FALSE(sink.failure());
}

// A sink whose waits are told (the program's own output, whose end must know whether its last
// lines wait): a descriptor that blocks is waited on in poll, told before and after, and not in a
// write that nobody could tell from one under way.
std::atomic<int> waitsBegun{0};
std::atomic<int> waitsEnded{0};
constexpr files::WaitsTold kCountedWaits{[] { ++waitsBegun; }, [] { ++waitsEnded; }};

TEST_F(ConsoleSinkTest, ABlockingDescriptorsWaitForRoomIsToldBeforeAndAfter) {
    testkit::NonBlockingPipe pipe;
    ASSERT_GE(pipe.writer(), 0);
    const std::string filled = pipe.fill();
    ASSERT_EQ(fcntl(pipe.writer(), F_SETFL, fcntl(pipe.writer(), F_GETFL) & ~O_NONBLOCK), 0);
    sim::FileDescriptorSink sink(pipe.writer(), {}, &kCountedWaits);
    EXPECT_EQ(waitsBegun.load(), 0);
    {
        WriteOnAThread writing(sink, "application ended with status 0\n", pipe);
        ASSERT_TRUE(writing.waitsForRoomIn(pipe.writer()));
        EXPECT_EQ(waitsBegun.load(), 1) << "the write waited untold";
        EXPECT_EQ(waitsEnded.load(), 0);
        EXPECT_EQ(pipe.read(filled.size() + 32), filled + "application ended with status 0\n");
        EXPECT_TRUE(writing.result());
    }
    EXPECT_EQ(waitsBegun.load(), 1);
    EXPECT_EQ(waitsEnded.load(), 1);
    // Room at once: nothing to tell.
    EXPECT_TRUE(sink.write("ok\n"));
    EXPECT_EQ(pipe.read(3), "ok\n");
    EXPECT_EQ(waitsBegun.load(), 1);
}

// A reader that goes away, before the write or while it waits on the full pipe: the write fails
// at once rather than wait for ever, and so does every later one; nothing is heard as written.
TEST_F(ConsoleSinkTest, APipeWhoseReaderLeftFailsEveryWriteWithItsReason) {
    {
        testkit::NonBlockingPipe pipe;
        pipe.closeReader();
        int heard = 0;
        sim::FileDescriptorSink sink(pipe.writer(), [&heard](std::string_view) { ++heard; });
        EXPECT_FALSE(sink.write("ready\n"));
        EXPECT_EQ(sink.failure(), EPIPE);
        EXPECT_FALSE(sink.write("ok\n"));
        EXPECT_EQ(heard, 0);
    }
    testkit::NonBlockingPipe pipe;
    pipe.fill();
    sim::FileDescriptorSink sink(pipe.writer());
    {
        WriteOnAThread writing(sink, std::string(8192, 'x'), pipe);
        ASSERT_TRUE(writing.waitsForRoomIn(pipe.writer()));
        pipe.closeReader();
        EXPECT_FALSE(writing.result());
    }
    EXPECT_EQ(sink.failure(), EPIPE);
    EXPECT_EQ(sim::outputLostSentence(EPIPE),
              "The console's output could not be written: the pipe it goes to has no reader any more.");
}

// A descriptor no wait could give room (open for reading only: the reading end of a pipe, blocking
// or not, or the stand-in of a closed standard output) fails at once, as a closed one does,
// instead of waiting for ever; no wait is told. In a child with a deadline: a wait never ends.
int writeToDescriptorsThatNeverTakeAWrite() {
    testkit::killThisProcessAfter(30);
    int blocking[2], nonBlocking[2];
    if (pipe(blocking) != 0 || pipe2(nonBlocking, O_NONBLOCK) != 0) return 2;
    const int readOnly = open("/dev/null", O_RDONLY);
    const int closed = dup(readOnly);
    close(closed);
    for (const int fd : {blocking[0], nonBlocking[0], readOnly, closed}) {
        sim::FileDescriptorSink sink(fd, {}, &kCountedWaits);
        if (sink.write("ready\n") || sink.failure() != EBADF) return 3;
    }
    return waitsBegun.load() == 0 ? 7 : 4;
}

TEST_F(ConsoleSinkTest, ADescriptorThatCanNeverTakeAWriteFailsAtOnceInsteadOfWaiting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(writeToDescriptorsThatNeverTakeAWrite()), ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(sim::outputLostSentence(EBADF), "The console's output could not be written: bad file descriptor.");
}

// A file on a disk that fills: the write fails with the disk's reason, not as a success.
TEST_F(ConsoleSinkTest, AFullDiskFailsTheWriteWithItsReason) {
    testkit::TempFolder folder;
    const auto outcome = testkit::withMountsOfItsOwn([&] {
        testkit::mountSmallDisk(folder.path(), 16);
        const int fd = ::open((folder / "output").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return std::string("not opened");
        sim::FileDescriptorSink sink(fd);
        const bool written = sink.write(std::string(64 * 1024, 'x'));  // more than the disk holds
        ::close(fd);
        const auto failure = sink.failure();
        return std::string(written ? "written" : "failed") + ": " +
               (failure ? sim::outputLostSentence(*failure) : std::string("no failure"));
    });
    if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
    EXPECT_EQ(outcome.answer,
              "failed: The console's output could not be written: there is no space left on the disk it goes to.");
}

}  // namespace
}  // namespace tarnwick
