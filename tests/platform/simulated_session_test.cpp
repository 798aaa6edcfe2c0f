/*
 * Exercises the simulated desktop session that tests run against. It checks the default session's
 * displays, desktops, windows and Accessibility trees as read through the platform interfaces, and
 * the sentences that loading a malformed session file is refused with. Most tests build a
 * TestEnvironment, load JSON through env.session.load or loadFile, then read back through
 * env.session.platform() or the session's own fields. The refusal helper turns a load into the
 * text of the thrown Error, or "accepted", so table-driven tests compare whole sentences; each
 * table case gets a fresh TestEnvironment so one case's loaded state never reaches the next.
 * Sentences from load name no file, while those from loadFile name the path.
 */
#include <cmath>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/sim_accessibility.h"
#include "support/error.h"
#include "support/files.h"
#include "testkit/allocation_count.h"
#include "testkit/child_process.h"
#include "testkit/test_environment.h"

namespace tarnwick {
namespace {

using testkit::TestEnvironment;
namespace ax = platform::ax_error;

// The default session has two screens: the built-in one first, and a second whose frame starts at
// x 1512.
TEST(SimulatedSessionTest, DefaultSessionDescribesTwoDisplaysWithDesktops) {
    TestEnvironment env;
    env.session.loadDefaultSession();
    auto& p = env.session.platform();
    auto screens = p.displays->screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].localizedName, "Built-in Retina Display");
    // AppKit frames: the second display sits 200 points above the primary's top edge.
    EXPECT_EQ(screens[1].frame, Rect(1512, 982 - 1240, 2560, 1440));
    // uuidString and pixelsWide take a display id (1 and 2 here), while screens() is indexed from
    // 0.
    EXPECT_EQ(p.displays->uuidString(2), "9C4E1F7A-5B2D-4E8F-A1C3-6D9B2E4F7A18");
    EXPECT_EQ(p.displays->pixelsWide(1), 3024u);

    // SkyLight is reached by opening the framework at its system path; the test stops if the
    // simulated window server hands back nothing.
    auto sky = p.windowServer->openSkyLight("/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight", 1);
    ASSERT_TRUE(sky);
    // The managed display spaces come back as one array entry per display, two here, each carrying
    // a "Spaces" list.
    auto data = sky->copyManagedDisplaySpaces(sky->mainConnectionID());
    ASSERT_TRUE(data && data->asArray());
    EXPECT_EQ(data->asArray()->size(), 2u);
    EXPECT_EQ(*(*data->asArray())[0].find("Spaces")->asArray()->at(0).find("uuid")->asString(), "");
}

TEST(SimulatedSessionTest, MissionControlExposesItsWindowAndTree) {
    TestEnvironment env;
    env.session.loadDefaultSession();
    auto& p = env.session.platform();
    // Counts entries of the window list whose kCGWindowLayer is 19; none is there before Mission
    // Control opens, and at least one is there after.
    auto countLayer19 = [&] {
        int count = 0;
        auto list = p.windowServer->copyWindowList(17, 0);
        for (const auto& w : *list->asArray())
            if (w.find("kCGWindowLayer")->toInt64() == 19) ++count;
        return count;
    };
    EXPECT_EQ(countLayer19(), 0);
    env.session.openMissionControl();
    EXPECT_GT(countLayer19(), 0);

    // Pid 120's application element has a single child, and that child has one child per display,
    // the first identified as "mc.display".
    auto app = p.accessibility->createApplication(120);
    Value children;
    ASSERT_EQ(p.accessibility->copyAttributeValue(app, "AXChildren", children), ax::kSuccess);
    ASSERT_EQ(children.asArray()->size(), 1u);
    Value displays;
    p.accessibility->copyAttributeValue(*(*children.asArray())[0].asElement(), "AXChildren", displays);
    ASSERT_EQ(displays.asArray()->size(), 2u);
    Value identifier;
    p.accessibility->copyAttributeValue(*(*displays.asArray())[0].asElement(), "AXIdentifier", identifier);
    EXPECT_EQ(*identifier.asString(), "mc.display");
}

// Pressing a desktop button in Mission Control's tree switches that display's desktop, closes
// Mission Control and posts one active-space change, all checked after the virtual clock has run
// on.
TEST(SimulatedSessionTest, PressingADesktopButtonSwitchesAndClosesMissionControl) {
    TestEnvironment env;
    env.session.loadDefaultSession();
    int spaceChanges = 0;
    // spaceChanges counts active-space notifications, so the check at the end sees how many the
    // press posted.
    auto observer = env.session.workspaceNotificationCenter().addObserver(
        platform::notification_names::kActiveSpaceDidChange, [&](const auto&) { ++spaceChanges; });
    env.session.openMissionControl();
    auto& ax = *env.session.platform().accessibility;
    // Walk to the second display's third button.
    Value level;
    ax.copyAttributeValue(ax.createApplication(120), "AXChildren", level);
    ax.copyAttributeValue(*level.asArray()->at(0).asElement(), "AXChildren", level);
    ax.copyAttributeValue(*level.asArray()->at(1).asElement(), "AXChildren", level);
    ax.copyAttributeValue(*level.asArray()->at(0).asElement(), "AXChildren", level);
    // Index 2 is the third button; its title, not its index, is what ties it to a desktop.
    auto button = *level.asArray()->at(2).asElement();
    Value title;
    ax.copyAttributeValue(button, "AXTitle", title);
    EXPECT_EQ(*title.asString(), "Desktop 6");
    // The checks below follow env.advance(1), so they read the session only after the virtual
    // clock has moved.
    EXPECT_EQ(ax.performAction(button, "AXPress"), ax::kSuccess);
    env.advance(1);
    // The press on "Desktop 6" leaves display 2 on the desktop whose id is 8.
    EXPECT_EQ(env.session.display(2)->currentSpace, 8u);
    EXPECT_FALSE(env.session.missionControlOpen);
    // Exactly one notification, because the press switches desktops once.
    EXPECT_EQ(spaceChanges, 1);
}

