#pragma once

#include "engine/math/Color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// An RGBA image made in code, row by row from the bottom-left pixel; a backend uploads it when
/// `version()` changes. Shared by handle (`std::shared_ptr`).
class Texture2D {
public:
    /// A width x height texture filled with `fill`; sizes below 1 become 1.
    Texture2D(int width, int height, const Color& fill = Color::White());

    std::string name;

    int width() const { return width_; }
    int height() const { return height_; }
    /// The pixel at (x, y), coordinates clamped to the image.
    Color GetPixel(int x, int y) const;
    /// Sets one pixel; coordinates outside the image are ignored.
    void SetPixel(int x, int y, const Color& color);
    /// Replaces every pixel; a list of the wrong size logs an error and changes nothing.
    void SetPixels(const std::vector<Color>& pixels);
    const std::vector<Color>& pixels() const { return pixels_; }
    /// Increases with every change, so a backend knows when to upload again.
    uint64_t version() const { return version_; }

    /// A 4 x 4 plain white texture, the stand-in for "no texture" in shaders.
    static std::shared_ptr<const Texture2D> White();

private:
    int width_;
    int height_;
    std::vector<Color> pixels_;
    uint64_t version_ = 1;
};

} // namespace engine
