/*
 * Checks the stored preferences through an in-memory user-defaults domain: reading a domain turns
 * missing, mistyped, non-finite or out-of-range values into defaults or clamped values, and saving
 * writes only what differs. Most read cases build a domain holding a single key and read it
 * through AppPreferencesStore. File-backed domains show what the warning for an unreadable file
 * says and that numbers no double holds stay in the file as written. The last tests cover the
 * banner scale setter, feature selection, the suspended state and the enums' raw values.
 */
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "model/app_preferences_store.h"
#include "model/banner_preferences.h"
#include "platform/sim/memory_user_defaults.h"
#include "testkit/temp_folder.h"

namespace tarnwick {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every key but the given one is absent, so any field the case does not name reads as its default,
// and a field that reads as its default shows the stored value was refused.
AppPreferences readWith(const char* key, Value stored) {
    sim::MemoryUserDefaults defaults;
    defaults.replaceAll({{key, std::move(stored)}});
    return AppPreferencesStore(defaults).value();
}

TEST(AppPreferencesStoreTest, EmptyDomainReadsAsDefaultsAndSavesEveryKeyInItsStoredForm) {
    sim::MemoryUserDefaults defaults;
    AppPreferencesStore store(defaults);
    EXPECT_EQ(store.value(), AppPreferences{});

    // With no snapshot, all 18 keys of the expected dictionary are written, booleans as booleans
    // and sizes and durations as doubles.
    store.save(AppPreferences{});
    const Dictionary expected{
        {"labelsEnabled", true}, {"missionControlApplicationsEnabled", false}, {"bannersEnabled", true},
        {"missionControlBannerEnabled", false}, {"missionControlBannerOnAllMonitors", false},
        {"overlaysPaused", false}, {"hoverPreviewEnabled", true}, {"applicationIconSize", 16.0},
        {"overviewIconSize", 16.0}, {"missionControlIconSize", 16.0},
        {"missionControlApplicationPosition", "center"}, {"spaceBannerScale", 1.0}, {"bannerDuration", 2.0},
        {"bannerShowsApplications", true}, {"bannerPosition", "bottom"}, {"bannerGlassStyle", "regular"},
        {"bannerTintEnabled", false}, {"bannerTintRGB", Array{0.35, 0.55, 1.0}}};
    EXPECT_EQ(defaults.snapshot(), expected);  // strict: booleans stay booleans, sizes floating
}

TEST(AppPreferencesStoreTest, HostileStoredNumbersGiveDefaultsOrClampedValues) {
    // Each case names the stored key, the field it lands in (spaceBannerScale lands in
    // bannerScale) as a pointer to member, and the value expected there.
    struct Case { const char* key; Value stored; double AppPreferences::*field; double expected; };
    // A finite number out of range is clamped (8 gives 12, 100 gives 40, 0.1 gives 0.5, 3 gives
    // 2.0), while NaN, an infinity, a string or an array gives the field's default.
    const Case cases[] = {
        {"applicationIconSize", 8, &AppPreferences::applicationIconSize, 12},
        {"applicationIconSize", 100, &AppPreferences::applicationIconSize, 40},
        {"applicationIconSize", "20", &AppPreferences::applicationIconSize, 16},
        {"overviewIconSize", kNaN, &AppPreferences::overviewIconSize, 16},
        {"missionControlIconSize", -kInf, &AppPreferences::missionControlIconSize, 16},
        {"missionControlIconSize", true, &AppPreferences::missionControlIconSize, 12},  // a bool reads as 1
        {"missionControlIconSize", Array{20}, &AppPreferences::missionControlIconSize, 16},
        {"bannerDuration", 0.1, &AppPreferences::bannerDuration, 0.5},
        {"bannerDuration", 10, &AppPreferences::bannerDuration, 6.0},
        {"bannerDuration", kInf, &AppPreferences::bannerDuration, 2.0},
        {"spaceBannerScale", 3, &AppPreferences::bannerScale, 2.0},
        {"spaceBannerScale", 0.5, &AppPreferences::bannerScale, 0.75},
        {"spaceBannerScale", "1.5", &AppPreferences::bannerScale, 1.0},
        {"spaceBannerScale", kNaN, &AppPreferences::bannerScale, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readWith(c.key, c.stored).*c.field, c.expected) << c.key << " = " << describe(c.stored);
}

TEST(AppPreferencesStoreTest, HostileStoredFlagsAndChoicesGiveDefaults) {
    EXPECT_FALSE(readWith("labelsEnabled", 0).labelsEnabled);
    // A number converts to a flag only when it is 0 or 1, so 2 reads as the default true.
    EXPECT_TRUE(readWith("labelsEnabled", 2).labelsEnabled);         // only 0 and 1 convert
    EXPECT_TRUE(readWith("labelsEnabled", "false").labelsEnabled);   // strings never convert
    EXPECT_TRUE(readWith("overlaysPaused", 1.0).paused);
    EXPECT_FALSE(readWith("bannerTintEnabled", Dictionary{}).tintEnabled);

    EXPECT_EQ(readWith("bannerPosition", "top").bannerPosition, BannerPosition::top);
    // Raw values match exactly and case-sensitively, so "TOP", an unknown word and a number all
    // give the default bottom.
    for (Value bad : {Value("TOP"), Value("left"), Value(1)})
        EXPECT_EQ(readWith("bannerPosition", bad).bannerPosition, BannerPosition::bottom);
    EXPECT_EQ(readWith("missionControlApplicationPosition", "").missionControlApplicationPosition,
              MissionControlApplicationPosition::center);
    EXPECT_EQ(readWith("missionControlApplicationPosition", "bottom").missionControlApplicationPosition,
              MissionControlApplicationPosition::bottom);
    EXPECT_EQ(readWith("bannerGlassStyle", "clear").glassStyle, BannerGlassStyle::clear);
    // A one-element array holding a valid raw value is still not a string, so the default regular
    // is read.
    EXPECT_EQ(readWith("bannerGlassStyle", Array{"clear"}).glassStyle, BannerGlassStyle::regular);
}

TEST(AppPreferencesStoreTest, TintNeedsExactlyThreeComponentsWithinRange) {
    EXPECT_EQ(readWith("bannerTintRGB", Array{0, 0, 0}).tint, (GlassTint{0, 0, 0}));
    // A boolean component reads as 1, as a boolean does for the icon size.
    EXPECT_EQ(readWith("bannerTintRGB", Array{1, 0.5, true}).tint, (GlassTint{1, 0.5, 1}));
    // Too few or too many components, a string, a component outside 0 to 1 or a non-finite one, an
    // empty array or no array at all, each replaces the whole colour with the default.
    const Value bad[] = {Array{0.1, 0.2}, Array{0.1, 0.2, 0.3, 0.4}, Array{0.1, "0.2", 0.3}, Array{1.5, 0, 0},
                         Array{0, -0.1, 0}, Array{0, 0, kNaN}, Array{}, Value("0 0 0"), Value(0.5)};
    for (const auto& stored : bad) {
        auto read = readWith("bannerTintRGB", stored);
        EXPECT_EQ(read.tint, GlassTint::defaultColor) << describe(stored);
    }
    sim::MemoryUserDefaults defaults;
    defaults.replaceAll({{"bannerTintEnabled", true}, {"bannerTintRGB", Array{2, 2, 2}}});
    // The tint flag is read apart from the colour, so a bad colour does not switch tinting off.
    EXPECT_TRUE(AppPreferencesStore(defaults).value().tintEnabled);  // the switch survives a bad colour
}

TEST(AppPreferencesTest, NormalizedReplacesWhatTheViewsCannotUse) {
    AppPreferences p;
    p.bannerDuration = kNaN;
    p.bannerScale = 0.1;
    p.overviewIconSize = 41;
    p.tintEnabled = true;
    p.tint = {0.2, kInf, 0.2};
    auto n = p.normalized();
    // A NaN duration gives the default 2.0, while the finite 0.1 scale and 41 size are clamped to
    // 0.75 and 40.
    EXPECT_EQ(n.bannerDuration, 2.0);
    EXPECT_EQ(n.bannerScale, 0.75);
    EXPECT_EQ(n.overviewIconSize, 40);
    // One non-finite component is enough to replace the whole tint, and the tint flag is kept.
    EXPECT_EQ(n.tint, GlassTint::defaultColor);
    EXPECT_TRUE(n.tintEnabled);
    EXPECT_EQ(ApplicationIconSize::clamped(kNaN), 16);
    EXPECT_EQ(BannerSize::clamped(1.5), 1.5);
}

TEST(AppPreferencesStoreTest, SavingWritesOnlyKeysThatChanged) {
    sim::MemoryUserDefaults defaults;
    defaults.replaceAll({{"applicationIconSize", 16}, {"labelsEnabled", 1}, {"displayAliases", Dictionary{}}});
    AppPreferencesStore store(defaults);

    AppPreferences base;
    // With a snapshot equal to the new value, no key differs and nothing is written.
    store.save(base, base);
    EXPECT_EQ(defaults.totalWrites(), 0);

    // Without a snapshot, keys whose stored object is already equal (16 == 16.0, 1 == true) stay.
    store.save(base);
    EXPECT_EQ(defaults.writeCount("applicationIconSize"), 0);
    EXPECT_EQ(defaults.writeCount("labelsEnabled"), 0);
    // 18 keys less the two whose stored objects already compare equal leaves 16 writes; the
    // unrelated displayAliases key is left in place.
    EXPECT_EQ(defaults.totalWrites(), 16);
    EXPECT_TRUE(defaults.object("displayAliases"));

    AppPreferences changed = base;
    changed.bannerPosition = BannerPosition::top;
    changed.bannerScale = 7;
    store.save(changed, base);
    // Two changed fields against the snapshot add two writes; the scale of 7 is stored clamped as
    // 2.0, so reading back gives the normalized value.
    EXPECT_EQ(defaults.totalWrites(), 18);
    EXPECT_EQ(defaults.object("bannerPosition"), Value("top"));
    EXPECT_EQ(defaults.object("spaceBannerScale"), Value(2.0));
    EXPECT_EQ(store.value(), changed.normalized());
}

TEST(AppPreferencesStoreTest, BadStoredValueIsCorrectedOnlyWhenItsKeyIsWritten) {
    sim::MemoryUserDefaults defaults;
    defaults.replaceAll({{"bannerDuration", kNaN}});
    AppPreferencesStore store(defaults);
    AppPreferences current = store.value();
    store.save(current, current);
    EXPECT_EQ(defaults.writeCount("bannerDuration"), 0);  // the snapshot says nothing changed
    // Compared with the stored object rather than a snapshot, the stored NaN differs from the 2.0
    // that was read, so the key is rewritten.
    store.save(current);
    EXPECT_EQ(defaults.object("bannerDuration"), Value(2.0));
}

// The warning names the file and its reason, and says the changes last only for this run.
TEST(AppPreferencesStoreTest, AnUnreadableDomainIsToldWithItsFileAndReason) {
    testkit::TempFolder home;
    const auto file = home / "local.orlenbay.Tarnwick.json";
    // A top-level JSON array is not an object of settings, so the domain is unreadable.
    std::ofstream(file) << "[]";
    sim::MemoryUserDefaults unreadable(file);
    EXPECT_EQ(AppPreferencesStore(unreadable).unreadableWarning(),
              "The preferences file \u201C" + file.string() +
                  "\u201D could not be read: it holds a JSON array, not an object of settings. Changes to the "
                  "settings are kept only until Tarnwick quits, and the file is left as it is.");
    std::ofstream(file) << "{}";
    sim::MemoryUserDefaults readable(file);
    EXPECT_FALSE(AppPreferencesStore(readable).unreadableWarning());

    // The file's own keys are quoted with their control characters escaped.
    const auto reason = [&file](const std::string& content) {
        std::ofstream(file) << content;
        sim::MemoryUserDefaults defaults(file);
        const auto warning = AppPreferencesStore(defaults).unreadableWarning().value_or("");
        // 6 is the length of "read: "; the lambda keeps only the reason between that and ".
        // Changes".
        const auto from = warning.find("read: ") + 6;
        return warning.substr(from, warning.find(". Changes") - from);
    };
    EXPECT_EQ(reason(R"({"a\u001b[2J": 1, "a\u001b[2J": 2})"), "it holds the key \u201Ca\\u001B[2J\u201D twice");
    // A key with a carriage return, a line feed and a backslash shows each escaped in the place
    // named by the reason.
    EXPECT_EQ(reason(R"({"k\r\n\\": {"$type": "url", "value": 1}})"), "k\\r\\n\\\\.value must be a string");
    // A key of megabytes is quoted by its start and its length, in the key and in the place.
    const std::string key(2'000'000, 'k');
    // A key of 2,000,000 characters is quoted as its first 64 characters and an ellipsis, followed
    // by its length.
    const std::string start = std::string(64, 'k') + "\u2026";
    EXPECT_EQ(reason("{\"" + key + "\": 1, \"" + key + "\": 2}"),
              "it holds the key \u201C" + start + "\u201D (2000000 characters) twice");
    EXPECT_EQ(reason("{\"" + key + "\": {\"$type\": \"url\", \"value\": 1}}"),
              start + " (2000000 characters).value must be a string");
}

// A number too large for any double is no reason to refuse the file: it reads as infinity, which
// each setting takes as it takes {"$type": "double", "value": "inf"}, for its default, and it stays
// in the file as it was written until the person changes that setting.
TEST(AppPreferencesStoreTest, ANumberTooLargeForADoubleReadsAsInfinityAndStaysAsWrittenUntilItsSettingChanges) {
    testkit::TempFolder home;
    const auto file = home / "local.orlenbay.Tarnwick.json";
    std::ofstream(file) << R"({"bannerDuration": 1e400, "applicationIconSize": -1E+999, "overlaysPaused": false})";
    sim::MemoryUserDefaults defaults(file);
    ASSERT_FALSE(defaults.unreadable());
    AppPreferencesStore store(defaults);
    // 1e400 and -1E+999 read as infinities, and each non-finite number gives its setting's
    // default.
    const AppPreferences read = store.value();
    EXPECT_EQ(read.bannerDuration, AppPreferences::defaultBannerDuration);
    EXPECT_EQ(read.applicationIconSize, AppPreferences().applicationIconSize);

    AppPreferences paused = read;
    paused.paused = true;
    // Only the paused flag differs from the snapshot, so the two huge numbers are not rewritten
    // and keep their original spelling.
    store.save(paused, read);
    EXPECT_FALSE(defaults.saveFailure());
    const auto saved = [&file] {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(saved().find("\"bannerDuration\" : 1e400,"), std::string::npos) << saved();
    EXPECT_NE(saved().find("\"applicationIconSize\" : -1E+999,"), std::string::npos) << saved();
    EXPECT_NE(saved().find("\"overlaysPaused\" : true"), std::string::npos) << saved();

    AppPreferences longer = paused;
    longer.bannerDuration = 3;
    // Changing the duration rewrites only that key; the icon size keeps its text "-1E+999" on
    // reading back.
    store.save(longer, paused);
    EXPECT_NE(saved().find("\"bannerDuration\" : 3,"), std::string::npos) << saved();
    EXPECT_EQ(sim::MemoryUserDefaults(file).object("applicationIconSize")->numberText(), "-1E+999");
}

// A number of a key the program does not use stays in the file as it was written through a save
// of the settings, also where no double holds it exactly.
TEST(AppPreferencesStoreTest, NumbersOfUnusedKeysAreSavedAsTheyWereWritten) {
    testkit::TempFolder home;
    const auto file = home / "local.orlenbay.Tarnwick.json";
    // Values past the 64-bit integer ranges, with more digits than a double holds, or overflowing
    // and underflowing a double, each kept by its text.
    const std::string numbers[] = {"18446744073709551617", "-9223372036854775809", "12345678901234567890123",
                                   "0.1000000000000000055511151231257827", "1e400", "1e-400", "2.5"};
    std::string content = "{";
    for (std::size_t i = 0; i < std::size(numbers); ++i) content += "\"unused" + std::to_string(i) + "\": " + numbers[i] + ", ";
    std::ofstream(file) << content + R"("overlaysPaused": false})";
    sim::MemoryUserDefaults defaults(file);
    ASSERT_FALSE(defaults.unreadable());
    AppPreferencesStore store(defaults);
    const AppPreferences read = store.value();
    AppPreferences paused = read;
    paused.paused = true;
    store.save(paused, read);
    ASSERT_FALSE(defaults.saveFailure());

    std::ifstream in(file);
    const std::string saved(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(saved.find("\"overlaysPaused\" : true"), std::string::npos) << saved;
    // Each on a line of its own, the last key of the sorted file without a comma.
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const std::string line = "\"unused" + std::to_string(i) + "\" : " + numbers[i];
        // The keys are sorted, and "overlaysPaused" sorts before every "unused" key, so the last
        // of these is the file's last key and has no comma.
        const bool last = i + 1 == std::size(numbers);
        EXPECT_NE(saved.find(line + (last ? "\n}" : ",\n")), std::string::npos) << numbers[i] << " in " << saved;
    }
}

TEST(BannerPreferencesTest, StoresTheClampedScale) {
    sim::MemoryUserDefaults defaults;
    BannerPreferences banner(defaults);
    EXPECT_EQ(banner.scale(), 1.0);
    // The setter stores the clamped value, so 5 is stored as 2.0.
    banner.setScale(5);
    EXPECT_EQ(defaults.object("spaceBannerScale"), Value(2.0));
    // A NaN scale reads back as the default 1.0.
    banner.setScale(kNaN);
    EXPECT_EQ(banner.scale(), 1.0);
}

TEST(AppPreferencesTest, FeatureSelection) {
    AppPreferences p;
    p.missionControlApplicationsEnabled = true;
    p.paused = true;
    // While paused no feature is on, whatever the arguments.
    EXPECT_EQ(p.features(true, true, false, false), TarnwickFeatures::none);
    p.paused = false;
    EXPECT_EQ(p.features(true, true, true, false), TarnwickFeatures::none);
    EXPECT_EQ(p.features(true, true, false, false), (TarnwickFeatures{true, true, true}));
    EXPECT_EQ(p.features(false, true, false, true), (TarnwickFeatures{false, true, false}));
    EXPECT_EQ(p.features(true, false, false, false), (TarnwickFeatures{false, true, true}));
    EXPECT_EQ(p.features(true, false, false, true), (TarnwickFeatures{true, true, true}));

    p.bannersEnabled = false;
    EXPECT_FALSE(p.features(true, true, false, false).banners);
    p.missionControlBannerEnabled = true;
    // Banners stay shown through the other banner switch even with bannersEnabled off, and with
    // every argument false.
    EXPECT_TRUE(p.showsBanners());
    EXPECT_TRUE(p.features(false, false, false, false).banners);
}

TEST(TarnwickSessionStateTest, SuspendedUnlessActiveAwakeAndUnlocked) {
    for (int bits = 0; bits < 8; ++bits) {
        // The three flags come from the low three bits, so each of the eight states is tried.
        TarnwickSessionState state{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        // Only bits == 1, the first flag set and the other two clear, is not suspended; for
        // example bits 3 is suspended.
        EXPECT_EQ(state.suspended(), bits != 1) << bits;
    }
}

TEST(PreferenceEnumsTest, RawValuesRoundTripInDeclarationOrder) {
    // allCases lists the cases in declaration order, so the first raw value is "top" and the third
    // "bottom".
    constexpr auto positions = allCases<MissionControlApplicationPosition>();
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(rawValue(positions[0]), "top");
    EXPECT_EQ(rawValue(positions[2]), "bottom");
    for (auto style : allCases<BannerGlassStyle>()) EXPECT_EQ(fromRawValue<BannerGlassStyle>(rawValue(style)), style);
    // Parsing a raw value is case-sensitive, so "Bottom" gives no value.
    EXPECT_FALSE(fromRawValue<BannerPosition>("Bottom"));
}

}  // namespace
}  // namespace tarnwick
