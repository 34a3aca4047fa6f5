#pragma once

#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

namespace game {

/// The named parts of a built exchange station.
struct ExchangeStationModel {
    engine::Transform* root = nullptr;
    engine::Transform* topMesh = nullptr;
    engine::Transform* carStopPos = nullptr;
    engine::Transform* stackHolder = nullptr;
    engine::Transform* stackRoot = nullptr;
    engine::ParticleSystem* particles = nullptr;
};

/// Builds the station's look under `parent` (a roofed unloading bay with a top that can pulse, a pit the pile
/// sinks into, a stop marker on the road side, a particle system for the unloading spray).
ExchangeStationModel BuildExchangeStationModel(engine::Transform& parent);

} // namespace game
