#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/popups/ShineEffect.h"

namespace game {

/// The piggy bank's HUD button: opens the bank, shows its fill under the piggy and, once the bank is
/// full, a pulsing "MAX" with a glint instead of the bar.
class PiggyBankPopupOpener : public engine::Component {
public:
    struct Parts {
        engine::Button* button = nullptr;
        engine::Image* fillImage = nullptr;
        ShineEffect* shineFX = nullptr;
        engine::SceneObject* barHolder = nullptr;
        engine::RectTransform* maxText = nullptr;
    };

    explicit PiggyBankPopupOpener(const Parts& parts);

    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> fillImage;
    engine::Ref<ShineEffect> shineFX;
    engine::Ref<engine::SceneObject> barHolder;
    engine::Ref<engine::RectTransform> maxText;
    bool effectsPlaying = false;

protected:
    void Awake() override;
    void Update() override;
};

} // namespace game
