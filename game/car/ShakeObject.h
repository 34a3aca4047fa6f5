#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenHandle.h"

#include <cstdint>

namespace game {

class BreakableObject;

/// Makes a breakable, or a piece of it, shake when a hammer hits it: any of a scale, a rotation and a
/// position shake, each with its own settings. A hit while a shake of a kind is running does not restart
/// that kind.
class ShakeObject : public engine::Component {
public:
    // --- Designer values ---

    /// Which shakes to play.
    bool pos = false;
    bool rot = false;
    bool scale = true;

    float scaleDuration = 0.3f;
    float scaleStrenght = 0.15f;
    int32_t scaleVibrato = 10;
    float scaleRandomness = 90;

    float posDuration = 0.3f;
    float posStrenght = 0.1f;
    int32_t posVibrato = 10;
    float posRandomness = 90;

    float rotDuration = 0.3f;
    /// Degrees.
    float rotStrenght = 8;
    int32_t rotVibrato = 10;
    float rotRandomness = 90;

    // --- Run-time state ---

    engine::TweenHandle scaleTween;
    engine::TweenHandle rotationTween;
    engine::TweenHandle posTween;

    // --- Shaking ---

    /// Handler of the breakable's HitTakenEvent: shakes unless this object is on its way out.
    void OnGatherableHit();
    /// Starts each enabled shake that is not already running.
    void Shake();

    /// The breakable whose hits this shakes for; null when none was found on this object or above it.
    BreakableObject* breakable() const { return breakable_.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<BreakableObject> breakable_;
};

} // namespace game
