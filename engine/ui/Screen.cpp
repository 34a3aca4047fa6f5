#include "engine/ui/Screen.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

namespace {

/// Screen state of one engine context.
struct ScreenModule : EngineModule {
    int width = 540;
    int height = 960;
    Rect safeArea{0, 0, 540, 960};
    float dpi = 326;
};

ScreenModule& State() {
    return Engine::Current().GetOrAddModule<ScreenModule>();
}

} // namespace

namespace Screen {

int width() {
    return State().width;
}
int height() {
    return State().height;
}
Rect safeArea() {
    return State().safeArea;
}
float dpi() {
    return State().dpi;
}

void SetSize(int width, int height) {
    ScreenModule& state = State();
    state.width = std::max(1, width);
    state.height = std::max(1, height);
    state.safeArea = Rect{0, 0, static_cast<float>(state.width), static_cast<float>(state.height)};
}

void SetSafeArea(const Rect& area) {
    State().safeArea = area;
}

void SetDpi(float dpi) {
    State().dpi = dpi > 0 ? dpi : State().dpi;
}

} // namespace Screen

} // namespace engine
