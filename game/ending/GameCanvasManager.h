#pragma once

#include "engine/core/Ref.h"
#include "game/toolkit/CanvasVisibilityController.h"
#include "game/toolkit/SingletonComponent.h"

namespace game {

/// Owns the fade of the in-game interface (the HUD): the end panel hides it when the stage is passed.
/// Sits on the HUD's object next to the CanvasVisibilityController it drives.
class GameCanvasManager : public SingletonComponent<GameCanvasManager> {
public:
    /// The HUD's fade; taken from the same object when first enabled.
    engine::Ref<CanvasVisibilityController> canvasVisibility;

    /// Fades the HUD in.
    void ShowPanel();
    /// Fades the HUD out (it stops taking touches at once).
    void HidePanel();

protected:
    void OnEnable() override;

private:
    bool firstEnableDone_ = false;
};

} // namespace game
