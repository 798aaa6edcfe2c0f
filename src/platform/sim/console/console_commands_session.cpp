// The simulated user's acts on the session: desktops, Mission Control, the pointer, the session's
// state, displays, applications, permissions and the login item.

#include <cstdio>

#include "platform/sim/capture/mission_control_layout.h"
#include "platform/sim/console/command_words.h"
#include "platform/sim/console/console.h"
#include "platform/sim/console/console_commands.h"
#include "platform/sim/console/screen_state.h"
#include "platform/sim/sim_login_items.h"
#include "platform/sim/simulated_session.h"
#include "platform/sim/ui/sim_window_system.h"
#include "support/error.h"

namespace tarnwick::sim {

namespace {

const ConsoleCommand& command(const char* name) { return *findConsoleCommand(name); }

// Numbers the desktops across every display the way Mission Control numbers them, then walks each
// display's spaces for the one carrying the requested number and switches that display to it.
void switchDesktop(CommandContext& context) {
    expectArguments(context, command("switch"), 1, 1);
    auto& session = context.session;
    auto guard = session.lock();
    // Maps each space's id64 to its desktop number; the map, the range check and the switch all
    // happen under the one lock taken above.
    const auto numbers = MissionControlLayout::desktopNumbers(session);
    // The upper bound is the count of numbered desktops, raised to 1 when there are none so the
    // range stays valid; with three desktops "4" is refused here, while with none "1" passes and
    // falls through to the error below.
    const auto number = integerArgument(context.arguments[0], "The desktop's number", 1,
                                        std::max<std::int64_t>(1, static_cast<std::int64_t>(numbers.size())));
    for (const auto& display : session.displays)
        for (const auto& space : display.spaces)
            if (auto found = numbers.find(space.id64); found != numbers.end() && found->second == number)
                return session.switchDesktop(display.id, space.id64);
    // Reached only when no space carries the number, as when the map is empty.
    throw Error("There is no \"Desktop " + std::to_string(number) + "\"; screen lists the desktops.");
}

// Open and close go straight to the session; expand and collapse need Mission Control already
// open, and both map to one setter, true for expand and false for collapse.
void missionControl(CommandContext& context) {
    const auto& thisCommand = command("mission-control");
    expectArguments(context, thisCommand, 1, 1);
    const std::string action = choiceArgument(context.arguments[0], {"open", "close", "expand", "collapse"}, thisCommand);
    auto& session = context.session;
    if (action == "open") return session.openMissionControl();
    if (action == "close") return session.closeMissionControl();
    if (!session.missionControlOpen)
        throw Error("Mission Control is not open; type mission-control open before " + action + ".");
    session.setSpacesBarExpanded(action == "expand");
}

// Takes either "display <id>", which aims at the middle of that display's bounds, or two
// coordinates in global points; either way the point is converted to screen space before the
// window system moves the pointer.
void pointer(CommandContext& context) {
    const auto& thisCommand = command("pointer");
    expectArguments(context, thisCommand, 2, 2);
    auto& session = context.session;
    Point global;
    if (context.arguments[0] == "display") {
        const auto id = integerArgument(context.arguments[1], "The display id", 0, 0xFFFFFFFF);
        // The lock covers only the reading of the display's bounds and ends with this block,
        // before the pointer moves.
        auto guard = session.lock();
        const SimDisplay* display = session.display(static_cast<std::uint32_t>(id));
        if (!display) throw Error("There is no display " + std::to_string(id) + "; screen lists the displays.");
        global = Point{display->bounds.midX(), display->bounds.midY()};
    } else {
        // Each coordinate is range-checked on its own to within a million points either side of
        // the origin.
        global = Point{numberArgument(context.arguments[0], "x", -1000000, 1000000),
                       numberArgument(context.arguments[1], "y", -1000000, 1000000)};
    }
    session.windowSystem().movePointer(GlobalSpace::of(session).toScreen(global));
}

// A command of no arguments that calls one of the session's own changes.
ConsoleCommand action(const char* name, const char* summary, void (SimulatedSession::*act)(), bool duringAlert = false) {
    // The usage is the bare name and the fourth field carries duringAlert; the lambda captures the
    // name and the member pointer, refuses any argument, then calls that member on the session.
    return {name, name, summary, duringAlert, false, [name, act](CommandContext& context) {
                expectArguments(context, command(name), 0, 0);
                (context.session.*act)();
            }};
}

// "away" calls switchUserAway; any other word the choice accepts switches back.
void user(CommandContext& context) {
    const auto& thisCommand = command("user");
    expectArguments(context, thisCommand, 1, 1);
    if (choiceArgument(context.arguments[0], {"away", "back"}, thisCommand) == "away")
        context.session.switchUserAway();
    else
        context.session.switchUserBack();
}

// A display's UUID made from its id, so that the same commands give the same files.
std::string madeUUID(std::uint32_t prefix, std::uint64_t id) {
    // Holds the 36-character UUID text and its terminator with room to spare.
    char text[48];
    // The prefix fills the first eight hex digits and the id's low 48 bits the last twelve, e.g.
    // prefix 0xD15B1A00 with id 2 gives "D15B1A00-0000-4000-8000-000000000002".
    std::snprintf(text, sizeof text, "%08X-0000-4000-8000-%012llX", static_cast<unsigned>(prefix),
                  static_cast<unsigned long long>(id & 0xFFFFFFFFFFFFull));
    return text;
}

// Arguments are checked in two stages: 1 to 8 first so the action word can be read, then exactly 2
// for remove or 8 for add. Both paths validate under the lock and release it before the session
// changes its displays.
void display(CommandContext& context) {
    const auto& thisCommand = command("display");
    expectArguments(context, thisCommand, 1, 8);
    const std::string action = choiceArgument(context.arguments[0], {"add", "remove"}, thisCommand);
    auto& session = context.session;
    auto guard = session.lock();
    if (action == "remove") {
        // Remove takes only the id, so "display remove 3 x" is refused here.
        expectArguments(context, thisCommand, 2, 2);
        const auto id = integerArgument(context.arguments[1], "The display id", 0, 0xFFFFFFFF);
        if (!session.display(static_cast<std::uint32_t>(id)))
            throw Error("There is no display " + std::to_string(id) + "; screen lists the displays.");
        // The change moves our windows and the pointer, which our views hear: not under the lock.
        guard.unlock();
        return session.removeDisplay(static_cast<std::uint32_t>(id));
    }
    // Add needs, after the word, the id, x, y, width, height, name and number of desktops.
    expectArguments(context, thisCommand, 8, 8);
    const auto& a = context.arguments;
    SimDisplay added;
    // Remove accepts id 0, but add starts at 1.
    added.id = static_cast<std::uint32_t>(integerArgument(a[1], "The display id", 1, 0xFFFFFFFF));
    // A duplicate id is refused before any other field is parsed.
    if (session.display(added.id)) throw Error("There is already a display " + a[1] + "; choose another id.");
    // One statement each, so the fields are checked in the order they are typed and the first
    // wrong one is named (a function's arguments are read in no set order).
    const double x = numberArgument(a[2], "x", -1000000, 1000000);
    const double y = numberArgument(a[3], "y", -1000000, 1000000);
    // Width and height must be at least one point, while the origin may be negative.
    const double width = numberArgument(a[4], "The width", 1, 1000000);
    const double height = numberArgument(a[5], "The height", 1, 1000000);
    added.bounds = Rect(x, y, width, height);
    added.name = a[6];
    const auto desktops = integerArgument(a[7], "The number of desktops", 1, 16);
    // The UUIDs follow from the ids alone, so the same command gives the same UUIDs on every run.
    added.uuid = madeUUID(0xD15B1A00u, added.id);
    // Space ids run on consecutively from nextSpaceID: if it returns 10 and desktops is 3, the
    // spaces get 10, 11 and 12, each with a UUID made from its own id.
    std::uint64_t next = session.nextSpaceID();
    for (std::int64_t i = 0; i < desktops; ++i, ++next) added.spaces.push_back(SimSpace{next, madeUUID(0x5BACE000u, next), 0, {}});
    // Desktops is at least 1, so front() always has a space; the first desktop starts current.
    added.currentSpace = added.spaces.front().id64;
    // As with remove, the display is added only after the lock is released.
    guard.unlock();
    session.addDisplay(std::move(added));
}

void app(CommandContext& context) {
    const auto& thisCommand = command("app");
    expectArguments(context, thisCommand, 2, 2);
    const std::string action = choiceArgument(context.arguments[0], {"launch", "quit", "restart", "activate"}, thisCommand);
    const std::string& bundleID = context.arguments[1];
    auto& session = context.session;
    auto guard = session.lock();
    // The lock stays held through every session call below, unlike in display.
    const SimApplication* running = session.applicationWithBundleID(bundleID);
    // Our own application is no other application: it runs already, and the console's quit
    // ends it. A launch would add a second copy beside it.
    if (bundleID == kOwnBundleID)
        throw Error(quotedText(bundleID) + " is this application" + (action == "launch" ? ", running already" : "") +
                    "; quit ends it as a logout does.");
    if (action == "launch") {
        if (running) throw Error(quotedText(bundleID) + " is already running; app restart starts it again.");
        SimApplication launched;
        // A quit instance of the application comes back with its name and bundle.
        for (const auto& app : session.applications)
            if (app.bundleIdentifier == bundleID) launched = app;
        std::erase_if(session.applications, [&](const SimApplication& a) { return a.bundleIdentifier == bundleID; });
        // Each launch gets a fresh process id, even for an application that ran before.
        launched.pid = session.nextProcessID();
        launched.bundleIdentifier = bundleID;
        launched.terminated = false;
        // With no name, the text after the last dot names it: "com.example.Notes" gives "Notes";
        // an id with no dot gives the whole id, since rfind returns npos and npos + 1 wraps to 0.
        if (!launched.name) launched.name = bundleID.substr(bundleID.rfind('.') + 1);
        return session.launchApplication(std::move(launched));
    }
    // Quit, restart and activate need a running instance; the error lists every running
    // application that has a bundle id, or says nothing is running.
    if (!running) {
        std::string others;
        for (const auto& app : session.applications)
            if (!app.terminated && app.bundleIdentifier)
                others += (others.empty() ? "" : ", ") + quotedText(*app.bundleIdentifier);
        throw Error(quotedText(bundleID) + " is not running; " +
                    (others.empty() ? std::string("nothing is") : "running are " + others) + "; app launch starts it.");
    }
    // Quit and activate act on the running process id, while restart, the only choice left, goes
    // by bundle id.
    if (action == "quit") return session.terminateApplication(running->pid);
    if (action == "activate") return session.activateApplication(running->pid);
    session.relaunchApplication(bundleID);
}

// One handler serves both grant and revoke, and the flag picks whose usage the errors cite.
// Accessibility is a plain flag on the session, while screen recording goes through the session's
// own calls.
void permission(CommandContext& context, bool grant) {
    const auto& thisCommand = command(grant ? "grant" : "revoke");
    expectArguments(context, thisCommand, 1, 1);
    auto& session = context.session;
    auto guard = session.lock();
    if (choiceArgument(context.arguments[0], {"accessibility", "screen-recording"}, thisCommand) == "accessibility")
        session.accessibilityTrusted = grant;
    else if (grant)
        session.grantScreenRecording();
    else
        session.revokeScreenRecording();
}

void loginItem(CommandContext& context) {
    const auto& thisCommand = command("login-item");
    expectArguments(context, thisCommand, 1, 1);
    // "approve" is the only word accepted; the call is there for its error on anything else.
    choiceArgument(context.arguments[0], {"approve"}, thisCommand);
    auto guard = context.session.lock();
    auto& item = context.session.loginItem();
    // Approving an item that is not waiting, including one already enabled, is an error rather
    // than doing nothing.
    if (item.state != platform::LoginItemStatus::requiresApproval)
        throw Error("The login item is not waiting for approval.");
    item.state = platform::LoginItemStatus::enabled;
}

}  // namespace

// Each entry gives the name, usage, summary, whether it may run while an alert waits, a second
// flag, the handler and, for some, the actor at the screen.
void addSessionCommands(std::vector<ConsoleCommand>& commands) {
    commands.push_back({"switch", "switch <N>", "makes \"Desktop N\" current (numbered as Mission Control numbers them)",
                        false, false, switchDesktop, CommandActor::personAtScreen});
    commands.push_back({"mission-control", "mission-control open|close|expand|collapse",
                        "opens or closes Mission Control, expands or collapses its Spaces Bar", false, false,
                        missionControl, CommandActor::personAtScreen});
    commands.push_back({"pointer", "pointer <x> <y> | pointer display <id>",
                        "moves the pointer (global points, y down) or to a display's middle", false, false, pointer,
                        CommandActor::personAtScreen});
    // The lock and the user's session come and go while an alert waits too: an alert shown
    // behind the lock screen is answered once `unlock` reveals it.
    commands.push_back(action("lock", "locks the screen", &SimulatedSession::lockScreen, true));
    commands.push_back(action("unlock", "unlocks the screen", &SimulatedSession::unlockScreen, true));
    // Sleep, wake and the two screen commands keep duringAlert false, unlike lock and unlock
    // above.
    commands.push_back(action("sleep", "puts the Mac to sleep", &SimulatedSession::sleep));
    commands.push_back(action("wake", "wakes the Mac", &SimulatedSession::wake));
    commands.push_back(action("screens-sleep", "puts the displays to sleep", &SimulatedSession::sleepScreens));
    commands.push_back(action("screens-wake", "wakes the displays", &SimulatedSession::wakeScreens));
    // User passes true directly, so it may run while an alert waits, like lock and unlock.
    commands.push_back({"user", "user away|back", "switches to another user's session, and back", true, false, user});
    commands.push_back({"reopen", "reopen", "opens the running application again, as from the Finder", false, false,
                        [](CommandContext& context) {
                            expectArguments(context, command("reopen"), 0, 0);
                            // Nothing heard it: not launched yet, ended, or no delegate.
                            if (!context.session.reopenApplication())
                                throw Error("There is no running application to reopen.");
                        }, CommandActor::personAtScreen});
    // The display's name must arrive as a single argument, which is why the usage shows it quoted.
    commands.push_back({"display", "display add <id> <x> <y> <w> <h> \"<name>\" <desktops> | display remove <id>",
                        "plugs in a display with that many desktops (global points, y down), or unplugs one", false,
                        false, display});
    commands.push_back({"app", "app launch|quit|restart|activate <bundle id>",
                        "launches, quits, restarts or activates an application", false, false, app});
    // Grant and revoke share one handler and differ only in the flag they pass.
    commands.push_back({"grant", "grant accessibility|screen-recording", "grants a permission in the system settings",
                        false, false, [](CommandContext& context) { permission(context, true); }});
    commands.push_back({"revoke", "revoke accessibility|screen-recording", "revokes a permission in the system settings",
                        false, false, [](CommandContext& context) { permission(context, false); }});
    commands.push_back({"login-item", "login-item approve", "approves the login item waiting in the system settings",
                        false, false, loginItem});
}

}  // namespace tarnwick::sim
