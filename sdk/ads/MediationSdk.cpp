/*
 * Simulates an ad SDK as a queue of timed tasks. Public calls post work stamped with the caller's
 * time; the tasks draw latencies and outcomes from the seeded source, post their own follow-ups
 * and report through the callbacks. A task runs once the frame clock has reached its due time, on
 * the SDK thread or, in a build without threads, inside PreFrame. mutex_ guards the queue, the ad
 * units and the flags, while callbackMutex_ guards the callbacks and stays held while one runs.
 * Tasks leave the views alone and append to viewWork_, which ApplyViewWork drains on the main
 * thread. Loads fail until Initialize has succeeded.
 */
#include "sdk/ads/MediationSdk.h"

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "sdk/ads/TestAdViews.h"

#include <algorithm>
#include <cmath>

namespace sdk::ads {

namespace {

// Its own stream of the run's seed: the stand-in's draws never shift the game's.
constexpr uint64_t MEDIATION_STREAM = 0x5ad5ad5ad5ad5ULL;

constexpr int NO_FILL = 204;
// Shared by three display failures: no ad ready, another ad still open, and a drawn display
// failure. Only the message tells them apart.
constexpr int NOT_READY = -24;
constexpr int NOT_INITIALIZED = -5603;

} // namespace

// Per thread, so a call from inside a task sees that task's time while a call made at the same
// moment on another thread still reads the clock.
thread_local double MediationSdk::taskTime_ = 0;
// Holds the instance rather than a flag: with several engine contexts, a task of one SDK calling
// into another must get the other one's clock, not its own task time.
thread_local const MediationSdk* MediationSdk::runningOn_ = nullptr;

MediationSdk::MediationSdk(MediationConfig config, uint64_t seed)
    : config_(std::move(config)), random_(seed, MEDIATION_STREAM) {
#if !DEMOLITION_SINGLE_THREADED
    // Started in the body, when the other members are built, because Run locks mutex_ and reads
    // the queue at once.
    thread_ = std::thread([this] { Run(); });
#endif
}

MediationSdk::~MediationSdk() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so the thread cannot test stop_, miss the notification and then go to
        // sleep for good. A task already running finishes; tasks still queued are dropped.
        stop_ = true;
    }
    wake_.notify_all();
    // Not joinable in a build without threads, where thread_ was never started.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void MediationSdk::SetLockstep(bool lockstep) {
    const std::lock_guard lock(mutex_);
    lockstep_ = lockstep;
    // Turning lockstep on shuts the gate until the next PreFrame; turning it off opens the gate,
    // and the wake-up below lets tasks that are already due run without waiting for a frame.
    gateOpen_ = !lockstep;
    wake_.notify_all();
}

bool MediationSdk::lockstep() const {
    const std::lock_guard lock(mutex_);
    return lockstep_;
}

// --- Set-up ---

void MediationSdk::SetCallbacks(MediationCallbacks callbacks) {
    EnsurePresenter();
    // Waits for a running callback to return. Call this from outside the callbacks: Notify holds
    // this same mutex around them, and it is not recursive.
    const std::lock_guard lock(callbackMutex_);
    callbacks_ = std::move(callbacks);
}

void MediationSdk::SetDataProcessingOptions(std::vector<std::string> options, int country, int state) {
    const std::lock_guard lock(mutex_);
    // Kept only to be read back by the getter; loads and draws do not look at the options.
    dataProcessingOptions_ = std::move(options);
    (void)country; // the stand-in's networks serve one region only
    (void)state;
}

std::vector<std::string> MediationSdk::dataProcessingOptions() const {
    const std::lock_guard lock(mutex_);
    return dataProcessingOptions_;
}

