/*
 * Produces the mediation settings by laying a JSON text over built-in values. ParseMediationConfig
 * starts from the complete built-in configuration and passes parts of it to the small readers,
 * which overwrite a value only once its replacement has passed the checks. A refused value is
 * noted as a fault and reading goes on, so one mistake does not cost the rest of the text. The
 * caller therefore gets a filled configuration together with the faults, even when the text cannot
 * be parsed.
 */
#include "sdk/ads/MediationConfig.h"

#include "engine/serialize/JsonReader.h"

#include <array>

namespace sdk::ads {

namespace {

using engine::JsonFaults;
using engine::JsonNumberRange;
using engine::JsonObjectReader;
using Json = nlohmann::ordered_json;

const JsonNumberRange CHANCE{.min = 0, .max = 1};
const JsonNumberRange NON_NEGATIVE{.min = 0};
// Leaves out 0 itself: used for an ad's length and a banner's refresh time, where CHANCE and
// NON_NEGATIVE would let 0 pass.
const JsonNumberRange POSITIVE{.min = 0, .minIncluded = false};

/// An optional member read into `into`; a bad value leaves the built-in one there (the fault is logged).
void ReadFloat(JsonObjectReader& reader, JsonFaults& faults, std::string_view name,
               const JsonNumberRange& range, float& into) {
    if (const Json* value = reader.Optional(name)) {
        if (std::optional<float> read = engine::ReadJsonFloat(*value, reader.PlaceOf(name), faults, range)) {
            into = *read;
        }
    }
}

/// [low, high] seconds, both at least 0 and in order.
void ReadRange(JsonObjectReader& reader, JsonFaults& faults, std::string_view name, SecondsRange& into) {
    const Json* value = reader.Optional(name);
    if (value == nullptr) {
        return;
    }
    const std::string place = reader.PlaceOf(name);
    if (!value->is_array() || value->size() != 2) {
        faults.ExpectedGot(place, "an array of two numbers of seconds [low, high]", *value);
        return;
    }
    // Both bounds are read before either result is tested, so two bad bounds are both reported in
    // one go.
    const std::optional<float> low =
        engine::ReadJsonFloat((*value)[0], engine::JsonElement(place, 0), faults, NON_NEGATIVE);
    const std::optional<float> high =
        engine::ReadJsonFloat((*value)[1], engine::JsonElement(place, 1), faults, NON_NEGATIVE);
    if (!low || !high) {
        return;
    }
    // Equal bounds pass, so [2, 2] gives a fixed time of 2 seconds.
    if (*high < *low) {
        faults.Add(place, "the low bound is above the high bound");
        return;
    }
    into = {*low, *high};
}

void ReadNetworks(JsonObjectReader& reader, JsonFaults& faults, std::vector<NetworkConfig>& into) {
    const Json* value = reader.Optional("networks");
    if (value == nullptr) {
        return;
    }
    // Collected apart from `into`, because a list in the text replaces the built-in networks as a
    // whole and is never mixed with them.
    std::vector<NetworkConfig> networks;
    bool good = engine::ReadJsonArray(
        *value, reader.PlaceOf("networks"), faults, "an array of networks",
        [&](const Json& entry, const std::string& place) {
            JsonObjectReader network(entry, place, faults, "a network object");
            const std::optional<std::string> name = network.String("name", true);
            // Revenues are dollars as doubles: a float would turn 0.012 into 0.0120000001.
            std::optional<double> revenue;
            if (const Json* value = network.Required("revenue", "a number of US dollars")) {
                // Whole numbers count too: a revenue of 1 is read as 1.0.
                if (value->is_number()) {
                    revenue = value->get<double>();
                } else {
                    faults.ExpectedGot(network.PlaceOf("revenue"), "a number of US dollars", *value);
                }
            }
            NetworkConfig read{.name = name.value_or(""), .revenue = revenue.value_or(0)};
            // An explicit null is treated like a missing member: no precision, and no fault.
            if (const Json* precision = network.Optional("precision");
                precision != nullptr && !precision->is_null()) {
                read.precision = engine::ReadJsonString(*precision, network.PlaceOf("precision"), faults);
            }
            network.ReportUnknownFields();
            // An entry without a readable name or revenue is left out, though the placeholders
            // above gave it an empty name or 0; the other entries can still be kept.
            if (network.ok() && name && revenue) {
                networks.push_back(std::move(read));
            }
        });
    // An empty list, or one whose entries were all refused, would leave the format without
    // networks, so it counts as a fault and the built-in ones stay.
    if (good && networks.empty()) {
        faults.Add(reader.PlaceOf("networks"), "no usable network");
        good = false;
    }
    if (good) {
        into = std::move(networks);
    }
}

// The two flags choose which members a format has. A member of another kind, such as "refresh" in
// an interstitial, is not asked for and so is left for ReportUnknownFields.
void ReadFormat(const Json& root, std::string_view name, bool fullScreen, bool rewarded, JsonFaults& faults,
                FormatConfig& into) {
    const auto found = root.find(std::string(name));
    if (found == root.end()) {
        return;
    }
    JsonObjectReader reader(*found, std::string(name), faults, "an object of the format's behaviour");
    if (!reader.ok()) {
        return;
    }
    ReadFloat(reader, faults, "fillRate", CHANCE, into.fillRate);
    ReadRange(reader, faults, "loadLatency", into.loadLatency);
    ReadNetworks(reader, faults, into.networks);
    if (fullScreen) {
        // length and closableAfter are tried on a copy because they have to fit each other, and
        // the text may give just one of them, to be checked against the other's present value.
        FormatConfig read = into;
        ReadFloat(reader, faults, "length", POSITIVE, read.length);
        ReadFloat(reader, faults, "closableAfter", NON_NEGATIVE, read.closableAfter);
        // Goes straight to `into`: it does not depend on the pair, so it holds even if the pair is
        // refused.
        ReadFloat(reader, faults, "displayFailureChance", CHANCE, into.displayFailureChance);
        // If the text gives an interstitial only "length": 3, the built-in closableAfter of 5 lies
        // past the end, and both values stay at 5. Equal values pass: the ad is then closable just
        // as it ends.
        if (read.closableAfter > read.length) {
            faults.Add(reader.PlaceOf("closableAfter"), "the ad cannot become closable after its end");
        } else {
            into.length = read.length;
            into.closableAfter = read.closableAfter;
        }
    }
    if (rewarded) {
        ReadRange(reader, faults, "rewardDelay", into.rewardDelay);
    }
    if (!fullScreen) {
        ReadFloat(reader, faults, "refresh", POSITIVE, into.refresh);
    }
    reader.ReportUnknownFields();
}

} // namespace

// Sets only the three formats; initLatency and initFailureChance keep the initial values of
// MediationConfig itself. The interstitial is closable only at its end, 5 of 5 seconds, the
// rewarded ad after 5 of 15.
MediationConfig BuiltInMediationConfig() {
    MediationConfig config;
    config.interstitial = {
        .fillRate = 0.9f,
        .loadLatency = {0.5f, 2.0f},
        .length = 5,
        .closableAfter = 5,
        .displayFailureChance = 0.02f,
        .networks = {{"AppLovin", 0.012, "publisher_defined"}, {"Test Network", 0.008, "estimated"}}};
    config.rewarded = {
        .fillRate = 0.85f,
        .loadLatency = {0.8f, 2.5f},
        .length = 15,
        .closableAfter = 5,
        .displayFailureChance = 0.02f,
        .rewardDelay = {0.0f, 1.5f},
        .networks = {{"AppLovin", 0.025, "publisher_defined"}, {"Test Network", 0.018, "estimated"}}};
    config.banner = {.fillRate = 0.95f,
                     .loadLatency = {0.3f, 1.0f},
                     .refresh = 30,
                     .networks = {{"AppLovin", 0.0006, "estimated"}}};
    return config;
}

MediationConfigLoadResult ParseMediationConfig(std::string_view text, const std::string& file) {
    // Filled before anything is read, so the early returns below hand back the built-in settings.
    MediationConfigLoadResult result{.config = BuiltInMediationConfig()};
    JsonFaults faults(file, result.faults);
    const std::optional<Json> document = engine::ParseJsonDocument(text, faults);
    if (!document) {
        return result;
    }
    JsonObjectReader root(*document, "", faults, "an object of ad formats");
    if (!root.ok()) {
        return result;
    }
    ReadRange(root, faults, "initLatency", result.config.initLatency);
    ReadFloat(root, faults, "initFailureChance", CHANCE, result.config.initFailureChance);
    // The results are dropped on purpose: asking for the names marks them as known, so that
    // ReportUnknownFields does not report them. ReadFormat looks the formats up in the document
    // itself.
    root.Optional("interstitial");
    root.Optional("rewarded");
    root.Optional("banner");
    ReadFormat(*document, "interstitial", true, false, faults, result.config.interstitial);
    ReadFormat(*document, "rewarded", true, true, faults, result.config.rewarded);
    ReadFormat(*document, "banner", false, false, faults, result.config.banner);
    root.ReportUnknownFields();
    return result;
}

} // namespace sdk::ads
