/*
 * Carries a frame from GL to a PNG file through an RGB buffer of three bytes per pixel with no row
 * padding, the layout all three functions rely on. Reading needs a current GL context and drops
 * alpha. A non-positive size yields an empty image, which WritePng reports as an error.
 */
#include "engine/backend/sdl/Screenshot.h"

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace engine {

void ScreenImage::Pixel(int x, int y, uint8_t out[3]) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    out[0] = rgb[at];
    out[1] = rgb[at + 1];
    out[2] = rgb[at + 2];
}

ScreenImage ReadFramebuffer(int width, int height) {
    ScreenImage image;
    if (width <= 0 || height <= 0) {
        return image;
    }
    // RGBA with unsigned bytes is the one read format every GLES 3 implementation accepts.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The buffer has no room for row padding, which an alignment of 8 would add at odd widths.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int row = 0; row < height; ++row) {
        // At height 3, row 0 copies GL row 2.
        const uint8_t* from =
            rgba.data() + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width) * 4;
        uint8_t* to = image.rgb.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            to[x * 3] = from[x * 4];
            to[x * 3 + 1] = from[x * 4 + 1];
            to[x * 3 + 2] = from[x * 4 + 2];
        }
    }
    return image;
}

bool WritePng(const ScreenImage& image, const std::string& path, std::string& error) {
    if (image.empty()) {
        error = "no frame was captured";
        return false;
    }
    // Cleared so that a failure below can't report an older call's error.
    errno = 0;
    if (stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3) == 0) {
        error = "cannot write '" + path + "'" + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

} // namespace engine
