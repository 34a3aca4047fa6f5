#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace game {

/// The column the buff offers slide in and out of. Each child rectangle is a slot: one wanted visible (and
/// active) takes the next row from the top, at y = -row x elementHeight, and slides there; any other slides
/// out sideways to x = HIDDEN_X. Both axes follow Decay at SLIDE_RATE, so the column closes up smoothly
/// when an offer leaves.
class SmoothLayoutController : public engine::Component {
public:
    /// Where a hidden slot rests along x, right of the column (off screen for a column at the right edge).
    static constexpr float HIDDEN_X = 200;
    /// Rate of the slide, per second.
    static constexpr float SLIDE_RATE = 5;

    /// Height of one row, reference pixels (designer-set).
    float elementHeight = 110;

    /// Records whether `rect` (a child) is wanted visible. A hidden slot that becomes visible is first put
    /// at the row it will take, so that it slides in along x only. A rectangle that is not a child when
    /// the column woke is ignored.
    void SetVisibleState(engine::RectTransform* rect, bool state);
    /// Whether `rect` is wanted visible.
    bool IsVisibleState(const engine::RectTransform* rect) const;

protected:
    /// Records every child rectangle as hidden and puts it at (HIDDEN_X, 0).
    void Awake() override;
    /// Moves each slot one step towards its place.
    void Update() override;

private:
    /// Whether the slot at index is wanted visible and its object active.
    bool Shown(size_t index) const;

    std::vector<engine::Ref<engine::RectTransform>> rects;
    std::vector<bool> rectStates;
};

} // namespace game
