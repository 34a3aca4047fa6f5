#pragma once

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A width x height sprite named `name` whose pixels `paint(u, v, pixel)` gives, sampled at pixel
/// centres: v runs -1..1 bottom to top, u runs -aspect..aspect left to right (aspect = width / height,
/// so a unit is as long across as up), and `pixel` is one pixel's side in those units.
template <class Paint>
std::shared_ptr<Texture2D> PaintSprite(std::string_view name, int width, int height, Paint paint) {
    auto texture = std::make_shared<Texture2D>(width, height, Color::Clear());
    texture->name = std::string(name);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float pixel = 2.0f / static_cast<float>(height);
    std::vector<Color> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Rows from the bottom, as Texture2D stores them.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u =
                ((static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f) * aspect;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
            pixels.push_back(paint(u, v, pixel));
        }
    }
    texture->SetPixels(pixels);
    return texture;
}

/// Coverage in [0, 1] of a shape whose signed distance (negative inside) is d: one pixel of soft edge,
/// half covered on the outline, full from half a pixel inside, none from half a pixel outside.
inline float SoftEdge(float d, float pixel) {
    return Mathf::Clamp01(0.5f - d / pixel);
}

/// Signed distance (negative inside) from (u, v) to a box centred on the origin with half extents
/// (hx, hy) whose corners are rounded with radius r.
inline float RoundedBoxDistance(float u, float v, float hx, float hy, float r) {
    const float qx = std::fabs(u) - hx + r;
    const float qy = std::fabs(v) - hy + r;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

} // namespace engine
