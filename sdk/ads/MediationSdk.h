#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/math/RandomSource.h"
#include "sdk/ads/MediationConfig.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace sdk::ads {

class TestAdOverlay;
class TestBannerView;

enum class AdFormat { Interstitial, Rewarded, Banner };

/// What the SDK tells about one ad: who served it, where, and what it paid.
struct AdInfo {
    std::string adUnitIdentifier{};
    AdFormat format = AdFormat::Interstitial;
    std::string networkName{};
    std::string placement{};
    /// US dollars.
    double revenue = 0;
    /// The revenue's precision as the network states it; none when it states nothing.
    std::optional<std::string> revenuePrecision{};
};

struct ErrorInfo {
    int code = 0;
    std::string message{};
};

/// The start's outcome.
struct SdkConfiguration {
    bool isSuccessfullyInitialized = false;
};

/// The callbacks of one ad format. Each may be empty. Like a real SDK's, they run on the SDK's own
/// thread, never inside a frame's component callbacks: a listener only records what it receives.
struct FormatCallbacks {
    std::function<void(const std::string& adUnit, const AdInfo& info)> loaded;
    std::function<void(const std::string& adUnit, const ErrorInfo& error)> loadFailed;
    std::function<void(const std::string& adUnit, const AdInfo& info)> displayed;
    std::function<void(const std::string& adUnit, const ErrorInfo& error, const AdInfo& info)> displayFailed;
    std::function<void(const std::string& adUnit, const AdInfo& info)> hidden;
    std::function<void(const std::string& adUnit, const AdInfo& info)> rewardReceived;
    std::function<void(const std::string& adUnit, const AdInfo& info)> revenuePaid;
};

struct MediationCallbacks {
    std::function<void(const SdkConfiguration& configuration)> sdkInitialized;
    FormatCallbacks interstitial;
    FormatCallbacks rewarded;
    FormatCallbacks banner;
};

/// An in-process stand-in for an ad-mediation SDK, one per engine context: it starts, loads and shows
/// test ads as content/ads.json describes (fill rates, latencies, lengths, networks and revenues, display
/// failures), drawing from a random source of its own seeded with the run's seed. Its work and its
/// callbacks run on a thread of its own, timed by the engine's unscaled clock, which it reads at the
/// start of each frame. Full-screen ads and the banner are drawn in the interface model (TestAdOverlay,
/// TestBannerView) on the main thread, kept across scene loads.
///
/// Lockstep (simulated runs): the thread works only inside the frame's pre-frame hook, which waits until
/// everything due by then has run, so each callback lands at the same frame whatever the machine. Off
/// (window runs), the thread works whenever something is due and callbacks arrive at any moment.
/// Every call is thread-safe; calls made from a callback are taken as made at the callback's time.
/// A build without threads (DEMOLITION_SINGLE_THREADED, the web) runs the work in the pre-frame hook
/// itself, as lockstep does, in either mode.
class MediationSdk : public engine::EngineModule {
public:
    MediationSdk(MediationConfig config, uint64_t seed);
    ~MediationSdk() override;
    MediationSdk(const MediationSdk&) = delete;
    MediationSdk& operator=(const MediationSdk&) = delete;

    void SetLockstep(bool lockstep);
    bool lockstep() const;
    const MediationConfig& config() const { return config_; }

    // --- Set-up ---

    /// Replaces the listener's callbacks. Returns only when no callback is running, so after
    /// SetCallbacks({}) none of the old ones ever runs again.
    void SetCallbacks(MediationCallbacks callbacks);
    /// The ad networks' data-processing options (a limited-use option such as "LDU", with its region).
    void SetDataProcessingOptions(std::vector<std::string> options, int country, int state);
    std::vector<std::string> dataProcessingOptions() const;
    /// Starts the SDK; `sdkInitialized` reports the outcome after the start's latency. Loads and shows
    /// before a successful start fail.
    void Initialize();
    bool IsInitialized() const;
    /// Logs that the mediation debugger would open; the stand-in has nothing to debug.
    void ShowMediationDebugger();

    // --- Interstitial and rewarded ads ---

    void LoadInterstitial(const std::string& adUnit);
    bool IsInterstitialReady(const std::string& adUnit) const;
    void ShowInterstitial(const std::string& adUnit, const std::string& placement);
    void LoadRewardedAd(const std::string& adUnit);
    bool IsRewardedAdReady(const std::string& adUnit) const;
    void ShowRewardedAd(const std::string& adUnit, const std::string& placement);

