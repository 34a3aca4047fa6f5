/*
 * Bakes a TrueType font at several pixel sizes into one square texture and answers glyph lookups
 * from it. Load reads the file and has Bake try ever larger textures until all sizes fit. Text
 * drawing then follows a chain: DecodeUtf8 yields a codepoint, PickSize an index, and Glyph and
 * Kerning use that index. The indices refer to the current sizes_, so they hold only until the
 * next Load.
 */
#include "engine/backend/sdl/FontAtlas.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

/// The characters baked at every size, as inclusive ranges.
constexpr std::pair<uint32_t, uint32_t> CHARACTER_RANGES[] = {
    {0x20, 0x7E},     // printable ASCII
    {0xA0, 0xFF},     // Latin-1: accents, ×, ©, °
    {0x2013, 0x2014}, // dashes
    {0x2018, 0x201D}, // quotes
    {0x2022, 0x2022}, // bullet
    {0x2026, 0x2026}, // ellipsis
    {0x20AC, 0x20AC}, // euro
    {0x2190, 0x2193}, // arrows
    {0x2605, 0x2606}, // stars
    {0x2665, 0x2665}, // heart
    {0x2713, 0x2714}, // check marks
};

// Has to lie within the baked ranges, or the fallback glyph would stay empty.
constexpr uint32_t REPLACEMENT = '?';

} // namespace

// The font info points into bytes, so the two are kept together and bytes must not change after
// stbtt_InitFont. Moving the owning pointer leaves the buffer where it is.
struct FontAtlas::FontData {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

const std::vector<float>& FontAtlas::DefaultSizes() {
    static const std::vector<float> SIZES = {14, 20, 28, 40, 56, 80, 112};
    return SIZES;
}

// Defaulted here, where FontData is a complete type and can be destroyed.
FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

bool FontAtlas::Load(const std::string& path, const std::vector<float>& sizes) {
    // Everything from an earlier load is dropped first, so a failure leaves an empty atlas with
    // only the error set.
    font_.reset();
    sizes_.clear();
    pixels_.clear();
    width_ = height_ = 0;
    error_.clear();

    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error_ = "cannot read font file '" + path + "'";
        return false;
    }
    auto data = std::make_unique<FontData>();
    data->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Index 0 selects the first font of a collection. An empty file is caught before stb_truetype
    // reads any bytes.
    const int offset = data->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(data->bytes.data(), 0);
    if (offset < 0 || stbtt_InitFont(&data->info, data->bytes.data(), offset) == 0) {
        error_ = "'" + path + "' is not a TrueType font";
        return false;
    }
    if (sizes.empty()) {
        error_ = "no font sizes to bake";
        return false;
    }
    // Bake reads the font through font_, so it has to be in place before the first attempt.
    font_ = std::move(data);
    // Start small and grow, so a few sizes do not cost a large texture.
    for (int side = 512; side <= 4096; side *= 2) {
        if (Bake(sizes, side)) {
            return true;
        }
    }
    font_.reset();
    sizes_.clear();
    pixels_.clear();
    width_ = height_ = 0;
    error_ = "the font's sizes do not fit a 4096 x 4096 atlas";
    return false;
}

