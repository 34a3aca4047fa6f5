#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

/// A glint sweeping across an element again and again, drawing the eye to a button: a soft bright
/// stripe made as a child image on Awake, run on real time while playing.
class ShineEffect : public engine::Component {
public:
    /// Seconds of one sweep, and the pause before the next.
    float sweepSeconds = 0.7f;
    float pauseSeconds = 0.9f;
    float stripeWidth = 34;
    float strength = 0.55f;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Apply();

    engine::Ref<engine::RectTransform> stripe_;
    engine::Ref<engine::Image> image_;
    float clock_ = 0;
    bool playing_ = false;
};

} // namespace game
