/*
 * Turns a text item of the interface draw list into positioned quads in three stages. The item's
 * runs are first flattened into measured atoms, the atoms are then grouped into lines by width,
 * and LayoutText finally walks each line with a pen and emits glyph and icon quads. Lines are
 * index ranges into the one atom list, so that list must stay unchanged until the last quad is
 * written. Breaking and drawing have to add up advances and kerning by the same rule, or the drawn
 * text would not match the width it was aligned by.
 */
#include "engine/backend/sdl/TextLayout.h"

#include "engine/backend/sdl/FontAtlas.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// One thing on a line: a character, a space, a line break or an inline sprite.
struct Atom {
    // Space is kept apart from Glyph because lines may break at a space and lose it at their end.
    // Break never reaches a line's range.
    enum class Kind { Glyph, Space, Break, Sprite };
    Kind kind = Kind::Glyph;
    // Points into the font, so the atoms must not outlive it. Null for sprites and breaks.
    const BakedGlyph* glyph = nullptr;
    int spriteIndex = -1;
    Color color;
    float advance = 0;
    /// Kerning against the character before, applied only when both sit on one line.
    float kernBefore = 0;
};

// Half-open range of atom indices; `width` is already free of trailing spaces.
struct Line {
    size_t begin = 0;
    size_t end = 0;
    float width = 0;
};

/// Icons sit in the text's height (ascent to descent), a little smaller, with a gap either side.
constexpr float ICON_SHARE = 0.9f;
// A share of the font size, applied once on each side of an icon.
constexpr float ICON_GAP = 0.08f;

// Measures the runs in pixels. `scale` takes baked font units to the wanted size: 30 px text from
// a 40 px bake uses 0.75. `previous` lives outside the run loop, so kerning also works across a
// change of run, such as a recoloured word.
std::vector<Atom> MakeAtoms(const FontAtlas& font, const UiDrawItem& item, int sizeIndex, float scale,
                            float lineExtent) {
    std::vector<Atom> atoms;
    uint32_t previous = 0; // the character before, for kerning; 0 after a sprite or a break
    for (const UiDrawTextRun& run : item.runs) {
        if (run.isSprite) {
            Atom atom;
            atom.kind = Atom::Kind::Sprite;
            atom.spriteIndex = run.spriteIndex;
            atom.color = run.color;
            // With a line extent of 40 and a font size of 30 the icon takes 36 + 2 * 2.4 = 40.8
            // pixels.
            atom.advance = lineExtent * ICON_SHARE + 2 * ICON_GAP * item.fontSize;
            atoms.push_back(atom);
            previous = 0;
            continue;
        }
        size_t index = 0;
        while (index < run.text.size()) {
            // DecodeUtf8 moves `index` on; nothing else in the loop does.
            const uint32_t c = DecodeUtf8(run.text, index);
            if (c == '\r') {
                continue;
            }
            Atom atom;
            atom.color = run.color;
            if (c == '\n') {
                atom.kind = Atom::Kind::Break;
                atoms.push_back(atom);
                previous = 0;
                continue;
            }
            // A tab becomes one ordinary space, so it is measured and wraps like one.
            const uint32_t shown = c == '\t' ? ' ' : c;
            atom.kind = shown == ' ' ? Atom::Kind::Space : Atom::Kind::Glyph;
            atom.glyph = &font.Glyph(sizeIndex, shown);
            atom.advance = atom.glyph->advance * scale;
            atom.kernBefore = previous != 0 ? font.Kerning(sizeIndex, previous, shown) * scale : 0;
            atoms.push_back(atom);
            previous = shown;
        }
    }
    return atoms;
}

// The first atom of a line has no neighbour before it, so its kerning is dropped there.
float AdvanceOn(const std::vector<Atom>& atoms, size_t i, size_t lineBegin) {
    return atoms[i].advance + (i > lineBegin ? atoms[i].kernBefore : 0);
}

/// The line [begin, end) without its trailing spaces.
Line MakeLine(const std::vector<Atom>& atoms, size_t begin, size_t end) {
    // A range of spaces only shrinks to an empty line of width 0; leading spaces are kept.
    size_t last = end;
    while (last > begin && atoms[last - 1].kind == Atom::Kind::Space) {
        --last;
    }
    Line line{begin, last, 0};
    for (size_t i = begin; i < last; ++i) {
        line.width += AdvanceOn(atoms, i, begin);
    }
    return line;
}

