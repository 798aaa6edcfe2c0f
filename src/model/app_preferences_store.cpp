/*
 * Maps AppPreferences to and from user defaults, with one stored object per key. Reading goes
 * through Reader, which uses the matching field of a default-constructed AppPreferences whenever a
 * key is missing or holds the wrong kind of value, so value() always returns a complete,
 * normalized value; the banner scale is read through BannerPreferences instead. Saving builds the
 * stored form of the new value, and of the value it replaces when one is given, then writes only
 * the keys that differ from both that value and what the defaults already hold.
 * unreadableWarning() turns the defaults' report of an unreadable file into a sentence for the
 * user.
 */
#include "model/app_preferences_store.h"

#include <string>

#include "model/banner_preferences.h"
#include "platform/platform.h"
#include "support/text.h"

namespace tarnwick {

namespace {

namespace key {
// These strings are the stored names: renaming one makes value() miss what is already saved under
// the old name and fall back to the default.
constexpr const char* labelsEnabled = "labelsEnabled";
constexpr const char* missionControlApplicationsEnabled = "missionControlApplicationsEnabled";
constexpr const char* bannersEnabled = "bannersEnabled";
constexpr const char* missionControlBannerEnabled = "missionControlBannerEnabled";
constexpr const char* missionControlBannerOnAllMonitors = "missionControlBannerOnAllMonitors";
// The field is paused, but its stored key is "overlaysPaused". Both value() and persistedForm() go
// through this constant, so they stay in step.
constexpr const char* paused = "overlaysPaused";
constexpr const char* hoverPreviewEnabled = "hoverPreviewEnabled";
constexpr const char* applicationIconSize = "applicationIconSize";
constexpr const char* overviewIconSize = "overviewIconSize";
constexpr const char* missionControlIconSize = "missionControlIconSize";
constexpr const char* missionControlApplicationPosition = "missionControlApplicationPosition";
constexpr const char* bannerDuration = "bannerDuration";
constexpr const char* bannerShowsApplications = "bannerShowsApplications";
constexpr const char* bannerPosition = "bannerPosition";
constexpr const char* glassStyle = "bannerGlassStyle";
constexpr const char* tintEnabled = "bannerTintEnabled";
constexpr const char* tint = "bannerTintRGB";
}  // namespace key

// Typed lookups over the defaults, each with a fallback. A key that is present but whose object
// does not convert to the asked type yields the fallback, just as a missing key does.
class Reader {
public:
    // Only a reference is kept, which works because a Reader lives only inside value(), while the
    // defaults it reads outlive the store.
    explicit Reader(platform::UserDefaults& defaults) : defaults_(defaults) {}

    bool boolean(const char* name, bool fallback) const {
        auto stored = defaults_.object(name);
        if (!stored) return fallback;
        return stored->toBool().value_or(fallback);
    }

    double number(const char* name, double fallback) const {
        auto stored = defaults_.object(name);
        if (!stored) return fallback;
        return stored->toDouble().value_or(fallback);
    }

    // An unrecognised or missing string gives the fallback case.
    template <typename E>
    E choice(const char* name, E fallback) const {
        return fromRawValue<E>(defaults_.string(name).value_or(std::string())).value_or(fallback);
    }

