#pragma once

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/rewarded/RewardedBuffButton.h"

namespace game::test {

/// A buff offer of `duration` seconds, as a claim hands it to the BuffManager, in the active scene. The
/// duration is set after the offer woke (which reads the remote default into it).
inline RewardedBuffButton* BuffOffer(float duration) {
    engine::SceneObject* object = engine::SceneObject::Create("BuffOffer");
    object->AddComponent<engine::Button>(); // an offer without one reports it cannot be claimed
    auto* offer = object->AddComponent<RewardedBuffButton>();
    offer->buffDuration = duration;
    return offer;
}

} // namespace game::test
