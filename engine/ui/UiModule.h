#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

#include <cstdint>
#include <vector>

namespace engine {

class Canvas;
class Graphic;
class LayoutGroup;
class RectTransform;

/// One graphic met on the walk over the interface, with what its ancestors leave for it.
struct UiElement {
    Graphic* graphic = nullptr;
    RectTransform* rectTransform = nullptr;
    /// The sorting canvas it is drawn with.
    const Canvas* canvas = nullptr;
    Rect screenRect;
    /// Product of the canvas groups' opacities above and on it.
    float groupAlpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    /// Set when a mask above limits it to `clipRect` (screen pixels).
    bool clipped = false;
    Rect clipRect;
    /// False for the graphic of a mask that hides its own graphic.
    bool drawn = true;
};

/// The interface registry of one engine context: every enabled canvas and layout group. It walks the
/// canvases in drawing order (increasing sorting order; among equals the one first enabled is below),
/// each canvas' objects depth first in sibling order (parents below their children), skipping
/// inactive objects, disabled canvases and the subtrees of nested canvases that sort on their own.
/// The same order, reversed, decides which element is topmost under the pointer.
class UiModule : public EngineModule {
public:
    /// The module of the current context, created on first use.
    static UiModule& Current();
    /// The module of the current context, or null when there is no context or no interface yet.
    static UiModule* TryCurrent();

    // --- Registry (called by the components as they are enabled and disabled) ---
    /// Adds an enabled canvas (once, however often it is called).
    void Register(Canvas& canvas);
    /// Removes a canvas; unknown ones are ignored.
    void Unregister(Canvas& canvas);
    /// Adds an enabled layout group (once).
    void Register(LayoutGroup& group);
    /// Removes a layout group; unknown ones are ignored.
    void Unregister(LayoutGroup& group);
    /// A new, increasing canvas serial (the tie-break of equal sorting orders).
    uint64_t NextCanvasSerial() { return ++lastCanvasSerial_; }
    /// Every enabled canvas on an active object, in the order they were enabled.
    std::vector<Canvas*> canvases() const;
    /// The canvases drawn in their own turn (root ones, nested ones overriding sorting) that are
    /// visible, bottom first.
    std::vector<Canvas*> SortedCanvases() const;

    // --- Layout ---
    /// Lays out each group that needs it, parents before children.
    void UpdateLayouts();

    // --- Walking and hit tests ---
    /// Every enabled graphic in drawing order, bottom first, after a layout pass. The pointers are
    /// valid until the frame's deferred destructions.
    std::vector<UiElement> CollectElements();
    /// The topmost graphic that catches a pointer at the screen point (a raycast target inside its
    /// rectangle and every mask above it, with no canvas group above switching hits off), or null.
    Graphic* Raycast(const Vector2& screenPoint);
    /// Every graphic that would catch a pointer at the screen point, topmost first.
    std::vector<Graphic*> RaycastAll(const Vector2& screenPoint);

private:
    /// Every graphic that catches a pointer at the screen point, in drawing order (topmost last).
    std::vector<Graphic*> HitsBottomFirst(const Vector2& screenPoint);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<LayoutGroup>> layoutGroups_;
    uint64_t lastCanvasSerial_ = 0;
};

} // namespace engine
