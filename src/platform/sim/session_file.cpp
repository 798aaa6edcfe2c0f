// Reads a session file (docs/session-format.md) into a SimulatedSession.

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/sim/sim_accessibility.h"
#include "platform/sim/session_file_given_once.h"
#include "platform/sim/session_file_reading.h"
#include "platform/sim/simulated_session.h"
#include "support/error.h"
#include "support/files.h"
#include "support/json.h"
#include "support/write_failure.h"

namespace tarnwick::sim {

extern const std::string_view kDefaultSessionJson;

using namespace session_file;

namespace {

// Reads [x, y, width, height], so [0, 25, 1440, 875] gives origin (0, 25) and size 1440 by 875.
// Each item is checked with the rect's own place, not the item's, so a bad item is reported
// against the whole rect.
Rect rect(const Value& value, const std::string& where) {
    const Array& a = session_file::array(value, where);
    if (a.size() != 4) fail(where, "must list x, y, width and height");
    return Rect(number(a[0], where), number(a[1], where), number(a[2], where), number(a[3], where));
}

// A display's frame, within a range that any arrangement of real screens fits in many times over,
// so that its size in pixels is always a number the window server can hold.
constexpr double kLargestDisplayCoordinate = 1'000'000;
// Used by backingScale, where a scale of 16 is accepted and 16.5 is refused.
constexpr double kLargestBackingScale = 16;

// Each coordinate must lie in [-1000000, 1000000], and width and height must also not be negative.
// Because the checks are written as ranges that must hold, NaN and the infinities fail too. For
// example, x = -2000000 fails, and so does width = -1.
Rect displayBounds(const Value& value, const std::string& where) {
    const Rect bounds = rect(value, where);
    const double limit = kLargestDisplayCoordinate;
    const auto within = [limit](double v) { return v >= -limit && v <= limit; };
    if (!within(bounds.origin.x) || !within(bounds.origin.y) || !within(bounds.size.width) ||
        !within(bounds.size.height) || bounds.size.width < 0 || bounds.size.height < 0)
        fail(where, "must hold x and y from -1000000 to 1000000 and a width and height from 0 to 1000000");
    return bounds;
}

double backingScale(const Value& value, const std::string& where) {
    const double scale = number(value, where);
    // The test is negated as a whole so that NaN, for which every comparison is false, is refused
    // like 0 or 17.
    if (!(scale > 0 && scale <= kLargestBackingScale)) fail(where, "must be a number above 0 and at most 16");
    return scale;
}

// Matches exactly and case-sensitively, so "Regular" fails with the message listing the three
// words.
platform::ActivationPolicy policy(const std::string& text, const std::string& where) {
    if (text == "regular") return platform::ActivationPolicy::regular;
    if (text == "accessory") return platform::ActivationPolicy::accessory;
    if (text == "prohibited") return platform::ActivationPolicy::prohibited;
    fail(where, "must be \"regular\", \"accessory\" or \"prohibited\"");
}

// Values inside Accessibility trees and raw window-server data: JSON, plus tagged objects for
// what JSON cannot hold ({"$point": [x, y]}, {"$size": [w, h]}, {"$double": "nan"},
// {"$date": seconds}, {"$ref": "name"} for an element).
struct TreeBuilder {
    // The session that receives every node this builder makes.
    SimulatedSession& session;
    // The process every node made here belongs to. Decoders that only read values use 0.
    std::int32_t pid;
    // Node names from "name", mapped to node ids for resolve. A name given again maps to the later
    // node.
    std::map<std::string, std::uint64_t> named;
    // One entry per {"$ref": name}: the placeholder node made in its place, and the name it must
    // become.
    std::vector<std::pair<std::uint64_t, std::string>> pendingRefs;  // resolved after the tree is built
    // Every node built by build, in the order made. resolve rewrites only these nodes' attributes.
    std::vector<std::uint64_t> created;

