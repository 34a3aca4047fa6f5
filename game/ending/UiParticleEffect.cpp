#include "game/ending/UiParticleEffect.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

using namespace engine;

namespace {

/// A flipping piece never gets thinner than this share of its width, so it never blinks out entirely.
constexpr float THINNEST_FLUTTER = 0.15f;

float Draw(const FloatRange& range) {
    return Engine::Current().random().Range(range.min, range.max);
}

} // namespace

void UiParticleEffect::Awake() {
    // Made ahead, so that the level's end does not pay for building them.
    MakePieces();
}

void UiParticleEffect::MakePieces() {
    const size_t wanted = static_cast<size_t>(std::max(0, settings.count));
    while (pieceRects_.size() < wanted) {
        const std::string name = "Piece" + std::to_string(pieceRects_.size());
        SceneObject* object = sceneObject().scene() != nullptr
                                  ? sceneObject().scene()->Create(name, &transform())
                                  : SceneObject::Create(name, &transform());
        RectTransform& rect = RectTransform::Of(*object);
        rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect.SetPivot({0.5f, 0.5f});
        auto* image = object->AddComponent<Image>();
        // Decoration only: a piece flying over the button must not swallow the tap meant for it.
        image->raycastTarget = false;
        object->SetActive(false);
        pieceRects_.emplace_back(&rect);
        pieceImages_.emplace_back(image);
    }
    // Fewer pieces wanted than made (the settings changed after Awake): the extra ones go.
    while (pieceRects_.size() > wanted) {
        if (RectTransform* rect = pieceRects_.back().Get()) {
            Destroy(&rect->sceneObject());
        }
        pieceRects_.pop_back();
        pieceImages_.pop_back();
    }
    pieces_.resize(pieceRects_.size());
    aliveCount_ = static_cast<int>(
        std::count_if(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.alive; }));
}

void UiParticleEffect::Play() {
    MakePieces();
    playing_ = true;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        // A looping effect staggers its first round over one lifetime; a burst goes off all at once.
        const float wait =
            settings.loop ? Engine::Current().random().Range(0.0f, settings.lifetime.max) : 0.0f;
        Spawn(i, -wait);
    }
}

void UiParticleEffect::Stop() {
    playing_ = false;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Retire(i);
    }
}

int UiParticleEffect::AliveCount() const {
    return aliveCount_;
}

void UiParticleEffect::Spawn(size_t index, float startAge) {
    Piece& piece = pieces_[index];
    RandomSource& random = Engine::Current().random();
    piece.position = {random.Range(-settings.spawnHalfExtents.x, settings.spawnHalfExtents.x),
                      random.Range(-settings.spawnHalfExtents.y, settings.spawnHalfExtents.y)};
    const float angle =
        (settings.directionDegrees + random.Range(-settings.spreadDegrees, settings.spreadDegrees)) *
        Mathf::Deg2Rad;
    const float speed = Draw(settings.speed);
    piece.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    piece.size = {Draw(settings.width), Draw(settings.height)};
    piece.color =
        settings.colors.empty()
            ? Color::White()
            : settings
                  .colors[static_cast<size_t>(random.Range(0, static_cast<int>(settings.colors.size()) - 1))];
    piece.life = std::max(0.01f, Draw(settings.lifetime));
    piece.flutter = Draw(settings.flutter);
    piece.age = startAge;
    if (!piece.alive) {
        piece.alive = true;
        ++aliveCount_;
    }
    pieceImages_[index]->sprite = settings.sprite;
    Apply(index);
}

void UiParticleEffect::Retire(size_t index) {
    if (pieces_[index].alive) {
        pieces_[index].alive = false;
        --aliveCount_;
    }
    if (RectTransform* rect = pieceRects_[index].Get()) {
        rect->sceneObject().SetActive(false);
    }
}

void UiParticleEffect::Update() {
    if (!playing_ && aliveCount_ == 0) {
        return; // idle: the effects of every popup and button wait here most of the time
    }
    const float dt = Time::deltaTime();
    // Linear drag, clamped so that a long frame cannot turn the velocity round.
    const float keep = std::max(0.0f, 1.0f - settings.drag * dt);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Piece& piece = pieces_[i];
        if (!piece.alive) {
            continue;
        }
        const bool waiting = piece.age < 0;
        piece.age += dt;
        if (piece.age >= piece.life) {
            if (playing_ && settings.loop) {
                Spawn(i, 0);
            } else {
                Retire(i);
            }
            continue;
        }
        if (!waiting) {
            piece.velocity.y -= settings.gravity * dt;
            piece.velocity = piece.velocity * keep;
            piece.position = piece.position + piece.velocity * dt;
        }
        Apply(i);
    }
    if (playing_ && !settings.loop && AliveCount() == 0) {
        playing_ = false;
    }
}

void UiParticleEffect::Apply(size_t index) {
    const Piece& piece = pieces_[index];
    RectTransform* rect = pieceRects_[index].Get();
    Image* image = pieceImages_[index].Get();
    if (rect == nullptr || image == nullptr) {
        return;
    }
    // A piece still waiting for its turn in a looping effect stays hidden.
    const bool shown = piece.alive && piece.age >= 0;
    if (rect->sceneObject().activeSelf() != shown) {
        rect->sceneObject().SetActive(shown);
    }
    if (!shown) {
        return;
    }
    rect->SetAnchoredPosition(piece.position);
    const float flip = std::fabs(std::cos(piece.age * piece.flutter * Mathf::PI));
    rect->SetSizeDelta({piece.size.x * std::max(THINNEST_FLUTTER, flip), piece.size.y});
    const float lived = piece.age / piece.life;
    float alpha = 1.0f;
    if (lived > settings.fadeStart && settings.fadeStart < 1.0f) {
        alpha = 1.0f - (lived - settings.fadeStart) / (1.0f - settings.fadeStart);
    }
    Color color = piece.color;
    color.a *= Mathf::Clamp01(alpha);
    image->SetColor(color);
}

void UiParticleEffect::OnDisable() {
    // As with the engine's particle systems, leaving the active hierarchy clears the effect.
    Stop();
}

} // namespace game
