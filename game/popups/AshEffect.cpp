/*
 * Simulates a fixed pool of flakes and draws each through its own child image. Index i means the
 * same flake in flakes_, rects_ and images_, so the three must be filled together. Update first
 * spawns into dead slots, then ages and moves the live flakes, and Apply copies a flake's state to
 * its image.
 */
#include "game/popups/AshEffect.h"

#include "engine/time/Time.h"
#include "engine/ui/UiBuild.h"
#include "game/popups/PopupUtilities.h"

#include <algorithm>

namespace game {

void AshEffect::Awake() {
    // The pool is sized once, so a later change of maxParticles has no effect; a negative value
    // gives an empty pool.
    flakes_.assign(static_cast<size_t>(std::max(0, maxParticles)), Flake{});
    for (size_t i = 0; i < flakes_.size(); ++i) {
        engine::RectTransform& rect = PopupUtilities::CreateChild(*this, "Ash", {0.5f, 0.5f}, {0.5f, 0.5f},
                                                                  {0.5f, 0.5f}, {0, 0}, {1, 1});
        engine::Image& image = engine::AddImage(rect, engine::Color{0, 0, 0, 0}, {}, false);
        rects_.emplace_back(&rect);
        images_.emplace_back(&image);
    }
}

float AshEffect::Draw(float min, float max) {
    // The distribution needs its upper bound to be no lower than the first, so a reversed pair of
    // settings collapses to min.
    return std::uniform_real_distribution<float>(min, std::max(min, max))(random_);
}

void AshEffect::Play() {
    emitting_ = true;
}

void AshEffect::StopEmitting() {
    emitting_ = false;
    spawnBudget_ = 0;
}

void AshEffect::Clear() {
    StopEmitting();
    for (size_t i = 0; i < flakes_.size(); ++i) {
        flakes_[i].alive = false;
        Apply(i);
    }
}

int AshEffect::AliveCount() const {
    return static_cast<int>(
        std::count_if(flakes_.begin(), flakes_.end(), [](const Flake& f) { return f.alive; }));
}

void AshEffect::Spawn(Flake& flake) {
    const engine::Vector2 half = engine::RectTransform::Of(sceneObject()).size() * 0.5f;
    flake.position = {Draw(-half.x, half.x), Draw(-half.y, half.y)};
    flake.velocity = {Draw(-drift, drift), Draw(minSpeed, maxSpeed)};
    flake.size = Draw(minSize, maxSize);
    flake.life = Draw(minLifetime, maxLifetime);
    flake.age = 0;
    flake.alive = true;
}

void AshEffect::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    if (emitting_) {
        // Fractions carry over between frames: at 55 per second, a 0.02 s frame adds 1.1, so one
        // flake starts and 0.1 remains.
        spawnBudget_ += rate * dt;
        for (Flake& flake : flakes_) {
            if (spawnBudget_ < 1) {
                break;
            }
            if (!flake.alive) {
                Spawn(flake);
                spawnBudget_ -= 1;
            }
        }
        // With no free slot the budget would pile up and burst out later, so at most one flake's
        // worth is kept.
        spawnBudget_ = std::min(spawnBudget_, 1.0f);
    }
    for (size_t i = 0; i < flakes_.size(); ++i) {
        Flake& flake = flakes_[i];
        if (!flake.alive) {
            continue;
        }
        flake.age += dt;
        // Dying on reaching life keeps t below 1 in Apply, and a life of 0 never gets as far as
        // the division there.
        if (flake.age >= flake.life) {
            flake.alive = false;
        } else {
            // Air slows the sideways drift; the heat keeps lifting.
            flake.velocity.x *= std::max(0.0f, 1 - 1.5f * dt);
            flake.position = flake.position + flake.velocity * dt;
        }
        // Also runs for a flake that has just died, which turns its image transparent.
        Apply(i);
    }
}

void AshEffect::Apply(size_t index) {
    engine::RectTransform* rect = rects_[index].Get();
    engine::Image* image = images_[index].Get();
    if (rect == nullptr || image == nullptr) {
        return;
    }
    const Flake& flake = flakes_[index];
    if (!flake.alive) {
        image->SetColor(engine::Color{0, 0, 0, 0});
        return;
    }
    // At t = 0.25 the colour is halfway to ash, alpha is 1 and size is 90%; at t = 0.75 it is all
    // ash, alpha 0.5 and size 70%.
    const float t = flake.age / flake.life;
    // Embers cool to ash in the first half of a life, then the flake fades.
    const float cool = std::min(1.0f, t * 2);
    engine::Color c{emberColor.r + (ashColor.r - emberColor.r) * cool,
                    emberColor.g + (ashColor.g - emberColor.g) * cool,
                    emberColor.b + (ashColor.b - emberColor.b) * cool, t < 0.5f ? 1.0f : 2 * (1 - t)};
    image->SetColor(c);
    const float size = flake.size * (1 - 0.4f * t);
    rect->SetSizeDelta({size, size});
    rect->SetAnchoredPosition(flake.position);
}

void AshEffect::OnDisable() {
    Clear();
}

} // namespace game
