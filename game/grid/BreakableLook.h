#pragma once

#include "engine/math/Color.h"
#include "game/grid/BreakableKindDef.h"
#include "game/grid/CollectableMeshType.h"

#include <cstdint>

namespace game {

// What a breakable kind looks like in broad strokes, shared by the breakables' models and the debris they
// throw, so that a piece matches the building it came from.

/// The broad look of a breakable kind's model.
enum class BreakableShape : int32_t { Building = 0, Tree = 1, Stone = 2, Crystal = 3 };

/// A coin kind is a crystal; otherwise the debris tells: trees and cacti, stones and rocks, the rest
/// buildings.
BreakableShape BreakableShapeOf(const BreakableKindDef& kind);
/// The main colour of the model of a kind that throws this debris.
engine::Color BreakableColorOf(CollectableMeshType type);

} // namespace game
