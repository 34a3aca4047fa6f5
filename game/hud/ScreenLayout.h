#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class LayoutGroup;
class Mask;
class RectTransform;
} // namespace engine

namespace game {

// Small components the interface objects carry, each fixing one layout concern. Nothing calls them.

/// On a rectangle under a canvas: makes it cover exactly the screen's safe area (what a notch, a camera
/// hole and rounded corners leave), by its anchors, once when created; a later change is not followed.
class NotchSafeArea : public engine::Component {
public:
    /// The anchors that cover the safe area of a screen of `width` x `height` pixels.
    static void AdjustSafeArea(engine::RectTransform& rect, float width, float height);

protected:
    void Awake() override;
};

/// Lengthens its rectangle (its height) by the safe area's bottom inset once, when first enabled, so a
/// strip along the bottom edge reaches under the home bar. The inset is in pixels; the rectangle's units
/// are its canvas', so it is divided by the canvas' scale.
class HeaderController : public engine::Component {
public:
    engine::Ref<engine::RectTransform> rect;

protected:
    void OnEnable() override;

private:
    bool calculated_ = false;
};

/// Makes the layout group on its object lay its children out again in every frame (for children that
/// move in ways the group cannot see).
class LayoutForceUpdater : public engine::Component {
public:
    engine::Ref<engine::LayoutGroup> layout;

protected:
    void Awake() override;
    void Update() override;
};

/// Switches the mask on its object on when created (a mask a designer left off while editing).
class MaskEnabler : public engine::Component {
public:
    engine::Ref<engine::Mask> imageMask;

protected:
    void Awake() override;
};

/// On an input event system's object: when first enabled while another event system is loaded (the
/// persistent one of the entry scene), removes its own object, so presses are routed once.
class EventSystemDeduplicator : public engine::Component {
protected:
    void OnEnable() override;

private:
    bool checked_ = false;
};

} // namespace game
