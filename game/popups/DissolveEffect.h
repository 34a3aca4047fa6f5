#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

/// Burns a picture away: a copy of the image's sprite whose pixels vanish where a fixed noise lies below
/// the dissolve factor, with a glowing rim just ahead of the burnt part. The copy is a sprite of its own
/// in the catalogue (rewritten as the factor moves), so any renderer draws the dissolve as a plain image.
class DissolveEffect : public engine::Component {
public:
    /// The sprite burnt away; the image's own sprite when empty.
    std::string sourceSprite;
    /// Seconds of a play from intact (0) to gone (1), on real time.
    float seconds = 1.2f;
    /// Width of the glowing rim in noise units.
    float edgeWidth = 0.09f;
    engine::Color edgeColor{1.0f, 0.55f, 0.12f, 1.0f};

    /// 0 intact, 1 fully dissolved.
    float factor() const { return factor_; }
    /// Sets the factor (clamped to [0, 1]) and redraws the picture.
    void SetFactor(float value);
    /// Runs the factor from 0 to 1 over `seconds`.
    void Play();
    bool isPlaying() const { return playing_; }
    /// The catalogue name of the burning copy the image shows.
    const std::string& spriteName() const { return spriteName_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// Makes the copy from the source once the source sprite exists; false while it does not.
    bool EnsureTexture();
    void Redraw();

    engine::Ref<engine::Image> image_;
    std::shared_ptr<engine::Texture2D> texture_;
    std::vector<engine::Color> source_;
    std::vector<float> noise_;
    std::string spriteName_;
    float factor_ = 0;
    float elapsed_ = 0;
    bool playing_ = false;
};

} // namespace game
