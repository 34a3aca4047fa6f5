#include "engine/ui/Screen.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace engine {

namespace {

/// Screen state of one engine context.
struct ScreenModule : EngineModule {
    int width = 540;
    int height = 960;
    Rect safeArea{0, 0, 540, 960};
    float dpi = 326;
    SafeAreaInsets insets{};
};

Rect SafeAreaOf(const ScreenModule& state) {
    const float height = static_cast<float>(state.height);
    const float scale = state.insets.fractionOfHeight ? height : 1.0f;
    const float bottom = std::clamp(state.insets.bottom * scale, 0.0f, height - 1);
    const float top = std::clamp(state.insets.top * scale, 0.0f, height - 1 - bottom);
    return Rect{0, bottom, static_cast<float>(state.width), height - bottom - top};
}

std::optional<int> ParsePixels(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 100000) {
        return std::nullopt;
    }
    return value;
}

ScreenModule& State() {
    return Engine::Current().GetOrAddModule<ScreenModule>();
}

} // namespace

std::optional<SafeAreaInsets> ParseSafeAreaInsets(std::string_view text) {
    if (text == "none") {
        return SafeAreaInsets{};
    }
    if (text == "notch") {
        return SafeAreaInsets{.top = 132.0f / 2436.0f, .bottom = 102.0f / 2436.0f, .fractionOfHeight = true};
    }
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> top = ParsePixels(text.substr(0, comma));
    const std::optional<int> bottom = ParsePixels(text.substr(comma + 1));
    if (!top || !bottom) {
        return std::nullopt;
    }
    return SafeAreaInsets{.top = static_cast<float>(*top), .bottom = static_cast<float>(*bottom)};
}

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
    state.safeArea = SafeAreaOf(state);
}

void SetSafeArea(const Rect& area) {
    State().safeArea = area;
}

void SetSafeAreaInsets(const SafeAreaInsets& insets) {
    ScreenModule& state = State();
    state.insets = insets;
    state.safeArea = SafeAreaOf(state);
}

void SetDpi(float dpi) {
    State().dpi = dpi > 0 ? dpi : State().dpi;
}

} // namespace Screen

} // namespace engine