// A window given no desktops is listed on each desktop the session has, at its place in the order
// of session.windows.
TEST(SimulatedSessionTest, AWindowWithoutDesktopsOfItsOwnIsListedOnEveryDesktop) {
    TestEnvironment env;
    env.session.loadDefaultSession();
    sim::SimWindow everywhere;
    everywhere.id = 590;
    everywhere.pid = 303;
    everywhere.bounds = Rect(10, 10, 300, 200);
    // Inserted at index 1, right after the first window, so listings show it after 501.
    env.session.windows.insert(env.session.windows.begin() + 1, everywhere);  // behind 501
    auto sky = env.session.platform().windowServer->openSkyLight(
        "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight", 1);
    ASSERT_TRUE(sky);
    // Lists the windows on the one desktop given by id64. setTags and clearTags are passed for the
    // call's tags, and the test does not read them.
    auto windowsOf = [&](std::uint64_t space) {
        std::uint64_t setTags = 0, clearTags = 0;
        return sky->copyWindowsWithOptionsAndTags(sky->mainConnectionID(), 0, Array{Value(space)}, 0, setTags,
                                                  clearTags);
    };
    // Desktop 1 lists 590 between 501 and 502, following its place in session.windows.
    EXPECT_EQ(windowsOf(1), Value(Array{501, 590, 502}));
    EXPECT_EQ(windowsOf(4), Value(Array{590, 503}));
    EXPECT_EQ(windowsOf(5), Value(Array{590, 508}));
    // A desktop id64 the session lacks gives no value at all, not an empty list.
    EXPECT_EQ(windowsOf(2), std::nullopt);  // no such desktop
}

// Attribute latency is spent on the virtual clock, so a read slower than the messaging timeout
// fails after only the timeout.
TEST(SimulatedSessionTest, SlowAttributesTimeOutOnTheVirtualClock) {
    TestEnvironment env(0);
    // The tree gives AXTitle a latency of 0.5 seconds; AXRole has none.
    env.session.load(R"({
      "applications": [{"pid": 7, "bundleID": "com.apple.WindowManager"}],
      "accessibility": {"trees": [{"pid": 7, "root": {
          "attributes": {"AXRole": "AXApplication", "AXTitle": "slow"},
          "latency": {"AXTitle": 0.5}}}]}
    })");
    auto& ax = *env.session.platform().accessibility;
    auto app = ax.createApplication(7);
    // 0.03 seconds is far below AXTitle's 0.5, so the title read must fail.
    ax.setMessagingTimeout(app, 0.03f);
    Value title;
    EXPECT_EQ(ax.copyAttributeValue(app, "AXTitle", title), ax::kCannotComplete);
    // The uptime reads 0.03 after the failed read, so the read waited for the timeout, not for the
    // 0.5 seconds of latency.
    EXPECT_NEAR(env.clock.uptime(), 0.03, 1e-6);
    Value role;
    EXPECT_EQ(ax.copyAttributeValue(app, "AXRole", role), ax::kSuccess);
    Value missing;
    // An attribute the node does not list is unsupported, which is neither a timeout nor an empty
    // value.
    EXPECT_EQ(ax.copyAttributeValue(app, "AXIdentifier", missing), ax::kAttributeUnsupported);
}

// A "$ref" to a named child makes AXWindows hold the same element as AXChildren, so the two
// compare equal.
TEST(SimulatedSessionTest, ExplicitTreesKeepElementIdentityAcrossReferences) {
    TestEnvironment env;
    env.session.load(R"({
      "applications": [{"pid": 7}],
      "accessibility": {"trees": [{"pid": 7, "root": {
          "attributes": {"AXRole": "AXApplication"},
          "children": [{"name": "w", "attributes": {"AXRole": "AXWindow"}}],
          "windows": [{"$ref": "w"}]}}]}
    })");
    auto& ax = *env.session.platform().accessibility;
    auto app = ax.createApplication(7);
    Value children, windows;
    ax.copyAttributeValue(app, "AXChildren", children);
    ax.copyAttributeValue(app, "AXWindows", windows);
    EXPECT_EQ(children.asArray()->at(0), windows.asArray()->at(0));
}

// The sentence a session file is refused with, or "accepted".
std::string refusal(TestEnvironment& env, const std::string& json) {
    // Only Error is caught; any other exception leaves the test.
    try {
        env.session.load(json);
    } catch (const Error& e) {
        return e.what();
    }
    return "accepted";
}

// Malformed input is refused with an Error whose text names what is wrong and where.
TEST(SimulatedSessionTest, MalformedSessionFilesAreRefusedWithASentence) {
    TestEnvironment env;
    // A truncated object is not JSON at all.
    EXPECT_THROW(env.session.load("{"), Error);
    try {
        // A display without "bounds" is refused by its place, displays[0].
        env.session.load(R"({"displays": [{"id": 1}]})");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The session file is not valid: displays[0] needs \"bounds\".");
    }
    // Nesting far past any session's is refused for what reading the file's start costs.
    const std::filesystem::path deep = env.home / "deep.json";
    files::writeAtomically(deep, R"({"system":)" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}");
    // Bytes allocated on this thread before the load. The growth after it must stay under 256 KiB,
    // so the depth is refused while reading, without building a million nested values.
    const std::size_t before = testkit::bytesAllocatedOnThisThread();
    try {
        env.session.loadFile(deep);
        FAIL();
    } catch (const Error& e) {
        // loadFile's sentence names the path; load's does not.
        EXPECT_EQ(e.what(), "The session file " + deep.string() + " nests arrays and objects more than 512 levels deep.");
    }
    EXPECT_LT(testkit::bytesAllocatedOnThisThread() - before, 256u * 1024u);
    // A file that is no JSON is named, as one that cannot be read is.
    files::writeAtomically(deep, R"({"system": tru})");
    try {
        env.session.loadFile(deep);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), "The session file " + deep.string() + " is not valid JSON.");
    }
    // A key given twice is refused where it is, not read as whichever came last.
    EXPECT_EQ(refusal(env, R"({"displays": [{"id": 1, "id": 2}]})"),
              "The session file is not valid: displays[0] holds the key \u201Cid\u201D twice.");
    // At the top level, the place reads "the top level".
    EXPECT_EQ(refusal(env, R"({"defaults": {"a": 1}, "defaults": {"b": 2}})"),
              "The session file is not valid: the top level holds the key \u201Cdefaults\u201D twice.");
    // A NUL byte does not end the file: what follows it is not taken for nothing.
    try {
        // Appending '\0' to a std::string keeps the NUL inside it, so the parser sees one object
        // followed by more text, and the whole is not valid JSON. Were the NUL taken as the end,
        // only {"system": {}} would be read and accepted.
        env.session.load(std::string(R"({"system": {}})") + '\0' + R"({"displays": [{"id": 1}]})");
        FAIL();
    } catch (const Error& e) {
        // load names no path, so this sentence has none.
        EXPECT_STREQ(e.what(), "The session file is not valid JSON.");
    }
}

