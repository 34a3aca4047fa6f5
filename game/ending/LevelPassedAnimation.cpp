/*
 * Hides the parts of the end panel on the first enable, then reveals them from a routine that
 * starts one tween sequence per part. The routine spaces the sequences by waiting, not by chaining
 * them, so neighbouring reveals can overlap. The notice's pulse is prepared in advance, started by
 * the routine and killed by the button's click.
 */
#include "game/ending/LevelPassedAnimation.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/ending/UiParticleEffect.h"
#include "game/services/Logger.h"

namespace game {

using namespace engine;

namespace {

/// Seconds of the snap to the starting scale, while the part is still hidden.
constexpr float PRESCALE_SECONDS = 0.1f;
constexpr float PULSE_SCALE = 1.2f;
constexpr float PULSE_SECONDS = 0.6f;

} // namespace

void LevelPassedAnimation::OnEnable() {
    // Enabling the panel again must not hide parts already revealed, subscribe the button twice or
    // replace the pulse's handle.
    if (firstEnableDone_) {
        return;
    }
    firstEnableDone_ = true;
    if (RectTransform* rect = textRect.Get()) {
        levelUnlock = Tween::Scale(*rect, PULSE_SCALE, PULSE_SECONDS)
                          .From(1.0f)
                          .SetEase(Ease::Linear)
                          .SetLoops(-1, LoopType::Yoyo)
                          .SetAutoKill(false)
                          .Pause();
    }
    if (Button* pressed = button.Get()) {
        pressed->onClick.Subscribe(this, &LevelPassedAnimation::OnButtonClicked);
    }
    for (SceneObject* part : {levelPassedHolder.Get(), textHolder.Get(), mapUnlockHolder.Get(),
                              button ? &button->sceneObject() : nullptr}) {
        if (part != nullptr) {
            part->SetActive(false);
        }
    }
}

void LevelPassedAnimation::OnButtonClicked() {
    // The next stage is on its way; the pulse must not outlive the click.
    levelUnlock.Kill(false);
}

SequenceHandle LevelPassedAnimation::LevelPassedSequences(SceneObject* holder, bool particle) {
    SequenceHandle sequence = Tween::Sequence();
    if (holder == nullptr) {
        // An unassigned part yields an empty sequence, so AnimationRoutine() needs no null checks
        // and keeps its timing.
        return sequence;
    }
    const Ref<SceneObject> part(holder);
    const Ref<UiParticleEffect> effect = confetti;
    // The part is scaled while still inactive, so the player sees it appear already enlarged and
    // then shrink. With the default values it is activated at 0.1 s and settled at 0.1 + 0.3 = 0.4
    // s.
    sequence.SetTarget(holder)
        .Append(Tween::Scale(holder->transform(), scaleMultiplier, PRESCALE_SECONDS).SetEase(Ease::Linear))
        .AppendCallback([part] {
            if (SceneObject* object = part.Get()) {
                object->SetActive(true);
            }
        })
        .Append(Tween::Scale(holder->transform(), 1.0f, duration).SetEase(Ease::Linear));
    if (particle) {
        sequence.AppendCallback([effect] {
            if (UiParticleEffect* burst = effect.Get()) {
                burst->Play();
            }
        });
    }
    return sequence;
}

void LevelPassedAnimation::Animation() {
    if (!sceneObject().activeInHierarchy()) {
        NamedLogger("LevelPassedAnimation").LogWarning(sceneObject().name() + " is inactive: no reveal");
        return;
    }
    StartRoutine(AnimationRoutine());
}

Routine LevelPassedAnimation::AnimationRoutine() {
    // The returned sequence is not awaited. By default the next reveal starts after 0.35 s, 0.05 s
    // before this one has settled, and the button's starts a frame later than 3 x 0.35 = 1.05 s.
    LevelPassedSequences(levelPassedHolder.Get(), true);
    co_await WaitSeconds(animationSecond);
    LevelPassedSequences(textHolder.Get(), false);
    co_await WaitSeconds(animationSecond);
    LevelPassedSequences(mapUnlockHolder.Get(), false);
    co_await WaitFrames(1);
    levelUnlock.Play();
    co_await WaitSeconds(animationSecond);
    LevelPassedSequences(button ? &button->sceneObject() : nullptr, false);
}

} // namespace game
