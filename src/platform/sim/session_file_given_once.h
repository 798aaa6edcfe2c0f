#pragma once

// Ids a session file must give once each (a display's id, a desktop's id64, a window's id, an
// application's pid): a second one would be read with one of the two silently winning, so it
// is refused with a sentence naming both places.

#include <concepts>
#include <map>
#include <string>
#include <utility>

#include "platform/sim/session_file_reading.h"

namespace tarnwick::sim::session_file {

template <typename Id>
class GivenOnce {
public:
    // `kind` names the id in the sentence: "the display id", "the desktop UUID".
    explicit GivenOnce(std::string kind) : kind_(std::move(kind)) {}

    // The id given at `where`, written as `shown`; fails where an earlier place gave it.
    void give(const Id& id, const std::string& where, const std::string& shown) {
        const auto [earlier, first] = places_.try_emplace(id, where);
        if (!first) fail(where, "gives " + kind_ + " " + shown + " that " + earlier->second + " gives too");
    }

    void give(const Id& id, const std::string& where)
        requires std::integral<Id>
    {
        give(id, where, std::to_string(id));
    }

private:
    std::string kind_;
    std::map<Id, std::string> places_;
};

}  // namespace tarnwick::sim::session_file
