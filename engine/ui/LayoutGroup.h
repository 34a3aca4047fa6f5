#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/TextAnchor.h"

#include <array>
#include <vector>

namespace engine {

class RectTransform;

/// Space kept free inside a rectangle's edges, in its units.
struct RectOffset {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

/// Places the active children of its object in a row or a column, in sibling order, inside its
/// rectangle less the padding. It drives the children's anchors (to its upper-left corner), positions
/// and, where it controls their size, their sizes; anything else setting those is overwritten at the
/// next layout pass. Layout passes run before pointer hits are tested and before a draw list is built:
/// a group lays out again when its settings, its size or its children (which, their placement, sizes
/// and activity) changed, or when marked.
class LayoutGroup : public Component {
public:
    RectOffset padding;
    /// Gap between neighbouring children along the row or column.
    float spacing = 0;
    /// Where the children sit when they do not fill the space.
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    /// Sizes the children: along the row or column they share the space equally; across it they span it.
    bool childControlWidth = false;
    bool childControlHeight = false;
    /// Along the row or column, widens each child's slot so the slots fill the space (children keep
    /// their size and sit in their slot by the alignment); no effect where the group controls the size.
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    /// Lays out the children now.
    void Rebuild();
    /// Asks for a layout at the next pass, for a change the group cannot see itself.
    void MarkLayoutForRebuild() { dirty_ = true; }
    /// Lays out now if marked or anything it depends on changed; true when it did.
    bool RebuildIfNeeded();

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct ChildState {
        Ref<RectTransform> child; // null once destroyed, so a replacement never looks unchanged
        Vector2 anchorMin;
        Vector2 anchorMax;
        Vector2 pivot;
        Vector2 anchoredPosition;
        Vector2 sizeDelta;
        friend bool operator==(const ChildState&, const ChildState&) = default;
    };
    struct Inputs {
        Vector2 size;
        RectOffset padding;
        float spacing = 0;
        TextAnchor childAlignment = TextAnchor::UpperLeft;
        std::array<bool, 4> flags{};
        std::vector<ChildState> children;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    std::vector<RectTransform*> LayoutChildren() const;
    Inputs CurrentInputs() const;

    bool vertical_;
    bool dirty_ = true;
    Inputs lastInputs_;
};

/// Lays its children out left to right.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

/// Lays its children out top to bottom.
class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

} // namespace engine
