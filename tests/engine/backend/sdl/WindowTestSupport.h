#pragma once

#include "engine/backend/sdl/Screenshot.h"
#include "engine/backend/sdl/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace engine::test {

/// A display for window tests: the one there is, or an Xvfb started once for the test process. False,
/// with the reason, when neither can be had.
inline bool EnsureDisplay(std::string& why) {
    static std::unique_ptr<VirtualDisplay> started;
    static std::string failure;
    if (started != nullptr || VirtualDisplay::DisplayAvailable()) {
        return true;
    }
    if (failure.empty()) {
        started = VirtualDisplay::Start(540, 960, failure);
        if (started != nullptr) {
            return true;
        }
    }
    why = failure;
    return false;
}

/// Skips the test, saying why, when no display can be made.
#define REQUIRE_DISPLAY()                                                                                    \
    do {                                                                                                     \
        std::string noDisplay;                                                                               \
        if (!::engine::test::EnsureDisplay(noDisplay)) {                                                     \
            GTEST_SKIP() << "no display and no virtual display (" << noDisplay << "): window tests skipped"; \
        }                                                                                                    \
    } while (false)

/// An 8-bit colour read from a screen image.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;

    int Luminance() const { return (299 * r + 587 * g + 114 * b) / 1000; }
    int MaxDifference(const Rgb& other) const {
        return std::max({std::abs(r - other.r), std::abs(g - other.g), std::abs(b - other.b)});
    }
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend bool operator<(const Rgb& a, const Rgb& b) {
        return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
    }
};

/// The pixel at column x and row y from the top.
inline Rgb PixelAt(const ScreenImage& image, int x, int y) {
    uint8_t c[3];
    image.Pixel(x, y, c);
    return {c[0], c[1], c[2]};
}

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

} // namespace engine::test
