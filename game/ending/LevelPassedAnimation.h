#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class Button;
class RectTransform;
class SceneObject;
} // namespace engine

namespace game {

class UiParticleEffect;

/// The staged reveal of the end panel: the title, the texts, the new-map notice and finally the button
/// each pop in (shown at `scaleMultiplier`, settling to their own size), confetti bursts once the
/// title has settled, and the notice pulses until the button is pressed. The parts stay hidden from
/// the first enable until Animation() reveals them.
class LevelPassedAnimation : public engine::Component {
public:
    // --- Designer values ---

    engine::Ref<engine::SceneObject> levelPassedHolder;
    engine::Ref<engine::SceneObject> textHolder;
    engine::Ref<engine::SceneObject> mapUnlockHolder;
    engine::Ref<engine::Button> button;
    /// The text that pulses once revealed.
    engine::Ref<engine::RectTransform> textRect;
    engine::Ref<UiParticleEffect> confetti;
    /// Seconds each part takes to settle.
    float duration = 0.3f;
    /// The scale a part is shown at before it settles to 1.
    float scaleMultiplier = 1.5f;
    /// Seconds between two reveals.
    float animationSecond = 0.35f;

    /// Scale from 1 to 1.2 and back on `textRect`, 0.6 s each way, for ever; made paused on the first
    /// enable, played by the reveal, killed by the button.
    engine::TweenHandle levelUnlock;

    /// Starts the reveal of the four parts in turn (scaled time).
    void Animation();
    /// Shows `holder` at `scaleMultiplier` and settles it to 1 over `duration`; plays the confetti
    /// after that when `particle`. Returns the sequence.
    engine::SequenceHandle LevelPassedSequences(engine::SceneObject* holder, bool particle);

protected:
    void OnEnable() override;

private:
    engine::Routine AnimationRoutine();
    void OnButtonClicked();

    bool firstEnableDone_ = false;
};

} // namespace game
