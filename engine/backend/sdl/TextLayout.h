#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/UiDrawList.h"

#include <vector>

namespace engine {

class FontAtlas;

/// One quad of laid-out text, in screen pixels (origin lower-left, y up).
struct TextQuad {
    Rect rect;
    /// Atlas coordinates of a glyph (v0 at the glyph's top); unused for sprites.
    float u0 = 0;
    float v0 = 0;
    float u1 = 0;
    float v1 = 0;
    Color color;
    /// An inline sprite of the text: `spriteIndex` names it in the sprite sheet.
    bool isSprite = false;
    int spriteIndex = -1;
};

/// A text item laid out.
struct TextLayout {
    std::vector<TextQuad> quads;
    int lineCount = 0;
    /// Width of the widest line and height of the block of lines, in pixels.
    float width = 0;
    float height = 0;
};

/// Lays out a text item of the interface draw list: words wrap at the rectangle's width (a word wider
/// than the line breaks between characters), '\n' starts a line, lines and the block align as the
/// item's anchor says, and text may run past the rectangle's height. Inline sprites are square icons of
/// the text's height. Nothing when the font is not loaded or the item has no runs.
TextLayout LayoutText(const FontAtlas& font, const UiDrawItem& item);

} // namespace engine