void MediationSdk::Initialize() {
    EnsurePresenter();
    {
        const std::lock_guard lock(mutex_);
        // A repeated call while starting or after a success does nothing. A failed start leaves
        // both flags false, so calling again makes a new attempt.
        if (initializing_ || initialized_) {
            return;
        }
        initializing_ = true;
    }
    Post(CallTime(), [this](double at) {
        const float latency = DrawIn(config_.initLatency);
        // With a failure chance of 0.25, a draw of 0.1 fails the start and a draw of 0.25 or more
        // succeeds.
        const bool success = Draw() >= config_.initFailureChance;
        // Due times build on the task's own time, not on the clock: a call taken at 10.0 with a
        // latency of 0.3 reports at 10.3, however late the first task ran.
        Post(at + latency, [this, success](double) {
            {
                const std::lock_guard lock(mutex_);
                // Changed before the callback runs, so a listener that asks IsInitialized or
                // starts a load from sdkInitialized finds the SDK started.
                initialized_ = success;
                initializing_ = false;
            }
            Notify([&](MediationCallbacks& c) {
                if (c.sdkInitialized) {
                    c.sdkInitialized(SdkConfiguration{.isSuccessfullyInitialized = success});
                }
            });
        });
    });
}

bool MediationSdk::IsInitialized() const {
    const std::lock_guard lock(mutex_);
    return initialized_;
}

void MediationSdk::ShowMediationDebugger() {
    engine::Log::Info("[mediation] the test ads' mediation debugger has nothing to show");
}

// --- Interstitial and rewarded ads ---

void MediationSdk::LoadInterstitial(const std::string& adUnit) {
    Post(CallTime(), [this, adUnit](double at) { Load(at, AdFormat::Interstitial, adUnit); });
}

bool MediationSdk::IsInterstitialReady(const std::string& adUnit) const {
    const std::lock_guard lock(mutex_);
    const auto unit = units_.find(adUnit);
    // The format is compared too, so a unit last loaded as rewarded does not count as a ready
    // interstitial. Using find keeps a query from creating an entry for an unknown unit.
    return unit != units_.end() && unit->second.format == AdFormat::Interstitial && unit->second.ready;
}

void MediationSdk::ShowInterstitial(const std::string& adUnit, const std::string& placement) {
    EnsurePresenter();
    Post(CallTime(),
         [this, adUnit, placement](double at) { Show(at, AdFormat::Interstitial, adUnit, placement); });
}

void MediationSdk::LoadRewardedAd(const std::string& adUnit) {
    Post(CallTime(), [this, adUnit](double at) { Load(at, AdFormat::Rewarded, adUnit); });
}

bool MediationSdk::IsRewardedAdReady(const std::string& adUnit) const {
    const std::lock_guard lock(mutex_);
    const auto unit = units_.find(adUnit);
    return unit != units_.end() && unit->second.format == AdFormat::Rewarded && unit->second.ready;
}

void MediationSdk::ShowRewardedAd(const std::string& adUnit, const std::string& placement) {
    EnsurePresenter();
    Post(CallTime(),
         [this, adUnit, placement](double at) { Show(at, AdFormat::Rewarded, adUnit, placement); });
}

// --- Banner ---

void MediationSdk::CreateBanner(const std::string& adUnit) {
    EnsurePresenter();
    {
        const std::lock_guard lock(mutex_);
        // One banner per SDK: once a unit is set, further calls are ignored, even for a different
        // unit. This also keeps a single chain of BannerLoad tasks going.
        if (!bannerUnit_.empty()) {
            return;
        }
        bannerUnit_ = adUnit;
        // Queued although nothing is visible yet: handling this item is what makes ApplyViewWork
        // create the banner view, hidden.
        viewWork_.push_back({.kind = ViewWork::Kind::BannerVisible, .visible = false});
    }
    Post(CallTime(), [this, adUnit](double at) { BannerLoad(at, adUnit); });
}

