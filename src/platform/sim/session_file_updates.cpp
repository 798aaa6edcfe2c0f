// Reads the session file's "updates" section: the update framework's feed, faults and switches.

#include <string>

#include "platform/sim/session_file_reading.h"
#include "platform/sim/simulated_session.h"

namespace tarnwick::sim {

using namespace session_file;

namespace {

// Adds one rule to the shared reader: when `positive` is set, 0 and negatives fail, so
// checkInterval 0 or -1 gives "must be a positive number of seconds". The check applies only to
// numbers, so a string or a value too large for a double still gets the shared reader's own
// sentence.
double seconds(const Value& value, const std::string& where, bool positive) {
    if (positive && value.isNumber() && !(*value.toDouble() > 0)) fail(where, "must be a positive number of seconds");
    return session_file::seconds(value, where);
}

}  // namespace

// Each key that is present overwrites one field. "feed", "startError" and "checkDuration" take
// null to reset their field.
void SimulatedSession::loadUpdatesSection(const Dictionary& root) {
    auto section = member(root, "updates");
    if (!section) return;
    // Qualified because the local named `object` is already in scope within its own initializer,
    // so an unqualified call would name the variable.
    const Dictionary& object = session_file::object(*section, "\"updates\"");
    if (auto v = member(object, "feed")) {
        if (v->isNull())
            updates.feedURL.reset();
        else
            updates.feedURL = text(*v, "updates.feed");
    }
    if (auto v = member(object, "startError")) {
        if (v->isNull())
            updates.startError.reset();
        else
            updates.startError = text(*v, "updates.startError");
    }
    if (auto v = member(object, "allowsAutomaticUpdates"))
        updates.allowsAutomaticUpdates = boolean(*v, "updates.allowsAutomaticUpdates");
    // Initial switches: a choice already kept in the defaults domain stands.
    if (auto v = member(object, "automaticChecks")) {
        const bool on = boolean(*v, "updates.automaticChecks");
        // The defaults domain is written only when it holds no value for the key, so a stored
        // false outlasts a file's true. The boolean is still read first, so a bad value fails even
        // when it goes unused.
        if (!defaults_->object(kAutomaticChecksDefaultsKey)) defaults_->set(kAutomaticChecksDefaultsKey, on);
    }
    if (auto v = member(object, "automaticDownloads")) {
        const bool on = boolean(*v, "updates.automaticDownloads");
        if (!defaults_->object(kAutomaticDownloadsDefaultsKey)) defaults_->set(kAutomaticDownloadsDefaultsKey, on);
    }
    // reportingDelay may be 0, unlike checkInterval below, which must be above 0.
    if (auto v = member(object, "reportingDelay")) updates.reportingDelay = seconds(*v, "updates.reportingDelay", false);
    if (auto v = member(object, "changesCarryValues"))
        updates.changesCarryValues = boolean(*v, "updates.changesCarryValues");
    if (auto v = member(object, "checkInterval")) updates.checkInterval = seconds(*v, "updates.checkInterval", true);
    // Null resets checkDuration, and 0 seconds is accepted.
    if (auto v = member(object, "checkDuration")) {
        if (v->isNull())
            updates.checkDuration.reset();
        else
            updates.checkDuration = seconds(*v, "updates.checkDuration", false);
    }
}

}  // namespace tarnwick::sim
