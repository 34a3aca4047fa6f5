#pragma once

#include "game/grid/BreakableKindDef.h"

namespace engine {
class SceneObject;
}

namespace game {

class BreakableObject;

/// Builds the breakable of a kind on `object` (a fresh object standing where the breakable goes): a
/// "Model" child with one child per damage stage (the first shown, each with its own renderer and material
/// overrider), a "Ground" plate, a "BreakParticle" effect, a box collider round the model, and then the
/// BreakableObject with the kind's values (a CoinBreakableObject for a coin kind). Returns the breakable;
/// the caller links it to its cell.
BreakableObject* AddBreakableObject(engine::SceneObject& object, const BreakableKindDef& kind);

} // namespace game
