#pragma once

#include "engine/render/Mesh.h"
#include "game/grid/CollectableMeshType.h"

#include <map>
#include <memory>
#include <vector>

namespace game {

/// The meshes of one debris kind (at least one).
struct CollectableMeshData {
    CollectableMeshType type = CollectableMeshType::BuildingBlue;
    std::vector<std::shared_ptr<engine::Mesh>> meshes{};
};

/// Maps each debris kind to its meshes. The designer fills `data`; the lookup table is built from it on the
/// first request, so entries added later are not seen.
class CollectableMeshDatabase {
public:
    /// Designer entries, one per kind.
    std::vector<CollectableMeshData> data;

    /// The meshes of `type`; an empty list, with an error line, for a kind missing from `data`. Valid while
    /// the database lives.
    const std::vector<std::shared_ptr<engine::Mesh>>& GetCollectableMeshes(CollectableMeshType type) const;

private:
    void BuildDictionary() const;

    mutable std::map<CollectableMeshType, std::vector<std::shared_ptr<engine::Mesh>>>
        collectableMeshDictionary_;
    mutable bool built_ = false;
    std::vector<std::shared_ptr<engine::Mesh>> none_;
};

} // namespace game
