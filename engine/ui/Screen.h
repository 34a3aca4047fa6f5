#pragma once

#include "engine/math/Rect.h"

namespace engine {

/// The current engine context's screen, with the component engine's names: size in pixels (origin at
/// the lower-left corner, y up), the safe area that notches and rounded corners leave, and the density.
/// A window host sets them from the window; headless runs keep a portrait phone's 540 x 960.
namespace Screen {
int width();
int height();
Rect safeArea();
float dpi();
/// Sets the size; the safe area becomes the whole screen unless set afterwards.
void SetSize(int width, int height);
void SetSafeArea(const Rect& area);
void SetDpi(float dpi);
} // namespace Screen

} // namespace engine