void MediationSdk::ShowBanner(const std::string& adUnit) {
    Post(CallTime(), [this, adUnit](double) {
        std::optional<AdInfo> impression;
        {
            const std::lock_guard lock(mutex_);
            if (adUnit != bannerUnit_) {
                return;
            }
            bannerVisible_ = true;
            viewWork_.push_back({.kind = ViewWork::Kind::BannerVisible, .visible = true});
            const auto unit = units_.find(adUnit);
            // Pays one impression per filled ad. An ad that filled while hidden is paid here on
            // the first show; hiding and showing it again pays nothing until the next fill clears
            // the flag.
            if (!bannerImpressionPaid_ && unit != units_.end() && unit->second.ready) {
                bannerImpressionPaid_ = true;
                // Copied out under the lock, because the callback below runs after mutex_ is
                // released and the unit may change by then.
                impression = unit->second.ready->info;
            }
        }
        if (impression) {
            Notify([&](MediationCallbacks& c) {
                if (c.banner.revenuePaid) {
                    c.banner.revenuePaid(adUnit, *impression);
                }
            });
        }
    });
}

void MediationSdk::HideBanner(const std::string& adUnit) {
    Post(CallTime(), [this, adUnit](double) {
        const std::lock_guard lock(mutex_);
        if (adUnit == bannerUnit_) {
            bannerVisible_ = false;
            viewWork_.push_back({.kind = ViewWork::Kind::BannerVisible, .visible = false});
        }
    });
}

// --- For the player, tests and tools ---

TestAdOverlay* MediationSdk::showingAd() const {
    return overlay_.Get();
}

TestBannerView* MediationSdk::bannerView() const {
    return banner_.Get();
}

void MediationSdk::CloseAd(uint64_t adId) {
    Post(CallTime(), [this, adId](double at) { Close(at, adId); });
}

// --- The thread ---

double MediationSdk::CallTime() const {
    // Inside a task the answer is its due time, not the moment it really runs: a load requested
    // from a callback of a task due at 12.30 counts as made at 12.30 even if the clock already
    // reads 12.35. That keeps timings independent of the frame rate.
    if (runningOn_ == this) {
        return taskTime_;
    }
    const std::lock_guard lock(mutex_);
    return clock_;
}

void MediationSdk::Post(double at, Work work) {
    {
        const std::lock_guard lock(mutex_);
        // The sequence number settles ties: tasks with the same due time run in the order they
        // were posted, which keeps the order of draws repeatable.
        tasks_.push({.due = at, .sequence = nextSequence_++, .work = std::move(work)});
    }
    wake_.notify_all();
}

bool MediationSdk::RunnableLocked() const {
    // The caller holds mutex_. As clock_ moves only in PreFrame, a task falling due between two
    // frames becomes runnable at the next one.
    return gateOpen_ && !tasks_.empty() && tasks_.top().due <= clock_;
}

void MediationSdk::Run() {
    runningOn_ = this;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!RunnableLocked()) {
            // Announced before sleeping, since a lockstep PreFrame may be waiting for the queue to
            // run out of due work.
            idle_.notify_all();
            // Waits without a condition of its own: the loop tests stop_ and the queue again after
            // each wake-up, spurious ones included.
            wake_.wait(lock);
            continue;
        }
        // The queue is a heap: its top is copied out before the pop.
        Task task = tasks_.top();
        tasks_.pop();
        // Set in the same locked section as the pop. Otherwise PreFrame could see an empty queue
        // and carry on while the task was still running.
        busy_ = true;
        // Tasks lock mutex_ themselves and run callbacks that may call back in, so the lock must
        // be free here.
        lock.unlock();
        taskTime_ = task.due;
        task.work(task.due);
        lock.lock();
        busy_ = false;
    }
    // Lets a PreFrame that is still waiting see stop_ and return.
    idle_.notify_all();
}

