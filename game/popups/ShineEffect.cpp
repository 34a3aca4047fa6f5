/*
 * Moves a bright stripe from left to right across its element, then waits unseen, over and over.
 * Update advances one clock, and Apply turns it into place and brightness.
 */
#include "game/popups/ShineEffect.h"

#include "engine/time/Time.h"
#include "engine/ui/UiBuild.h"
#include "game/popups/PopupUtilities.h"

#include <cmath>

namespace game {

void ShineEffect::Awake() {
    engine::RectTransform& rect =
        PopupUtilities::CreateChild(*this, "Shine", {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {stripeWidth, -8});
    image_ = &engine::AddImage(rect, engine::Color{1, 1, 1, 0}, {}, false);
    stripe_ = &rect;
}

void ShineEffect::Play() {
    // A second Play while running does not restart the sweep.
    if (!playing_) {
        clock_ = 0;
    }
    playing_ = true;
    Apply();
}

void ShineEffect::Stop() {
    playing_ = false;
    Apply();
}

void ShineEffect::Update() {
    if (!playing_) {
        return;
    }
    // The clock wraps after sweep plus pause: 0.7 and 0.9 make 1.6, so 1.65 becomes 0.05.
    clock_ = std::fmod(clock_ + engine::Time::unscaledDeltaTime(), sweepSeconds + pauseSeconds);
    Apply();
}

void ShineEffect::Apply() {
    engine::RectTransform* stripe = stripe_.Get();
    engine::Image* image = image_.Get();
    if (stripe == nullptr || image == nullptr) {
        return;
    }
    const float t = clock_ / sweepSeconds;
    // From 1 on, the sweep is over and the pause hides the stripe.
    if (!playing_ || t >= 1) {
        image->SetColor(engine::Color{1, 1, 1, 0});
        return;
    }
    const float width = engine::RectTransform::Of(sceneObject()).size().x;
    stripe->SetAnchoredPosition({t * width, 0});
    // Brightest in the middle of its run, gone at both edges.
    image->SetColor(engine::Color{1, 1, 1, strength * std::sin(t * 3.14159265f)});
}

} // namespace game