// Packs every size into one side x side texture. The members are assigned only at the very end, so
// an attempt that does not fit changes nothing and Load can simply try again with a doubled side.
bool FontAtlas::Bake(const std::vector<float>& sizes, int side) {
    std::vector<int> codepoints;
    for (const auto& [first, last] : CHARACTER_RANGES) {
        for (uint32_t c = first; c <= last; ++c) {
            codepoints.push_back(static_cast<int>(c));
        }
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    stbtt_pack_context pack{};
    // The padding of one pixel keeps neighbouring glyphs from bleeding into each other when the
    // texture is filtered.
    if (stbtt_PackBegin(&pack, pixels.data(), side, side, 0, 1, nullptr) == 0) {
        return false;
    }
    stbtt_PackSetSkipMissingCodepoints(&pack, 1);
    std::vector<Size> baked;
    std::vector<std::vector<stbtt_packedchar>> chars(sizes.size());
    bool fits = true;
    for (size_t i = 0; i < sizes.size() && fits; ++i) {
        chars[i].resize(codepoints.size());
        stbtt_pack_range range{};
        // Marks the size as em height rather than ascent-to-descent height. The scale computed
        // below uses the same em mapping, so line metrics and kerning match the baked glyphs.
        range.font_size = STBTT_POINT_SIZE(sizes[i]);
        range.array_of_unicode_codepoints = codepoints.data();
        range.num_chars = static_cast<int>(codepoints.size());
        range.chardata_for_range = chars[i].data();
        // Small text gains most from sub-pixel placement; large text has pixels to spare.
        const unsigned oversample = sizes[i] <= 30 ? 2 : 1;
        stbtt_PackSetOversampling(&pack, oversample, 1);
        fits = stbtt_PackFontRanges(&pack, font_->bytes.data(), 0, &range, 1) != 0;
    }
    stbtt_PackEnd(&pack);
    if (!fits) {
        return false;
    }

    int ascent = 0;
    int descent = 0;
    int gap = 0;
    stbtt_GetFontVMetrics(&font_->info, &ascent, &descent, &gap);
    const float inverse = 1.0f / static_cast<float>(side);
    for (size_t i = 0; i < sizes.size(); ++i) {
        Size size;
        size.pixelSize = sizes[i];
        size.scale = stbtt_ScaleForMappingEmToPixels(&font_->info, sizes[i]);
        size.ascent = static_cast<float>(ascent) * size.scale;
        size.descent = static_cast<float>(descent) * size.scale;
        size.lineGap = static_cast<float>(gap) * size.scale;
        for (size_t c = 0; c < codepoints.size(); ++c) {
            const stbtt_packedchar& p = chars[i][c];
            const auto codepoint = static_cast<uint32_t>(codepoints[c]);
            if (stbtt_FindGlyphIndex(&font_->info, codepoints[c]) == 0) {
                continue; // not in this font: the replacement glyph stands in
            }
            BakedGlyph glyph;
            glyph.left = p.xoff;
            glyph.right = p.xoff2;
            // stb_truetype measures downwards from the baseline while these fields measure
            // upwards: offsets of -12 and 3 become a top of 12 and a bottom of -3.
            glyph.top = -p.yoff;
            glyph.bottom = -p.yoff2;
            // Atlas pixels become texture coordinates from 0 to 1: pixel 128 of 512 gives 0.25.
            glyph.u0 = static_cast<float>(p.x0) * inverse;
            glyph.v0 = static_cast<float>(p.y0) * inverse;
            glyph.u1 = static_cast<float>(p.x1) * inverse;
            glyph.v1 = static_cast<float>(p.y1) * inverse;
            glyph.advance = p.xadvance;
            // A space has an advance but an empty box, so it moves the pen without anything to
            // draw.
            glyph.visible = p.x1 > p.x0 && p.y1 > p.y0;
            size.glyphs.emplace(codepoint, glyph);
        }
        if (auto found = size.glyphs.find(REPLACEMENT); found != size.glyphs.end()) {
            size.fallback = found->second;
        }
        baked.push_back(std::move(size));
    }
    sizes_ = std::move(baked);
    pixels_ = std::move(pixels);
    width_ = side;
    height_ = side;
    return true;
}

// Takes the first size that is large enough, so glyphs are shrunk rather than enlarged; this
// relies on ascending sizes. With the default sizes, 24 picks 28 and 200 falls back to the last,
// 112. Returns -1 when nothing is loaded, which Glyph does not accept.
int FontAtlas::PickSize(float pixelSize) const {
    for (size_t i = 0; i < sizes_.size(); ++i) {
        if (sizes_[i].pixelSize >= pixelSize - 0.01f) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(sizes_.size()) - 1;
}

const BakedGlyph& FontAtlas::Glyph(int sizeIndex, uint32_t codepoint) const {
    const Size& size = sizes_[static_cast<size_t>(sizeIndex)];
    auto found = size.glyphs.find(codepoint);
    return found != size.glyphs.end() ? found->second : size.fallback;
}

float FontAtlas::Kerning(int sizeIndex, uint32_t left, uint32_t right) const {
    if (font_ == nullptr) {
        return 0;
    }
    // The font's kerning is in unscaled font units, which is why the font data is kept after
    // baking.
    const int units =
        stbtt_GetCodepointKernAdvance(&font_->info, static_cast<int>(left), static_cast<int>(right));
    return static_cast<float>(units) * sizes_[static_cast<size_t>(sizeIndex)].scale;
}

// Reads one character at index, which must be inside the text, and moves index past it. Malformed
// input moves on by a single byte, so a caller's loop always advances and can pick up again at the
// next valid lead byte.
uint32_t DecodeUtf8(const std::string& text, size_t& index) {
    // This codepoint is not among the baked ranges, so Glyph shows the fallback for it.
    constexpr uint32_t INVALID = 0xFFFD;
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
    const uint8_t lead = byte(index);
    int extra = 0;
    uint32_t value = 0;
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07u;
    } else {
        // A continuation byte without a lead, or a lead of 0xF8 and above.
        ++index;
        return INVALID;
    }
    if (index + static_cast<size_t>(extra) >= text.size()) { // cut off at the end
        ++index;
        return INVALID;
    }
    for (int i = 1; i <= extra; ++i) {
        const uint8_t next = byte(index + static_cast<size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++index;
            return INVALID;
        }
        // Each continuation byte adds six bits. For the euro sign, E2 82 AC, the value goes 2,
        // 130, 8364, which is 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    index += static_cast<size_t>(extra) + 1;
    return value;
}

} // namespace engine
