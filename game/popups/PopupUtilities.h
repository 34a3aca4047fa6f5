#pragma once

#include "engine/math/Vector2.h"

#include <string_view>

namespace engine {
class Component;
class RectTransform;
class Transform;
} // namespace engine

namespace game {

/// The movements every popup shares.
struct PopupUtilities {
    /// Seconds of the content's scale-in and scale-out.
    static constexpr float ANIMATION_SECONDS = 0.5f;
    /// Overshoot of their back eases.
    static constexpr float OVERSHOOT = 2;
    /// Scale the content shrinks to (not 0, so that its layout stays defined).
    static constexpr float HIDDEN_SCALE = 0.001f;

    /// Makes the transform its parent's last child, so it is drawn over its siblings.
    static void BringToFront(engine::Transform& transform);
    /// Scale 0 at once, then out-back to 1 on real time.
    static void AnimateAppear(engine::RectTransform& rect);
    /// Scale 1 at once, then in-back to HIDDEN_SCALE on real time.
    static void AnimateDisappear(engine::RectTransform& rect);
    /// An element under `owner`'s object made in that object's own scene (a scene being built is not
    /// the active one yet), for effects that make their pieces when they wake.
    static engine::RectTransform& CreateChild(const engine::Component& owner, std::string_view name,
                                              const engine::Vector2& anchorMin,
                                              const engine::Vector2& anchorMax, const engine::Vector2& pivot,
                                              const engine::Vector2& position, const engine::Vector2& size);
};

} // namespace game
