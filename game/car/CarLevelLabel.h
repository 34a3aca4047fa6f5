#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace game {

/// Keeps a part's level label over the part on the screen. The label is a text on the part's own
/// screen-space canvas (the interface draws over the screen only); each frame, after the car and the
/// camera have moved, it is put where the main camera sees a point above the part, and hidden while no
/// camera sees that point.
class CarLevelLabel : public engine::Component {
public:
    CarLevelLabel() = default;
    /// Follows the point `height` above `anchor`.
    CarLevelLabel(engine::Transform* anchor, float height) : anchor(anchor), height(height) {}

    /// The part the label belongs to.
    engine::Ref<engine::Transform> anchor;
    /// World units above the part.
    float height = 1;

    /// Whether the label was shown in the latest frame.
    bool visible() const { return visible_; }

protected:
    void LateUpdate() override;

private:
    void SetVisible(bool value);

    bool visible_ = false;
    engine::Ref<engine::Text> text_;
};

} // namespace game
