/*
 * Keeps an image as one row-major array of colours, with a version number that goes up on each
 * accepted write. Reads clamp their coordinates, while writes that don't fit leave both pixels and
 * version alone.
 */
#include "engine/render/Texture2D.h"

#include "engine/log/Log.h"

#include <algorithm>

namespace engine {

// The array is sized from the clamped members, so 0 x 5 gives 1 x 5 with 5 pixels; width_ and
// height_ must stay declared before pixels_.
Texture2D::Texture2D(int width, int height, const Color& fill)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // In a 4-wide image, (1, 2) is index 2 * 4 + 1 = 9.
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = color;
    ++version_;
}

void Texture2D::SetPixels(const std::vector<Color>& pixels) {
    if (pixels.size() != pixels_.size()) {
        Log::Error("Texture2D '{}': {} pixels given for a {}x{} texture, ignored", name, pixels.size(),
                   width_, height_);
        return;
    }
    pixels_ = pixels;
    ++version_;
}

std::shared_ptr<const Texture2D> Texture2D::White() {
    // Immutable and identical for every engine context, so one shared copy is safe.
    static const std::shared_ptr<const Texture2D> WHITE = [] {
        auto texture = std::make_shared<Texture2D>(4, 4, Color::White());
        texture->name = "White";
        return texture;
    }();
    return WHITE;
}

} // namespace engine