// Greedy wrapping; a `maxWidth` of 0 or less turns it off. With atoms 10 wide and no kerning, "ab
// cd" in a width of 45 reaches 40 at 'c' and would reach 50 at 'd', so the line "ab" closes at the
// space and 'c' is carried over.
std::vector<Line> BreakLines(const std::vector<Atom>& atoms, float maxWidth) {
    std::vector<Line> lines;
    const bool wrap = maxWidth > 0;
    const float limit = maxWidth + 0.5f; // a line that fits exactly must not wrap on rounding
    size_t begin = 0;
    size_t lastSpace = SIZE_MAX;
    float x = 0;
    for (size_t i = 0; i < atoms.size(); ++i) {
        const Atom& atom = atoms[i];
        if (atom.kind == Atom::Kind::Break) {
            lines.push_back(MakeLine(atoms, begin, i));
            begin = i + 1;
            lastSpace = SIZE_MAX;
            x = 0;
            continue;
        }
        float advance = AdvanceOn(atoms, i, begin);
        // Spaces may hang past the edge, as MakeLine trims them. `i > begin` keeps at least one
        // atom on a line, however narrow the rectangle is.
        if (wrap && atom.kind != Atom::Kind::Space && i > begin && x + advance > limit) {
            if (lastSpace != SIZE_MAX) {
                lines.push_back(MakeLine(atoms, begin, lastSpace));
                begin = lastSpace + 1;
            } else {
                lines.push_back(MakeLine(atoms, begin, i)); // one word wider than the line
                begin = i;
            }
            lastSpace = SIZE_MAX;
            x = 0;
            // Atoms after the space were already counted on the old line, so their width is summed
            // afresh from the new start.
            for (size_t j = begin; j < i; ++j) {
                x += AdvanceOn(atoms, j, begin);
            }
            advance = AdvanceOn(atoms, i, begin);
        }
        if (atom.kind == Atom::Kind::Space) {
            lastSpace = i;
        }
        x += advance;
    }
    // Runs even for an empty range, so there is at least one line, and text ending in a line break
    // gets an empty last one.
    lines.push_back(MakeLine(atoms, begin, atoms.size()));
    return lines;
}

} // namespace

TextLayout LayoutText(const FontAtlas& font, const UiDrawItem& item) {
    TextLayout layout;
    if (!font.loaded() || item.runs.empty() || item.fontSize <= 0) {
        return layout;
    }
    const int sizeIndex = font.PickSize(item.fontSize);
    const float scale = item.fontSize / font.bakedSize(sizeIndex);
    const float ascent = font.ascent(sizeIndex) * scale;
    const float descent = font.descent(sizeIndex) * scale;
    // Descent lies below the baseline and is negative: 30 - (-10) gives 40.
    const float lineExtent = ascent - descent;
    const float lineHeight = lineExtent + font.lineGap(sizeIndex) * scale;

    const std::vector<Atom> atoms = MakeAtoms(font, item, sizeIndex, scale, lineExtent);
    const std::vector<Line> lines = BreakLines(atoms, item.rect.width);
    layout.lineCount = static_cast<int>(lines.size());
    // The line gap counts only between lines: three lines of extent 40 and height 45 make 40 + 2 *
    // 45 = 130.
    layout.height = lineExtent + static_cast<float>(lines.size() - 1) * lineHeight;

    const float top =
        item.rect.yMax() - (item.rect.height - layout.height) * AnchorFactorFromTop(item.alignment);
    const float firstBaseline = top - ascent;
    const float iconSize = lineExtent * ICON_SHARE;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line& line = lines[k];
        layout.width = std::max(layout.width, line.width);
        // Whole pixels for the pen's start and the baseline keep glyph edges crisp.
        const float baseline = std::round(firstBaseline - static_cast<float>(k) * lineHeight);
        float pen = std::round(item.rect.x + (item.rect.width - line.width) * AnchorFactorX(item.alignment));
        for (size_t i = line.begin; i < line.end; ++i) {
            const Atom& atom = atoms[i];
            // Mirrors AdvanceOn, which measured the line.
            pen += i > line.begin ? atom.kernBefore : 0;
            if (atom.kind == Atom::Kind::Sprite) {
                TextQuad quad;
                quad.isSprite = true;
                quad.spriteIndex = atom.spriteIndex;
                quad.color = atom.color;
                // The height the icon leaves free is split evenly above and below it.
                quad.rect = Rect{pen + ICON_GAP * item.fontSize,
                                 baseline + descent + (lineExtent - iconSize) * 0.5f, iconSize, iconSize};
                layout.quads.push_back(quad);
            } else if (atom.kind == Atom::Kind::Glyph && atom.glyph->visible) {
                const BakedGlyph& g = *atom.glyph;
                TextQuad quad;
                quad.rect = Rect{pen + g.left * scale, baseline + g.bottom * scale,
                                 (g.right - g.left) * scale, (g.top - g.bottom) * scale};
                quad.u0 = g.u0;
                quad.v0 = g.v0;
                quad.u1 = g.u1;
                quad.v1 = g.v1;
                quad.color = atom.color;
                layout.quads.push_back(quad);
            }
            pen += atom.advance;
        }
    }
    return layout;
}

} // namespace engine