    // --- Banner ---

    /// Creates the banner at the bottom centre of the screen (hidden) and starts loading it.
    void CreateBanner(const std::string& adUnit);
    void ShowBanner(const std::string& adUnit);
    void HideBanner(const std::string& adUnit);

    // --- For the player, tests and tools ---

    /// The full-screen ad on the screen, if any (main thread).
    TestAdOverlay* showingAd() const;
    /// The banner's view once created (main thread).
    TestBannerView* bannerView() const;
    /// The player closed the full-screen ad `adId` (its overlay calls this).
    void CloseAd(uint64_t adId);

    void PreFrame() override;
    /// Builds, shows and updates the views the SDK's thread asked for (its presenter calls this in the
    /// frame's updates, where objects may be made).
    void ApplyViewWork();

private:
    using Work = std::function<void(double at)>;
    struct Task {
        double due = 0;
        uint64_t sequence = 0;
        Work work;
        bool operator>(const Task& other) const {
            return due != other.due ? due > other.due : sequence > other.sequence;
        }
    };
    struct LoadedAd {
        uint64_t adId = 0;
        AdInfo info{};
    };
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        bool loading = false;
        std::optional<LoadedAd> ready{};
    };
    /// A full-screen ad being shown.
    struct Showing {
        std::string adUnit{};
        AdInfo info{};
        double shownAt = 0;
        bool rewardDue = false;
        bool closed = false;
    };
    /// Work for the main thread: present an overlay, refresh the banner's look.
    struct ViewWork {
        enum class Kind { PresentAd, BannerFilled, BannerVisible } kind = Kind::PresentAd;
        uint64_t adId = 0;
        AdInfo info{};
        double shownAt = 0;
        float length = 0;
        float closableAfter = 0;
        bool visible = false;
    };

    /// Queues work at `at` (the caller's time: the task's own inside a task, else the clock).
    void Post(double at, Work work);
    /// The time calls are taken at: the running task's inside the SDK thread, else the clock.
    double CallTime() const;
    void Run();
    bool RunnableLocked() const;

    // Everything below runs on the SDK thread, with the state lock taken only around state.
    void Load(double at, AdFormat format, const std::string& adUnit);
    void Show(double at, AdFormat format, const std::string& adUnit, const std::string& placement);
    void Close(double at, uint64_t adId);
    void BannerLoad(double at, const std::string& adUnit);
    const FormatConfig& FormatOf(AdFormat format) const;
    FormatCallbacks MediationCallbacks::*CallbacksOf(AdFormat format) const;
    float Draw();
    float DrawIn(const SecondsRange& range);
    /// Calls the listener's callback with the callback lock held.
    template <class F> void Notify(F&& call);

    /// Makes the presenter that applies the view work, once (main thread).
    void EnsurePresenter();

    const MediationConfig config_;
    engine::RandomSource random_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::priority_queue<Task, std::vector<Task>, std::greater<>> tasks_;
    uint64_t nextSequence_ = 1;
    double clock_ = 0;
    bool lockstep_ = false;
    bool gateOpen_ = true;
    bool busy_ = false;
    bool stop_ = false;
    bool initializing_ = false;
    bool initialized_ = false;
    std::vector<std::string> dataProcessingOptions_;
    std::map<std::string, Unit> units_;
    std::map<uint64_t, Showing> showing_;
    uint64_t nextAdId_ = 1;
    std::string bannerUnit_;
    bool bannerVisible_ = false;
    bool bannerImpressionPaid_ = true;
    std::deque<ViewWork> viewWork_;

    std::mutex callbackMutex_;
    MediationCallbacks callbacks_;

    // Main thread only.
    engine::Ref<TestAdOverlay> overlay_;
    engine::Ref<TestBannerView> banner_;
    engine::Ref<engine::Component> presenter_;

    // Last: it runs against everything above.
    std::thread thread_;
    static thread_local double taskTime_;
    static thread_local const MediationSdk* runningOn_;
};

/// The mediation stand-in of the current engine context.
namespace Mediation {
/// Adds the stand-in to engine; it must not have one yet.
MediationSdk& Install(engine::Engine& engine, MediationConfig config, uint64_t seed);
/// The current context's stand-in, added with the built-in behaviour and seed 1 when there is none.
MediationSdk& Get();
/// The current context's stand-in, or null.
MediationSdk* Find();
} // namespace Mediation

} // namespace sdk::ads
