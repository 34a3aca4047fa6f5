#pragma once

#include "engine/core/Ref.h"
#include "engine/tween/TweenHandle.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>

namespace engine {
class Image;
class RectTransform;
class SceneObject;
class Text;
} // namespace engine

namespace game {

class CollectableHandler;
class RewardedBuffButton;

/// The HUD bar of the car's pile: "count / capacity" with a fill, the pulsing "MAX" label instead of the
/// numbers once the pile is full (or over its capacity, as during the capacity buff), the unlimited sign
/// while the capacity buff runs, and a pulse on every capacity upgrade (the capacity button connects it).
/// It follows the pile it is given (`pile`), and the capacity offer of the RewardedManager. Saves
/// nothing.
class CapacityBarManager : public SingletonComponent<CapacityBarManager> {
public:
    /// Scale the endless pulse of the "MAX" label and the unlimited sign reaches, and each half's seconds.
    static constexpr float MAX_PULSE_SCALE = 1.2f;
    static constexpr float MAX_PULSE_SECONDS = 0.75f;

    // --- Designer values ---

    engine::Ref<engine::RectTransform> barRect;
    engine::Ref<engine::Image> filledImage;
    engine::Ref<engine::Text> totalCapacityText;
    engine::Ref<engine::Text> currentCapacityText;
    engine::Ref<engine::RectTransform> maxCapacityTextRect;
    engine::Ref<engine::SceneObject> textHolder;
    engine::Ref<engine::SceneObject> maxHolder;
    engine::Ref<engine::RectTransform> infinityRect;
    /// The pile whose count and capacity the bar shows.
    engine::Ref<CollectableHandler> pile;

    // --- State ---

    /// The last total capacity given.
    int32_t maxCount = 0;
    /// The capacity buff claimed from the rewarded offer runs.
    bool rewardedBuffActive = false;

    // --- Operations ---

    /// Writes the capacity and keeps it as maxCount.
    void SetTotalCapacityText(int32_t totalAmount);
    /// Writes the count, sets the fill (count / maxCount) and the full look when the fill is 1.
    void SetCurrentCapacityText(int32_t currentAmount);
    /// true: the "MAX" label instead of the numbers; false: the numbers.
    void SetMaxCapacityVisual(bool isMax);
    /// The pulse of a capacity level gained.
    void BarAnimation();

protected:
    void Awake() override;
    /// Follows the capacity offer and the pile, and starts the endless pulses.
    void Start() override;
    void OnDestroy() override;

private:
    void MassBuffStarted(RewardedBuffButton* button);
    void MassBuffEnded(RewardedBuffButton* button);
    /// Reads the pile's count and capacity.
    void OnPileChanged();

    engine::TweenHandle maxPulse_;
    engine::TweenHandle infinityPulse_;
    engine::TweenHandle barPulse_;
};

} // namespace game
