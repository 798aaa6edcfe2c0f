// Reads the session file's keyboard sections: "hotKeys", "keyboard" and "loginItem".

#include <string>

#include "platform/sim/sim_hot_keys.h"
#include "platform/sim/sim_keyboard_layouts.h"
#include "platform/sim/sim_login_items.h"
#include "platform/sim/session_file_reading.h"
#include "platform/sim/simulated_session.h"
#include "support/error.h"

namespace tarnwick::sim {

using namespace session_file;

// Each of the three sections is optional, and inside one any key left out keeps the value the
// session already holds. A key that is present is read with the typed readers, which throw Invalid
// naming the dotted place, so a bad value stops the load partway through, with the fields assigned
// before it already set.
void SimulatedSession::loadKeyboardSections(const Dictionary& root) {
    if (auto section = member(root, "hotKeys")) {
        const Dictionary& hot = object(*section, "\"hotKeys\"");
        if (auto v = member(hot, "symbolic")) hotKeys_->symbolicHotKeys = *v;
        if (auto v = member(hot, "symbolicStatus")) hotKeys_->symbolicHotKeysStatus = status(*v, "hotKeys.symbolicStatus");
        if (auto v = member(hot, "installHandlerStatus"))
            hotKeys_->installHandlerStatus = status(*v, "hotKeys.installHandlerStatus");
        if (auto v = member(hot, "registerStatus")) hotKeys_->registerStatus = status(*v, "hotKeys.registerStatus");
        // Entries are registered in array order, and each failure names its index, as in
        // hotKeys.otherApplications[2].keyCode.
        if (auto v = member(hot, "otherApplications")) {
            if (!v->asArray()) fail("hotKeys.otherApplications", "must be an array");
            for (size_t i = 0; i < v->asArray()->size(); ++i) {
                const std::string where = "hotKeys.otherApplications[" + std::to_string(i) + "]";
                const Dictionary& entry = object((*v->asArray())[i], where);
                auto keyCode = member(entry, "keyCode");
                auto modifiers = member(entry, "modifiers");
                // Both numbers are required, while "application" is optional and only names who
                // holds the combination, falling back to "another application".
                if (!keyCode || !modifiers) fail(where, "needs \"keyCode\" and \"modifiers\"");
                std::string application = "another application";
                if (auto name = member(entry, "application")) application = text(*name, where + ".application");
                // A false result from registerForOtherApplication is taken to mean the combination
                // is held already, and the load fails at this entry rather than at the earlier
                // one.
                if (!hotKeys_->registerForOtherApplication(unsigned32(*keyCode, where + ".keyCode"),
                                                           unsigned32(*modifiers, where + ".modifiers"), application))
                    fail(where, "takes a combination that is already taken");
            }
        }
    }
    if (auto section = member(root, "keyboard")) {
        const Dictionary& keyboard = object(*section, "\"keyboard\"");
        if (auto v = member(keyboard, "layout")) {
            // Null clears the current layout instead of failing as "must be a string". A string is
            // first looked up with layout(), so an id it does not know is never made current.
            if (v->isNull()) {
                keyboardLayouts_->current.clear();
            } else {
                std::string id = text(*v, "keyboard.layout");
                if (!keyboardLayouts_->layout(id)) fail("keyboard.layout", "names no known keyboard layout");
                keyboardLayouts_->current = std::move(id);
            }
        }
        if (auto v = member(keyboard, "layoutData")) keyboardLayouts_->layoutDataAvailable = boolean(*v, "keyboard.layoutData");
        if (auto v = member(keyboard, "translateStatus"))
            keyboardLayouts_->translateStatus = status(*v, "keyboard.translateStatus");
        if (auto v = member(keyboard, "type")) keyboardLayouts_->type = unsigned32(*v, "keyboard.type");
    }
    if (auto section = member(root, "loginItem")) {
        const Dictionary& login = object(*section, "\"loginItem\"");
        if (auto v = member(login, "status")) {
            // Checked by hand rather than with integer(), because only 0 to 3 may reach the cast
            // to LoginItemStatus below. A value such as 7 or -1, or one that is not a number,
            // fails with the number as written.
            auto n = v->toInt32();
            if (!v->isNumber() || !n || *n < 0 || *n > 3)
                fail("loginItem.status", "must be 0, 1, 2 or 3" + notAsWritten(*v));
            loginItem_->state = static_cast<platform::LoginItemStatus>(*n);
        }
        if (auto v = member(login, "approvalRequired")) loginItem_->approvalRequired = boolean(*v, "loginItem.approvalRequired");
        // Both error texts are taken as written, with no check of their content.
        if (auto v = member(login, "registerError")) loginItem_->registerError = text(*v, "loginItem.registerError");
        if (auto v = member(login, "unregisterError")) loginItem_->unregisterError = text(*v, "loginItem.unregisterError");
    }
}

}  // namespace tarnwick::sim
