#pragma once

// Ids a session file must give once each (a display's id and UUID, a desktop's id64 and UUID, a
// window's id, an application's pid): a second one would be read with one of the two silently
// winning, or taken by the program for the same thing as the first, so it is refused with a
// sentence naming both places.

#include <concepts>
#include <map>
#include <string>
#include <utility>

#include "platform/sim/session_file_reading.h"
#include "support/text.h"
#include "support/uuid.h"

namespace tarnwick::sim::session_file {

template <typename Id>
class GivenOnce {
public:
    // `kind` names the id in the sentence: "the display id", "the desktop UUID".
    explicit GivenOnce(std::string kind) : kind_(std::move(kind)) {}

    // The id given at `where`, written as `shown`; fails where an earlier place gave it. Where the
    // earlier place wrote it otherwise (a UUID in other letters), the sentence shows both.
    void give(const Id& id, const std::string& where, const std::string& shown) {
        const auto [earlier, first] = places_.try_emplace(id, Place{where, shown});
        if (first) return;
        std::string what = "gives " + kind_ + " " + shown + " that " + earlier->second.where + " gives too";
        if (earlier->second.shown != shown) what += ", as " + earlier->second.shown;
        fail(where, what);
    }

    void give(const Id& id, const std::string& where)
        requires std::integral<Id>
    {
        give(id, where, std::to_string(id));
    }

private:
    struct Place {
        std::string where;
        std::string shown;
    };

    std::string kind_;
    std::map<Id, Place> places_;
};

// A UUID as the program tells UUIDs apart: a well-formed one by its value, in whatever letters it
// is written; any other text case-folded, as a display's desktops are matched to it by its
// identifier.
inline std::string uuidIdentity(const std::string& text) {
    if (auto canonical = uuid::canonical(text)) return *canonical;
    return text::caseFolded(text);
}

// A UUID given at `where`; an empty one is none at all, which any number of places may lack.
inline void giveUUID(GivenOnce<std::string>& given, const std::string& text, const std::string& where) {
    if (!text.empty()) given.give(uuidIdentity(text), where, text::quoted(text));
}

}  // namespace tarnwick::sim::session_file