// Each display, desktop, window and application is given once, whichever sections give it, and
// a list of them names each once: a second one is refused naming both places, never read with
// one of the two winning.
TEST(SimulatedSessionTest, AnIdGivenTwiceIsRefusedNamingBothPlaces) {
    // Two applications, pid 10 with a bundle ID and pid 11. apps.substr(0, apps.size() - 1) drops
    // the closing ']' so a case can append a third application, making the list pid 10, 11, 10.
    const std::string apps = R"("applications": [{"pid": 10, "bundleID": "com.example.a"}, {"pid": 11}])";
    // Each case pairs a session file with the sentence that follows "The session file is not
    // valid: ". The later place comes first in that sentence, and the earlier one follows "that".
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10]}, {"id": 1, "bounds": [10, 0, 10, 10]}]})",
         "displays[1].id gives the display id 1 that displays[0].id gives too"},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "spaces": [{"id64": 3}]},
                          {"id": 2, "bounds": [10, 0, 10, 10], "spaces": [{"id64": 4}, {"id64": 3}]}]})",
         "displays[1].spaces[1].id64 gives the desktop id64 3 that displays[0].spaces[0].id64 gives too"},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "spaces": [{"id64": 3, "uuid": "U"}]},
                          {"id": 2, "bounds": [10, 0, 10, 10], "spaces": [{"id64": 4, "uuid": "U"}]}]})",
         "displays[1].spaces[0].uuid gives the desktop UUID \u201CU\u201D that displays[0].spaces[0].uuid gives too"},
        // UUIDs are compared as UUIDs, in whatever letters they are written; other text as the
        // program matches a display's identifier, case-folded.
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "spaces": [{"id64": 3, "uuid": "6F1C2B9E-0D4A-4C8E-9B3F-2A7D5E1C8B40"}]},
                          {"id": 2, "bounds": [10, 0, 10, 10], "spaces": [{"id64": 4, "uuid": "6f1c2b9e-0d4a-4c8e-9b3f-2a7d5e1c8b40"}]}]})",
         "displays[1].spaces[0].uuid gives the desktop UUID \u201C6f1c2b9e-0d4a-4c8e-9b3f-2a7d5e1c8b40\u201D that "
         "displays[0].spaces[0].uuid gives too, as \u201C6F1C2B9E-0D4A-4C8E-9B3F-2A7D5E1C8B40\u201D"},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "spaces": [{"id64": 3, "uuid": "Work"}, {"id64": 4, "uuid": "WORK"}]}]})",
         "displays[0].spaces[1].uuid gives the desktop UUID \u201CWORK\u201D that displays[0].spaces[0].uuid gives too, "
         "as \u201CWork\u201D"},
        {R"({"displays": [{"id": 1, "uuid": "37D8832A-2D66-02CA-B9F7-8F30A301B230", "bounds": [0, 0, 10, 10]},
                          {"id": 2, "uuid": "37D8832A-2D66-02CA-B9F7-8F30A301B230", "bounds": [10, 0, 10, 10]}]})",
         "displays[1].uuid gives the display UUID \u201C37D8832A-2D66-02CA-B9F7-8F30A301B230\u201D that displays[0].uuid "
         "gives too"},
        {R"({"displays": [{"id": 1, "uuid": "37D8832A-2D66-02CA-B9F7-8F30A301B230", "bounds": [0, 0, 10, 10]},
                          {"id": 2, "uuid": "37d8832a-2d66-02ca-b9f7-8f30a301b230", "bounds": [10, 0, 10, 10]}]})",
         "displays[1].uuid gives the display UUID \u201C37d8832a-2d66-02ca-b9f7-8f30a301b230\u201D that displays[0].uuid "
         "gives too, as \u201C37D8832A-2D66-02CA-B9F7-8F30A301B230\u201D"},
        {R"({"displays": [{"id": 1, "uuid": "Built-in", "bounds": [0, 0, 10, 10]},
                          {"id": 2, "uuid": "BUILT-IN", "bounds": [10, 0, 10, 10]}]})",
         "displays[1].uuid gives the display UUID \u201CBUILT-IN\u201D that displays[0].uuid gives too, as "
         "\u201CBuilt-in\u201D"},
        {R"({"screenOrder": [2, 1, 2]})", "screenOrder[2] gives the display id 2 that screenOrder[0] gives too"},
        {R"({"capture": {"extraSpacesBars": [1, 1]}})",
         "capture.extraSpacesBars[1] gives the display id 1 that capture.extraSpacesBars[0] gives too"},
        {R"({"capture": {"screenshotErrors": {"1": "a", "01": "b"}}})",
         "capture.screenshotErrors.1 gives the display id 1 that capture.screenshotErrors.01 gives too"},
        {R"({"windows": [{"id": 7, "pid": 10}, {"id": 8, "pid": 10}, {"id": 7, "pid": 11}]})",
         "windows[2].id gives the window id 7 that windows[0].id gives too"},
        {R"({"windows": [{"id": 7, "pid": 10, "spaces": [3, 4, 3]}]})",
         "windows[0].spaces[2] gives the desktop id64 3 that windows[0].spaces[0] gives too"},
        {R"({"navigation": {"windowsRefusingRaise": [7, 7]}})",
         "navigation.windowsRefusingRaise[1] gives the window id 7 that navigation.windowsRefusingRaise[0] gives too"},
        {"{" + apps.substr(0, apps.size() - 1) + R"(, {"pid": 10}]})",
         "applications[2].pid gives the application pid 10 that applications[0].pid gives too"},
        {"{" + apps + R"(, "accessibility": {"trees": [{"pid": 10, "root": {}}, {"bundleID": "com.example.a", "root": {}}]}})",
         "accessibility.trees[1] gives the application pid 10 that accessibility.trees[0] gives too"},
    };
    // For capture.screenshotErrors, the keys "1" and "01" both read as display 1. The sentence
    // names "01" as the earlier place although the file writes "1" first, so that check does not
    // follow the file's order of keys.
    for (const auto& [json, sentence] : cases) {
        TestEnvironment env;
        // Streaming the JSON on failure names the case that failed.
        EXPECT_EQ(refusal(env, json), "The session file is not valid: " + sentence + ".") << json;
    }

    // An empty UUID is none: any number of desktops and displays may lack one, and a display's
    // null UUID is none either. A display and a desktop are apart, whatever their UUIDs. Windows
    // share their application's pid, and decoys a display, as references, not a second of either.
    TestEnvironment env;
    // One file with the cases that must pass together: empty and null UUIDs, display 5 and its
    // desktop 6 sharing one UUID, two windows of pid 10, and two decoys on display 1.
    EXPECT_EQ(refusal(env, "{" + apps + R"(, "displays": [
        {"id": 1, "uuid": "", "bounds": [0, 0, 10, 10], "spaces": [{"id64": 3, "uuid": ""}, {"id64": 5, "uuid": ""}]},
        {"id": 2, "uuid": "", "bounds": [10, 0, 10, 10], "spaces": [{"id64": 4, "uuid": ""}]},
        {"id": 3, "uuid": null, "bounds": [20, 0, 10, 10]}, {"id": 4, "uuid": null, "bounds": [30, 0, 10, 10]},
        {"id": 5, "uuid": "9C4E1F7A-5B2D-4E8F-A1C3-6D9B2E4F7A18", "bounds": [40, 0, 10, 10],
         "spaces": [{"id64": 6, "uuid": "9C4E1F7A-5B2D-4E8F-A1C3-6D9B2E4F7A18"}]}],
      "windows": [{"id": 7, "pid": 10, "spaces": [3]}, {"id": 8, "pid": 10, "spaces": [3]}],
      "capture": {"decoys": [{"display": 1, "text": "a"}, {"display": 1, "text": "b"}]}})"),
              "accepted");
    // All five displays were read, not only the first of those that share an empty or null UUID.
    EXPECT_EQ(env.session.displays.size(), 5u);
}

