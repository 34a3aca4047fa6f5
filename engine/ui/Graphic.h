#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

class RectTransform;

/// Something an interface draws in its RectTransform (added on Awake when missing): an image or a
/// text. Its colour is tinted by the state of a control driving it and faded by the canvas groups
/// above it; `raycastTarget` decides whether it catches the pointer (at any opacity).
class Graphic : public Component {
public:
    using KindRoot = Graphic;
    static constexpr uint32_t COMPONENT_KIND = ComponentKind::GRAPHIC;

    /// Catches pointer hits inside its rectangle.
    bool raycastTarget = true;

    const Color& color() const { return color_; }
    void SetColor(const Color& value) { color_ = value; }
    /// Multiplied into the colour when drawing; set by a control's state (a pressed button darkens).
    const Color& stateTint() const { return stateTint_; }
    void SetStateTint(const Color& value) { stateTint_ = value; }

    /// The rectangle it is drawn in; null only before its Awake on an object without one.
    RectTransform* rectTransform() const;

protected:
    /// Derived graphics that override Awake call this first.
    void Awake() override;

private:
    Color color_ = Color::White();
    Color stateTint_ = Color::White();
};

} // namespace engine
