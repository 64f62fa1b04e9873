/*
 * Holds the rules for picking ad-unit identifiers and the registration that lets the asset loader
 * read and write the ad configs. At run time GetIdentifiersSet and GetTestDeviceIdentifier both go
 * through UsesTestIdentifiers, so the sample identifiers and the test devices switch on together.
 * At load time the readers check the form of each identifier and report bad values through the
 * ReadContext, leaving the member as it was. The readers and writers are built from member
 * pointers, so one function serves several fields. RegisterAdvertisementConfigTypes ties them to
 * the field names.
 */
#include "adapters/advertisement/advertisement_config.h"

#include <cctype>

#include "core/configs/game_configs.h"
#include "platform/assets/types.h"

namespace Adapters {

// The destructor is pure virtual in the header but still needs this body, because the destructor
// of every derived config calls it.
AdvertisementConfig::~AdvertisementConfig() = default;

}  // namespace Adapters

namespace Adapters::GoogleAdMob {

IdentifiersSet::IdentifiersSet(std::string banner_, std::string interstitial_, std::string rewarded_)
    : banner(std::move(banner_)), interstitial(std::move(interstitial_)), rewarded(std::move(rewarded_)) {}

bool IdentifiersSet::IsFilled() const { return !banner.empty() && !interstitial.empty() && !rewarded.empty(); }

// The choice is made for the whole set: with a banner and a rewarded identifier but an empty
// interstitial, all three come from the sample set, so the game's and the sample identifiers are
// never mixed.
bool GoogleAdMobConfig::UsesTestIdentifiers() const {
    return !androidIdentifiersSet.IsFilled() || useTestIdentifiersInstead;
}

std::optional<IdentifiersSet> GoogleAdMobConfig::GetIdentifiersSet(AdPlatform platform) const {
    if (platform != AdPlatform::Android) return std::nullopt;
    if (UsesTestIdentifiers()) return AndroidIdentifiersSetTest();
    return androidIdentifiersSet;
}

// The pointer refers to a member of this config, so it must not outlive the config. Null means
// that no test devices apply, while a non-null list can still be empty; callers have to check
// both.
const std::vector<std::string>* GoogleAdMobConfig::GetTestDeviceIdentifier(AdPlatform platform) const {
    if (platform != AdPlatform::Android) return nullptr;
    return UsesTestIdentifiers() ? &_testDeviceIdentifiersAndroid : nullptr;
}

IdentifiersSet GoogleAdMobConfig::AndroidIdentifiersSetTest() const {
    return IdentifiersSet(androidTestIdentifiersSet.banner, androidTestIdentifiersSet.interstitial,
                          androidTestIdentifiersSet.rewarded);
}

// GetIdentifiersSet does not use this one: it returns nullopt for every platform but Android.
IdentifiersSet GoogleAdMobConfig::IOSIdentifiersSetTest() const {
    return IdentifiersSet(iOSTestIdentifiersSet.banner, iOSTestIdentifiersSet.interstitial,
                          iOSTestIdentifiersSet.rewarded);
}

namespace {

using platform::assets::FieldTraits;
using platform::assets::Json;
using platform::assets::ReadContext;
using platform::assets::TypeRegistry;
using platform::assets::WriteContext;

// Empty text is refused explicitly, since the loop alone would accept it.
bool Digits(std::string_view text) {
    if (text.empty()) return false;
    // The cast matters: std::isdigit is undefined for a negative char, which a non-ASCII byte can
    // be.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "ca-app-pub-" + a 16-digit publisher number + "/" + a 10-digit unit number.
bool IsAdUnitIdentifier(std::string_view id) {
    constexpr std::string_view prefix = "ca-app-pub-";
    // The length is 11 (prefix) + 16 + 1 (slash) + 10 = 38. Checking it first keeps the fixed
    // offsets below in range: digits at 11 to 26, the slash at 27, digits at 28 to 37.
    if (id.size() != 38 || id.substr(0, prefix.size()) != prefix) return false;
    return Digits(id.substr(11, 16)) && id[27] == '/' && Digits(id.substr(28, 10));
}

// Accepts upper-case and lower-case digits alike. An empty string fails here, so callers that
// allow it must test for it first.
bool IsDeviceIdentifier(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// An ad-unit identifier: empty (not set) or in the network's form.
std::function<void(IdentifiersSet&, const Json&, ReadContext&)> AdUnitReader(std::string IdentifiersSet::*member) {
    return [member](IdentifiersSet& self, const Json& value, ReadContext& context) {
        // Parsed into a local so that the member changes only after the value has passed the
        // checks.
        std::string id;
        if (!value.is_string()) {
            FieldTraits<std::string>::Read(value, id, context);  // reports the wrong type
            return;
        }
        id = value.get<std::string>();
        if (!id.empty() && !IsAdUnitIdentifier(id)) {
            context.Error("\"" + id + "\" is not an ad-unit identifier (ca-app-pub-<16 digits>/<10 digits>)");
            return;
        }
        // An empty string gets here too and clears the member, which makes IsFilled false for the
        // set.
        self.*member = id;
    };
}

std::function<Json(const IdentifiersSet&, WriteContext&)> AdUnitWriter(std::string IdentifiersSet::*member) {
    return [member](const IdentifiersSet& self, WriteContext&) { return Json(self.*member); };
}

// Test devices: 32 hexadecimal digits each (an empty entry means none).
std::function<void(GoogleAdMobConfig&, const Json&, ReadContext&)> DeviceListReader(
    std::vector<std::string> GoogleAdMobConfig::*member) {
    return [member](GoogleAdMobConfig& self, const Json& value, ReadContext& context) {
        std::vector<std::string> ids;
        if (!value.is_array()) {
            context.Error(std::string("expected an array, got ") + platform::assets::JsonTypeName(value));
            return;
        }
        bool ok = true;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Ties the errors reported in this pass to element i; it ends with the pass, before
            // the next index is opened.
            ReadContext::Scope scope(context, i);
            if (!value[i].is_string()) {
                context.Error(std::string("expected a string, got ") + platform::assets::JsonTypeName(value[i]));
                ok = false;
                // Goes on to the next entry instead of returning, so one load reports every bad
                // entry of the list.
                continue;
            }
            const std::string id = value[i].get<std::string>();
            if (!id.empty() && !IsDeviceIdentifier(id)) {
                context.Error("\"" + id + "\" is not a test-device identifier (32 hexadecimal digits)");
                ok = false;
                continue;
            }
            // Empty entries are kept, so the list has the same length and order as the file. This
            // matters because GoogleAdMobService looks only at the first entry.
            ids.push_back(id);
        }
        // All or nothing: a single bad entry leaves the whole former list in place.
        if (ok) self.*member = std::move(ids);
    };
}

std::function<Json(const GoogleAdMobConfig&, WriteContext&)> DeviceListWriter(
    std::vector<std::string> GoogleAdMobConfig::*member) {
    return [member](const GoogleAdMobConfig& self, WriteContext&) {
        Json a = Json::array();
        for (const auto& id : self.*member) a.push_back(id);
        return a;
    };
}

}  // namespace

void RegisterAdvertisementConfigTypes() {
    // Comes first because the types below name Config as their base.
    Core::Configs::RegisterConfigTypes();
    // Abstract: registered without a factory, so a file cannot be of this type itself.
    TypeRegistry::Add("AdvertisementConfig", platform::assets::TypeKind::Asset, typeid(AdvertisementConfig), {})
        .baseName = "Config";
    // These fields use the checking reader, while the plain string fields of other configs go in
    // by member pointer alone.
    TypeRegistry::Record<IdentifiersSet>("Adapters.GoogleAdMob.IdentifiersSet")
        .Field("banner", AdUnitReader(&IdentifiersSet::banner), AdUnitWriter(&IdentifiersSet::banner))
        .Field("interstitial", AdUnitReader(&IdentifiersSet::interstitial), AdUnitWriter(&IdentifiersSet::interstitial))
        .Field("rewarded", AdUnitReader(&IdentifiersSet::rewarded), AdUnitWriter(&IdentifiersSet::rewarded));
    TypeRegistry::Asset<GoogleAdMobConfig>("GoogleAdMobConfig")
        .Base<AdvertisementConfig>()
        .Field("androidIdentifiersSet", &GoogleAdMobConfig::androidIdentifiersSet)
        .Field("iOSIdentifiersSet", &GoogleAdMobConfig::iOSIdentifiersSet)
        .Field("useTestIdentifiersInstead", &GoogleAdMobConfig::useTestIdentifiersInstead)
        .Field("_testDeviceIdentifiersAndroid", DeviceListReader(&GoogleAdMobConfig::_testDeviceIdentifiersAndroid),
               DeviceListWriter(&GoogleAdMobConfig::_testDeviceIdentifiersAndroid))
        .Field("_testDeviceIdentifiersIOS", DeviceListReader(&GoogleAdMobConfig::_testDeviceIdentifiersIOS),
               DeviceListWriter(&GoogleAdMobConfig::_testDeviceIdentifiersIOS))
        .Field("androidTestIdentifiersSet", &GoogleAdMobConfig::androidTestIdentifiersSet)
        .Field("iOSTestIdentifiersSet", &GoogleAdMobConfig::iOSTestIdentifiersSet);
    // The field names repeat the member spellings exactly, "LeveleCompleteRewardMultiply"
    // included; they are the keys of the authored data, so changing one means changing the data
    // with it.
    TypeRegistry::Asset<AdvertisementRewardConfig>("AdvertisementRewardConfig")
        .Base<Core::Configs::Config>()
        .Field("LevelCompleteMoneyReward", &AdvertisementRewardConfig::LevelCompleteMoneyReward)
        .Field("LeveleCompleteRewardMultiply", &AdvertisementRewardConfig::LeveleCompleteRewardMultiply)
        .Field("StoreMoneyReward", &AdvertisementRewardConfig::StoreMoneyReward);
}

}  // namespace Adapters::GoogleAdMob
