// content/ads.json, as the content record reads it for the mediation stand-in.
#include "engine/log/Log.h"
#include "fuzz/FuzzTarget.h"
#include "sdk/ads/MediationConfig.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using sdk::ads::FormatConfig;
using sdk::ads::SecondsRange;

// What the stand-in draws and schedules from must make sense, whatever the file said: a value outside
// these bounds would stall an ad for ever, draw from an empty range or report a revenue that is no number.
void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "ads.json read into a senseless value: %s\n", what);
        std::abort();
    }
}

bool Chance(float value) {
    return std::isfinite(value) && value >= 0 && value <= 1;
}

void CheckRange(const SecondsRange& range, const char* what) {
    Require(std::isfinite(range.min) && std::isfinite(range.max) && range.min >= 0 && range.min <= range.max,
            what);
}

void CheckFormat(const FormatConfig& format, bool fullScreen) {
    Require(Chance(format.fillRate), "fill rate");
    CheckRange(format.loadLatency, "load latency");
    Require(!format.networks.empty(), "no network");
    for (const auto& network : format.networks) {
        Require(std::isfinite(network.revenue), "revenue");
    }
    if (fullScreen) {
        Require(std::isfinite(format.length) && format.length > 0, "length");
        Require(std::isfinite(format.closableAfter) && format.closableAfter >= 0 &&
                    format.closableAfter <= format.length,
                "closable after");
        Require(Chance(format.displayFailureChance), "display failure chance");
        CheckRange(format.rewardDelay, "reward delay");
    } else {
        Require(std::isfinite(format.refresh) && format.refresh > 0, "refresh");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetStderrEnabled(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sdk::ads::MediationConfigLoadResult read = sdk::ads::ParseMediationConfig(text, "ads.json");
    CheckRange(read.config.initLatency, "start latency");
    Require(Chance(read.config.initFailureChance), "start failure chance");
    CheckFormat(read.config.interstitial, true);
    CheckFormat(read.config.rewarded, true);
    CheckFormat(read.config.banner, false);
    for (const auto& fault : read.faults) {
        (void)fault.ToString();
    }
    return 0;
}
