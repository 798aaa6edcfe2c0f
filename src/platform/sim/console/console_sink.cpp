/*
 * Splits what the string sink holds into complete lines, writes the descriptor sink's pieces whole
 * while keeping the first failure for good, and words that failure as a sentence. failure_ is
 * atomic, so failure() can be read from another thread while writes go on.
 */
#include "platform/sim/console/console_sink.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "support/files.h"

namespace tarnwick::sim {

namespace {

// Only text that ends in a line feed makes a line: a trailing piece with no line feed is left out,
// and empty text gives no lines.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        lines.emplace_back(text.substr(start, end - start));
    return lines;
}

}  // namespace

std::vector<std::string> StringSink::lines() const { return splitLines(text_); }

std::vector<std::string> StringSink::takeLines() {
    const std::size_t end = text_.rfind('\n');
    // taken_ is the offset just past the last line feed already handed out. For example, with
    // "a\nb\nc" and taken_ 0, end is 3, so "a" and "b" come back and taken_ becomes 4.
    if (end == std::string::npos || end + 1 <= taken_) return {};
    auto lines = splitLines(std::string_view(text_).substr(taken_, end + 1 - taken_));
    taken_ = end + 1;
    return lines;
}

bool FileDescriptorSink::write(std::string_view text) {
    // Once a failure is stored, every later write returns false without touching the descriptor.
    if (failure_.load() != kGoingOn) return false;
    if (const auto failure = files::writeWhole(fd_, text, waits_)) {
        failure_ = *failure;
        return false;
    }
    // written_ hears only pieces that writeWhole wrote without a failure.
    if (written_) written_(text);
    return true;
}

std::optional<int> FileDescriptorSink::failure() const {
    const int failure = failure_.load();
    if (failure == kGoingOn) return std::nullopt;
    return failure;
}

std::string outputLostSentence(int error) {
    std::string reason;
    switch (error) {
    case EPIPE: reason = "the pipe it goes to has no reader any more"; break;
    case ENOSPC: reason = "there is no space left on the disk it goes to"; break;
    case EDQUOT: reason = "your disk quota is used up"; break;
    case EFBIG: reason = "the file it goes to may grow no larger"; break;
    case EIO: reason = "the terminal or device it goes to failed"; break;
    case 0: reason = "what it goes to took nothing more"; break;
    default:
        // The system's own words, as the middle of a sentence.
        reason = std::strerror(error);
        // strerror's text starts with a capital, which would read wrongly after the colon.
        if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        break;
    }
    return "The console's output could not be written: " + reason + ".";
}

}  // namespace tarnwick::sim