// A number lands in its field as the file writes it or not at all: one out of the field's range,
// or not whole, is refused naming the field, the range and the number as written. Cut into range
// it would be another number (4294967297 display 1, -1 display 4294967295), and 1e-400, which the
// nearest double makes 0, is no zero.
TEST(SimulatedSessionTest, ANumberOutOfItsFieldsRangeOrNotWholeIsRefusedAsWritten) {
    // Builds a file whose second display has the given id as written. The first keeps id 1, so an
    // id that wrapped to 1 would collide with it.
    const auto display = [](const std::string& id) {
        return R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10]}, {"id": )" + id + R"(, "bounds": [10, 0, 10, 10]}]})";
    };
    // Builds a file with one disk image whose hdidPID is the given text, written as is.
    const auto disk = [](const std::string& pid) {
        return R"({"diskImages": [{"image": "i", "mountPoint": "m", "volumeUUID": "u", "hdidPID": )" + pid + "}]}";
    };
    // Shared starts of the expected sentences; each case appends the number as written.
    const std::string displayID = "displays[1].id must be a whole number from 0 to 4294967295, not ";
    const std::string pid = " must be a whole number from -2147483648 to 2147483647, not ";
    // Worked: 4294967297 is 2^32 + 1, 4294967296 is 2^32, 9223372036854775808 is 2^63 and
    // 18446744073709551616 is 2^64. 4294967599 is 2^32 + 303 and 4294967309 is 2^32 + 13. "2.50"
    // and 1.0000000000000000001 are refused as not whole, though the nearest double of the latter
    // is 1. A quoted "2" is refused with no "not" part.
    const std::vector<std::pair<std::string, std::string>> cases{
        {display("4294967297"), displayID + "4294967297"},
        {display("4294967298"), displayID + "4294967298"},
        {display("4294967296"), displayID + "4294967296"},
        {display("-1"), displayID + "-1"},
        {display("1e-400"), displayID + "1e-400"},
        {display("9223372036854775808"), displayID + "9223372036854775808"},
        {display("18446744073709551616"), displayID + "18446744073709551616"},
        {display("2.50"), displayID + "2.50"},
        {display("1.0000000000000000001"), displayID + "1.0000000000000000001"},
        {display("\"2\""), "displays[1].id must be a whole number from 0 to 4294967295"},
        {R"({"windows": [{"id": 7, "pid": 4294967599}]})", "windows[0].pid" + pid + "4294967599"},
        {R"({"applications": [{"pid": 2147483648}]})", "applications[0].pid" + pid + "2147483648"},
        {R"({"frontmost": -2147483649})", "frontmost" + pid + "-2147483649"},
        {R"({"system": {"userID": 4294967797}})",
         "system.userID must be a whole number from 0 to 4294967295, not 4294967797"},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "spaces": [{"id64": 18446744073709551617}]}]})",
         "displays[0].spaces[0].id64 must be a whole number from 0 to 18446744073709551615, not 18446744073709551617"},
        {R"({"windows": [{"id": 7, "pid": 1, "spaces": [3, -3]}]})",
         "windows[0].spaces[1] must be a whole number from 0 to 18446744073709551615, not -3"},
        {R"({"screenOrder": [1, 4294967297]})",
         "screenOrder[1] must be a whole number from 0 to 4294967295, not 4294967297"},
        {R"({"navigation": {"windowsRefusingRaise": [1e-400]}})",
         "navigation.windowsRefusingRaise[0] must be a whole number from 0 to 4294967295, not 1e-400"},
        {R"({"navigation": {"pressStatus": 2147483648}})", "navigation.pressStatus" + pid + "2147483648"},
        {R"({"hotKeys": {"otherApplications": [{"keyCode": 4294967309, "modifiers": 256}]}})",
         "hotKeys.otherApplications[0].keyCode must be a whole number from 0 to 4294967295, not 4294967309"},
        {R"({"loginItem": {"status": 4294967297}})", "loginItem.status must be 0, 1, 2 or 3, not 4294967297"},
        {R"({"loginItem": {"status": 1e-400}})", "loginItem.status must be 0, 1, 2 or 3, not 1e-400"},
        {R"({"capture": {"extraSpacesBars": [4294967297]}})",
         "capture.extraSpacesBars[0] must be a whole number from 0 to 4294967295, not 4294967297"},
        {R"({"capture": {"screenshotErrors": {"4294967297": "a"}}})",
         "capture.screenshotErrors.4294967297 must be keyed by a whole number from 0 to 4294967295"},
        {R"({"capture": {"screenshotErrorOnRequest": {"2147483649": "a"}}})",
         "capture.screenshotErrorOnRequest.2147483649 must be keyed by a whole number from 1 to 2147483647"},
        {display("1e400"), displayID + "1e400"},
        {display("-1e400"), displayID + "-1e400"},
        // Past 64 characters, a number is named by its start and its length.
        {display("1" + std::string(400, '0')), displayID + "1" + std::string(63, '0') + "\u2026 (401 characters)"},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "spaces": [{"id64": 2E+308}, {"id64": 3}]}]})",
         "displays[0].spaces[0].id64 must be a whole number from 0 to 18446744073709551615, not 2E+308"},
        {disk("2147483648"), "diskImages[0].hdidPID" + pid + "2147483648"},
        {disk("-2147483649"), "diskImages[0].hdidPID" + pid + "-2147483649"},
        {disk("4294967296"), "diskImages[0].hdidPID" + pid + "4294967296"},
        {disk("1e10"), "diskImages[0].hdidPID" + pid + "1e10"},
        {disk("9223372036854775808"), "diskImages[0].hdidPID" + pid + "9223372036854775808"},
        {R"({"accessibility": {"trees": [{"pid": 1, "root": {"errors": {"AXTitle": 4294942084}}}]}})",
         "accessibility.trees[0].root.errors.AXTitle" + pid + "4294942084"},
    };
    // 2E+308 lies past the largest double, and 1e400 and -1e400 lie further still; each is refused
    // by range with its text kept. "1" plus 400 zeros is 401 characters, shown as "1" plus 63
    // zeros, then the length. screenshotErrorOnRequest keys start at 1, not 0.
    for (const auto& [json, sentence] : cases) {
        TestEnvironment env;
        EXPECT_EQ(refusal(env, json), "The session file is not valid: " + sentence + ".") << json;
    }

    // The ends of each range are taken, and a whole number written with a fraction or an exponent
    // is the number it writes, past what a double holds exactly too.
    TestEnvironment env;
    // Range ends and exact readings. 9007199254740993.0 is 2^53 + 1, which no double holds; 1e2 is
    // 100, 30e-1 is 3 and 2147483647e0 is 2147483647.
    EXPECT_EQ(refusal(env, R"({"displays": [
        {"id": 0, "bounds": [0, 0, 10, 10], "spaces": [{"id64": 18446744073709551615}, {"id64": 9007199254740993.0}]},
        {"id": 4294967295, "bounds": [10, 0, 10, 10], "spaces": [{"id64": 1e2}]}],
      "applications": [{"pid": -2147483648}, {"pid": 2147483647}],
      "windows": [{"id": 30e-1, "pid": 2147483647}],
      "diskImages": [{"image": "i", "mountPoint": "m", "volumeUUID": "u", "hdidPID": -2147483648},
                     {"image": "j", "mountPoint": "n", "volumeUUID": "v", "hdidPID": 2147483647e0}]})"),
              "accepted");
    // Both ends of the 32-bit signed range survive as hdidPID.
    EXPECT_EQ(env.session.diskImageTool.images.at(0).hdidPID, -2147483648);
    EXPECT_EQ(env.session.diskImageTool.images.at(1).hdidPID, 2147483647);
    EXPECT_EQ(env.session.displays.at(1).id, 4294967295u);
    // 2^64 - 1, the top of the id64 range.
    EXPECT_EQ(env.session.displays.at(0).spaces.at(0).id64, 18446744073709551615u);
    // Stored as 2^53 + 1 exactly, not the 2^53 that the nearest double would give.
    EXPECT_EQ(env.session.displays.at(0).spaces.at(1).id64, 9007199254740993u);
    EXPECT_EQ(env.session.displays.at(1).spaces.at(0).id64, 100u);
    EXPECT_EQ(env.session.applications.at(0).pid, -2147483648);
    // 30e-1 is read as window id 3.
    EXPECT_EQ(env.session.windows.at(0).id, 3u);
}

