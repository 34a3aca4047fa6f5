#pragma once

#include "engine/math/Color.h"
#include "engine/render/Mesh.h"
#include "game/grid/BreakableKindDef.h"
#include "game/grid/BreakableLook.h"
#include "game/grid/CollectableMeshType.h"

#include <cstdint>
#include <memory>

namespace game {

/// Height of the intact model of a kind (its collider's height).
float BreakableHeightOf(const BreakableKindDef& kind);

/// The low-poly model of damage stage `stage` of a kind (0 intact up to damageStages - 1, the last one
/// rubble; a stage outside that range is clamped into it), built from boxes with roofs, cone-and-trunk
/// trees, icosphere stones or cone crystals. It stands on y = 0 inside its cell (|x|, |z| < 0.5) and its
/// vertex colours carry the colours. Meshes are made once per engine context and shared.
std::shared_ptr<engine::Mesh> BreakableStageMesh(const BreakableKindDef& kind, int32_t stage);
/// The plate under a breakable: paving under a building, grass under the rest. Shared like the stages.
std::shared_ptr<engine::Mesh> BreakableGroundMesh(BreakableShape shape);

} // namespace game
