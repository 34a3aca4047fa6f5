#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextAnchor.h"

#include <string>
#include <vector>

namespace engine {

class Graphic;

/// One run of a text item, its colour resolved.
struct UiDrawTextRun {
    bool isSprite = false;
    std::string text;
    int spriteIndex = -1;
    /// Tag colour (or the label's) with the label's opacity, tint and group alpha applied; sprites are
    /// white with that opacity.
    Color color;
};

/// What a renderer draws for one image or text, in screen pixels (origin lower-left, y up).
struct UiDrawItem {
    enum class Kind { Image, Text };

    Kind kind = Kind::Image;
    /// The graphic it comes from, valid until the frame's deferred destructions.
    const Graphic* source = nullptr;
    /// The order of the canvas it is drawn with.
    int sortingOrder = 0;
    /// Where to draw. For horizontal and vertical fills already cut to the filled part.
    Rect rect;
    /// The graphic's colour times its state tint, the alpha also times the canvas groups' opacity.
    Color color;
    /// Set when masks limit drawing to `clipRect`.
    bool clipped = false;
    Rect clipRect;

    // --- Images ---
    std::string sprite;
    Image::Type imageType = Image::Type::Simple;
    Image::FillMethod fillMethod = Image::FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    /// The part of the sprite to show, in 0..1 of its texture rectangle; cut with linear fills. A
    /// radial fill keeps the whole rectangle and leaves the wedge to the renderer.
    Rect uvRect{0, 0, 1, 1};

    // --- Texts ---
    std::vector<UiDrawTextRun> runs;
    /// Font size in screen pixels (the label's size times the element's vertical screen scale).
    float fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

/// The current context's interface as a renderer reads it: every visible image and text of the
/// enabled canvases, bottom first (after a layout pass). Left out: fully transparent items, empty
/// texts, empty fills, items wholly outside their masks, and graphics of masks hiding their own.
std::vector<UiDrawItem> BuildUiDrawList();

} // namespace engine
