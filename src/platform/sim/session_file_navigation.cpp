// Reads the session file's "navigation" section.

#include <string>

#include "platform/sim/session_file_given_once.h"
#include "platform/sim/session_file_reading.h"
#include "platform/sim/simulated_session.h"
#include "support/error.h"

namespace tarnwick::sim {

using namespace session_file;

// The whole section is optional, and each key that is present overwrites one field of navigation
// while absent keys leave theirs. launchDelay must be 0 or more seconds, whereas switchDelay and
// closeDelay also take null for "never".
void SimulatedSession::loadNavigationSection(const Dictionary& root) {
    const Value* section = member(root, "navigation");
    if (!section) return;
    const Dictionary& nav = object(*section, "\"navigation\"");
    if (auto v = member(nav, "launchDelay")) navigation.launchDelay = seconds(*v, "navigation.launchDelay");
    // Null here means no launch error, and any other value must be a string.
    if (auto v = member(nav, "launchError"))
        navigation.launchError = v->isNull() ? std::nullopt : std::optional<std::string>(text(*v, "navigation.launchError"));
    if (auto v = member(nav, "pressStatus")) navigation.pressStatus = status(*v, "navigation.pressStatus");
    if (auto v = member(nav, "pressIgnored")) navigation.pressIgnored = boolean(*v, "navigation.pressIgnored");
    if (auto v = member(nav, "switchDelay")) navigation.switchDelay = delay(*v, "navigation.switchDelay");
    if (auto v = member(nav, "closeDelay")) navigation.closeDelay = delay(*v, "navigation.closeDelay");
    if (auto v = member(nav, "windowsRefusingRaise")) {
        // The list replaces what navigation held rather than adding to it. Because it is cleared
        // first, a failure partway through leaves only the ids read before it.
        navigation.windowsRefusingRaise.clear();
        const Array& ids = array(*v, "navigation.windowsRefusingRaise");
        // Refuses an id listed twice. For example, 7 at [0] and again at [3] fails at [3] with
        // "navigation.windowsRefusingRaise[3] gives the window id 7 that
        // navigation.windowsRefusingRaise[0] gives too."
        GivenOnce<std::uint32_t> listed("the window id");
        for (size_t i = 0; i < ids.size(); ++i) {
            const std::string where = "navigation.windowsRefusingRaise[" + std::to_string(i) + "]";
            const auto windowID = integer<std::uint32_t>(ids[i], where);
            listed.give(windowID, where);
            navigation.windowsRefusingRaise.insert(windowID);
        }
    }
    if (auto v = member(nav, "privateFunctions")) {
        const Dictionary& functions = object(*v, "navigation.privateFunctions");
        // The "available" key sets globalNamespaceAvailable.
        if (auto f = member(functions, "available"))
            navigation.globalNamespaceAvailable = boolean(*f, "navigation.privateFunctions.available");
        if (auto f = member(functions, "missing")) {
            // This list is also replaced rather than extended. Unlike the window ids, its names
            // are not checked for repeats, and a non-string fails naming the array, not the index.
            navigation.missingFunctions.clear();
            for (const auto& name : array(*f, "navigation.privateFunctions.missing"))
                navigation.missingFunctions.insert(text(name, "navigation.privateFunctions.missing"));
        }
        // The three status codes are each a 32-bit signed number, read by status().
        if (auto f = member(functions, "getProcessStatus"))
            navigation.getProcessStatus = status(*f, "navigation.privateFunctions.getProcessStatus");
        if (auto f = member(functions, "setFrontStatus"))
            navigation.setFrontStatus = status(*f, "navigation.privateFunctions.setFrontStatus");
        if (auto f = member(functions, "postEventStatus"))
            navigation.postEventStatus = status(*f, "navigation.privateFunctions.postEventStatus");
    }
}

}  // namespace tarnwick::sim
