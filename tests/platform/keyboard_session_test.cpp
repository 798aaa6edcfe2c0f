/*
 * Tests the simulated keyboard session: exclusive hot key registration, login item state changes
 * and errors, and loading JSON session files that configure hot keys, the keyboard layout and the
 * login item. Each test builds a fresh TestEnvironment. It then drives the platform objects
 * directly or through session.load and checks what they report afterwards.
 */
#include <gtest/gtest.h>

#include "platform/sim/sim_hot_keys.h"
#include "platform/sim/sim_keyboard_layouts.h"
#include "platform/sim/sim_login_items.h"
#include "support/error.h"
#include "testkit/test_environment.h"

namespace tarnwick {
namespace {

using testkit::TestEnvironment;
namespace carbon = platform::carbon;
namespace translate = platform::key_translate;

// Dereferences the current input source without a check, so a layout must be selected first.
// Translates the key with modifier state 0 and dead keys masked, into at most 8 UTF-16 units.
std::u16string translated(platform::KeyboardLayouts& layouts, std::uint16_t keyCode) {
    auto layout = layouts.unicodeKeyLayoutData(*layouts.copyCurrentKeyboardLayoutInputSource());
    std::uint32_t dead = 0;
    std::u16string out;
    layouts.keyTranslate(*layout, keyCode, translate::kActionDisplay, 0, layouts.keyboardType(),
                         translate::kNoDeadKeysMask, dead, 8, out);
    return out;
}

TEST(KeyboardSessionTest, HotKeysAreExclusivePerCombinationWhoeverHoldsThem) {
    TestEnvironment env;
    auto& hotKeys = *env.session.platform().hotKeys;
    const auto target = hotKeys.applicationEventTarget();
    platform::EventHotKeyRef first, second;
    // Both registrations use key 13 with modifiers 0x1900 and differ only in id, so the second
    // fails with kEventHotKeyExistsErr and leaves its ref empty.
    EXPECT_EQ(hotKeys.registerEventHotKey(13, 0x1900, {1, 1}, target, carbon::kEventHotKeyExclusive, first), 0);
    EXPECT_EQ(hotKeys.registerEventHotKey(13, 0x1900, {1, 2}, target, carbon::kEventHotKeyExclusive, second),
              carbon::kEventHotKeyExistsErr);
    EXPECT_FALSE(second);
    // While this application holds the combination, another application cannot take it either.
    EXPECT_FALSE(env.session.registerHotKeyInOtherApplication(13, 0x1900));
    EXPECT_EQ(hotKeys.unregisterEventHotKey(first), 0);
    // A ref that was already unregistered is reported as invalid rather than ignored.
    EXPECT_EQ(hotKeys.unregisterEventHotKey(first), carbon::kEventHotKeyInvalidErr);
    EXPECT_TRUE(env.session.registerHotKeyInOtherApplication(13, 0x1900));
}

TEST(KeyboardSessionTest, TheLoginItemChangesStateOrFailsWithTheSessionsMessage) {
    TestEnvironment env;
    auto& service = *env.session.platform().loginItem;
    auto& login = env.session.loginItem();
    EXPECT_EQ(service.status(), platform::LoginItemStatus::notRegistered);
    service.registerApp();
    EXPECT_EQ(service.status(), platform::LoginItemStatus::enabled);
    service.unregisterApp();
    // With approval required, registering moves to requiresApproval instead of enabled.
    login.approvalRequired = true;
    service.registerApp();
    EXPECT_EQ(service.status(), platform::LoginItemStatus::requiresApproval);

    // Setting unregisterError makes unregisterApp throw a SystemError carrying that text in the
    // login item domain, and the status stays as it was.
    login.unregisterError = "Operation not permitted";
    try {
        service.unregisterApp();
        FAIL();
    } catch (const SystemError& e) {
        EXPECT_STREQ(e.what(), "Operation not permitted");
        EXPECT_EQ(e.domain(), sim::kLoginItemErrorDomain);
    }
    EXPECT_EQ(service.status(), platform::LoginItemStatus::requiresApproval);
    service.openSystemSettingsLoginItems();
    EXPECT_EQ(login.settingsOpenings, 1);
}

TEST(KeyboardSessionTest, SessionFilesSetHotKeysLayoutsAndTheLoginItem) {
    TestEnvironment env;
    // Status 2 loads as requiresApproval, and registerError makes the next registerApp throw. The
    // "Launcher" entry becomes a registration owned by another application.
    env.session.load(R"({
      "hotKeys": {"symbolic": [{"kHISymbolicHotKeyEnabled": true, "kHISymbolicHotKeyCode": 13,
                                "kHISymbolicHotKeyModifiers": 6400}],
                  "otherApplications": [{"keyCode": 14, "modifiers": 256, "application": "Launcher"}],
                  "installHandlerStatus": -108},
      "keyboard": {"layout": "com.apple.keylayout.French", "type": 43},
      "loginItem": {"status": 2, "registerError": "The operation couldn't be completed."}
    })");
    auto& hotKeys = env.session.hotKeys();
    std::optional<Value> symbolic;
    EXPECT_EQ(hotKeys.copySymbolicHotKeys(symbolic), 0);
    EXPECT_EQ(symbolic->asArray()->size(), 1u);
    ASSERT_EQ(hotKeys.registrations().size(), 1u);
    EXPECT_EQ(hotKeys.registrations()[0].owner, "Launcher");
    EXPECT_EQ(hotKeys.installHandlerStatus, -108);
    auto& layouts = *env.session.platform().keyboardLayouts;
    EXPECT_EQ(layouts.keyboardType(), 43u);
    // The test expects key code 13 under the loaded layout to produce "z".
    EXPECT_EQ(translated(layouts, 13), u"z");
    EXPECT_EQ(env.session.loginItem().state, platform::LoginItemStatus::requiresApproval);
    EXPECT_THROW(env.session.platform().loginItem->registerApp(), SystemError);

    // This load names only some keys. A null layout clears the current input source, and
    // symbolicStatus makes copySymbolicHotKeys return that status and reset its output.
    env.session.load(R"({"keyboard": {"layout": null}, "hotKeys": {"symbolicStatus": -50}})");
    EXPECT_FALSE(layouts.copyCurrentKeyboardLayoutInputSource());
    EXPECT_EQ(hotKeys.copySymbolicHotKeys(symbolic), -50);
    EXPECT_FALSE(symbolic);

    try {
        // Any loginItem.status outside 0 to 3 is rejected with a message naming the field and the
        // bad value.
        env.session.load(R"({"loginItem": {"status": 4}})");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The session file is not valid: loginItem.status must be 0, 1, 2 or 3, not 4.");
    }
    EXPECT_THROW(env.session.load(R"({"keyboard": {"layout": "Dvorak"}})"), Error);
    // An unknown layout name is refused whether it comes from a session file or a direct
    // selection.
    EXPECT_FALSE(env.session.selectKeyboardLayout("Dvorak"));
    // The Launcher registration from the first load still holds key 14 with modifiers 256.
    EXPECT_THROW(env.session.load(R"({"hotKeys": {"otherApplications": [{"keyCode": 14, "modifiers": 256}]}})"),
                 Error);  // already taken
}

}  // namespace
}  // namespace tarnwick
