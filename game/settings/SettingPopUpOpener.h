#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

namespace game {

/// The HUD's settings button: a tap opens the settings popup (when the stage has one).
class SettingPopUpOpener : public engine::Component {
public:
    /// The button on the same object, taken when first enabled.
    engine::Ref<engine::Button> button;

    void OnTap();

protected:
    void OnEnable() override;

private:
    bool subscribed_ = false;
};

} // namespace game
