// A person at a locked screen, or while another user's session is in front, through the built
// program: the Desktop Names window takes no typed name (no names file is written), the status
// item takes no click, the overview's shortcut opens nothing and `switch` leaves the desktop,
// while time and a display plugged in meanwhile go on. Once the screen is back, the same acts
// name the desktop, open the overview and the menu, and switch.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/console_process.h"
#include "testkit/temp_folder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const fs::path kDefaultSession = fs::path(TARNWICK_SOURCE_DIR) / "sessions/default.json";
// Desktop 2 of the built-in display in the default session.
const std::string kDesktop2 = "6F1C2B9E-0D4A-4C8E-9B3F-2A7D5E1C8B40";

struct Away {
    std::string begin;
    std::string end;
    std::string refusal;
};

TEST(LockedScreenRoadTest, NothingAPersonDoesAtTheScreenCountsUntilItIsBack) {
    testkit::TempFolder home;
    const fs::path names = home.path() / "Library/Application Support/Tarnwick/names.json";
    testkit::ConsoleProcess app({home.path(), kDefaultSession, {}, {}, true});
    ASSERT_EQ(app.ready().back(), "ready");
    for (const std::string command : {"click status-item", "wait 1", "menu \"Desktop Names\""})
        ASSERT_EQ(app.send(command).back(), "ok") << command;
    const std::string field = "name." + kDesktop2;
    const Lines acts{"type " + field + " \"Home\"", "submit " + field, "click status-item", "keys ctrl-opt-cmd-w",
                     "switch 2"};
    const std::string nothing = ": nothing at the screen takes a click or a key until ";
    const std::vector<Away> aways{
        {"lock", "unlock", "error: The screen is locked" + nothing + "unlock."},
        {"user away", "user back", "error: Another user's session is in front" + nothing + "user back."},
    };
    int display = 2;
    for (const auto& away : aways) {
        EXPECT_EQ(app.send(away.begin).back(), "ok");
        for (const auto& act : acts) EXPECT_EQ(app.send(act), Lines{away.refusal}) << away.begin << ": " << act;
        EXPECT_EQ(app.send("wait 3").back(), "ok");
        const std::string added = "display add " + std::to_string(++display) + " -800 0 800 600 \"Projector\" 1";
        EXPECT_TRUE(testkit::printed(app.send(added), "display added")) << away.begin;
        const Lines screen = app.send("screen");
        EXPECT_TRUE(testkit::printed(screen, "current \"Desktop 1\"")) << away.begin;
        EXPECT_FALSE(testkit::printed(screen, "\"Workstation Overview\" at")) << away.begin;
        EXPECT_FALSE(testkit::printed(screen, "menu \"\"")) << away.begin;
        EXPECT_FALSE(fs::exists(names)) << away.begin;
        EXPECT_EQ(app.send(away.end).back(), "ok");
    }

    EXPECT_EQ(app.send("type " + field + " \"Home\"").back(), "ok");
    EXPECT_EQ(app.send("submit " + field).back(), "ok");
    EXPECT_NE(testkit::fileText(names).find("\"Home\""), std::string::npos);
    EXPECT_TRUE(testkit::printed(app.send("keys ctrl-opt-cmd-w"), "shown window 600001 \"Workstation Overview\""));
    EXPECT_EQ(app.send("keys escape").back(), "ok");
    EXPECT_EQ(app.send("click status-item").back(), "ok");
    EXPECT_TRUE(testkit::printed(app.send("wait 1"), "menu opened"));
    EXPECT_EQ(app.send("keys escape").back(), "ok");
    EXPECT_TRUE(testkit::printed(app.send("switch 2"), "desktop switched on display 1 to \"Desktop 2\""));
    app.send("quit");
    EXPECT_EQ(app.finish(), 0);
}

}  // namespace
}  // namespace tarnwick