// Bounds and scale are held to screen-sized limits. All four numbers of bounds share one sentence,
// which names the range and not the number.
TEST(SimulatedSessionTest, DisplayGeometryBeyondAnyScreenIsRefused) {
    TestEnvironment env;
    const std::string boundsRange =
        "The session file is not valid: displays[0].bounds must hold x and y from -1000000 to 1000000 and a width and "
        "height from 0 to 1000000.";
    const std::string scaleRange = "The session file is not valid: displays[0].scale must be a number above 0 and at most 16.";
    // Builds a file with one display of the given bounds and scale; the scale is 2 unless given.
    const auto display = [](const std::string& bounds, const std::string& scale = "2") {
        return R"({"displays": [{"id": 1, "bounds": )" + bounds + R"(, "scale": )" + scale + "}]}";
    };
    // A huge width, a huge negative x and a negative height each fail the bounds check.
    EXPECT_EQ(refusal(env, display("[0, 0, 1e308, 900]")), boundsRange);
    EXPECT_EQ(refusal(env, display("[-1e308, 0, 1440, 900]")), boundsRange);
    EXPECT_EQ(refusal(env, display("[0, 0, 1440, -900]")), boundsRange);
    // A scale of 1e308 is above 16, 0 is not above 0, and -2 is negative.
    EXPECT_EQ(refusal(env, display("[0, 0, 1440, 900]", "1e308")), scaleRange);
    EXPECT_EQ(refusal(env, display("[0, 0, 1440, 900]", "0")), scaleRange);
    EXPECT_EQ(refusal(env, display("[0, 0, 1440, 900]", "-2")), scaleRange);

    // Each end is taken: x -1000000, y 1000000, width 1000000, height 0 and scale 16.
    EXPECT_EQ(refusal(env, display("[-1000000, 1000000, 1000000, 0]", "16")), "accepted");
    // Worked: 1000000 points at scale 16 is 16,000,000 pixels wide.
    EXPECT_EQ(env.session.platform().displays->pixelsWide(1), 16'000'000u);
}

