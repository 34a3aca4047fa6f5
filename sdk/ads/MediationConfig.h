#pragma once

#include "engine/serialize/JsonFault.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::ads {

/// Seconds between a low and a high bound, both included; a draw is uniform between them.
struct SecondsRange {
    float min = 0;
    float max = 0;
};

/// One ad network the stand-in fills from: what an impression of it pays.
struct NetworkConfig {
    std::string name{};
    /// US dollars per impression; a negative value is passed on as a real SDK would report it.
    double revenue = 0;
    /// The revenue precision the SDK reports; none: the record carries no precision at all.
    std::optional<std::string> precision{};
};

/// How one ad format behaves.
struct FormatConfig {
    /// Chance that a load finds an ad, 0 to 1.
    float fillRate = 1;
    /// Time a load takes, success or failure.
    SecondsRange loadLatency{};
    /// Seconds a full-screen ad plays (interstitial, rewarded).
    float length = 5;
    /// Seconds after which the close button appears (at most `length`).
    float closableAfter = 5;
    /// Chance that showing a ready ad fails, 0 to 1.
    float displayFailureChance = 0;
    /// Rewarded: delay of the reward callback after the ad has played to its end.
    SecondsRange rewardDelay{};
    /// Banner: seconds between two loads of a new banner ad.
    float refresh = 30;
    /// The networks that fill, each load drawing one at random.
    std::vector<NetworkConfig> networks{};
};

/// The behaviour of the mediation stand-in: content/ads.json.
struct MediationConfig {
    /// Time the SDK takes to start.
    SecondsRange initLatency{0.2f, 0.5f};
    /// Chance that the start fails, 0 to 1.
    float initFailureChance = 0;
    FormatConfig interstitial{};
    FormatConfig rewarded{};
    FormatConfig banner{};
};

/// The values used when ads.json is missing or a value of it is broken.
MediationConfig BuiltInMediationConfig();

/// What reading ads.json gave: every good value of the file, the built-in one for each bad or missing
/// value (a file that cannot be read or parsed gives the built-in values whole), and every fault found.
struct MediationConfigLoadResult {
    MediationConfig config{};
    std::vector<engine::JsonFault> faults{};
};

/// Parses the text of an ads.json named `file` in messages; never throws.
MediationConfigLoadResult ParseMediationConfig(std::string_view text, const std::string& file);

} // namespace sdk::ads
