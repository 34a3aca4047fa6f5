#pragma once

#include "engine/core/Component.h"

namespace engine {

/// Clips everything below its object to its object's rectangle, for drawing and for pointer hits;
/// masks nest (a child is clipped to every enabled mask above it).
class Mask : public Component {
public:
    using KindRoot = Mask;
    static constexpr uint32_t COMPONENT_KIND = ComponentKind::MASK;

    /// Off: the graphics on the mask's own object are not drawn (they still catch the pointer).
    bool showMaskGraphic = true;

protected:
    void Awake() override;
};

} // namespace engine
