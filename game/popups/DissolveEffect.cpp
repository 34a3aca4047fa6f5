/*
 * Burns a picture by rewriting a private copy of its pixels. EnsureTexture keeps the source pixels
 * with one noise value for each, registers the copy in the sprite catalogue and points the image
 * at it. Factor changes pass through SetFactor to Redraw, which starts from the untouched source
 * pixels, so the factor can move either way. After Play, Update advances the factor until the time
 * is up.
 */
#include "game/popups/DissolveEffect.h"

#include "engine/time/Time.h"
#include "engine/ui/SpriteCatalog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game {

namespace {

/// A repeatable value in [0, 1) per lattice point.
float Hash(int x, int y) {
    // Unsigned arithmetic wraps on overflow, so negative or large coordinates are fine.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // A float holds 24 bits exactly, so the largest result stays just below 1.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

// Blends the hashes of the four lattice points around (x, y). The easing has zero slope at the
// lattice points, which hides creases along the grid; a fraction of 0.25 gets the weight 0.15625.
float SmoothNoise(float x, float y) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    const float top = Hash(x0, y0) + (Hash(x0 + 1, y0) - Hash(x0, y0)) * sx;
    const float bottom = Hash(x0, y0 + 1) + (Hash(x0 + 1, y0 + 1) - Hash(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

/// Three octaves of value noise, stretched to [0, 1] so that a factor of 1 burns every pixel.
std::vector<float> MakeNoise(int width, int height) {
    std::vector<float> noise(static_cast<size_t>(width) * static_cast<size_t>(height));
    float low = 1;
    float high = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(width);
            const float v = static_cast<float>(y) / static_cast<float>(height);
            const float n = 0.55f * SmoothNoise(u * 4, v * 4) + 0.3f * SmoothNoise(u * 9, v * 9) +
                            0.15f * SmoothNoise(u * 21, v * 21);
            noise[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = n;
            low = std::min(low, n);
            high = std::max(high, n);
        }
    }
    // A one-pixel picture has high equal to low; the floor avoids dividing by zero.
    const float span = std::max(1e-4f, high - low);
    for (float& n : noise) {
        // At factor 1 Redraw clears noise below 1, so the 0.999 cap lets even the highest value
        // burn.
        n = std::clamp((n - low) / span, 0.0f, 0.999f);
    }
    return noise;
}

int nextSerial = 1;

} // namespace

void DissolveEffect::Awake() {
    image_ = GetComponent<engine::Image>();
    // The serial gives each effect its own catalogue entry, so two burning pictures do not
    // overwrite each other.
    spriteName_ = "dissolve#" + std::to_string(nextSerial++);
    EnsureTexture();
}

bool DissolveEffect::EnsureTexture() {
    if (texture_) {
        return true;
    }
    engine::Image* image = image_.Get();
    if (image == nullptr) {
        return false;
    }
    // The image's own sprite name must be taken before it is replaced by the copy's name below.
    if (sourceSprite.empty()) {
        sourceSprite = image->sprite;
    }
    const std::shared_ptr<const engine::Texture2D> source =
        sourceSprite.empty() ? engine::Texture2D::White()
                             : engine::SpriteCatalog::Current().Find(sourceSprite);
    if (!source) {
        return false;
    }
    texture_ = std::make_shared<engine::Texture2D>(source->width(), source->height());
    texture_->name = spriteName_;
    source_ = source->pixels();
    noise_ = MakeNoise(source->width(), source->height());
    engine::SpriteCatalog::Current().Set(spriteName_, texture_);
    image->sprite = spriteName_;
    Redraw();
    return true;
}

void DissolveEffect::SetFactor(float value) {
    factor_ = std::clamp(value, 0.0f, 1.0f);
    // The factor is kept even when no copy can be made yet; the next SetFactor tries again.
    if (EnsureTexture()) {
        Redraw();
    }
}

void DissolveEffect::Play() {
    elapsed_ = 0;
    playing_ = true;
    SetFactor(0);
}

void DissolveEffect::Update() {
    if (!playing_) {
        return;
    }
    elapsed_ += engine::Time::unscaledDeltaTime();
    // A length of 0 or less ends the play on the next Update instead of dividing by zero.
    const float length = std::max(seconds, 1e-3f);
    // The clamp in SetFactor absorbs the overshoot of the last frame, so a play ends at exactly 1.
    SetFactor(elapsed_ / length);
    if (elapsed_ >= length) {
        playing_ = false;
    }
}

void DissolveEffect::Redraw() {
    // The burn front runs a rim's width ahead of the factor, so at 0 the picture is whole and at 1 gone.
    const float threshold = factor_ * (1 + edgeWidth);
    std::vector<engine::Color> pixels(source_.size());
    for (size_t i = 0; i < source_.size(); ++i) {
        const float n = noise_[i];
        engine::Color c = source_[i];
        // With factor 0.5 and rim 0.09 the threshold is 0.545: noise below 0.455 is gone, and
        // 0.455 up to 0.545 glows, with heat 0.5 at noise 0.5. A rim of 0 never reaches the
        // division by edgeWidth.
        if (n < threshold - edgeWidth) {
            c.a = 0;
        } else if (n < threshold) {
            // Hottest at the burnt side of the rim.
            const float heat = 1 - (n - (threshold - edgeWidth)) / edgeWidth;
            c = engine::Color{c.r + (edgeColor.r - c.r) * heat, c.g + (edgeColor.g - c.g) * heat,
                              c.b + (edgeColor.b - c.b) * heat, c.a};
        }
        pixels[i] = c;
    }
    texture_->SetPixels(pixels);
}

void DissolveEffect::OnDestroy() {
    // There may be no catalogue left, or no copy was ever made; in both cases there is no entry to
    // reset.
    if (engine::SpriteCatalog* catalog = engine::SpriteCatalog::TryCurrent();
        catalog != nullptr && texture_) {
        catalog->Set(spriteName_, nullptr);
    }
}

} // namespace game
