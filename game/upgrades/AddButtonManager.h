#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/upgrades/BaseUpgradeButton.h"

namespace engine {
class SceneObject;
}

namespace game {

/// The button that buys a new car part. It also needs room on the car; without room it shows its max
/// marker instead of the price. Its state is recomputed in every fixed step, since the car's parts change
/// without a gold change (merges, rewarded parts).
class AddButtonManager : public BaseUpgradeButton<AddButtonManager> {
public:
    /// Raised after every press, whether or not a part was bought.
    engine::Event<> PressedEvent;
    /// Shown while the car has no room for a part ("MAX").
    engine::Ref<engine::SceneObject> maxHolder;
    /// The coin and price, shown while it has.
    engine::Ref<engine::SceneObject> costIconHolder;

    /// The base press, then PressedEvent.
    void OnClickedButton() override;

protected:
    /// The car adds a part at its own level on every level.
    void ConnectUpgradeEffect() override;
    void FixedUpdate() override;
    bool CalculateAdsState() override;
    bool CalculateVisualState() override;
    void SetVisualState(bool state) override;
};

} // namespace game
