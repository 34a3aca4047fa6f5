#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class AudioModule;

/// Plays clips on its object while active and enabled. Playback advances with real (unscaled) time,
/// stops at the listener pause, and is mixed by `AudioModule::Mix`. A negative pitch plays backwards,
/// from the end of the clip. Becoming inactive or disabled stops everything it plays.
class AudioSource : public Component {
public:
    AudioSource() = default;
    explicit AudioSource(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {}

    // --- Settings ---
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    /// Sets the clip for the next Play; what plays now goes on.
    void SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
    bool loop() const { return loop_; }
    void SetLoop(bool value);
    /// Gain in [0, 1].
    float volume() const { return volume_; }
    void SetVolume(float value);
    /// Speed and direction of playback in [-3, 3]: 2 plays twice as fast, -1 backwards.
    float pitch() const { return pitch_; }
    void SetPitch(float value);
    /// Silences the source; playback positions go on.
    bool mute() const { return mute_; }
    void SetMute(bool value) { mute_ = value; }
    /// Play the clip each time the component becomes active and enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool value) { playOnAwake_ = value; }
    /// Keep playing while the listener is paused (menu sounds).
    bool ignoreListenerPause() const { return ignoreListenerPause_; }
    void SetIgnoreListenerPause(bool value) { ignoreListenerPause_ = value; }

    // --- Playback ---
    /// Plays the clip from its start (its end with a negative pitch), replacing what the clip voice
    /// played; one-shots go on. Without a clip or while inactive nothing plays.
    void Play();
    /// Stops the clip and every one-shot.
    void Stop();
    /// Holds the clip where it is; UnPause goes on from there.
    void Pause();
    void UnPause();
    /// Plays `clip` once over whatever plays, at volume x volumeScale, with this source's pitch.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    /// True while the clip or a one-shot is playing (not while paused).
    bool isPlaying() const;
    /// The clip's playback position in seconds (0 when nothing is loaded).
    float time() const;
    /// Moves the position of the loaded clip (playing or paused), clamped to the clip; no effect when none.
    void SetTime(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioModule;

    /// One playing clip. position is in clip frames measured from the start; backwards playback reads
    /// the frame just before it, so both directions play every frame exactly once.
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double position = 0.0;
        float volumeScale = 1.0f;
        bool loop = false;
    };

    Voice StartVoice(std::shared_ptr<const AudioClip> clip, float volumeScale, bool loop) const;
    /// Moves a voice by `frames` clip frames in the pitch's direction; false once it has run out.
    bool Advance(Voice& voice, double frames) const;
    /// Adds the voice's next `count` output frames to out, advancing it; false once it has run out.
    bool MixVoice(Voice& voice, float* out, int count, int channels, int sampleRate, float gain) const;

    std::shared_ptr<const AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool mute_ = false;
    bool playOnAwake_ = true;
    bool ignoreListenerPause_ = false;

    std::optional<Voice> main_;
    bool paused_ = false;
    std::vector<Voice> oneShots_;
};

} // namespace engine