    // The tint is stored as a three-element array in red, green, blue order, as persistedForm()
    // writes it. Any other length, or any element that is not a number, replaces the whole tint
    // with GlassTint::defaultColor rather than a single channel: [0.2, "x", 0.4] reads as the
    // default colour.
    GlassTint tint() const {
        auto stored = defaults_.array(key::tint);
        if (!stored || stored->size() != 3) return GlassTint::defaultColor;
        auto red = (*stored)[0].toDouble();
        auto green = (*stored)[1].toDouble();
        auto blue = (*stored)[2].toDouble();
        if (!red || !green || !blue) return GlassTint::defaultColor;
        return GlassTint{*red, *green, *blue};
    }

private:
    platform::UserDefaults& defaults_;
};

// The form in which a value is stored: one object per key.
Dictionary persistedForm(const AppPreferences& p) {
    // Every key that value() reads is written here. save() depends on the stored forms of the new
    // and replaced values having the same keys, because it looks each name up in the previous form
    // with at(), which throws for a missing key.
    Dictionary form;
    form[key::labelsEnabled] = p.labelsEnabled;
    form[key::missionControlApplicationsEnabled] = p.missionControlApplicationsEnabled;
    form[key::bannersEnabled] = p.bannersEnabled;
    form[key::missionControlBannerEnabled] = p.missionControlBannerEnabled;
    form[key::missionControlBannerOnAllMonitors] = p.missionControlBannerOnAllMonitors;
    form[key::paused] = p.paused;
    form[key::hoverPreviewEnabled] = p.hoverPreviewEnabled;
    form[key::applicationIconSize] = p.applicationIconSize;
    form[key::overviewIconSize] = p.overviewIconSize;
    form[key::missionControlIconSize] = p.missionControlIconSize;
    // Enumerations are stored as their raw strings, which value() turns back into cases with
    // Reader::choice().
    form[key::missionControlApplicationPosition] = rawValue(p.missionControlApplicationPosition);
    // The scale's key belongs to BannerPreferences, and value() reads it back through that type,
    // so both directions use the same key.
    form[BannerPreferences::scaleKey] = p.bannerScale;
    form[key::bannerDuration] = p.bannerDuration;
    form[key::bannerShowsApplications] = p.bannerShowsApplications;
    form[key::bannerPosition] = rawValue(p.bannerPosition);
    form[key::glassStyle] = rawValue(p.glassStyle);
    form[key::tintEnabled] = p.tintEnabled;
    form[key::tint] = Array{p.tint.red, p.tint.green, p.tint.blue};
    return form;
}

}  // namespace

// Uses the platform's user defaults. The store keeps only a pointer, so the defaults given to
// either constructor must outlive it.
AppPreferencesStore::AppPreferencesStore() : AppPreferencesStore(*platform::current().userDefaults) {}

AppPreferencesStore::AppPreferencesStore(platform::UserDefaults& defaults) : defaults_(&defaults) {}

AppPreferences AppPreferencesStore::value() const {
    // Each field of this default-constructed value is the fallback for its key, so an empty store
    // reads as the defaults.
    const AppPreferences fallback;
    const Reader read(*defaults_);
    AppPreferences p;
    p.labelsEnabled = read.boolean(key::labelsEnabled, fallback.labelsEnabled);
    p.missionControlApplicationsEnabled =
        read.boolean(key::missionControlApplicationsEnabled, fallback.missionControlApplicationsEnabled);
    p.bannersEnabled = read.boolean(key::bannersEnabled, fallback.bannersEnabled);
    p.missionControlBannerEnabled = read.boolean(key::missionControlBannerEnabled, fallback.missionControlBannerEnabled);
    p.missionControlBannerOnAllMonitors =
        read.boolean(key::missionControlBannerOnAllMonitors, fallback.missionControlBannerOnAllMonitors);
    p.paused = read.boolean(key::paused, fallback.paused);
    p.hoverPreviewEnabled = read.boolean(key::hoverPreviewEnabled, fallback.hoverPreviewEnabled);
    p.applicationIconSize = read.number(key::applicationIconSize, fallback.applicationIconSize);
    p.overviewIconSize = read.number(key::overviewIconSize, fallback.overviewIconSize);
    p.missionControlIconSize = read.number(key::missionControlIconSize, fallback.missionControlIconSize);
    p.missionControlApplicationPosition =
        read.choice(key::missionControlApplicationPosition, fallback.missionControlApplicationPosition);
    // Read through BannerPreferences rather than Reader, under BannerPreferences::scaleKey, the
    // same key persistedForm() writes.
    p.bannerScale = BannerPreferences(*defaults_).scale();
    p.bannerDuration = read.number(key::bannerDuration, fallback.bannerDuration);
    p.bannerShowsApplications = read.boolean(key::bannerShowsApplications, fallback.bannerShowsApplications);
    p.bannerPosition = read.choice(key::bannerPosition, fallback.bannerPosition);
    p.glassStyle = read.choice(key::glassStyle, fallback.glassStyle);
    p.tintEnabled = read.boolean(key::tintEnabled, fallback.tintEnabled);
    // A missing or malformed tint becomes GlassTint::defaultColor, not fallback.tint.
    p.tint = read.tint();
    // save() normalizes before persisting as well, so values read and values written go through
    // the same normalization.
    return p.normalized();
}

std::optional<std::string> AppPreferencesStore::unreadableWarning() const {
    // When the defaults report nothing unreadable, there is no warning.
    const auto unreadable = defaults_->unreadable();
    if (!unreadable) return std::nullopt;
    // The reason quotes the file's own keys and text: shown with their control characters escaped.
    return "The preferences file \u201C" + unreadable->file.string() + "\u201D could not be read: " +
           text::withControlsEscaped(unreadable->reason) +
           ". Changes to the settings are kept only until Tarnwick quits, and the file is left as it is.";
}

// A key is written only when it differs from the replaced value and from what is stored. For
// example, if bannersEnabled is true in both the replaced and the new value while the defaults
// hold false, nothing is written and false stays. With no replaced value, only the comparison with
// what is stored applies.
void AppPreferencesStore::save(const AppPreferences& newValue, const std::optional<AppPreferences>& replacing) {
    const Dictionary next = persistedForm(newValue.normalized());
    std::optional<Dictionary> previous;
    if (replacing) previous = persistedForm(replacing->normalized());

    for (const auto& [name, object] : next) {
        // Both forms come from persistedForm(), so at() finds every name.
        if (previous && isEqualObject(previous->at(name), object)) continue;
        // A value that is already stored and equal is not set again.
        if (auto stored = defaults_->object(name); stored && isEqualObject(*stored, object)) continue;
        defaults_->set(name, object);
    }
}

}  // namespace tarnwick
