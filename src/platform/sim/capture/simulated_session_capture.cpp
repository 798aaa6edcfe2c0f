// The session's side of screen capture: the Spaces Bar window ids, the Screen Recording
// permission, and the session file's "capture" and "recognition" sections.

#include <limits>
#include <string>

#include "platform/sim/session_file_given_once.h"
#include "platform/sim/session_file_reading.h"
#include "platform/sim/simulated_session.h"
#include "support/json.h"

namespace tarnwick::sim {

using namespace session_file;

namespace {

// The base of the simulated Spaces Bar window ids; each display's id is this plus twice its slot.
constexpr std::uint32_t kSpacesBarIDs = 900000;

// A whole number from `least` to `most` as the key of an object (a display id, a request
// number); `where` names the key as written.
std::uint32_t numberKey(const std::string& key, const std::string& where, std::uint32_t least, std::uint32_t most) {
    // Leading zeros aside, a key of more digits than `most` has is past it.
    const auto significant = key.find_first_not_of('0');
    // All digits, with at most 10 significant ones, so stoull cannot overflow: a 32-bit maximum
    // has 10 digits. "0000000007" passes as 7, "00" as 0; "12345678901" and "" fail.
    const bool digits = !key.empty() && key.find_first_not_of("0123456789") == std::string::npos &&
                        (significant == std::string::npos || key.size() - significant <= 10);
    if (digits) {
        const auto number = std::stoull(key);
        // Ten-digit values beyond `most`, such as 4294967296, still fail here.
        if (number >= least && number <= most) return static_cast<std::uint32_t>(number);
    }
    // Every key that is not a whole number inside the range ends here, with the range named in the
    // message.
    fail(where, "must be keyed by a whole number from " + std::to_string(least) + " to " + std::to_string(most));
}

// A display id as an object's key: "1" and "01" are one display, given once.
std::uint32_t displayKey(const std::string& key, const std::string& where, GivenOnce<std::uint32_t>& given) {
    // The check for a repeated key uses the number, so "1" and "01" count as the same display.
    const std::uint32_t id = numberKey(key, where, 0, std::numeric_limits<std::uint32_t>::max());
    given.give(id, where);
    return id;
}

Rect frame(const Value& value, const std::string& where) {
    const Array& a = array(value, where);
    // Only a four-element array is accepted, read as x, y, width and height.
    if (a.size() != 4) fail(where, "must list x, y, width and height");
    return Rect(number(a[0], where), number(a[1], where), number(a[2], where), number(a[3], where));
}

float confidence(const Value& value, const std::string& where) {
    const double c = number(value, where);
    // Written as a negated range so that NaN is rejected too.
    if (!(c >= 0 && c <= 1)) fail(where, "must be a confidence from 0 to 1");
    return static_cast<float>(c);
}

void loadCapture(SimCaptureFaults& faults, const Dictionary& section) {
    if (auto v = member(section, "listingLatency")) faults.listingLatency = delay(*v, "capture.listingLatency");
    if (auto v = member(section, "listingError")) faults.listingError = text(*v, "capture.listingError");
    if (auto v = member(section, "screenshotLatency")) faults.screenshotLatency = delay(*v, "capture.screenshotLatency");
    if (auto v = member(section, "screenshotLatencyByDisplay")) {
        GivenOnce<std::uint32_t> displays("the display id");
        for (const auto& [key, item] : object(*v, "capture.screenshotLatencyByDisplay")) {
            const std::string where = json::memberPlace("capture.screenshotLatencyByDisplay", key);
            faults.screenshotLatencyByDisplay[displayKey(key, where, displays)] = delay(item, where);
        }
    }
    if (auto v = member(section, "screenshotErrors")) {
        GivenOnce<std::uint32_t> displays("the display id");
        for (const auto& [key, item] : object(*v, "capture.screenshotErrors")) {
            const std::string where = json::memberPlace("capture.screenshotErrors", key);
            faults.screenshotErrorByDisplay[displayKey(key, where, displays)] = text(item, where);
        }
    }
    if (auto v = member(section, "screenshotErrorOnRequest"))
        for (const auto& [key, item] : object(*v, "capture.screenshotErrorOnRequest")) {
            const std::string where = json::memberPlace("capture.screenshotErrorOnRequest", key);
            // Request numbers run from 1 to the int maximum, so the cast to int keeps every value.
            faults.screenshotErrorByCall[static_cast<int>(numberKey(key, where, 1, std::numeric_limits<int>::max()))] =
                text(item, where);
        }
    if (auto v = member(section, "extraSpacesBars")) {
        const Array& ids = array(*v, "capture.extraSpacesBars");
        // Each display id may be listed only once among the extra bars.
        GivenOnce<std::uint32_t> displays("the display id");
        for (size_t i = 0; i < ids.size(); ++i) {
            const std::string where = "capture.extraSpacesBars[" + std::to_string(i) + "]";
            faults.extraSpacesBars.push_back(unsigned32(ids[i], where));
            displays.give(faults.extraSpacesBars.back(), where);
        }
    }
    if (auto v = member(section, "barsOutsideDisplays")) {
        const Array& items = array(*v, "capture.barsOutsideDisplays");
        for (size_t i = 0; i < items.size(); ++i)
            faults.barsOutsideDisplays.push_back(frame(items[i], "capture.barsOutsideDisplays[" + std::to_string(i) + "]"));
    }
    if (auto v = member(section, "decoys")) {
        const Array& items = array(*v, "capture.decoys");
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string where = "capture.decoys[" + std::to_string(i) + "]";
            const Dictionary& decoy = object(items[i], where);
            auto display = member(decoy, "display");
            auto words = member(decoy, "text");
            if (!display || !words) fail(where, "needs \"display\" and \"text\"");
            // A decoy's x stays 0 unless the entry gives one.
            SimDecoyText added{unsigned32(*display, where + ".display"), text(*words, where + ".text"), 0};
            if (auto x = member(decoy, "x")) added.x = number(*x, where + ".x");
            faults.decoys.push_back(std::move(added));
        }
    }
    if (auto v = member(section, "captionMotion")) {
        const Dictionary& motion = object(*v, "capture.captionMotion");
        if (auto d = member(motion, "duration")) faults.captionMotionDuration = seconds(*d, "capture.captionMotion.duration");
        if (auto o = member(motion, "offset")) {
            const Array& offset = array(*o, "capture.captionMotion.offset");
            // The offset must have exactly two elements, read as x then y.
            if (offset.size() != 2) fail("capture.captionMotion.offset", "must list x and y");
            faults.captionMotionOffset = Point{number(offset[0], "capture.captionMotion.offset"),
                                               number(offset[1], "capture.captionMotion.offset")};
        }
    }
}

void loadRecognition(SimRecognitionFaults& faults, const Dictionary& section) {
    if (auto v = member(section, "latency")) faults.latency = seconds(*v, "recognition.latency");
    if (auto v = member(section, "error")) faults.error = text(*v, "recognition.error");
    if (auto v = member(section, "errors")) {
        GivenOnce<std::uint32_t> displays("the display id");
        for (const auto& [key, item] : object(*v, "recognition.errors")) {
            const std::string where = json::memberPlace("recognition.errors", key);
            faults.errorByDisplay[displayKey(key, where, displays)] = text(item, where);
        }
    }
    if (auto v = member(section, "confidence")) {
        // A single number sets one confidence for every caption; otherwise it is an object of
        // confidences keyed by caption text.
        if (v->isNumber()) {
            faults.confidence = confidence(*v, "recognition.confidence");
        } else {
            for (const auto& [key, item] : object(*v, "recognition.confidence"))
                faults.confidenceByText[key] = confidence(item, json::memberPlace("recognition.confidence", key));
        }
    }
    if (auto v = member(section, "misreads"))
        for (const auto& [key, item] : object(*v, "recognition.misreads"))
            faults.misreads[key] = text(item, json::memberPlace("recognition.misreads", key));
    if (auto v = member(section, "joined")) {
        const Array& items = array(*v, "recognition.joined");
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string where = "recognition.joined[" + std::to_string(i) + "]";
            const Array& pair = array(items[i], where);
            // Each entry of "joined" must be a pair of exactly two captions.
            if (pair.size() != 2) fail(where, "must name two captions");
            faults.joined.emplace_back(text(pair[0], where), text(pair[1], where));
        }
    }
}

}  // namespace

// Slots are numbered in the order displays are first asked for: the first display gets 900000, the
// second 900002. Repeated calls for a display return its same id, and the session's lock guards
// the table.
std::uint32_t SimulatedSession::spacesBarWindowID(std::uint32_t displayID) {
    auto guard = lock();
    auto& slots = capture.spacesBarSlots;
    auto it = slots.find(displayID);
    // The table's size before the insert is the new display's slot number.
    if (it == slots.end()) it = slots.emplace(displayID, static_cast<std::uint32_t>(slots.size())).first;
    return kSpacesBarIDs + 2 * it->second;
}

void SimulatedSession::grantScreenRecording() {
    auto guard = lock();
    system_.screenCaptureAllowed = true;
}

void SimulatedSession::revokeScreenRecording() {
    auto guard = lock();
    system_.screenCaptureAllowed = false;
}

// Both sections are optional, but when present each must be an object.
void SimulatedSession::loadCaptureSections(const Dictionary& root) {
    if (auto section = member(root, "capture")) loadCapture(capture.faults, object(*section, "\"capture\""));
    if (auto section = member(root, "recognition"))
        loadRecognition(capture.recognition, object(*section, "\"recognition\""));
}

}  // namespace tarnwick::sim