    // Arrays are decoded item by item, with their index added to the place. A dictionary is read
    // as a tag only when it has exactly one member and that member's key is one of the tags. Any
    // other dictionary, {"$foo": 1} included, is decoded member by member and stays a dictionary.
    Value decode(const Value& value, const std::string& where) {
        if (auto items = value.asArray()) {
            Array out;
            for (size_t i = 0; i < items->size(); ++i)
                out.push_back(decode((*items)[i], where + "[" + std::to_string(i) + "]"));
            return Value(std::move(out));
        }
        auto object = value.asDictionary();
        if (!object) return value;
        // A second member makes it plain data: {"$point": [1, 2], "x": 3} stays a dictionary of
        // two members.
        if (object->size() == 1) {
            const auto& [tag, payload] = *object->begin();
            if (tag == "$point" || tag == "$size") {
                const Array& a = session_file::array(payload, where + "." + tag);
                if (a.size() != 2) fail(where + "." + tag, "must hold two numbers");
                // Accessibility values hold infinities ({"$double": "inf"}, or a number too large
                // for a double), so a point's or a size's may too.
                const auto component = [&where](const Value& item) {
                    if (!item.isNumber()) fail(where, "must be a number");
                    return *item.toDouble();
                };
                // Each component is decoded before it is checked, so {"$point": [{"$double":
                // "-inf"}, 0]} gives the point (-inf, 0). A component that is still no number
                // fails at the outer value's place.
                const double x = component(decode(a[0], where)), y = component(decode(a[1], where));
                return tag == "$point" ? Value(GeometryValue::makePoint(x, y)) : Value(GeometryValue::makeSize(x, y));
            }
            // Only the three spellings are accepted. A finite number is written as a plain JSON
            // number instead.
            if (tag == "$double") {
                std::string text = session_file::text(payload, where + ".$double");
                if (text == "nan") return Value(std::nan(""));
                if (text == "inf") return Value(INFINITY);
                if (text == "-inf") return Value(-INFINITY);
                fail(where + ".$double", "must be \"nan\", \"inf\" or \"-inf\"");
            }
            // Seconds since 1970, read as a plain number.
            if (tag == "$date") return Value(Date{number(payload, where + ".$date")});
            // Builds a whole node in place, children included. The value is an element pointing at
            // it, and the node joins created and named like any other.
            if (tag == "$node") return Value(ElementRef{build(payload, where + ".$node")});
            // A node is made at once so the value can hold an element id now. The name may belong
            // to a node that comes later in the file, or to an ancestor still being built.
            if (tag == "$ref") {
                // Placeholder resolved once every named node exists.
                auto placeholder = session.makeNode(pid).id;
                pendingRefs.emplace_back(placeholder, session_file::text(payload, where + ".$ref"));
                return Value(ElementRef{placeholder});
            }
        }
        // The fallback for every other dictionary. Keys are placed through json::memberPlace so
        // error places match the rest of the file.
        Dictionary out;
        for (const auto& [key, item] : *object) out[key] = decode(item, json::memberPlace(where, key));
        return Value(std::move(out));
    }

