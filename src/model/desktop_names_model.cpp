/*
 * Holds the state the desktop-names window shows: the monitors with their desktops read from the
 * private spaces snapshot, the name drafts, the display aliases and the current error message.
 * Desktop names are kept by a DesktopNameStore on names.json, and display aliases by a
 * DisplayNameStore. refresh() rebuilds the catalog when a space or the screens change, or when
 * asked after its interval has passed. rename() and saveAtEndOfRun() send writes through
 * publishSave(), which turns the store's outcome into saveError_, errorMessage and namesSaved.
 * Posted and observed callbacks first check a weak lifetime token, so they do nothing once the
 * model is gone.
 */
#include "model/desktop_names_model.h"

#include <limits>

#include "model/desktop_catalog.h"
#include "model/desktop_catalog_unavailable.h"
#include "model/private_spaces.h"
#include "platform/platform.h"
#include "support/files.h"
#include "support/run_loop.h"
#include "support/uuid.h"

namespace tarnwick {

namespace {

// Shown when rename() gets a UUID that is absent from the list currently shown.
constexpr const char* kDesktopGone = "This desktop is no longer available. Refresh the list.";
// This prefix and the next are followed by the store's error text, hence the trailing space.
constexpr const char* kCouldNotSave = "Could not save this name. ";
constexpr const char* kSavedAmiss = "This name was saved. ";
// Why a name the names file cannot hold was not saved, as the end of the run says it.
constexpr const char* kUnwritableText = "Its text is not valid UTF-8, which the names file cannot hold.";

// The screens as the system sees them, in screen order. A screen without a display id, or whose
// display yields no UUID, is left out.
std::vector<MonitorDescriptor> describeScreens() {
    // The display id comes from the screen's "NSScreenNumber" entry. The UUID and the bounds are
    // then looked up by that id.
    auto& displays = *platform::current().displays;
    std::vector<MonitorDescriptor> descriptors;
    for (const auto& screen : displays.screens()) {
        auto number = screen.deviceDescription.find("NSScreenNumber");
        if (number == screen.deviceDescription.end()) continue;
        auto displayID = number->second.toUInt32();
        if (!displayID) continue;
        auto uuid = displays.uuidString(*displayID);
        if (!uuid) continue;
        descriptors.push_back(MonitorDescriptor{*uuid, screen.localizedName, displays.bounds(*displayID)});
    }
    return descriptors;
}

// The store creates the missing folders on its first save.
std::filesystem::path namesFile() { return platform::applicationSupportFolder() / "Tarnwick" / "names.json"; }

}  // namespace

// A null store gets a default DisplayNameStore. nextRefresh_ starts at minus infinity, so the
// first refresh that is not forced is never skipped.
DesktopNamesModel::DesktopNamesModel(std::unique_ptr<DisplayNameStore> displayNameStore)
    : displayNameStore_(displayNameStore ? std::move(displayNameStore)
                                         : std::make_unique<DisplayNameStore>()),
      nextRefresh_(-std::numeric_limits<double>::infinity()) {
    displayAliases.set(displayNameStore_->aliases());
    store_ = std::make_unique<DesktopNameStore>(namesFile());
    // The store's constructor never throws: an unreadable file leaves it empty, so the drafts
    // start empty.
    drafts.set(store_->names());
    refresh(true);

    // Each notification triggers a forced refresh, which ignores the interval, but only while the
    // lifetime token is still live.
    auto weak = lifetime_.weak();
    auto onChange = [this, weak](const platform::Notification&) {
        if (weak) refresh(true);
    };
    auto& p = platform::current();
    observers_.push_back(p.workspaceNotificationCenter->addObserver(platform::notification_names::kActiveSpaceDidChange, onChange));
    observers_.push_back(p.notificationCenter->addObserver(platform::notification_names::kScreenParametersDidChange, onChange));
}

DesktopNamesModel::~DesktopNamesModel() = default;

// catalogChanged is posted to the main run loop, so it runs after the current refresh returns. It
// is skipped if the model is gone or no handler is set.
void DesktopNamesModel::queueCatalogChanged() {
    auto weak = lifetime_.weak();
    RunLoop::main().post([this, weak] {
        if (weak && catalogChanged) catalogChanged();
    });
}

void DesktopNamesModel::refresh(bool force) {
    const double now = systemUptime();
    // A refresh that is not forced and comes before nextRefresh_ is skipped. For example, a
    // refresh at uptime 100 skips unforced ones until 100 + kRefreshInterval.
    if (!force && now < nextRefresh_) return;
    // This is set before the snapshot is tried, so a failing snapshot also waits out the interval.
    nextRefresh_ = now + kRefreshInterval;

    std::optional<std::vector<DesktopMonitor>> parsed;
    std::string failure;
    try {
        auto descriptors = describeScreens();
        Value snapshot = PrivateSpaces::snapshot();
        const Value* raw = snapshot.find("rawManagedDisplays");
        // rawManagedDisplays must be an array whose every element is a dictionary. Anything else
        // is reported as not available before DesktopCatalog::parse sees it.
        bool wellFormed = raw && raw->asArray();
        if (wellFormed)
            for (const auto& display : *raw->asArray()) wellFormed = wellFormed && display.asDictionary();
        if (!wellFormed) throw DesktopCatalog::Unavailable(DesktopCatalog::kNotAvailable);
        parsed = DesktopCatalog::parse(*raw->asArray(), descriptors);
    } catch (const Error& error) {
        failure = error.what();
    }

    if (parsed) {
        // An unchanged catalog is neither set again nor announced.
        if (monitors.get() != *parsed) {
            monitors.set(std::move(*parsed));
            queueCatalogChanged();
        }
        // A load error of the names file takes precedence over the last save error.
        std::optional<std::string> message = store_->loadError() ? std::optional<std::string>(kNamesUnreadable) : saveError_;
        errorMessage.setIfChanged(std::move(message));
    } else {
        // With no catalog, the list is emptied, so every rename() reports kDesktopGone until a
        // refresh succeeds.
        if (!monitors.get().empty()) {
            monitors.set({});
            queueCatalogChanged();
        }
        errorMessage.setIfChanged(failure);
    }
}

// Unlike refresh(), this announces the catalog even when nothing changed.
void DesktopNamesModel::refreshForUser() {
    refresh(true);
    queueCatalogChanged();
}

// The UUID is compared with the listed ids exactly as given. The draft is updated before the save,
// so the field keeps the typed text even when the save fails.
bool DesktopNamesModel::rename(const std::string& name, const std::string& uuid) {
    bool listed = false;
    for (const auto& monitor : monitors.get())
        for (const auto& desktop : monitor.desktops) listed = listed || desktop.id == uuid;
    if (!listed) {
        saveError_ = kDesktopGone;
        errorMessage.set(saveError_);
        return false;
    }

    auto updatedDrafts = drafts.get();
    updatedDrafts[uuid] = name;
    drafts.set(std::move(updatedDrafts));

    // Returns true when the save succeeded, and also when the file was written amiss.
    const auto failure = publishSave([&] { store_->set(name, uuid); }, true);
    return !failure.has_value();
}

std::optional<std::string> DesktopNamesModel::publishSave(const std::function<void()>& write, bool tellNamesChanged) {
    // Compared after the write to decide whether anything new reached the file.
    const auto before = store_->names();
    try {
        write();
    } catch (const files::WrittenAmiss& written) {
        // Saved, and the store holds what the file does: said as saved, with where things are.
        saveError_ = std::string(kSavedAmiss) + written.what();
        errorMessage.set(saveError_);
        namesSaved.emit({true, saveError_});
        if (tellNamesChanged && namesChanged) namesChanged();
        return std::nullopt;
    } catch (const std::exception& error) {
        saveError_ = std::string(kCouldNotSave) + error.what();
        errorMessage.set(saveError_);
        namesSaved.emit({false, saveError_});
        return error.what();
    }
    saveError_.reset();
    errorMessage.set(std::nullopt);
    // Setting the name already stored, for example, clears the error but emits no namesSaved.
    if (store_->names() == before) return std::nullopt;  // nothing new went to the file
    namesSaved.emit({true, std::nullopt});
    if (tellNamesChanged && namesChanged) namesChanged();
    return std::nullopt;
}

// With a load error, nothing is written and every pending change is reported with the file's
// reason. Otherwise the pending changes are tried once, and any failure text becomes the reason. A
// pending removal is reported with the name the file still holds; one for a desktop the file does
// not name is not reported.
std::vector<DesktopNamesModel::UnsavedName> DesktopNamesModel::saveAtEndOfRun() {
    std::string reason;
    if (store_->loadError()) {
        const std::string& why = store_->loadReason();
        reason = "The file was left as it is, since it could not be read" + (why.empty() ? "" : ": " + why) + ".";
    } else if (!store_->pending().empty()) {
        reason = publishSave([&] { store_->savePending(); }, false).value_or("");
    }
    std::vector<UnsavedName> unsaved;
    const auto saved = store_->names();
    for (const auto& [uuid, name] : store_->pending()) {
        if (!name.empty()) {
            unsaved.push_back({desktopTitle(uuid), name, false, reason});
        } else if (auto kept = saved.find(uuid); kept != saved.end()) {
            unsaved.push_back({desktopTitle(uuid), kept->second, true, reason});
        }
    }
    // The field shows such a name, and the file keeps what it held before: said, not written.
    for (const auto& [uuid, name] : store_->unwritable())
        unsaved.push_back({desktopTitle(uuid), name, false, kUnwritableText});
    return unsaved;
}

// The store's keys are canonical, so listed ids are made canonical before comparing. A desktop
// that is no longer listed is titled by its UUID.
std::string DesktopNamesModel::desktopTitle(const std::string& uuid) const {
    for (const auto& monitor : monitors.get())
        for (const auto& desktop : monitor.desktops)
            if (uuid::canonical(desktop.id) == uuid) return desktop.nativeTitle;
    return uuid;
}

std::string DesktopNamesModel::displayName(const DesktopMonitor& monitor) const {
    // An empty alias counts as no alias.
    if (auto alias = displayAlias(monitor.id); alias && !alias->empty()) return *alias;
    return monitor.name;
}

std::optional<std::string> DesktopNamesModel::displayAlias(const std::string& id) const {
    auto canonical = uuid::canonical(id);
    if (!canonical) return std::nullopt;
    auto it = displayAliases->find(*canonical);
    if (it == displayAliases->end()) return std::nullopt;
    return it->second;
}

// An unsaved draft comes before the saved alias; an id that is not a UUID gives empty text.
std::string DesktopNamesModel::displayNameDraft(const std::string& id) const {
    auto canonical = uuid::canonical(id);
    if (!canonical) return {};
    if (auto it = displayNameDrafts->find(*canonical); it != displayNameDrafts->end()) return it->second;
    if (auto it = displayAliases->find(*canonical); it != displayAliases->end()) return it->second;
    return {};
}

void DesktopNamesModel::editDisplayName(const std::string& text, const std::string& id) {
    // Only the drafts are republished here; the aliases change when a draft is committed.
    displayNameStore_->edit(text, id);
    displayNameDrafts.set(displayNameStore_->pendingDrafts());
}

void DesktopNamesModel::commitDisplayName(const std::string& id) {
    displayNameStore_->commitDraft(id);
    publishDisplayNames();
}

void DesktopNamesModel::commitDisplayNames() {
    displayNameStore_->commitDrafts();
    publishDisplayNames();
}

void DesktopNamesModel::publishDisplayNames() {
    // setIfChanged notifies observers only when a value actually differs.
    displayAliases.setIfChanged(displayNameStore_->aliases());
    displayNameDrafts.setIfChanged(displayNameStore_->pendingDrafts());
}

}  // namespace tarnwick