void MediationSdk::PreFrame() {
#if DEMOLITION_SINGLE_THREADED
    // No thread to hand the work to: everything due by this frame runs here, in the order the SDK's thread
    // would run it in lockstep, so a run plays the same frames as a simulated one on the desktop.
    std::unique_lock lock(mutex_);
    clock_ = engine::Time::unscaledTimeAsDouble();
    gateOpen_ = true;
    // Tested afresh after each task, so a follow-up that is already due runs in this same frame.
    while (!stop_ && RunnableLocked()) {
        Task task = tasks_.top();
        tasks_.pop();
        busy_ = true;
        lock.unlock();
        // For the length of the task the main thread stands in for the SDK thread: CallTime gives
        // the task's time and EnsurePresenter creates nothing. It is cleared afterwards so that
        // ordinary calls read the clock again.
        runningOn_ = this;
        taskTime_ = task.due;
        task.work(task.due);
        runningOn_ = nullptr;
        lock.lock();
        busy_ = false;
    }
    gateOpen_ = !lockstep_;
#else
    {
        std::unique_lock lock(mutex_);
        // The clock advances only here, so calls made from outside a task during one frame all
        // carry that frame's time.
        clock_ = engine::Time::unscaledTimeAsDouble();
        // Waking the thread costs a system call on both sides and a round trip each frame; a thread that
        // would only find nothing due and go back to sleep is left sleeping.
        if (lockstep_) {
            gateOpen_ = true;
            // busy_ matters as well as the queue: a task may still be running from before lockstep
            // was switched on, and its follow-ups could be due in this frame.
            if (!stop_ && (busy_ || RunnableLocked())) {
                wake_.notify_all();
                // Waiting releases mutex_, which the thread needs to make progress. The condition
                // covers tasks posted meanwhile, so a chain of due follow-ups is finished before
                // the frame goes on.
                idle_.wait(lock, [this] { return stop_ || (!busy_ && !RunnableLocked()); });
            }
            // Work posted later in this frame stays queued until the next PreFrame, even when it
            // is due at once.
            gateOpen_ = false;
        } else if (RunnableLocked()) {
            wake_.notify_all();
        }
    }
#endif
}

void MediationSdk::EnsurePresenter() {
    // Skipped inside a task, because presenter_ belongs to the main thread. A call from a callback
    // can rely on an existing presenter, as SetCallbacks made one before it installed that
    // callback.
    if (runningOn_ != this && !presenter_) {
        presenter_ = TestAdsPresenter::Create(*this);
    }
}

template <class F> void MediationSdk::Notify(F&& call) {
    // Enter without mutex_ held: the callback may use public methods that lock it. The reference
    // passed on is valid only during the call.
    const std::lock_guard lock(callbackMutex_);
    call(callbacks_);
}

const FormatConfig& MediationSdk::FormatOf(AdFormat format) const {
    switch (format) {
    case AdFormat::Interstitial:
        return config_.interstitial;
    case AdFormat::Rewarded:
        return config_.rewarded;
    case AdFormat::Banner:
        break;
    }
    return config_.banner;
}

// Gives a pointer to member, not a reference into callbacks_, so a delayed task can keep it and
// apply it under the callback lock to whichever callbacks are installed by then.
FormatCallbacks MediationCallbacks::*MediationSdk::CallbacksOf(AdFormat format) const {
    switch (format) {
    case AdFormat::Interstitial:
        return &MediationCallbacks::interstitial;
    case AdFormat::Rewarded:
        return &MediationCallbacks::rewarded;
    case AdFormat::Banner:
        break;
    }
    return &MediationCallbacks::banner;
}

float MediationSdk::Draw() {
    // Only the SDK thread draws, one task at a time, so the order of draws is the order of tasks.
    return random_.Value();
}

float MediationSdk::DrawIn(const SecondsRange& range) {
    // Takes from the same stream as Draw, so adding, removing or reordering a draw changes the
    // later outcomes for a given seed.
    return random_.Range(range.min, range.max);
}

// --- Loading and showing (the SDK thread) ---

