#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

/// Switches a popup's canvas off while its panel is fully transparent, so a closed popup costs no
/// drawing, and on again as soon as it starts to fade in.
class PopupRenderOptimizer : public engine::Component {
public:
    /// Below this opacity the canvas is off.
    static constexpr float CULL_ALPHA = 0.01f;

    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    bool culled = false;

protected:
    void Awake() override;
    /// Late, after the panel's fade has set this frame's opacity.
    void LateUpdate() override;
};

} // namespace game
