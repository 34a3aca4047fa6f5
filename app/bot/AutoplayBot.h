#pragma once

#include "engine/events/Event.h"
#include "engine/math/Vector2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

/// What one cleared stage took.
struct StageSummary {
    int buildIndex = 0;
    std::string name;
    /// Simulated seconds from the stage opening to its end.
    double seconds = 0;
    int32_t destroyedBreakables = 0;
    /// Gold paid by the station and by coin breakables in this stage.
    int64_t goldEarned = 0;
    int32_t carParts = 0;
    int32_t topLevel = 0;
    /// Stops at the station with a pile, and upgrades bought, in this stage.
    int32_t stationStops = 0;
    int32_t upgradesBought = 0;
    /// Offers and popup rewards claimed, and temporary buffs claimed, in this stage.
    int32_t offersTaken = 0;
    int32_t buffsUsed = 0;
    /// Simulated seconds from the stage opening to the end of the first-play tutorial, when it ran here.
    std::optional<double> tutorialSeconds;
};

/// A stand-in for the player. It looks at the game after each frame and answers only with the player's
/// inputs, injected for the next frame: a finger held on or lifted from the play area, and taps on the
/// interface's buttons by their place on the screen. It drives, lifts the finger with the car's front on
/// the station's stop point when the pile is worth unloading, buys the upgrade that helps most with the
/// gold it has, merges, presses the end panel's button when a city is cleared, and watches each ad to its end
/// before it taps the ad's close button.
class AutoplayBot {
public:
    struct Options {
        /// Where progress lines and stage summaries go; none prints nothing.
        std::ostream* out = nullptr;
        /// Simulated seconds between two progress lines.
        double progressInterval = 10;
        /// Where the trace goes: a CSV header, then one row per simulated second of a stage; none writes
        /// nothing.
        std::ostream* trace = nullptr;
        /// Claim every offer and popup reward (by ticket or a rewarded ad watched to its end); off: close
        /// them unclaimed.
        bool takeOffers = false;
    };

    explicit AutoplayBot(Options options);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    /// The four upgrades of the shop, by their buttons.
    enum class Upgrade { Add, Merge, Speed, Capacity };

    /// Reads the frame just run and injects the inputs of the next one.
    void AfterFrame();

    /// The stages cleared so far, in order.
    const std::vector<StageSummary>& clearedStages() const { return cleared_; }
    /// Times the car was stopped at the station with a pile, and upgrades bought, over every stage.
    int32_t stationStops() const { return stationStops_; }
    int32_t upgradesBought() const { return upgradesBought_; }

private:
    enum class Phase { WaitForStage, Drive, Unload, Shop, StageEnded };

    struct StageState;

    void OnSceneOpened(int buildIndex, const std::string& name);
    /// Whether the stage just opened can be played: the bot waits in WaitForStage until it holds.
    bool StageIsReady() const;
    /// Taps "Allow" when the notification-permission dialog shows; true when it did.
    bool AnswerPermissionDialog();
    /// While the rate-us popup shows: the finger lifted, its button tapped, then the review sheet's
    /// "Submit". True while the popup or the sheet is up.
    bool AnswerRateUs();
    /// While a full-screen ad is up: the finger lifted, the ad closed by its button once it has played to
    /// its end. True while there is one.
    bool WatchAd();
    void WatchStage();
    void Drive();
    void Unload();
    void Shop();
    void StageEnded();
    void PrintProgress();
    /// One trace row per simulated second while a stage is played.
    void WriteTrace();

    /// Taps an offer worth taking that shows; true when it did.
    bool TakeOffer();

    void HoldFinger();
    void LiftFinger();
    /// Taps the screen point: down now, up after the next frame.
    void Tap(const engine::Vector2& screenPoint);
    bool TapPending() const { return tapPoint_.has_value(); }

    /// The upgrade worth buying now with the gold in hand, if any.
    std::optional<Upgrade> ChooseUpgrade() const;
    /// The price of the next level of an upgrade that can be bought now (the action is possible).
    std::optional<int32_t> PriceOf(Upgrade upgrade) const;
    bool PressUpgrade(Upgrade upgrade);
    bool WantsToUnload() const;
    /// While a reward popup is up: the finger lifted, then, once the popup has settled, its claim button
    /// tapped (with takeOffers; a claim that keeps failing is given up after a few tries) or its button
    /// that closes it unclaimed. With takeOffers it also opens a full piggy bank. True while one is up.
    bool AnswerPopups();
    /// Counts a claimed offer or popup reward, and a claimed temporary buff, in the stage's summary.
    void NoteOfferTaken();
    void NoteBuffUsed();

    Options options_;
    Phase phase_ = Phase::WaitForStage;
    std::unique_ptr<StageState> stage_;
    std::vector<StageSummary> cleared_;
    bool fingerDown_ = false;
    std::optional<engine::Vector2> tapPoint_;
    int tapFrames_ = 0;
    int phaseFrames_ = 0;
    double nextProgress_ = 0;
    double nextTrace_ = 1;
    bool traceHeaderWritten_ = false;
    int32_t stationStops_ = 0;
    int32_t upgradesBought_ = 0;
    bool pileWasFullAtLastStop_ = false;
    int popupFrames_ = 0;
    int claimTries_ = 0;
    /// The popup whose claim button was tapped last; its closing counts an offer taken.
    const void* claimedPopup_ = nullptr;
    bool leftStation_ = true;
    /// The pile's size when the car last passed the station without stopping; -1 after a stop.
    int32_t pileAtLastPass_ = -1;
    /// This pass of the station has been compared with the last one.
    bool passNoted_ = false;
    std::optional<int32_t> goldBeforeTap_;
    int missedTaps_ = 0;
    double shoppingPausedUntil_ = 0;
    double nextOfferTap_ = 0;
    engine::Engine* engine_;
    engine::SubscriptionId subscription_ = 0;
};

} // namespace app
