#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <random>
#include <vector>

namespace game {

/// Ash and embers rising from a burning picture, drawn by the interface inside the effect's rectangle:
/// flakes start anywhere over it, drift up and sideways, cool from ember orange to grey and fade. It runs
/// on real time, so it plays on while the game is paused. Pieces are child images made once on Awake.
class AshEffect : public engine::Component {
public:
    /// Flakes alive at most.
    int maxParticles = 48;
    /// Flakes started per second while emitting.
    float rate = 55;
    float minLifetime = 0.8f;
    float maxLifetime = 1.6f;
    /// Rising speed in canvas units per second.
    float minSpeed = 50;
    float maxSpeed = 150;
    /// Sideways drift either way in canvas units per second.
    float drift = 45;
    float minSize = 4;
    float maxSize = 11;
    engine::Color emberColor{1.0f, 0.58f, 0.18f, 1.0f};
    engine::Color ashColor{0.32f, 0.3f, 0.3f, 1.0f};

    /// Starts emitting.
    void Play();
    /// Stops emitting; the flakes in the air live on.
    void StopEmitting();
    /// Stops emitting and removes every flake at once.
    void Clear();
    bool isEmitting() const { return emitting_; }
    int AliveCount() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Flake {
        engine::Vector2 position;
        engine::Vector2 velocity;
        float size = 1;
        float age = 0;
        float life = 1;
        bool alive = false;
    };
    float Draw(float min, float max);
    void Spawn(Flake& flake);
    void Apply(size_t index);

    std::vector<Flake> flakes_;
    std::vector<engine::Ref<engine::RectTransform>> rects_;
    std::vector<engine::Ref<engine::Image>> images_;
    // A stream of its own: the look of the ash must not move the game's random draws.
    std::minstd_rand random_{20251226u};
    float spawnBudget_ = 0;
    bool emitting_ = false;
};

} // namespace game