void MediationSdk::Load(double at, AdFormat format, const std::string& adUnit) {
    bool refused = false;
    {
        const std::lock_guard lock(mutex_);
        // Creates the entry on first use. The refusal is only noted in this block and reported
        // below, after mutex_ is released.
        Unit& unit = units_[adUnit];
        unit.format = format;
        if (!initialized_) {
            refused = true;
        } else if (unit.loading || unit.ready) {
            // Returns without any callback and before any draw, so a redundant request does not
            // shift the random stream.
            return; // one load at a time; a ready ad stays until shown
        } else {
            unit.loading = true;
        }
    }
    const FormatConfig& behaviour = FormatOf(format);
    const FormatCallbacks MediationCallbacks::*callbacks = CallbacksOf(format);
    if (refused) {
        Notify([&](MediationCallbacks& c) {
            if ((c.*callbacks).loadFailed) {
                (c.*callbacks).loadFailed(adUnit, {NOT_INITIALIZED, "SDK not initialized"});
            }
        });
        return;
    }
    const float latency = DrawIn(behaviour.loadLatency);
    const bool filled = Draw() < behaviour.fillRate;
    // A network is drawn even when the load will not fill, so both outcomes use up the same draws.
    // The list must not be empty, because an entry is taken regardless.
    const NetworkConfig& network =
        behaviour.networks[random_.NextUInt(static_cast<uint32_t>(behaviour.networks.size()))];
    // Capturing network by value copies the entry it refers to, so the delayed task owns its data.
    Post(at + latency, [this, format, adUnit, filled, network, callbacks](double) {
        AdInfo info{.adUnitIdentifier = adUnit,
                    .format = format,
                    .networkName = network.name,
                    .revenue = network.revenue,
                    .revenuePrecision = network.precision};
        {
            const std::lock_guard lock(mutex_);
            Unit& unit = units_[adUnit];
            // Cleared on failure too, or the unit would refuse further loads. As the state changes
            // before the callback, a listener can ask for the next load straight from loadFailed.
            unit.loading = false;
            if (filled) {
                unit.ready = LoadedAd{.adId = nextAdId_++, .info = info};
            }
        }
        Notify([&](MediationCallbacks& c) {
            const FormatCallbacks& f = c.*callbacks;
            if (filled && f.loaded) {
                f.loaded(adUnit, info);
            } else if (!filled && f.loadFailed) {
                f.loadFailed(adUnit, {NO_FILL, "No fill"});
            }
        });
    });
}

void MediationSdk::Show(double at, AdFormat format, const std::string& adUnit, const std::string& placement) {
    const FormatConfig& behaviour = FormatOf(format);
    const FormatCallbacks MediationCallbacks::*callbacks = CallbacksOf(format);
    std::optional<LoadedAd> ad;
    bool busy = false;
    {
        const std::lock_guard lock(mutex_);
        Unit& unit = units_[adUnit];
        // Looks across both full-screen formats. An ad that was closed but still awaits its reward
        // remains in showing_ without blocking the next one.
        busy = std::any_of(showing_.begin(), showing_.end(),
                           [](const auto& entry) { return !entry.second.closed; });
        // While another ad is open, the ready ad stays in its unit and can be shown later.
        if (!busy && unit.ready) {
            ad = std::move(unit.ready);
            // Moving out of an optional leaves it engaged, so without the reset the unit would
            // still count as ready and block new loads.
            unit.ready.reset();
        }
    }
    if (!ad) {
        Notify([&](MediationCallbacks& c) {
            if ((c.*callbacks).displayFailed) {
                (c.*callbacks)
                    .displayFailed(
                        adUnit, {NOT_READY, busy ? "Another ad is showing" : "Ad not ready"},
                        AdInfo{.adUnitIdentifier = adUnit, .format = format, .placement = placement});
            }
        });
        return;
    }
    ad->info.placement = placement;
    // The ad has already left its unit, so a display failure uses it up and a new load is needed.
    if (Draw() < behaviour.displayFailureChance) {
        Notify([&](MediationCallbacks& c) {
            if ((c.*callbacks).displayFailed) {
                (c.*callbacks).displayFailed(adUnit, {NOT_READY, "The ad failed to display"}, ad->info);
            }
        });
        return;
    }
    // Drawn only for rewarded ads; an interstitial leaves the stream where it was.
    const float rewardDelay = format == AdFormat::Rewarded ? DrawIn(behaviour.rewardDelay) : 0;
    {
        const std::lock_guard lock(mutex_);
        showing_[ad->adId] = Showing{
            .adUnit = adUnit, .info = ad->info, .shownAt = at, .rewardDue = format == AdFormat::Rewarded};
        viewWork_.push_back({.kind = ViewWork::Kind::PresentAd,
                             .adId = ad->adId,
                             .info = ad->info,
                             .shownAt = at,
                             .length = behaviour.length,
                             .closableAfter = behaviour.closableAfter});
    }
    // Reports from the SDK's side without waiting for the overlay, which ApplyViewWork builds
    // separately. Displayed comes before the payment.
    Notify([&](MediationCallbacks& c) {
        const FormatCallbacks& f = c.*callbacks;
        if (f.displayed) {
            f.displayed(adUnit, ad->info);
        }
        if (f.revenuePaid) {
            f.revenuePaid(adUnit, ad->info);
        }
    });
    if (format == AdFormat::Rewarded) {
        // Earned once the ad has played to its end; the network's confirmation comes a little later, and
        // not at all when the player closed the ad before its end.
        const uint64_t adId = ad->adId;
        // Shown at 20 with a length of 5 and a delay of 0.4, the reward falls due at 25.4.
        Post(at + behaviour.length + rewardDelay, [this, adId, callbacks](double) {
            std::optional<Showing> earned;
            {
                const std::lock_guard lock(mutex_);
                const auto found = showing_.find(adId);
                // The entry is gone if the ad was closed before its end, as Close then erases it.
                if (found == showing_.end() || !found->second.rewardDue) {
                    return;
                }
                found->second.rewardDue = false;
                earned = found->second;
                // Close and the reward can come in either order, and the later one erases the
                // entry. An ad still open here keeps its entry, so it goes on blocking other shows
                // until it is closed.
                if (found->second.closed) {
                    showing_.erase(found);
                }
            }
            Notify([&](MediationCallbacks& c) {
                if ((c.*callbacks).rewardReceived) {
                    (c.*callbacks).rewardReceived(earned->adUnit, earned->info);
                }
            });
        });
    }
}

