#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/ParticleSystem.h"

#include <string>
#include <vector>

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace game {

/// A particle effect drawn by the interface, so it sits inside a panel and fades with the panel's
/// canvas group: small coloured images (confetti, sparkles) thrown from the effect's rectangle, pulled
/// down by gravity, slowed by drag, fluttering and fading out. A burst throws every piece at once on
/// Play; a looping effect keeps each piece respawning until Stop. Pieces are the effect's own child
/// objects, made once on Awake; they run on scaled game time.
class UiParticleEffect : public engine::Component {
public:
    /// Designer values of the effect; change them before Play.
    struct Settings {
        /// Pieces alive at once (a burst throws this many).
        int count = 40;
        /// Respawn each piece as it dies until Stop; off: one burst.
        bool loop = false;
        /// Seconds a piece lives.
        engine::FloatRange lifetime{1.2f, 2.0f};
        /// Launch speed in canvas units per second.
        engine::FloatRange speed{350.0f, 650.0f};
        /// Mean launch direction in degrees (0 right, 90 up) and the spread either side of it.
        float directionDegrees = 90.0f;
        float spreadDegrees = 35.0f;
        /// Downward pull in canvas units per second squared.
        float gravity = 900.0f;
        /// Share of the velocity lost per second (paper slows quickly in air).
        float drag = 1.2f;
        /// Piece width and height in canvas units.
        engine::FloatRange width{8.0f, 14.0f};
        engine::FloatRange height{12.0f, 20.0f};
        /// Half extents of the box around the pivot the pieces start in.
        engine::Vector2 spawnHalfExtents{0.0f, 0.0f};
        /// Flips per second of a piece's paper flutter (0: none).
        engine::FloatRange flutter{1.5f, 4.0f};
        /// The colours a piece is drawn with, one picked per piece; empty: white.
        std::vector<engine::Color> colors;
        /// Fraction of its life after which a piece starts to fade out.
        float fadeStart = 0.7f;
        /// A sprite of the sprite catalogue for every piece; empty: plain rectangles.
        std::string sprite;
    };

    Settings settings;

    /// Throws the pieces (restarting a burst that is still flying); a looping effect spreads the first
    /// round over one lifetime so that it does not pulse.
    void Play();
    /// Ends the effect at once: every piece vanishes.
    void Stop();
    /// True while any piece flies (or a looping effect runs).
    bool isPlaying() const { return playing_ || AliveCount() > 0; }
    /// The pieces currently flying.
    int AliveCount() const;
    /// The piece objects, made on Awake.
    const std::vector<engine::Ref<engine::RectTransform>>& pieces() const { return pieceRects_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Piece {
        engine::Vector2 position;
        engine::Vector2 velocity;
        engine::Vector2 size;
        engine::Color color;
        float age = 0;
        float life = 1;
        float flutter = 0;
        bool alive = false;
    };

    void MakePieces();
    void Spawn(size_t index, float startAge);
    void Apply(size_t index);
    void Retire(size_t index);

    std::vector<Piece> pieces_;
    std::vector<engine::Ref<engine::RectTransform>> pieceRects_;
    std::vector<engine::Ref<engine::Image>> pieceImages_;
    bool playing_ = false;
    int aliveCount_ = 0; ///< pieces with `alive` set
};

} // namespace game