// A tagged default, {"$type", "value"}, must hold a value its tag can take, and the place names
// list indexes inside defaults.
TEST(SimulatedSessionTest, DefaultsTaggedWithAValueThatDoesNotFitAreRefused) {
    TestEnvironment env;
    // As text, a double tag takes only "nan", "inf" or "-inf"; "minus infinity" is refused.
    EXPECT_EQ(refusal(env, R"({"defaults": {"limit": {"$type": "double", "value": "minus infinity"}}})"),
              "The session file is not valid: defaults.limit.value must be \"nan\", \"inf\" or \"-inf\".");
    // Each byte must fit from 0 to 255; 300 does not. The place is defaults.list[1] because the
    // tag sits inside a list.
    EXPECT_EQ(refusal(env, R"({"defaults": {"list": [1, {"$type": "bytes", "value": [300]}]}})"),
              "The session file is not valid: defaults.list[1].value must be an array of whole numbers from 0 to 255.");
    // A date tag needs a number; text is refused.
    EXPECT_EQ(refusal(env, R"({"defaults": {"when": {"$type": "date", "value": "today"}}})"),
              "The session file is not valid: defaults.when.value must be a number.");

    // The unknown tag "x" does not cause the file to be refused.
    EXPECT_EQ(refusal(env, R"({"defaults": {"limit": {"$type": "double", "value": "-inf"}, "other": {"$type": "x", "value": 1}}})"),
              "accepted");
    // "-inf" reads back from the user defaults as negative infinity.
    EXPECT_EQ(env.session.platform().userDefaults->object("limit"), Value(-INFINITY));
}

// A FIFO is refused from its file type. Opening one for reading waits until some writer opens it,
// and this test has none, so a load that opened the FIFO first would block here.
TEST(SimulatedSessionTest, ASessionFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
    TestEnvironment env;
    const auto fifo = env.home / "session.json";
    // Mode 0600 gives the test's own user read and write; the test stops if the FIFO cannot be
    // made.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        env.session.loadFile(fifo);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), "The session file " + fifo.string() + " could not be read: it is a FIFO (named pipe), not a "
                                                                  "regular file.");
    }
}

// A session file that cannot be read is refused saying why, as the preferences' and the names'
// sentences say it.
TEST(SimulatedSessionTest, ASessionFileThatCannotBeReadIsRefusedSayingWhy) {
    TestEnvironment env;
    // Like refusal, but it goes through loadFile, so each sentence carries the path.
    const auto refusalOfFile = [&env](const std::filesystem::path& file) -> std::string {
        try {
            env.session.loadFile(file);
        } catch (const Error& e) {
            return e.what();
        }
        return "accepted";
    };
    const auto missing = env.home / "missing.json";
    // A missing file and a folder are each refused by what they are.
    EXPECT_EQ(refusalOfFile(missing), "The session file " + missing.string() + " could not be read: there is no such file.");
    const auto folder = env.home / "folder.json";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(refusalOfFile(folder),
              "The session file " + folder.string() + " could not be read: it is a folder, not a regular file.");

    const auto closed = env.home / "closed.json";
    files::writeAtomically(closed, "{}");
    // The file keeps only the owner's write permission, so even its owner may not read it.
    std::filesystem::permissions(closed, std::filesystem::perms::owner_write);
    // The read runs as an unprivileged user, passed env.home's path, because a privileged user may
    // read the file whatever its mode. When that cannot be arranged, run.skipped says why and the
    // test skips.
    const auto run = testkit::asUnprivilegedUser({env.home.path()}, [&] { return refusalOfFile(closed); });
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.answer, "The session file " + closed.string() + " could not be read: you may not read it.");
}

