/*
 * Runs the popup's burn as one routine: the background darkens, the picture stays intact briefly,
 * burns with ash, then fades and hides. ShowSequence stops the old routine before starting
 * another, so two runs never drive the same effects. The parts are looked up again after the
 * waits, so one that has gone is skipped.
 */
#include "game/popups/AdPassSequencePopup.h"

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiTweens.h"

namespace game {

void AdPassSequencePopup::ShowSequence() {
    if (routine_) {
        StopRoutine(routine_);
    }
    Show();
    routine_ = StartRoutine(Sequence());
}

bool AdPassSequencePopup::isSequenceRunning() const {
    return routine_ && engine::Engine::Current().routines().IsRunning(routine_);
}

void AdPassSequencePopup::FadeBackground(float alpha, float seconds) {
    if (engine::Image* image = bg.Get()) {
        // A restart can arrive during an earlier fade; ending that one first keeps two tweens from
        // writing the same alpha.
        engine::Tween::KillTweensOf(image);
        engine::Tween::Fade(*image, alpha, seconds).SetUnscaled();
    }
}

engine::Routine AdPassSequencePopup::Sequence() {
    FadeBackground(1, BG_FADE_IN_SECONDS);
    if (engine::SceneObject* label = text.Get()) {
        label->SetActive(true);
    }
    if (AshEffect* ash = ashFX.Get()) {
        ash->Clear();
    }
    if (DissolveEffect* dissolve = dissolveFX.Get()) {
        dissolve->SetFactor(0);
    }
    co_await engine::WaitRealtime(INTACT_SECONDS);

    if (DissolveEffect* dissolve = dissolveFX.Get()) {
        dissolve->Play();
    }
    if (AshEffect* ash = ashFX.Get()) {
        ash->Play();
    }
    co_await engine::WaitRealtime(BURN_SECONDS);

    if (engine::SceneObject* label = text.Get()) {
        label->SetActive(false);
    }
    if (AshEffect* ash = ashFX.Get()) {
        ash->StopEmitting();
    }
    FadeBackground(0, BG_FADE_OUT_SECONDS);
    co_await engine::WaitRealtime(FADE_OUT_WAIT_SECONDS);

    Hide();
    co_await engine::WaitRealtime(CLOSED_WAIT_SECONDS);
    // The handle is kept through the closing wait, so isSequenceRunning stays true for about 0.1 s
    // after Hide.
    routine_ = {};
}

} // namespace game
