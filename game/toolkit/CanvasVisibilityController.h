#pragma once

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "game/toolkit/Blendables.h"

namespace game {

/// A fading switch for a panel: eases the opacity of the canvas group found on its object or below
/// towards shown (1) or hidden (0). A panel takes touches only once nearly opaque, and stops taking
/// them as soon as it starts to fade out.
class CanvasVisibilityController : public engine::Component {
public:
    /// Designer value: the panel starts hidden (transparent, letting touches through).
    bool startHidden = false;
    /// The group it drives; found on Awake among its object and children, inactive ones included.
    engine::Ref<engine::CanvasGroup> canvas;
    /// The fade: target 1 shown, 0 hidden; eases at 15 per second of game time.
    BlendableFloat alpha = DefaultAlpha();

    /// Fades in.
    void Show();
    /// Fades out.
    void Hide();
    /// Fades in when heading for hidden (target below 0.5), otherwise out.
    void Toggle();

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    static BlendableFloat DefaultAlpha();
    void ApplyToGroup();
};

} // namespace game
