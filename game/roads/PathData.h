#pragma once

#include "engine/math/Vector3.h"
#include "game/persistence/SaveData.h"

namespace game {

/// The car's saved place on the road: the head's world position, kept with the level progress so that a
/// reopened stage puts the car back where it was. JSON: {"currentCarPos": {"x": 3.0, "y": 0.0, "z": -2.5}}.
struct PathData : SaveData {
    engine::Vector3 currentCarPos{};

    bool operator==(const PathData&) const = default;
    RECORD_FIELDS_WITH_BASE(PathData, SaveData, currentCarPos)
};

} // namespace game
