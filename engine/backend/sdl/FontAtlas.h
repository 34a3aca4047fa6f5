#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

/// One character of a baked size: where its coverage sits in the atlas and how it is placed against the
/// pen, in pixels of the baked size with y up from the baseline.
struct BakedGlyph {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
    /// Atlas texture coordinates; v0 is the glyph's top row (the atlas's rows run top down).
    float u0 = 0;
    float v0 = 0;
    float u1 = 0;
    float v1 = 0;
    float advance = 0;
    /// False for characters without ink (a space): nothing to draw, only the advance.
    bool visible = false;
};

/// A TrueType font baked at a few pixel sizes into one coverage atlas (one byte per pixel), so a text
/// of any size draws from the nearest baked size scaled a little. Covers printable ASCII, Latin-1 and a
/// few symbols games show (bullets, arrows, stars, the euro sign).
class FontAtlas {
public:
    /// Font sizes (pixels per em) baked when none are given: from small labels to large titles.
    static const std::vector<float>& DefaultSizes();
    /// The font the interface uses unless told otherwise (Debian's fonts-dejavu-core).
    static constexpr const char* DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Reads the font file and bakes it; false with the reason in error() when the file cannot be read,
    /// is not a font, or does not fit the largest atlas (what was loaded before is dropped).
    bool Load(const std::string& path, const std::vector<float>& sizes = DefaultSizes());
    bool loaded() const { return !sizes_.empty(); }
    const std::string& error() const { return error_; }

    // --- The atlas image ---
    int width() const { return width_; }
    int height() const { return height_; }
    /// width x height coverage bytes, rows from the top.
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // --- Sizes and metrics ---
    int sizeCount() const { return static_cast<int>(sizes_.size()); }
    /// The baked size that draws `pixelSize` best: the smallest at or above it, else the largest.
    int PickSize(float pixelSize) const;
    float bakedSize(int sizeIndex) const { return sizes_[static_cast<size_t>(sizeIndex)].pixelSize; }
    /// Baseline to the top of the tallest letters, in pixels of that size (positive).
    float ascent(int sizeIndex) const { return sizes_[static_cast<size_t>(sizeIndex)].ascent; }
    /// Baseline to the bottom of descenders (negative).
    float descent(int sizeIndex) const { return sizes_[static_cast<size_t>(sizeIndex)].descent; }
    float lineGap(int sizeIndex) const { return sizes_[static_cast<size_t>(sizeIndex)].lineGap; }
    /// The glyph of a character at that size; the replacement glyph ('?') for characters not baked.
    const BakedGlyph& Glyph(int sizeIndex, uint32_t codepoint) const;
    /// Extra advance between two characters at that size (negative pulls them together).
    float Kerning(int sizeIndex, uint32_t left, uint32_t right) const;

private:
    struct Size {
        float pixelSize = 0;
        float scale = 0; // font units to pixels
        float ascent = 0;
        float descent = 0;
        float lineGap = 0;
        std::unordered_map<uint32_t, BakedGlyph> glyphs;
        BakedGlyph fallback;
    };
    struct FontData;

    bool Bake(const std::vector<float>& sizes, int side);

    std::unique_ptr<FontData> font_;
    std::vector<Size> sizes_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::string error_;
};

/// Decodes one UTF-8 character from text at `index`, moving index past it; malformed bytes decode to
/// U+FFFD one byte at a time, so any input terminates.
uint32_t DecodeUtf8(const std::string& text, size_t& index);

} // namespace engine
