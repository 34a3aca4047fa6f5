#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {
class SceneObject;
}

namespace game {

/// A development cheat: from the 11th press on, every press of its Button (on the same object) adds
/// FREE_GOLD gold. Outside development builds it removes its canvas when first enabled.
class FreeGoldButton : public engine::Component {
public:
    static constexpr int32_t FREE_GOLD = 1000;
    /// Presses before the cheat pays.
    static constexpr int32_t SILENT_PRESSES = 10;

    /// The canvas the button sits on (designer-set).
    engine::Ref<engine::SceneObject> freeGoldCanvas;
    bool developmentBuild = false;
    int32_t pressCount = 0;

    /// One press.
    void OnPressed();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    bool firstEnable_ = true;
};

} // namespace game
