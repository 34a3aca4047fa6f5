#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/grid/CollectableMeshType.h"

#include <memory>
#include <vector>

namespace game {

/// The looks of the debris pieces: a few small low-poly variants per kind, coloured like the breakables
/// they come from. Pieces are about half a unit across and centred on their origin.
class CollectableModels {
public:
    /// Three or more meshes of one debris kind, built once per engine context and shared (cached in an
    /// EngineModule).
    static const std::vector<std::shared_ptr<engine::Mesh>>& Meshes(CollectableMeshType type);
    /// One material every debris piece shares (toon opaque, vertex colours).
    static std::shared_ptr<engine::Material> SharedMaterial();
};

} // namespace game
