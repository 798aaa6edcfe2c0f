#include "app/json_output.h"

#include "model/mission_control_inspector.h"
#include "support/files.h"

namespace tarnwick::app {

JsonOutput JsonOutput::standard() {
    JsonOutput output;
    output.serialise = [](const Value& value) { return MissionControlInspector::json(value); };
    return output;
}

int printJSON(const Value& value, const std::string& failure, const JsonOutput& output) {
    const std::string text = output.serialise ? output.serialise(value) : std::string();
    if (text.empty()) {
        std::fputs((failure + "\n").c_str(), output.err);
        std::fflush(output.err);
        return 1;
    }
    // Past the stream's buffer, to its descriptor: a stream drops what a pipe its reader made
    // non-blocking refuses while full, where writeWhole waits until it takes more.
    const bool written = std::fflush(output.out) == 0 && !std::ferror(output.out) &&
                         !files::writeWhole(fileno(output.out), text + "\n");
    if (!written) {
        std::fputs("Tarnwick could not write its output; nothing more was written.\n", output.err);
        std::fflush(output.err);
        return 1;
    }
    return 0;
}

}  // namespace tarnwick::app