void MediationSdk::Close(double at, uint64_t adId) {
    std::optional<Showing> closed;
    {
        const std::lock_guard lock(mutex_);
        const auto found = showing_.find(adId);
        if (found == showing_.end() || found->second.closed) {
            return; // closed twice: one hidden callback
        }
        const FormatConfig& behaviour = FormatOf(found->second.info.format);
        found->second.closed = true;
        // For an ad shown at 20 with a length of 5, closing at 24.9 forfeits the reward, while
        // closing at 25.0 keeps it, even though the reward callback is still to come.
        if (found->second.rewardDue && at - found->second.shownAt < behaviour.length) {
            found->second.rewardDue = false; // closed before its end: nothing earned
        }
        // Copied before the erase below, which would leave the found entry invalid for the
        // callback.
        closed = found->second;
        // With a reward still pending the entry must stay, since the reward task looks it up by
        // its id.
        if (!found->second.rewardDue) {
            showing_.erase(found);
        }
    }
    const FormatCallbacks MediationCallbacks::*callbacks = CallbacksOf(closed->info.format);
    Notify([&](MediationCallbacks& c) {
        if ((c.*callbacks).hidden) {
            (c.*callbacks).hidden(closed->adUnit, closed->info);
        }
    });
}

// Each pass posts the next one, whether the SDK was not started, the load filled or it did not, so
// the banner goes on refreshing after a single CreateBanner.
void MediationSdk::BannerLoad(double at, const std::string& adUnit) {
    const FormatConfig& behaviour = config_.banner;
    bool ready = false;
    {
        const std::lock_guard lock(mutex_);
        ready = initialized_;
    }
    if (!ready) {
        Notify([&](MediationCallbacks& c) {
            if (c.banner.loadFailed) {
                c.banner.loadFailed(adUnit, {NOT_INITIALIZED, "SDK not initialized"});
            }
        });
        // A banner keeps trying by itself, as a real one does.
        Post(at + behaviour.refresh, [this, adUnit](double next) { BannerLoad(next, adUnit); });
        return;
    }
    const float latency = DrawIn(behaviour.loadLatency);
    const bool filled = Draw() < behaviour.fillRate;
    const NetworkConfig& network =
        behaviour.networks[random_.NextUInt(static_cast<uint32_t>(behaviour.networks.size()))];
    Post(at + latency, [this, adUnit, filled, network](double loadedAt) {
        const AdInfo info{.adUnitIdentifier = adUnit,
                          .format = AdFormat::Banner,
                          .networkName = network.name,
                          .revenue = network.revenue,
                          .revenuePrecision = network.precision};
        bool impression = false;
        // Without a fill the previous ad stays ready and on view, and its paid state is untouched.
        if (filled) {
            const std::lock_guard lock(mutex_);
            Unit& unit = units_[adUnit];
            unit.format = AdFormat::Banner;
            unit.ready = LoadedAd{.adId = nextAdId_++, .info = info};
            // A visible banner earns its impression as it fills. A hidden one is marked unpaid,
            // which leaves the payment to ShowBanner.
            impression = bannerVisible_;
            bannerImpressionPaid_ = impression;
            viewWork_.push_back({.kind = ViewWork::Kind::BannerFilled, .info = info});
        }
        Notify([&](MediationCallbacks& c) {
            if (filled && c.banner.loaded) {
                c.banner.loaded(adUnit, info);
            } else if (!filled && c.banner.loadFailed) {
                c.banner.loadFailed(adUnit, {NO_FILL, "No fill"});
            }
            if (impression && c.banner.revenuePaid) {
                c.banner.revenuePaid(adUnit, info);
            }
        });
        // The refresh counts from the end of the load: started at 10 with a latency of 0.5 and a
        // refresh of 30, the next load begins at 40.5.
        Post(loadedAt + config_.banner.refresh, [this, adUnit](double next) { BannerLoad(next, adUnit); });
    });
}

