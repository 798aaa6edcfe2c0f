/*
 * Serialises a value as JSON and prints it: standard() serialises as the inspector does, and
 * printJSON returns 1, writing a sentence to the error stream, when serialising yields empty text
 * or the write fails, else 0.
 */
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
        files::writeWholeThrough(output.err, failure + "\n");
        return 1;
    }
    if (!files::writeWholeThrough(output.out, text + "\n")) {
        files::writeWholeThrough(output.err, "Tarnwick could not write its output; nothing more was written.\n");
        return 1;
    }
    return 0;
}

}  // namespace tarnwick::app
