#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/ResourceData.h"
#include "game/economy/ResourceType.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace game {

/// Holds the player's count of one currency: changes it, shows it in the HUD counter, keeps it in its
/// save file (at most one write per SAVE_INTERVAL) and raises an event on every change. The transient
/// part is cleared when the level is about to change. It also flies copies of its HUD icon: from a
/// point in the world into the counter (gains, credited on arrival) and from the counter to a target
/// (payments). Copies are plain objects beside the icon; they go with their scene, and the ones still in
/// flight go with this controller. A copy whose flight is over waits, hidden, to be used again as a new
/// copy: a burst of coins makes dozens at a time, and making and destroying each cost more than its flight.
class ResourceController : public engine::Component {
public:
    /// Earliest gap, in game seconds, between two throttled writes.
    static constexpr float SAVE_INTERVAL = 0.2f;

    /// Length of the counter text's blend from the flash colour back to white.
    static constexpr float FLASH_SECONDS = 0.5f;
    /// Scale the HUD icon shrinks to when the counter flashes.
    static constexpr float FLASH_ICON_SCALE = 0.55f;

    /// Scale a single flying icon pops to (gains through AddResource with a point, payments).
    static constexpr float SINGLE_ICON_SCALE = 1.5f;
    /// Scale each icon of a burst pops to.
    static constexpr float BURST_ICON_SCALE = 1.0f;
    /// Length of a copy's pop from scale 0.
    static constexpr float ICON_POP_SECONDS = 0.1f;
    /// Shortest and longest wait before a copy starts for the counter.
    static constexpr float COLLECT_MIN_DELAY = 0.1f;
    static constexpr float COLLECT_MAX_DELAY = 0.3f;
    /// Length of a copy's move into the counter.
    static constexpr float COLLECT_MOVE_SECONDS = 0.5f;
    /// From the start of a collect: when the copy shrinks away, how long that takes, when it is destroyed.
    static constexpr float COLLECT_SHRINK_AFTER = 0.75f;
    static constexpr float COLLECT_SHRINK_SECONDS = 0.1f;
    static constexpr float COLLECT_LIFETIME = 2.0f;
    /// Burst: the distance range as shares of the screen width, the move's length and its random spread.
    static constexpr float BURST_MIN_DISTANCE = 0.1f;
    static constexpr float BURST_MAX_DISTANCE = 0.4f;
    static constexpr float BURST_SECONDS = 0.5f;
    static constexpr float BURST_SECONDS_SPREAD = 0.1f;
    /// Payment flight: the wait before it leaves, its length, when and how fast the copy shrinks (from its
    /// creation), how long it stays hidden before it is destroyed.
    static constexpr float PAYOUT_WAIT = 0.25f;
    static constexpr float PAYOUT_SECONDS = 0.5f;
    static constexpr float PAYOUT_SHRINK_AFTER = 0.7f;
    static constexpr float PAYOUT_SHRINK_SECONDS = 0.15f;
    static constexpr float PAYOUT_DESTROY_DELAY = 1.0f;

    /// A controller of resourceType; countText (optional) is the HUD counter it keeps up to date and
    /// icon (optional) the HUD icon that pulses with it.
    explicit ResourceController(ResourceType resourceType, engine::Text* countText = nullptr,
                                engine::RectTransform* icon = nullptr);

    /// Raised at once on every change of the count (also a refused spend through ModifyResource).
    engine::Event<ResourceController*> ResourceChangedEvent;
    /// Raised after each throttled write.
    engine::Event<ResourceController*> ResourceChangedDelayedEvent;

    /// The currency this controller holds.
    ResourceType resourceType() const { return resourceType_; }
    /// "n_" + the type's name + "_resc".
    const std::string& saveName() const { return saveName_; }
    /// The counts as they are now.
    const ResourceData& data() const { return data_; }
    /// The sprite of the HUD icon's image, taken when created; empty without an icon or image.
    const std::string& iconSprite() const { return iconSprite_; }
    /// The HUD icon the flying copies are made from; null without one.
    engine::RectTransform* resourceIcon() const { return resourceIcon_.Get(); }
    /// The copies of the icon made by this controller that are still flying (or, a payment's, hidden for
    /// the second after it arrived); not the ones waiting to be used again.
    std::vector<engine::RectTransform*> FlyingIcons() const;

    /// The total count.
    int32_t GetResource() const;
    /// Adds a gain to the transient part, or takes a payment when the total covers it; any amount but 0
    /// refreshes the counter, marks a save and raises ResourceChangedEvent.
    void ModifyResource(int32_t amount);
    /// ModifyResource(amount), then the counter flash: green for a gain, red otherwise.
    void AddResource(int32_t amount);
    /// Adds amount to the persistent part, refreshes the counter, marks a save, raises the change event.
    void AddPersistentResource(int32_t amount);
    /// False with nothing changed or shown when the total is below amount; otherwise pays amount, flashes
    /// the counter red and returns true.
    bool TrySpendResource(int32_t amount);
    /// Marks the record for the next throttled write.
    void SaveCurrency();