// --- The views (main thread) ---

void MediationSdk::ApplyViewWork() {
    std::deque<ViewWork> work;
    {
        const std::lock_guard lock(mutex_);
        // Takes the whole batch and releases the lock before any view is built, so view code can
        // call back into the SDK. Items queued meanwhile wait for the next call.
        work.swap(viewWork_);
    }
    for (const ViewWork& item : work) {
        switch (item.kind) {
        case ViewWork::Kind::PresentAd:
            // At most one overlay is kept, so one left from an earlier ad is destroyed before
            // overlay_ is pointed at the new one.
            if (TestAdOverlay* old = overlay_.Get()) {
                engine::Destroy(&old->sceneObject());
            }
            overlay_ =
                TestAdOverlay::Present(*this, item.adId, item.info.format == AdFormat::Rewarded,
                                       item.info.networkName, item.shownAt, item.length, item.closableAfter);
            break;
        case ViewWork::Kind::BannerFilled:
        case ViewWork::Kind::BannerVisible:
            // Created by the first banner item, whichever kind it is, and reused from then on.
            if (!banner_) {
                banner_ = TestBannerView::Create();
            }
            if (item.kind == ViewWork::Kind::BannerFilled) {
                banner_->SetNetwork(item.info.networkName);
            } else {
                banner_->SetVisible(item.visible);
            }
            break;
        }
    }
}

// --- The current context's ---

namespace Mediation {

MediationSdk& Install(engine::Engine& engine, MediationConfig config, uint64_t seed) {
    return engine.AddModule<MediationSdk>(std::move(config), seed);
}

// Needs a current engine. The first call without a module settles the configuration and the seed,
// so Install has to come before it when others are wanted.
MediationSdk& Get() {
    engine::Engine& engine = engine::Engine::Current();
    if (MediationSdk* found = engine.GetModule<MediationSdk>()) {
        return *found;
    }
    return engine.AddModule<MediationSdk>(BuiltInMediationConfig(), 1);
}

// Adds nothing: asking here neither starts the SDK nor settles its configuration, and having no
// current engine gives null as well.
MediationSdk* Find() {
    engine::Engine* engine = engine::Engine::TryCurrent();
    return engine != nullptr ? engine->GetModule<MediationSdk>() : nullptr;
}

} // namespace Mediation

} // namespace sdk::ads
