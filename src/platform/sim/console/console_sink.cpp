#include "platform/sim/console/console_sink.h"

#include "support/descriptor_writing.h"

namespace tarnwick::sim {

namespace {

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
    if (end == std::string::npos || end + 1 <= taken_) return {};
    auto lines = splitLines(std::string_view(text_).substr(taken_, end + 1 - taken_));
    taken_ = end + 1;
    return lines;
}

bool FileDescriptorSink::write(std::string_view text) {
    if (broken_) return false;
    if (writeWhole(fd_, text)) {
        broken_ = true;
        return false;
    }
    if (written_) written_(text);
    return true;
}

}  // namespace tarnwick::sim
