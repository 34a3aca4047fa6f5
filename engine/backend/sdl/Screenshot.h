#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// An RGB image read back from the screen, rows from the top (as image files store them).
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool empty() const { return rgb.empty(); }
    /// The pixel at column x, row y counted from the top; all channels 0 outside the image.
    void Pixel(int x, int y, uint8_t out[3]) const;
};

/// Reads the current GL framebuffer (width x height from the lower-left) into an image; GL's rows
/// start at the bottom, so they are flipped.
ScreenImage ReadFramebuffer(int width, int height);

/// Writes the image as a PNG file; false with the reason in `error`.
bool WritePng(const ScreenImage& image, const std::string& path, std::string& error);

} // namespace engine
