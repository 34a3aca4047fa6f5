/*
 * Builds a table from debris kind to usable meshes on the first lookup and answers later lookups
 * from it. Null meshes are filtered out on the way, so a list found in the table is never empty.
 */
#include "game/collect/CollectableMeshDatabase.h"

#include "game/services/Logger.h"

#include <fmt/format.h>

namespace game {

namespace {

const NamedLogger LOG("CollectableMeshDatabase");

// A kind without a name is shown by its number, such as #7.
std::string TypeLabel(CollectableMeshType type) {
    const std::string_view name = CollectableMeshTypeName(type);
    return name.empty() ? fmt::format("#{}", static_cast<int32_t>(type)) : std::string(name);
}

} // namespace

const std::vector<std::shared_ptr<engine::Mesh>>&
CollectableMeshDatabase::GetCollectableMeshes(CollectableMeshType type) const {
    if (!built_) {
        BuildDictionary();
    }
    const auto found = collectableMeshDictionary_.find(type);
    if (found == collectableMeshDictionary_.end()) {
        LOG.LogError(
            fmt::format("no meshes for debris kind {}: its pieces keep the mesh they had", TypeLabel(type)));
        // A member rather than a local, so the returned reference stays valid after the call.
        return none_;
    }
    return found->second;
}

void CollectableMeshDatabase::BuildDictionary() const {
    // Set even if entries turn out unusable, so the build and its log lines happen once.
    built_ = true;
    for (const CollectableMeshData& entry : data) {
        // A kind listed twice keeps its first entry, as a designer reading the list top down expects.
        if (collectableMeshDictionary_.count(entry.type) != 0) {
            LOG.LogWarning(
                fmt::format("debris kind {} is listed twice; the first entry counts", TypeLabel(entry.type)));
            continue;
        }
        std::vector<std::shared_ptr<engine::Mesh>> meshes;
        for (const std::shared_ptr<engine::Mesh>& mesh : entry.meshes) {
            if (mesh != nullptr) {
                meshes.push_back(mesh);
            }
        }
        // Also true when every listed mesh was null. The kind stays out of the table, so a later
        // entry for it that has meshes is still accepted and not reported as a duplicate.
        if (meshes.empty()) {
            LOG.LogError(fmt::format("debris kind {} has no meshes", TypeLabel(entry.type)));
            continue;
        }
        collectableMeshDictionary_.emplace(entry.type, std::move(meshes));
    }
}

} // namespace game
