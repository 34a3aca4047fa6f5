#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

#include <cstdint>

namespace engine {

/// The root of an interface drawn over the screen (screen-space overlay), or a nested canvas inside
/// one. Drawing and pointer hits follow it only while it is enabled and active. A root canvas (no
/// canvas above it) always covers the screen; canvases are drawn by increasing `sortingOrder`, so the
/// highest is on top. A nested canvas is drawn with its parent in hierarchy order unless it sets
/// `overrideSorting`, which puts it in the global order under its own `sortingOrder`.
class Canvas : public Component {
public:
    using KindRoot = Canvas;
    static constexpr uint32_t COMPONENT_KIND = ComponentKind::CANVAS;

    Canvas();
    ~Canvas() override;

    // --- Sorting ---
    int sortingOrder = 0;
    /// For a nested canvas: sort by its own `sortingOrder` instead of drawing inline with its parent.
    bool overrideSorting = false;

    // --- Scaling (root canvases only) ---
    /// Pixels per canvas unit when no reference resolution is set.
    float scaleFactor = 1;
    /// The design resolution; with both sides above zero the scale factor follows the screen: the
    /// width ratio and the height ratio, blended logarithmically by `matchWidthOrHeight` (0 width, 1
    /// height).
    Vector2 referenceResolution{};
    float matchWidthOrHeight = 0;

    /// No canvas on any parent object.
    bool isRootCanvas() const;
    /// The outermost canvas above (or this one when it is a root canvas).
    Canvas* rootCanvas() const;
    /// Drawn in its own turn of the global order: a root canvas or a nested one overriding sorting.
    bool isSortingCanvas() const { return overrideSorting || isRootCanvas(); }
    /// The order it is drawn in: its own for a sorting canvas, otherwise the sorting canvas' above it.
    int renderOrder() const;
    /// Pixels per unit of the root canvas above (this one included), from the settings above.
    static float ScaleFactorOf(const Canvas& canvas);

    /// Order of first enabling, the tie-break between canvases of equal sorting order (later on top).
    uint64_t registrationSerial() const { return serial_; }
    /// A number that changes whenever a canvas is made or destroyed (which may change which canvases are
    /// root ones), so that layouts derived from it can tell they are stale.
    static uint64_t hierarchyVersion();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t serial_ = 0;
};

} // namespace engine
