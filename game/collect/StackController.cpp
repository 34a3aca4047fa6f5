/*
 * Keeps a pile of pieces parented under a holder and laid out in a grid that fills layer by layer.
 * Single pieces jump to their own slot, while a whole pile is taken over by moving the holder to
 * where the pieces come from and letting it jump home with them. Removal works from the most
 * recently added end. Awake must run before a pile is taken over, since it settles the holder and
 * its resting position.
 */
#include "game/collect/StackController.h"

#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "game/collect/CollectableController.h"
#include "game/economy/StatManager.h"
#include "game/services/Logger.h"

#include <fmt/format.h>

namespace game {

using engine::Vector3;

namespace {

const NamedLogger LOG("StackController");

} // namespace

void StackController::Awake() {
    if (row <= 0 || column <= 0) {
        LOG.LogError(fmt::format("'{}' has a layout of {} x {}; each side counts as at least 1",
                                 sceneObject().name(), row, column));
    }
    if (holder == nullptr) {
        LOG.LogError(
            fmt::format("'{}' has no holder: the pile is kept under its own object", sceneObject().name()));
        holder = &transform();
    }
    // Read after the fallback above, so it is the rest position of whichever holder is in use;
    // AddElements jumps back to it.
    initialStackPos = holder->localPosition();
}

// --- Operations ---

void StackController::AddElement(CollectableController* collectable) {
    if (collectable == nullptr) {
        return;
    }
    engine::Transform& piece = collectable->transform();
    // A piece still moving onto a road would fight the jump onto the pile.
    engine::Tween::KillTweensOf(&piece);
    piece.SetParent(holder.Get(), true);
    piece.SetLocalRotation(engine::Quaternion::Identity());
    // Worked out before the piece joins stacklist, so the count is still the new piece's own
    // index.
    const Vector3 target = CalculatePos(Count());
    stacklist.emplace_back(collectable);
    engine::Tween::Scale(piece, collectableScale, ADD_SCALE_SECONDS);
    engine::Tween::LocalJump(piece, target, ADD_JUMP_HEIGHT, 1, ADD_JUMP_SECONDS);
}

void StackController::AddElements(const std::vector<engine::Ref<CollectableController>>& collectables,
                                  const Vector3& originWorldPos) {
    engine::Transform* pileHolder = holder.Get();
    // A holder jump still running from an earlier take-over would pull the holder away from the
    // origin set next.
    engine::Tween::KillTweensOf(pileHolder);
    pileHolder->SetPosition(originWorldPos);
    for (const engine::Ref<CollectableController>& ref : collectables) {
        CollectableController* collectable = ref.Get();
        if (collectable == nullptr) {
            continue;
        }
        engine::Transform& piece = collectable->transform();
        // A piece still jumping onto the other pile lands there first, so the pile moves over whole.
        engine::Tween::KillTweensOf(&piece, true);
        piece.SetParent(pileHolder, true);
        piece.SetLocalRotation(engine::Quaternion::Identity());
        piece.SetLocalScale(Vector3::One() * collectableScale);
        stacklist.push_back(ref);
    }
    // One jump of the holder carries the pieces together; they are not given slots from
    // CalculatePos.
    engine::Tween::LocalJump(*pileHolder, initialStackPos, ADD_JUMP_HEIGHT, 1, ADD_JUMP_SECONDS);
}

// Neither add method consults this limit. Without a StatManager, maxStackCount applies.
bool StackController::IsAvaiableForStacking() const {
    if (const StatManager* stats = StatManager::instance.Get();
        stats != nullptr && stats->GetInfiniteMassStat()) {
        return true;
    }
    return Count() < maxStackCount;
}

Vector3 StackController::CalculatePos(int32_t index) const {
    const int32_t r = Row();
    const int32_t perLayer = r * Column();
    const int32_t i = index % perLayer;
    const Vector3 origin = stackRoot != nullptr ? stackRoot->localPosition() : Vector3::Zero();
    // With 3 rows and 2 columns, index 7 gives i = 1 in layer 1: one spacing along x, one ySpacing
    // up, none along z.
    return {spacing * static_cast<float>(i % r) + origin.x,
            ySpacing * static_cast<float>(index / perLayer) + origin.y,
            spacing * static_cast<float>(i / r) + origin.z};
}

CollectableController* StackController::RemoveElement() {
    // References that have become null are dropped on the way to the last live piece.
    while (!stacklist.empty()) {
        CollectableController* top = stacklist.back().Get();
        stacklist.pop_back();
        if (top != nullptr) {
            top->transform().SetParent(nullptr, true);
            return top;
        }
    }
    return nullptr;
}

float StackController::GetStackHeight() const {
    // Integer division counts full layers: at 6 per layer, 5 pieces give 0 and 7 give one
    // collectableScale.
    return collectableScale * static_cast<float>(Count() / (Row() * Column()));
}

} // namespace game