    // --- Flying icons ---
    /// Bursts iconCount copies of the icon out of worldPos's point on the main camera's screen, then flies
    /// them into the counter; amount (and callback) come with the last one created, each arrival flashes.
    /// No icons: nothing credited. Without a camera or an icon, the amount is credited at once.
    /// Virtual so that a test of the payers can watch what they pay.
    virtual void AddScatteredResource(int32_t amount, const engine::Vector3& worldPos, int32_t iconCount,
                                      float scatterScale, std::function<void()> callback = {});
    /// Flies one copy (labelled with the amount when showAmount) from worldPos's screen point, through the
    /// camera manager's camera, into the counter and credits amount on arrival, then calls callback.
    void AddResource(int32_t amount, const engine::Vector3& worldPos, bool showAmount,
                     std::function<void()> callback = {});
    /// TrySpendResource(amount); on success a copy (labelled -amount when showAmount) flies from the icon
    /// to spendTarget's screen point, following it, and callback(spendTarget) is called on arrival (not
    /// when the target is destroyed on the way).
    bool TrySpendResource(int32_t amount, engine::Transform* spendTarget,
                          std::function<void(engine::Transform*)> callback, bool showAmount);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    /// A paused app may be killed without another frame: a change still waiting for its interval is
    /// written at once, so the counter on disk never trails what was already spent or saved beside it.
    void OnApplicationPause(bool paused) override;

private:
    void OnLevelAboutToChange();
    void RefreshCounterText();
    void FlashCounter(const engine::Color& flashColor);
    /// A copy of the icon under its parent, popping from 0 to targetScale; the label shows `label`
    /// when given. Null without an icon.
    engine::RectTransform* MakeFlyingIcon(float targetScale, std::optional<int32_t> label);
    /// Flies a copy into the counter: credits amount on arrival, flashes, calls callback.
    void Collect(engine::RectTransform& copy, int32_t amount, std::function<void()> callback);
    /// The arrival of a gain: the credit, the green flash, the callback.
    void Arrive(int32_t amount, const std::function<void()>& callback);
    /// A copy of the icon made by this controller, flying or waiting in the pool, and its flight: the
    /// tweens that fly it (stopped when it goes back to the pool, as a destroyed copy's would be).
    struct FlyingIcon {
        engine::Ref<engine::RectTransform> copy;
        bool flying = false;
        uint64_t flight = 0; ///< the order its current flight was made in
        /// Game time its flight ends; not counted as flying from then on.
        double endsAt = std::numeric_limits<double>::infinity();
        engine::TweenHandle pop;
        engine::TweenHandle move;
        engine::TweenHandle shrink;
    };
    /// A flight's end, waiting for its time (`flightEnds_` is a heap, soonest first) or, once seen due,
    /// for the frame it was seen in to be over (`endedFlights_`).
    struct FlightEnd {
        double at = 0;
        int64_t seenInFrame = 0;
        size_t icon = 0;
        uint64_t flight = 0;
    };
    /// The record of a copy that is flying; null for anything else.
    FlyingIcon* FindFlight(const engine::RectTransform& copy);
    /// Ends a copy's flight `delaySeconds` from now (0: at once), as destroying it then would: it is not
    /// counted as flying from then on, and once the frame that time falls in is over it is hidden and put
    /// back in the pool.
    void EndFlight(engine::RectTransform& copy, float delaySeconds);
    /// Puts the copies whose flight ended in an earlier frame back in the pool.
    void PoolEndedFlights();
    /// A copy waiting in the pool made what a new copy of the icon would be, or a new copy; null when the
    /// icon is being destroyed.
    engine::RectTransform* TakeIconCopy(engine::RectTransform& icon);
    engine::Routine PayOutFlight(engine::Ref<engine::RectTransform> copy,
                                 engine::Ref<engine::Transform> target,
                                 std::function<void(engine::Transform*)> callback);

    ResourceType resourceType_;
    engine::Ref<engine::Text> resourceCountText_;
    engine::Ref<engine::RectTransform> resourceIcon_;
    bool needsSave_ = false;
    float lastSaveTimestamp_ = 0;
    bool subscribedToLevelChange_ = false;
    std::string saveName_;
    std::string iconSprite_;
    ResourceData data_{};
    /// Every copy this controller made that may still exist; a record keeps its place for good, and
    /// `iconIndex_` finds it by its copy.
    std::vector<FlyingIcon> icons_;
    std::unordered_map<const engine::RectTransform*, size_t> iconIndex_;
    uint64_t nextFlight_ = 0;
    /// The records whose copy waits, hidden where it flew, to be used again.
    std::vector<size_t> idleIcons_;
    std::vector<FlightEnd> flightEnds_;
    std::vector<FlightEnd> endedFlights_;
    /// The counter flash's tweens: the text's tint, and the icon's shrink or its way back.
    engine::TweenHandle flashTint_;
    engine::TweenHandle flashScale_;
};

} // namespace game