// A number that no double holds (1e400) is JSON: a field of any number refuses it as infinite,
// naming the field and the number as written, as it refuses a whole number out of range. A
// number of a point or a size in an Accessibility tree may be infinite, as {"$double": "inf"} is.
TEST(SimulatedSessionTest, ANumberTooLargeForADoubleIsRefusedAsInfiniteNamingItAsWritten) {
    // Shared middle parts: "finite number" for quantities, "finite number of seconds" for times.
    const std::string finite = " must be a finite number, not ";
    const std::string seconds = " must be a finite number of seconds, not ";
    // Each case puts a number beyond the double range where a finite one is needed.
    // updates.checkInterval at -1e400 is refused instead as not positive, with no number quoted.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 1e400, 900]}]})", "displays[0].bounds" + finite + "1e400"},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "scale": 1E+999}]})", "displays[0].scale" + finite + "1E+999"},
        {R"({"windows": [{"id": 7, "pid": 1, "bounds": [-1e400, 0, 1, 1]}]})", "windows[0].bounds" + finite + "-1e400"},
        {R"({"windows": [{"id": 7, "pid": 1, "alpha": 1e400}]})", "windows[0].alpha" + finite + "1e400"},
        {R"({"pointer": [0, 2e308]})", "pointer" + finite + "2e308"},
        {R"({"navigation": {"launchDelay": 1e400}})", "navigation.launchDelay" + seconds + "1e400"},
        {R"({"navigation": {"switchDelay": -1e400}})", "navigation.switchDelay" + seconds + "-1e400"},
        {R"({"capture": {"listingLatency": 1e400}})", "capture.listingLatency" + seconds + "1e400"},
        {R"({"capture": {"captionMotion": {"offset": [1e400, 0]}}})", "capture.captionMotion.offset" + finite + "1e400"},
        {R"({"recognition": {"confidence": 1e400}})", "recognition.confidence" + finite + "1e400"},
        {R"({"events": {"doubleClickInterval": 1e400}})", "events.doubleClickInterval" + seconds + "1e400"},
        {R"({"updates": {"checkInterval": 1e400}})", "updates.checkInterval" + seconds + "1e400"},
        {R"({"updates": {"checkInterval": -1e400}})", "updates.checkInterval must be a positive number of seconds"},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "reserved": {"top": 1e400}}]})",
         "displays[0].reserved.top" + finite + "1e400"},
        {R"({"accessibility": {"trees": [{"pid": 1, "root": {"latency": {"AXTitle": 1e400}}}]}})",
         "accessibility.trees[0].root.latency.AXTitle" + finite + "1e400"},
        {R"({"accessibility": {"trees": [{"pid": 1, "root": {"attributes": {"AXValue": {"$date": 1e400}}}}]}})",
         "accessibility.trees[0].root.attributes.AXValue.$date" + finite + "1e400"},
    };
    for (const auto& [json, sentence] : cases) {
        TestEnvironment env;
        EXPECT_EQ(refusal(env, json), "The session file is not valid: " + sentence + ".") << json;
    }

    // In an Accessibility tree, points, sizes and plain values may be infinite, whether written
    // beyond the double range or as {"$double": "inf"}.
    TestEnvironment env;
    ASSERT_EQ(refusal(env, R"({"accessibility": {"trees": [{"pid": 1, "root": {"attributes": {
        "AXPosition": {"$point": [1e400, -1e400]}, "AXSize": {"$size": [{"$double": "inf"}, 0]}, "AXValue": 1e400}}}]}})"),
              "accepted");
    // explicitTreeRoots is keyed by pid, 1 here.
    const auto root = env.session.explicitTreeRoots.at(1);
    const auto& attributes = env.session.node(root).attributes;
    EXPECT_EQ(*attributes.at("AXPosition").value.asGeometry(), GeometryValue::makePoint(INFINITY, -INFINITY));
    EXPECT_EQ(attributes.at("AXSize").value.asGeometry()->size.width, INFINITY);
    EXPECT_EQ(attributes.at("AXValue").value.toDouble(), INFINITY);
    // Beside the infinite double, the value keeps its text as written, "1e400".
    EXPECT_EQ(attributes.at("AXValue").value.numberText(), "1e400");
}

// A whole number is read exactly however many digits it has and however long its exponent is:
// taken as the number it writes, or refused, never another.
TEST(SimulatedSessionTest, AWholeNumberOfAnyLengthIsTakenExactlyOrRefused) {
    // A million zeros, used to build numbers whose long digits and long exponents cancel out.
    const std::string zeros(1'000'000, '0');
    TestEnvironment env;
    // Worked: "1", a million zeros and "0000" is 10^1000004, and e-1000001 brings it to 10^3 =
    // 1000. "0.", a million zeros and "1" is 10^-1000001, and e1000005 makes it 10^4 = 10000.
    ASSERT_EQ(refusal(env, R"({"displays": [{"id": 1)" + zeros + R"(0000e-1000001, "bounds": [0, 0, 10, 10]},
        {"id": 0.)" + zeros + R"(1e1000005, "bounds": [10, 0, 10, 10]}]})"),
              "accepted");
    EXPECT_EQ(env.session.displays.at(0).id, 1000u);
    EXPECT_EQ(env.session.displays.at(1).id, 10000u);
    // "1e" followed by 5000 nines gives an exponent no integer type holds, in a number 5002
    // characters long.
    const std::string huge = "1e" + std::string(5000, '9');
    // Refused by range, and shown as "1e" with 62 nines to make 64 characters, then the length.
    EXPECT_EQ(refusal(env, R"({"displays": [{"id": )" + huge + R"(, "bounds": [0, 0, 10, 10]}]})"),
              "The session file is not valid: displays[0].id must be a whole number from 0 to 4294967295, not 1e" +
                  std::string(62, '9') + "\u2026 (5002 characters).");
}

