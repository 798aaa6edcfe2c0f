#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::files {
struct WaitsTold;
}

namespace tarnwick::sim {

// Where the console writes: standard output in the program, a string in tests.
class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    // Writes the text as it stands; false once the output is gone (a closed pipe).
    virtual bool write(std::string_view text) = 0;
};

class StringSink final : public ConsoleSink {
public:
    bool write(std::string_view text) override {
        text_ += text;
        return true;
    }
    const std::string& text() const { return text_; }
    // The complete lines written so far, without their line feeds.
    std::vector<std::string> lines() const;
    // The lines written since the last call.
    std::vector<std::string> takeLines();
    void clear() {
        text_.clear();
        taken_ = 0;
    }

private:
    std::string text_;
    std::size_t taken_ = 0;
};

// Writes straight to a file descriptor, a whole piece at a time, so each line shows at once.
// `written` hears each piece once written (for what must know where the output stands). A
// descriptor that does not block (a reader that set O_NONBLOCK on the pipe it shares) is waited
// on while full, as a blocking one would be (writeWhole): no piece is dropped or cut. What cannot
// be written (a closed pipe, a full disk) ends the output for good, and says why. `waits` (kept,
// not copied) hear each wait for room, as files::writeWhole tells them.
class FileDescriptorSink final : public ConsoleSink {
public:
    explicit FileDescriptorSink(int fd, std::function<void(std::string_view)> written = {},
                                const files::WaitsTold* waits = nullptr)
        : fd_(fd), written_(std::move(written)), waits_(waits) {}
    bool write(std::string_view text) override;
    // Why the output is gone: the errno of the call that failed (EPIPE, ENOSPC, ...), 0 for a
    // write that took nothing; nothing while the output goes on. Read from any thread.
    std::optional<int> failure() const;

private:
    static constexpr int kGoingOn = -1;
    int fd_;
    std::function<void(std::string_view)> written_;
    const files::WaitsTold* waits_;
    std::atomic<int> failure_{kGoingOn};
};

// The sentence that says the console's output was lost, with why (`error` as failure() has it).
std::string outputLostSentence(int error);

}  // namespace tarnwick::sim