    // A node: {"name": "...", "attributes": {...}, "errors": {...}, "latency": {...},
    // "settable": [...], "children": [nodes], "windows": [nodes], "windowID": n}.
    std::uint64_t build(const Value& nodeDescription, const std::string& where) {
        // The node's id goes into created before any child is built, so in created a parent always
        // comes before its descendants.
        const Dictionary& object = session_file::object(nodeDescription, where);
        AXNode& node = session.makeNode(pid);
        const auto id = node.id;
        created.push_back(id);
        if (auto name = member(object, "name")) named[session_file::text(*name, where + ".name")] = id;
        // Each attribute value goes through decode, so it may hold tags, inline $node trees or
        // $ref placeholders.
        if (auto attributes = member(object, "attributes"))
            for (const auto& [key, value] : session_file::object(*attributes, where + ".attributes")) {
                auto decoded = decode(value, json::memberPlace(where + ".attributes", key));
                session.node(id).attributes[key].value = std::move(decoded);
            }
        // Run after "attributes", so a "children" or "windows" list replaces any value given for
        // AXChildren or AXWindows there.
        for (const char* list : {"children", "windows"}) {
            if (auto items = member(object, list)) {
                Array refs;
                const Array& specs = session_file::array(*items, where + "." + list);
                for (size_t i = 0; i < specs.size(); ++i) {
                    const std::string childWhere = where + "." + list + "[" + std::to_string(i) + "]";
                    // Only an item that is exactly {"$ref": name} becomes a reference. Any other
                    // item, a dictionary holding "$ref" plus more keys included, is built as a new
                    // node.
                    if (auto ref = specs[i].find("$ref"); ref && specs[i].asDictionary()->size() == 1)
                        refs.push_back(decode(specs[i], childWhere));
                    else
                        refs.emplace_back(ElementRef{build(specs[i], childWhere)});
                }
                // Stored as an array of element values, in the order listed.
                session.node(id).attributes[std::string(list) == "children" ? "AXChildren" : "AXWindows"].value =
                    Value(std::move(refs));
            }
        }
        // Error codes per attribute, read as integers of platform::AXError. They sit beside any
        // value given for the same key.
        if (auto errors = member(object, "errors"))
            for (const auto& [key, value] : session_file::object(*errors, where + ".errors"))
                session.node(id).attributes[key].error =
                    integer<platform::AXError>(value, json::memberPlace(where + ".errors", key));
        // Latency per attribute, as a plain number.
        if (auto latency = member(object, "latency"))
            for (const auto& [key, value] : session_file::object(*latency, where + ".latency"))
                session.node(id).attributes[key].latency = number(value, json::memberPlace(where + ".latency", key));
        // Each entry must be a string and marks that attribute as settable.
        if (auto settable = member(object, "settable"))
            for (const auto& key : session_file::array(*settable, where + ".settable"))
                session.node(id).attributes[session_file::text(key, where + ".settable")].settable = true;
        if (auto windowID = member(object, "windowID"))
            session.node(id).windowID = integer<std::uint32_t>(*windowID, where + ".windowID");
        if (auto error = member(object, "namesError"))
            session.node(id).namesError = integer<platform::AXError>(*error, where + ".namesError");
        return id;
    }

