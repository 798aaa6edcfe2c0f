// A locked screen, or another user's session in front, takes what a person does at the screen:
// every kind of act (a click, a key, typing, a control, a menu, the pointer, Mission Control, a
// desktop switch, a window's buttons, an alert, a reopen) is refused with why and the command that
// ends it, before anything it names is looked at, and changes nothing. The session's own events
// and looking at the screen go on. The keyboard reaches neither a global shortcut nor a window,
// through the session itself too. `unlock` and `user back` give the screen back.

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/sim_hot_keys.h"
#include "platform/ui/declarative/controls.h"
#include "platform/ui/declarative/nodes.h"
#include "testkit/bound_value.h"
#include "testkit/console_driver.h"
#include "testkit/hosted_view.h"
#include "testkit/test_environment.h"

namespace tarnwick {
namespace {

namespace ui = platform::ui;
namespace flags = platform::modifier_flags;
using Lines = std::vector<std::string>;

// What takes the screen from the person, the commands that bring it and end it, and the answer a
// person's act gets meanwhile.
struct Away {
    const char* name;
    Lines begin;
    Lines end;
    std::string refusal;
};
void PrintTo(const Away& away, std::ostream* out) { *out << away.name; }

const std::string kNothing = ": nothing at the screen takes a click or a key until ";
const std::vector<Away> kAways{
    {"Locked", {"lock"}, {"unlock"}, "error: The screen is locked" + kNothing + "unlock."},
    {"UserAway", {"user away"}, {"user back"}, "error: Another user's session is in front" + kNothing + "user back."},
    {"LockedAndUserAway", {"lock", "user away"}, {"user back", "unlock"},
     "error: Another user's session is in front and this one's screen is locked" + kNothing +
         "user back brings this session back and unlock unlocks it."},
};

// One command of each kind a person does at the screen. Several name what is not there (no status
// item, no Mission Control, no alert, no application to reopen): the refusal comes first.
const Lines kActsAtTheScreen{
    "click status-item", "double-click status-item", "hover status-item", "unhover", "menu \"Desktop Names\"",
    "switch 2", "mission-control open", "pointer 10 10", "click label 1", "option-double-click label 3",
    "keys ctrl-opt-cmd-w", "keys a", "type name.1 \"Home\"", "submit name.1", "focus name.1",
    "in \"Desktop Names\" press \"Launch at login\"", "set \"Launch at login\" on", "resize \"Desktop Names\" 300 200",
    "close \"Desktop Names\"", "miniaturize \"Desktop Names\"", "restore \"Desktop Names\"", "alert press \"OK\"",
    "reopen",
};

class ConsoleLockedScreenTest : public ::testing::TestWithParam<Away> {
protected:
    ConsoleLockedScreenTest() {
        env.session.loadDefaultSession();
        form.panel->setTitle("Desktop Names");
        form.show();
        // Another application's shortcut, so that a press that reaches the system shows.
        env.session.registerHotKeyInOtherApplication(13, 0x1900);
        driver = std::make_unique<testkit::ConsoleDriver>(env.session);
    }
    Lines type(const std::string& line) { return driver->type(line); }
    Lines typeAll(const Lines& lines) { return driver->typeAll(lines); }
    // How often a global shortcut went down where its owner heard it.
    std::size_t shortcutsFired() {
        const auto& deliveries = env.session.hotKeys().deliveries();
        return static_cast<std::size_t>(std::count_if(deliveries.begin(), deliveries.end(), [](const auto& delivery) {
            return delivery.kind == platform::carbon::kEventHotKeyPressed;
        }));
    }

    testkit::TestEnvironment env;
    Published<std::string> name{""};
    Published<bool> launch{false};
    Lines saved;
    testkit::HostedView form = testkit::HostedView::function([this](ui::ViewContext&) {
        auto field = ui::textField("Desktop 1", testkit::bound(name), ui::TextFieldOptions{"Custom name", true})
                         .onSubmit([this] { saved.push_back(name.get()); })
                         .accessibilityIdentifier("name.1");
        return ui::vstack(ui::HorizontalAlignment::leading, 6,
                          ui::nodes(std::move(field), ui::toggle("Launch at login", testkit::bound(launch))));
    });
    std::unique_ptr<testkit::ConsoleDriver> driver;
};

TEST_P(ConsoleLockedScreenTest, APersonsActsAreRefusedWhileTheSessionsOwnEventsGoOn) {
    const Away& away = GetParam();
    typeAll(away.begin);
    const Lines before = driver->screen();
    for (const auto& act : kActsAtTheScreen) EXPECT_EQ(type(act), Lines{away.refusal}) << act;
    EXPECT_EQ(driver->screen(), before);
    EXPECT_EQ(name.get(), "");
    EXPECT_EQ(saved, Lines{});
    EXPECT_FALSE(launch.get());
    EXPECT_EQ(shortcutsFired(), 0u);
    EXPECT_EQ(env.session.display(1)->currentSpace, 1u);

    // Looking, time, the displays, applications, permissions and sleep go on.
    for (const std::string going : {"screen", "help", "wait 1", "display add 9 -800 0 800 600 \"Projector\" 2",
                                    "app launch com.example.Editor", "grant screen-recording", "sleep", "wake"}) {
        const Lines answer = type(going);
        ASSERT_FALSE(answer.empty()) << going;
        EXPECT_EQ(answer.back(), "ok") << going;
    }
    EXPECT_NE(env.session.display(9), nullptr);
    EXPECT_EQ(env.session.screenTakesInput(), false);

    // Given the screen back, the same acts work.
    for (const auto& line : typeAll(away.end)) EXPECT_EQ(line, "ok");
    EXPECT_EQ(typeAll({"type name.1 \"Home\"", "submit name.1", "set \"Launch at login\" on", "keys ctrl-opt-cmd-w",
                       "switch 2"}),
              (Lines{"@1001.000 texts of window 600000 \"Desktop Names\" now \"Home\" \"Launch at login\"", "ok", "ok",
                     "ok", "ok", "@1001.000 desktop switched on display 1 to \"Desktop 2\"", "ok"}));
    EXPECT_EQ(saved, Lines{"Home"});
    EXPECT_TRUE(launch.get());
    EXPECT_EQ(shortcutsFired(), 1u);
}

// The session itself takes no key: a test's (or any caller's) press reaches neither a global
// shortcut nor the field being edited, and a dead key leaves no accent waiting.
TEST_P(ConsoleLockedScreenTest, TheKeyboardReachesNoShortcutAndNoWindow) {
    const Away& away = GetParam();
    ASSERT_EQ(type("focus name.1"), Lines{"ok"});
    typeAll(away.begin);
    const auto presses = env.session.keyPresses.total();
    env.session.typeKeys(14, flags::kOption, "´");  // Option-E, the acute accent's dead key
    env.session.pressKeys(0, 0, "a");
    env.session.pressKeys(13, flags::kControl | flags::kOption | flags::kCommand);
    env.settle();
    EXPECT_EQ(name.get(), "");
    EXPECT_EQ(shortcutsFired(), 0u);
    EXPECT_EQ(env.session.keyPresses.total(), presses);

    typeAll(away.end);
    env.session.typeKeys(0, 0, "a");  // with no accent left waiting from the lock screen
    env.session.pressKeys(13, flags::kControl | flags::kOption | flags::kCommand);
    env.settle();
    EXPECT_EQ(name.get(), "a");
    EXPECT_EQ(shortcutsFired(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Aways, ConsoleLockedScreenTest, ::testing::ValuesIn(kAways),
                         [](const ::testing::TestParamInfo<Away>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