// A key or a text of the file is quoted with its control characters escaped, so that the
// sentence on standard error can neither act on the terminal nor run over lines; a backslash is
// shown doubled, so the escapes read one way.
TEST(SimulatedSessionTest, TextOfTheFileIsQuotedWithItsControlCharactersEscaped) {
    TestEnvironment env;
    EXPECT_EQ(refusal(env, R"({"capture": {"screenshotErrors": {"1\n\u001b[31mX": "a"}}})"),
              "The session file is not valid: capture.screenshotErrors.1\\n\\u001B[31mX must be keyed by a whole number "
              "from 0 to 4294967295.");
    EXPECT_EQ(refusal(env, R"({"recognition": {"errors": {"a\\n\t\u0085": "b"}}})"),
              "The session file is not valid: recognition.errors.a\\\\n\\t\\u0085 must be keyed by a whole number from 0 to "
              "4294967295.");
    // A duplicated key is quoted with the same escaping, here \r.
    EXPECT_EQ(refusal(env, R"({"defaults": {"x": {"\r": 1, "\r": 2}}})"),
              "The session file is not valid: defaults.x holds the key \u201C\\r\u201D twice.");
    // DEL and a C1 control may stand in JSON text as they are.
    EXPECT_EQ(refusal(env, "{\"accessibility\": {\"trees\": [{\"pid\": 1, \"root\": {\"children\": [{\"$ref\": "
                           "\"\x7F\xC2\x9B\"}]}}]}}"),
              "The session file is not valid: accessibility.trees[0] refers to an unknown node \"\\u007F\\u009B\".");
}

// A value, a key or a number of megabytes is quoted by its first 64 characters and its length, so
// that the sentence stays one short line; the place it names stays whole, keys on its way
// shortened as any text of the file is.
TEST(SimulatedSessionTest, AHugeValueIsQuotedByItsStartAndLengthAndThePlaceStaysWhole) {
    // A number of 1,000,000 characters, "1" and 999,999 twos, shown by its first 64 characters, an
    // ellipsis and the length.
    const std::string digits = "1" + std::string(999'999, '2');
    const std::string digitsShown = "1" + std::string(63, '2') + "\u2026 (1000000 characters)";
    // A UUID of 4,000,000 characters is quoted with the ellipsis inside the curly quotes and the
    // length after them.
    const std::string uuid(4'000'000, 'A');
    const std::string uuidShown = "\u201C" + std::string(64, 'A') + "\u2026\u201D (4000000 characters)";
    // A key of 2,000,000 characters, shortened both where it lies on a place's path and where it
    // is quoted.
    const std::string key(2'000'000, 'k');
    const std::string keyStart = std::string(64, 'k') + "\u2026";
    const std::string keyShown = keyStart + " (2000000 characters)";
    // A display with the given id and the huge UUID, so two of these collide by UUID.
    const auto display = [&uuid](const std::string& id) {
        return R"({"id": )" + id + R"(, "uuid": ")" + uuid + R"(", "bounds": [0, 0, 10, 10]})";
    };
    // At the top level, the long key is the quoted one; under windows[0] it is part of the place,
    // and "a" is the quoted key.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"system": {"processID": )" + digits + "}}",
         "system.processID must be a whole number from -2147483648 to 2147483647, not " + digitsShown},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "scale": )" + digits + "}]}",
         "displays[0].scale must be a finite number, not " + digitsShown},
        {R"({"displays": [)" + display("1") + ", " + display("2") + "]}",
         "displays[1].uuid gives the display UUID " + uuidShown + " that displays[0].uuid gives too"},
        {R"({")" + key + R"(": 1, ")" + key + R"(": 2})",
         "the top level holds the key \u201C" + keyStart + "\u201D (2000000 characters) twice"},
        {R"({"windows": [{"id": 7, "pid": 1, ")" + key + R"(": {"a": 1, "a": 2}}]})",
         "windows[0]." + keyShown + " holds the key \u201Ca\u201D twice"},
        {R"({"capture": {"screenshotErrors": {")" + key + R"(": "a"}}})",
         "capture.screenshotErrors." + keyShown + " must be keyed by a whole number from 0 to 4294967295"},
        {R"({"accessibility": {"trees": [{"pid": 1, "root": {"latency": {")" + key + R"(": "slow"}}}]}})",
         "accessibility.trees[0].root.latency." + keyShown + " must be a number"},
        {R"({"accessibility": {"trees": [{"pid": 1, "root": {"children": [{"$ref": ")" + key + R"("}]}}]}})",
         "accessibility.trees[0] refers to an unknown node \"" + keyStart + "\" (2000000 characters)"},
        {R"({"defaults": {")" + key + R"(": {"$type": "url", "value": 1}}})",
         "defaults." + keyShown + ".value must be a string"},
    };
    for (const auto& [json, sentence] : cases) {
        TestEnvironment env;
        const std::string said = refusal(env, json);
        // Only the start of the expected sentence goes to the stream, so a failure does not print
        // megabytes.
        EXPECT_EQ(said, "The session file is not valid: " + sentence + ".") << sentence.substr(0, 60);
        // Each refusal stays under 300 characters, however large its input.
        EXPECT_LT(said.size(), 300u);
    }
}

// A session file's "defaults" fill a domain the user does not have yet, and never change one
// that is already saved, even an unreadable one.
TEST(SimulatedSessionTest, SessionDefaultsAreOnlyTheInitialContentOfANewDomain) {
    // A temporary home; the preferences domain file lives under its Library/Preferences.
    testkit::TempFolder home;
    const auto domain = home / "Library/Preferences/local.orlenbay.Tarnwick.json";
    ManualClock clock;
    RunLoop loop(clock);
    // Each call makes a new session on the same loop and home, so the domain file on disk carries
    // from one session to the next.
    const auto session = [&] { return std::make_unique<sim::SimulatedSession>(loop, home.path(), true); };

    auto fresh = session();
    // The first load finds no domain file, so its defaults become the domain's content and are
    // written out.
    fresh->load(R"({"defaults": {"bannerDuration": 3, "paused": true}})");
    EXPECT_EQ(fresh->defaults().object("bannerDuration"), Value(3));
    const std::string saved = files::read(domain);
    // The saved text holds "paused" as the writer formats it, with spaces around the colon.
    EXPECT_NE(saved.find("\"paused\" : true"), std::string::npos);
    fresh->defaults().set("bannerDuration", 5);  // the user's own change
    // changed is the file after the user's own set; later loads must leave this text as it is.
    const std::string changed = files::read(domain);
    fresh.reset();

    auto later = session();
    // Now the domain exists, so the file's 4 and its labelsEnabled are ignored and the user's 5
    // stays.
    later->load(R"({"defaults": {"bannerDuration": 4, "labelsEnabled": false}})");
    EXPECT_EQ(later->defaults().object("bannerDuration"), Value(5));
    EXPECT_EQ(later->defaults().object("labelsEnabled"), std::nullopt);
    // The domain file is unchanged byte for byte.
    EXPECT_EQ(files::read(domain), changed);
    later.reset();

    // A domain file holding only "{" cannot be read, and session defaults do not replace it
    // either.
    files::writeAtomically(domain, "{");
    auto unreadable = session();
    unreadable->load(R"({"defaults": {"bannerDuration": 4}})");
    // The session's 4 was not taken into the unreadable domain.
    EXPECT_EQ(unreadable->defaults().object("bannerDuration"), std::nullopt);
    EXPECT_EQ(files::read(domain), "{");

    // The defaults are checked all the same.
    EXPECT_THROW(unreadable->load(R"({"defaults": [1]})"), Error);
}

}  // namespace
}  // namespace tarnwick
