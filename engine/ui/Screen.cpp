#include "engine/ui/Screen.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace engine {

namespace {

struct ScreenModule;

/// The current context's screen module, kept beside the context it belongs to. The interface reads the
/// screen's size several times per element it lays out, and finding a module is a walk over the context's
/// module list; this makes a read one compare. Only one context is current at a time, and a module leaving
/// with its context clears the entry, so a new context at the same address never sees a stale one.
struct ScreenCache {
    const Engine* engine = nullptr;
    ScreenModule* state = nullptr;
};
ScreenCache cache;

/// Screen state of one engine context.
struct ScreenModule : EngineModule {
    int width = 540;
    int height = 960;
    Rect safeArea{0, 0, 540, 960};
    float dpi = 326;
    SafeAreaInsets insets{};
    uint64_t version = 0;

    ~ScreenModule() override {
        if (cache.state == this) {
            cache = {};
        }
    }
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
    const Engine* current = Engine::TryCurrent();
    if (cache.engine != current || cache.state == nullptr) {
        cache = {current, &Engine::Current().GetOrAddModule<ScreenModule>()};
    }
    return *cache.state;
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
uint64_t version() {
    return State().version;
}

void SetSize(int width, int height) {
    ScreenModule& state = State();
    // A window host sets the size every frame; only a change makes the layouts stale.
    const Rect oldArea = state.safeArea;
    const int oldWidth = state.width;
    const int oldHeight = state.height;
    state.width = std::max(1, width);
    state.height = std::max(1, height);
    state.safeArea = SafeAreaOf(state);
    if (state.width != oldWidth || state.height != oldHeight || !(state.safeArea == oldArea)) {
        ++state.version;
    }
}

void SetSafeArea(const Rect& area) {
    ScreenModule& state = State();
    if (!(state.safeArea == area)) {
        state.safeArea = area;
        ++state.version;
    }
}

void SetSafeAreaInsets(const SafeAreaInsets& insets) {
    ScreenModule& state = State();
    state.insets = insets;
    state.safeArea = SafeAreaOf(state);
    ++state.version;
}

void SetDpi(float dpi) {
    State().dpi = dpi > 0 ? dpi : State().dpi;
}

} // namespace Screen

} // namespace engine
