#pragma once

#include "engine/core/Engine.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>

namespace game {

struct PoolRecipe;

// The road tile's low-poly models. They are built for the tile's model holder, which rests at scale 0.5,
// so a model spans 2 x 2 units to cover one grid cell. The straight model runs along z (towards the
// previous tile at +z); the corner model joins the -x and -z sides, its inner diagonal (-1, 0, -1).

/// Side of a road model in the holder's space (one cell at the holder's resting scale).
inline constexpr float ROAD_MODEL_SIDE = 2.0f;
/// Thickness of the asphalt slab; the lane marks lie on top of it.
inline constexpr float ROAD_SLAB_HEIGHT = 0.1f;

/// A flat asphalt slab with a dashed centre line along z and a kerb strip on each side.
std::shared_ptr<engine::Mesh> BuildStraightRoadMesh();
/// A flat asphalt slab whose centre line bends from the -x side to the -z side, kerbs on the outer sides.
std::shared_ptr<engine::Mesh> BuildCornerRoadMesh();
/// The pavement block on the outer side of a bend (the corner model's first child).
std::shared_ptr<engine::Mesh> BuildCornerPavementMesh();

/// The road tile's template: a root "RoadElement" carrying StandardPoolable and RoadElement, the model
/// holder "RoadModelParent" with the straight model (entry 0) and the corner model (entry 1), whose first
/// child is the pavement block. The meshes and the material are made once and shared by every tile.
engine::Template MakeRoadTileTemplate();
/// A recipe for the road tile's pool, starting with `startingPoolSize` tiles.
std::shared_ptr<PoolRecipe> MakeRoadRecipe(int32_t startingPoolSize);

} // namespace game