    // Element identity matters (a node reached twice must be the same element), so every
    // reference to a placeholder is rewritten to the named node it stands for.
    void resolve(const std::string& where) {
        std::map<std::uint64_t, std::uint64_t> replacement;
        for (const auto& [placeholder, name] : pendingRefs) {
            auto it = named.find(name);
            if (it == named.end())
                fail(where, "refers to an unknown node " + text::quoted(name, text::QuoteMarks::straight));
            replacement[placeholder] = it->second;
        }
        // Without references there is nothing to rewrite, so the walk over every node is skipped.
        if (replacement.empty()) return;
        // Walks arrays and dictionaries to any depth and swaps only elements whose id is a
        // placeholder. Every other element and value is left as it is.
        std::function<void(Value&)> rewrite = [&](Value& value) {
            if (auto e = value.asElement()) {
                if (auto it = replacement.find(e->id); it != replacement.end()) value = Value(ElementRef{it->second});
            } else if (auto items = value.asArray()) {
                for (auto& item : *items) rewrite(item);
            } else if (auto object = value.asDictionary()) {
                for (auto& [key, item] : *object) rewrite(item);
            }
        };
        // Placeholders were never added to created, so only the real nodes' attributes are walked.
        for (auto id : created)
            for (auto& [key, attribute] : session.node(id).attributes) rewrite(attribute.value);
    }
};

// "id64" is required. "uuid", "type" and "title" keep SimSpace's defaults when absent, and "title"
// fills fullScreenTitle.
SimSpace parseSpace(const Value& value, const std::string& where) {
    const Dictionary& object = session_file::object(value, where);
    SimSpace space;
    auto id = member(object, "id64");
    if (!id) fail(where, "needs \"id64\"");
    space.id64 = integer<std::uint64_t>(*id, where + ".id64");
    if (auto uuid = member(object, "uuid")) space.uuid = session_file::text(*uuid, where + ".uuid");
    if (auto type = member(object, "type")) space.type = integer<int>(*type, where + ".type");
    if (auto title = member(object, "title")) space.fullScreenTitle = session_file::text(*title, where + ".title");
    return space;
}

// "id" and "bounds" are required, and bounds pass displayBounds' range check. Spaces are parsed in
// order, each with its index in the place.
SimDisplay parseDisplay(const Value& value, const std::string& where) {
    const Dictionary& object = session_file::object(value, where);
    SimDisplay display;
    auto id = member(object, "id");
    if (!id) fail(where, "needs \"id\"");
    display.id = integer<std::uint32_t>(*id, where + ".id");
    if (auto uuid = member(object, "uuid")) {
        // A null "uuid" leaves the display without one, so it takes no part in load's check that
        // display UUIDs are given once.
        if (!uuid->isNull()) display.uuid = session_file::text(*uuid, where + ".uuid");
    }
    if (auto name = member(object, "name")) display.name = session_file::text(*name, where + ".name");
    auto bounds = member(object, "bounds");
    if (!bounds) fail(where, "needs \"bounds\"");
    display.bounds = displayBounds(*bounds, where + ".bounds");
    if (auto scale = member(object, "scale")) display.scale = backingScale(*scale, where + ".scale");
    if (auto flag = member(object, "hasScreenNumber")) display.hasScreenNumber = boolean(*flag, where + ".hasScreenNumber");
    if (auto spaces = member(object, "spaces")) {
        const Array& list = session_file::array(*spaces, where + ".spaces");
        for (size_t i = 0; i < list.size(); ++i)
            display.spaces.push_back(parseSpace(list[i], where + ".spaces[" + std::to_string(i) + "]"));
    }
    // Without "current", the first listed space is current. With neither, currentSpace keeps
    // SimDisplay's default.
    if (auto current = member(object, "current"))
        display.currentSpace = integer<std::uint64_t>(*current, where + ".current");
    else if (!display.spaces.empty())
        display.currentSpace = display.spaces.front().id64;
    return display;
}

// "pid" is required. Everything else keeps SimApplication's defaults when absent.
SimApplication parseApplication(const Value& value, const std::string& where) {
    const Dictionary& object = session_file::object(value, where);
    SimApplication app;
    auto pid = member(object, "pid");
    if (!pid) fail(where, "needs \"pid\"");
    app.pid = integer<std::int32_t>(*pid, where + ".pid");
    if (auto v = member(object, "bundleID")) app.bundleIdentifier = session_file::text(*v, where + ".bundleID");
    if (auto v = member(object, "name")) app.name = session_file::text(*v, where + ".name");
    if (auto v = member(object, "bundleURL")) app.bundleURL = session_file::text(*v, where + ".bundleURL");
    // The text is read first, so a non-string fails at ".policy" before the three words are
    // checked.
    if (auto v = member(object, "policy")) app.policy = policy(session_file::text(*v, where + ".policy"), where + ".policy");
    if (auto v = member(object, "hidden")) app.hidden = boolean(*v, where + ".hidden");
    return app;
}

// "id" and "pid" must both be present, and one message names both when either is missing.
SimWindow parseWindow(const Value& value, const std::string& where) {
    const Dictionary& object = session_file::object(value, where);
    SimWindow window;
    auto id = member(object, "id");
    auto pid = member(object, "pid");
    if (!id || !pid) fail(where, "needs \"id\" and \"pid\"");
    window.id = integer<std::uint32_t>(*id, where + ".id");
    window.pid = integer<std::int32_t>(*pid, where + ".pid");
    if (auto v = member(object, "title")) window.title = session_file::text(*v, where + ".title");
    if (auto v = member(object, "layer")) window.layer = integer<int>(*v, where + ".layer");
    if (auto v = member(object, "bounds")) window.bounds = rect(*v, where + ".bounds");
    if (auto v = member(object, "alpha")) window.alpha = number(*v, where + ".alpha");
    if (auto v = member(object, "minimized")) window.minimized = boolean(*v, where + ".minimized");
    if (auto v = member(object, "spaces")) {
        const Array& list = session_file::array(*v, where + ".spaces");
        // A desktop listed twice for one window is refused at the second listing's place.
        GivenOnce<std::uint64_t> desktops("the desktop id64");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string item = where + ".spaces[" + std::to_string(i) + "]";
            window.spaces.push_back(integer<std::uint64_t>(list[i], item));
            desktops.give(window.spaces.back(), item);
        }
    }
    return window;
}

// Why a session file could not be read, as the preferences' and the names' sentences say it:
// what is there where it is no regular file (looked at without opening it), else the reason for
// the error (": you may not read it"); nothing where no reason can be told.
std::string whyNotRead(const SystemError& failure, const std::filesystem::path& file) {
    // What is at the path, looked at first, explains the failure better than the error number.
    // Failing that, the number is turned into a reason. With neither, the sentence ends at "could
    // not be read".
    std::optional<std::string> reason;
    if (const auto refused = files::refusalOfWriting(file))
        reason = refused->because();
    else
        reason = files::reasonForReading(failure.underlyingErrno(), file);
    return reason ? ": " + *reason : std::string();
}

}  // namespace

