#pragma once

#include "engine/core/Component.h"

namespace game {

/// Development-build keys for the car's upgrades, free and beside the buttons: P adds a part, M merges,
/// S buys a speed upgrade. Each calls what a bought upgrade calls on the car, after the check the button
/// makes first; the buttons' levels stay as they are. Does nothing in a release build.
class CarDevControls : public engine::Component {
public:
    explicit CarDevControls(bool developmentBuild) : developmentBuild(developmentBuild) {}

    /// Keys are read only in development builds.
    bool developmentBuild;

    /// Adds a part at the car's own level when the car has room for one; false (logged) otherwise.
    bool AddPart();
    /// Merges the highest equal pair when there is one; false (logged) otherwise.
    bool MergeParts();
    /// Buys one speed upgrade; false without a car.
    bool BuySpeed();

protected:
    void Update() override;
};

} // namespace game
