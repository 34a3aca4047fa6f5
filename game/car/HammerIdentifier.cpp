/*
 * Caches child 0 once on waking, so the head must already be attached there.
 */
#include "game/car/HammerIdentifier.h"

namespace game {

void HammerIdentifier::Awake() {
    if (transform().childCount() > 0) {
        hammer = &transform().GetChild(0)->sceneObject();
    }
}

} // namespace game
