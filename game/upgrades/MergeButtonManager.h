#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/upgrades/BaseUpgradeButton.h"

namespace engine {
class SceneObject;
}

namespace game {

/// The button that merges the car's two highest equal parts. It also needs such a pair; without one it
/// shows its not-available marker instead of the price. Its state is recomputed in every fixed step, since
/// the car's parts change without a gold change.
class MergeButtonManager : public BaseUpgradeButton<MergeButtonManager> {
public:
    /// Raised after every press, whether or not a merge was bought.
    engine::Event<> PressedEvent;
    /// Shown while nothing can be merged ("N/A").
    engine::Ref<engine::SceneObject> naHolder;
    /// The coin and price, shown while a merge is possible.
    engine::Ref<engine::SceneObject> costIconHolder;

    /// The base press, then PressedEvent.
    void OnClickedButton() override;

protected:
    /// The car merges its highest equal pair on every level.
    void ConnectUpgradeEffect() override;
    void FixedUpdate() override;
    bool CalculateAdsState() override;
    bool CalculateVisualState() override;
    void SetVisualState(bool state) override;
};

} // namespace game
