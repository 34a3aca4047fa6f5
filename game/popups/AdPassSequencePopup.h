#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/routines/Routine.h"
#include "engine/ui/Image.h"
#include "game/popups/AshEffect.h"
#include "game/popups/BasePopup.h"
#include "game/popups/DissolveEffect.h"

namespace game {

/// The ad pass: shown when the player spends a ticket instead of watching a rewarded ad. The ticket
/// burns away into ash over a darkened screen; the whole sequence takes SEQUENCE_SECONDS of real time,
/// whatever the game's time scale.
class AdPassSequencePopup : public BasePopup<AdPassSequencePopup> {
public:
    static constexpr float BG_FADE_IN_SECONDS = 0.01f;
    static constexpr float INTACT_SECONDS = 0.25f;
    static constexpr float BURN_SECONDS = 1.5f;
    static constexpr float BG_FADE_OUT_SECONDS = 0.75f;
    static constexpr float FADE_OUT_WAIT_SECONDS = 1.5f;
    static constexpr float CLOSED_WAIT_SECONDS = 0.1f;
    static constexpr float SEQUENCE_SECONDS =
        INTACT_SECONDS + BURN_SECONDS + FADE_OUT_WAIT_SECONDS + CLOSED_WAIT_SECONDS;

    AdPassSequencePopup(DissolveEffect* dissolve, AshEffect* ash, engine::Image* background,
                        engine::SceneObject* textObject)
        : dissolveFX(dissolve), ashFX(ash), bg(background), text(textObject) {}

    engine::Ref<DissolveEffect> dissolveFX;
    engine::Ref<AshEffect> ashFX;
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::SceneObject> text;

    /// Shows the popup and plays the burn; a sequence already running starts over.
    void ShowSequence();
    /// True from ShowSequence until the sequence has ended.
    bool isSequenceRunning() const;

private:
    engine::Routine Sequence();
    void FadeBackground(float alpha, float seconds);

    engine::RoutineHandle routine_{};
};

} // namespace game