// Each top-level section replaces what the session held only when present, and an absent one keeps
// the earlier content. Order matters: "applications" is read before "accessibility", whose trees
// may name an application by bundle ID.
void SimulatedSession::load(std::string_view sessionJson, const std::filesystem::path& file) {
    const json::Reading reading = json::parseDocument(sessionJson, json::RepeatedKeys::refused);
    if (!reading.value) {
        // Any other parse failure is reported against the file as a whole.
        if (reading.refusal != json::Reading::Refusal::repeatedKey)
            throw Error(session_file::theSessionFile(file) + " " + reading.why() + ".");
        throw session_file::Invalid(
            (reading.place.empty() ? "the top level" : reading.place.substr(1)) + " " + reading.why() + ".", file);
    }
    const auto& parsed = reading.value;
    const Dictionary& root = session_file::object(*parsed, "the top level");

    if (auto system = member(root, "system")) {
        const Dictionary& object = session_file::object(*system, "\"system\"");
        if (auto v = member(object, "osVersion")) system_.osVersion = session_file::text(*v, "system.osVersion");
        if (auto v = member(object, "processID")) system_.processID = integer<std::int32_t>(*v, "system.processID");
        if (auto v = member(object, "userID")) system_.uid = integer<std::uint32_t>(*v, "system.userID");
        if (auto v = member(object, "accessibilityTrusted")) accessibilityTrusted = boolean(*v, "system.accessibilityTrusted");
        if (auto v = member(object, "screenCaptureAllowed"))
            system_.screenCaptureAllowed = boolean(*v, "system.screenCaptureAllowed");
    }
    if (auto list = member(root, "displays")) {
        displays.clear();
        const Array& items = session_file::array(*list, "\"displays\"");
        // A desktop's id64 and UUID name it among every display's desktops, not only its own.
        GivenOnce<std::uint32_t> displayIDs("the display id");
        GivenOnce<std::string> displayUUIDs("the display UUID");
        GivenOnce<std::uint64_t> desktopIDs("the desktop id64");
        GivenOnce<std::string> desktopUUIDs("the desktop UUID");
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string where = "displays[" + std::to_string(i) + "]";
            displays.push_back(parseDisplay(items[i], where));
            displayIDs.give(displays.back().id, where + ".id");
            if (const auto& uuid = displays.back().uuid) giveUUID(displayUUIDs, *uuid, where + ".uuid");
            const auto& spaces = displays.back().spaces;
            for (size_t j = 0; j < spaces.size(); ++j) {
                const std::string space = where + ".spaces[" + std::to_string(j) + "]";
                desktopIDs.give(spaces[j].id64, space + ".id64");
                giveUUID(desktopUUIDs, spaces[j].uuid, space + ".uuid");
            }
        }
    }
    // Each display id may appear once in the order. The ids are not matched against "displays"
    // here.
    if (auto list = member(root, "screenOrder")) {
        screenOrder.clear();
        const Array& items = session_file::array(*list, "\"screenOrder\"");
        GivenOnce<std::uint32_t> ordered("the display id");
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string where = "screenOrder[" + std::to_string(i) + "]";
            screenOrder.push_back(integer<std::uint32_t>(items[i], where));
            ordered.give(screenOrder.back(), where);
        }
    }
    if (auto list = member(root, "applications")) {
        applications.clear();
        const Array& items = session_file::array(*list, "\"applications\"");
        // Two applications with one pid are refused, so a pid names one application in the
        // session.
        GivenOnce<std::int32_t> pids("the application pid");
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string where = "applications[" + std::to_string(i) + "]";
            applications.push_back(parseApplication(items[i], where));
            pids.give(applications.back().pid, where + ".pid");
        }
    }
    if (auto list = member(root, "windows")) {
        windows.clear();
        const Array& items = session_file::array(*list, "\"windows\"");
        GivenOnce<std::uint32_t> windowIDs("the window id");
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string where = "windows[" + std::to_string(i) + "]";
            windows.push_back(parseWindow(items[i], where));
            windowIDs.give(windows.back().id, where + ".id");
        }
    }
    // Any 32-bit pid is taken, whether or not an application has it.
    if (auto v = member(root, "frontmost")) frontmostPID = integer<std::int32_t>(*v, "frontmost");
    if (auto mc = member(root, "missionControl")) {
        const Dictionary& object = session_file::object(*mc, "\"missionControl\"");
        if (auto v = member(object, "open")) missionControlOpen = boolean(*v, "missionControl.open");
        // The time is stamped whenever the section is present and Mission Control ends up open.
        // That includes the case where "open" is absent but it was already open.
        if (missionControlOpen) capture.missionControlOpenedAt = loop_.uptime();
        if (auto v = member(object, "expanded")) spacesBarExpanded = boolean(*v, "missionControl.expanded");
    }
    if (auto login = member(root, "session")) {
        const Dictionary& object = session_file::object(*login, "\"session\"");
        if (auto v = member(object, "present")) loginSession.present = boolean(*v, "session.present");
        if (auto v = member(object, "onConsole")) loginSession.onConsole = boolean(*v, "session.onConsole");
        if (auto v = member(object, "loginDone")) loginSession.loginDone = boolean(*v, "session.loginDone");
        if (auto v = member(object, "locked")) loginSession.locked = boolean(*v, "session.locked");
        // Any value at all: the dictionary is read as the system hands it out, odd types included.
        if (auto v = member(object, "dictionary")) loginSession.dictionary = *v;
    }
    if (auto sky = member(root, "skyLight")) {
        const Dictionary& object = session_file::object(*sky, "\"skyLight\"");
        if (auto v = member(object, "available")) skyLight.available = boolean(*v, "skyLight.available");
        if (auto v = member(object, "missingSymbols"))
            for (const auto& name : session_file::array(*v, "skyLight.missingSymbols"))
                skyLight.missingSymbols.insert(session_file::text(name, "skyLight.missingSymbols"));
        if (auto v = member(object, "managedDisplaySpaces")) {
            // Decoding only: any $ref placeholders made here are never resolved, and $node trees
            // are made with pid 0.
            TreeBuilder decoder{*this, 0, {}, {}, {}};
            skyLight.managedDisplaySpaces =
                v->isNull() ? std::optional<Value>() : std::optional<Value>(decoder.decode(*v, "skyLight.managedDisplaySpaces"));
        }
    }
    if (auto v = member(root, "windowList")) {
        TreeBuilder decoder{*this, 0, {}, {}, {}};
        // null clears an earlier override. An absent key keeps it.
        windowListOverride = v->isNull() ? std::optional<Value>() : std::optional<Value>(decoder.decode(*v, "windowList"));
    }
    if (auto ax = member(root, "accessibility")) {
        const Dictionary& object = session_file::object(*ax, "\"accessibility\"");
        if (auto trees = member(object, "trees")) {
            const Array& items = session_file::array(*trees, "accessibility.trees");
            // A process has one tree: a second would replace the first without a word.
            GivenOnce<std::int32_t> treePIDs("the application pid");
            // Trees are built and resolved one at a time, each with its own builder, so names
            // never cross trees.
            for (size_t i = 0; i < items.size(); ++i) {
                const std::string where = "accessibility.trees[" + std::to_string(i) + "]";
                const Dictionary& tree = session_file::object(items[i], where);
                std::int32_t pid = 0;
                if (auto v = member(tree, "pid")) {
                    pid = integer<std::int32_t>(*v, where + ".pid");
                } else if (auto v = member(tree, "bundleID")) {
                    const auto* app = applicationWithBundleID(session_file::text(*v, where + ".bundleID"));
                    if (!app) fail(where + ".bundleID", "names no application of the session");
                    pid = app->pid;
                } else {
                    fail(where, "needs \"pid\" or \"bundleID\"");
                }
                // Checked after the pid is found, so two trees naming one application (one by pid,
                // one by bundle ID) are refused as well.
                treePIDs.give(pid, where);
                auto root = member(tree, "root");
                if (!root) fail(where, "needs \"root\"");
                TreeBuilder builder{*this, pid, {}, {}, {}};
                // The root id is stored before resolve, which rewrites only attribute values and
                // never the root id itself.
                explicitTreeRoots[pid] = builder.build(*root, where + ".root");
                builder.resolve(where);
            }
        }
    }
    // Every key is checked and decoded before any is stored, so a malformed tag on one key leaves
    // the domain untouched. The place joins the key's place with the tag's path: {"when":
    // {"$type": "date", "value": "soon"}} fails at the key's place followed by ".value" with "must
    // be a number".
    if (auto v = member(root, "defaults")) {
        Dictionary values;
        for (const auto& [key, item] : session_file::object(*v, "\"defaults\"")) {
            if (auto malformed = findMalformedDefaultsTag(item))
                fail(json::memberPlace("defaults", key) + malformed->path, malformed->expectation);
            values[key] = decodeDefaultsValue(item);
        }
        // The domain's initial content: a domain the user already has (even an unreadable one)
        // is never changed by a session file.
        if (defaults_->startedFresh())
            for (auto& [key, item] : values) defaults_->set(key, std::move(item));
    }
    // Run after the sections above, each reading its own part of root.
    loadKeyboardSections(root);
    loadInstallationState(root);
    loadNavigationSection(root);
    loadCaptureSections(root);
    loadUserInterfaceSections(root);
    loadUpdatesSection(root);
    loadApplicationSections(root);
    // Last, once every section is in place.
    rebuildAccessibility();
}

