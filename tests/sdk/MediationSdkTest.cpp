/*
 * Checks the reading of ad settings and the running of an ad SDK that calls back from its own
 * thread. The first test feeds configuration texts to the parser and compares the results with the
 * built-in values. The others share one driver, which installs the SDK on a headless host, shows
 * an interstitial when it is ready and closes it, while the callbacks ask for the next load, so a
 * single first request keeps the cycle going. In lockstep two runs must give the same callback
 * log; off lockstep the threads overlap, so only the number of callbacks is checked.
 */
#include "sdk/ads/MediationSdk.h"
#include "engine/backend/HeadlessHost.h"
#include "sdk/ads/MediationConfig.h"
#include "sdk/ads/TestAdViews.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace sdk::ads;

namespace {

struct BadConfigCase {
    const char* text;
    // It has to occur somewhere in the first fault's text, so the wording around it can change.
    const char* fault; // part of the fault's text
};

// A broken file or a value that makes no sense is named, and its built-in value stands.
TEST(MediationConfig, BrokenFilesAndSenselessValuesAreNamedAndTheBuiltInValuesStand) {
    const MediationConfig builtIn = BuiltInMediationConfig();
    const BadConfigCase cases[] = {
        {"{\"interstitial\": [", ""},
        {"{\"interstitial\": {\"fillRate\": 7}}", "interstitial.fillRate"},
        {"{\"rewarded\": {\"loadLatency\": [-1, 2]}}", "rewarded.loadLatency[0]"},
        {"{\"rewarded\": {\"loadLatency\": [3, 2]}}", "low bound is above"},
        {"{\"interstitial\": {\"length\": 3, \"closableAfter\": 4}}", "closableAfter"},
        {"{\"banner\": {\"networks\": []}}", "no usable network"},
        {"{\"banner\": {\"length\": 5}}", "unknown field"},
    };
    for (const BadConfigCase& c : cases) {
        SCOPED_TRACE(c.text);
        const MediationConfigLoadResult read = ParseMediationConfig(c.text, "ads.json");
        // ASSERT rather than EXPECT, because front() on an empty list below would be undefined
        // behaviour.
        ASSERT_FALSE(read.faults.empty());
        EXPECT_NE(read.faults.front().ToString().find(c.fault), std::string::npos)
            << read.faults.front().ToString();
        // The same four values are compared after every text, so a bad entry may neither get
        // through nor disturb another section. For the latency [3, 2], the rewarded minimum must
        // still equal the built-in one, not 3.
        EXPECT_EQ(read.config.interstitial.fillRate, builtIn.interstitial.fillRate);
        EXPECT_EQ(read.config.rewarded.loadLatency.min, builtIn.rewarded.loadLatency.min);
        EXPECT_EQ(read.config.interstitial.closableAfter, builtIn.interstitial.closableAfter);
        EXPECT_EQ(read.config.banner.networks.size(), builtIn.banner.networks.size());
    }
    const MediationConfigLoadResult good = ParseMediationConfig(
        R"({"interstitial": {"fillRate": 0.5, "networks": [{"name": "N", "revenue": 0.012}]}})", "ads.json");
    EXPECT_TRUE(good.faults.empty());
    // 0.5 has an exact binary form, so comparing the float for equality holds.
    EXPECT_EQ(good.config.interstitial.fillRate, 0.5f);
    EXPECT_EQ(good.config.interstitial.networks.at(0).revenue, 0.012);
    EXPECT_FALSE(good.config.interstitial.networks.at(0).precision.has_value());
}

MediationConfig FastAds() {
    MediationConfig config = BuiltInMediationConfig();
    config.initLatency = {0, 0};
    config.interstitial.loadLatency = {0, 0.05f};
    // Values strictly between 0 and 1 leave room for both outcomes of a load and of a show, and
    // the tests need both to occur.
    config.interstitial.fillRate = 0.7f;
    config.interstitial.displayFailureChance = 0.3f;
    return config;
}

/// Loads, shows and closes through the SDK's thread; returns the log of callbacks.
std::string PlayRound(bool lockstep, int rounds, int* callbacksSeen = nullptr) {
    engine::HeadlessHost host;
    MediationSdk& sdk = Mediation::Install(host.engine(), FastAds(), 11);
    sdk.SetLockstep(lockstep);
    std::mutex mutex;
    std::string trace;
    // Atomic because the frame loop reads it without taking the mutex that guards trace.
    std::atomic<int> count{0};
    const auto note = [&](const std::string& what) {
        const std::lock_guard lock(mutex);
        trace += what + ";";
        ++count;
    };
    MediationCallbacks callbacks;
    callbacks.sdkInitialized = [&](const SdkConfiguration&) { note("init"); };
    callbacks.interstitial.loaded = [&](const std::string&, const AdInfo& info) {
        note("loaded " + info.networkName);
    };
    callbacks.interstitial.loadFailed = [&](const std::string& unit, const ErrorInfo&) {
        note("failed");
        sdk.LoadInterstitial(unit); // from the SDK's own thread
    };
    callbacks.interstitial.displayed = [&](const std::string&, const AdInfo&) { note("displayed"); };
    callbacks.interstitial.displayFailed = [&](const std::string& unit, const ErrorInfo&, const AdInfo&) {
        note("display failed");
        sdk.LoadInterstitial(unit);
    };
    callbacks.interstitial.hidden = [&](const std::string& unit, const AdInfo&) {
        note("hidden");
        sdk.LoadInterstitial(unit);
    };
    sdk.SetCallbacks(callbacks);
    sdk.Initialize();
    host.StepFrames(2);
    sdk.LoadInterstitial("unit");
    // Off lockstep the SDK's thread runs when it gets the processor: the frames go on until it has called
    // back often enough.
    for (int i = 0; i < rounds || (!lockstep && count < 2000 && i < 1000 * rounds); ++i) {
        if (!lockstep) {
            std::this_thread::yield();
        }
        if (sdk.IsInterstitialReady("unit")) {
            sdk.ShowInterstitial("unit", "p");
        }
        if (TestAdOverlay* ad = sdk.showingAd()) {
            sdk.CloseAd(ad->adId());
        }
        host.Step();
    }
    // The callbacks refer to mutex, trace and count, which are destroyed before host because host
    // was declared first. They are taken out while those locals still exist.
    sdk.SetCallbacks({});
    if (callbacksSeen != nullptr) {
        *callbacksSeen = count;
    }
    const std::lock_guard lock(mutex);
    return trace;
}

TEST(MediationSdk, ASeededRunInLockstepIsRepeatable) {
    const std::string first = PlayRound(true, 600);
    EXPECT_EQ(first, PlayRound(true, 600));
    // Two empty logs would be equal too, so the log must also show that ads were displayed and
    // that some displays failed.
    EXPECT_NE(first.find("displayed"), std::string::npos);
    EXPECT_NE(first.find("display failed"), std::string::npos);
    EXPECT_NE(first.find("failed"), std::string::npos);
}

// Thousands of calls from the main thread while the SDK's thread runs and calls back at any moment (run it
// under ThreadSanitizer: the tsan preset).
TEST(MediationSdk, StressCallsAndCallbacksAcrossTheThreads) {
    int seen = 0;
    PlayRound(false, 5000, &seen);
    // Lower than the 2000 the loop aims for, since the frame cap can end the run earlier.
    EXPECT_GT(seen, 1000);
}

} // namespace
