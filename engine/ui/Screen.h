#pragma once

#include "engine/math/Rect.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

/// The current engine context's screen, with the component engine's names: size in pixels (origin at
/// the lower-left corner, y up), the safe area that notches and rounded corners leave, and the density.
/// A window host sets them from the window; headless runs keep a portrait phone's 540 x 960.
/// What a phone's notch (or camera hole) and home bar keep from the top and bottom edges of the screen,
/// in pixels, or as fractions of the screen's height for a named phone shape (so it fits any window).
struct SafeAreaInsets {
    float top = 0;
    float bottom = 0;
    bool fractionOfHeight = false;
    friend bool operator==(const SafeAreaInsets&, const SafeAreaInsets&) = default;
};

/// "TOP,BOTTOM" in whole pixels (each 0 or more), or a named shape: "notch" (a typical notched phone:
/// 132 and 102 of 2436 pixels), "none". Null for anything else.
std::optional<SafeAreaInsets> ParseSafeAreaInsets(std::string_view text);

namespace Screen {
int width();
int height();
Rect safeArea();
float dpi();
/// A number that changes whenever the size or the safe area is set, so that layouts derived from the
/// screen can tell they are stale.
uint64_t version();
/// Sets the size; the safe area becomes the whole screen less the simulated insets (none unless set).
void SetSize(int width, int height);
void SetSafeArea(const Rect& area);
/// Simulates a phone's safe area: from now on, and after every SetSize, the safe area is the screen less
/// these insets (clamped so that at least one pixel row stays).
void SetSafeAreaInsets(const SafeAreaInsets& insets);
void SetDpi(float dpi);
} // namespace Screen

} // namespace engine