// A read failure becomes an Error naming the file. An invalid session is thrown again with the
// file attached.
void SimulatedSession::loadFile(const std::filesystem::path& file) {
    std::string text;
    try {
        text = json::readFile(file);
    } catch (const SystemError& failure) {
        throw Error(session_file::theSessionFile(file) + " could not be read" + whyNotRead(failure, file) + ".");
    } catch (const Error&) {
        throw Error(session_file::theSessionFile(file) + " could not be read.");
    }
    try {
        load(text, file);
    } catch (const session_file::Invalid& invalid) {
        throw session_file::Invalid(invalid.detail(), file);
    }
    // Set only after load has succeeded, so a failed load leaves alertScript.file as it was.
    alertScript.file = file;
}

// Uses the built-in session text with no file.
void SimulatedSession::loadDefaultSession() { load(kDefaultSessionJson); }

// An empty string counts as unset, so HOME="" falls through to the account's home folder. If both
// are missing or empty, this throws instead of picking a folder.
std::filesystem::path homeFolder(const char* homeVariable, const char* accountHome) {
    if (homeVariable && *homeVariable) return homeVariable;
    // Never a shared folder such as the temporary one: others could read or plant the user's
    // names and settings there.
    if (accountHome && *accountHome) return accountHome;
    throw Error("Tarnwick cannot tell where your files belong: HOME is not set and your account has no home folder.");
}

std::filesystem::path programHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // 16384 bytes for the account entry's strings. If the lookup fails or finds no entry, found
    // stays null and homeFolder throws.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    const bool known = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found;
    // home is null or empty here, since a usable HOME returned above, so only the account's folder
    // can be chosen.
    return homeFolder(home, known ? found->pw_dir : nullptr);
}

std::unique_ptr<SimulatedSession> makeProgramSession(RunLoop& loop) {
    // A non-empty TARNWICK_SESSION names the session file. Otherwise the built-in default session
    // is loaded.
    auto session = std::make_unique<SimulatedSession>(loop, programHomeFolder(), true);
    const char* file = std::getenv("TARNWICK_SESSION");
    if (file && *file)
        session->loadFile(file);
    else
        session->loadDefaultSession();
    return session;
}

}  // namespace tarnwick::sim
