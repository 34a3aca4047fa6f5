#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace game {

/// A small tag-to-clip player on one audio source of its own object; a clip can be played backwards.
class GlobalAudioManager : public SingletonComponent<GlobalAudioManager> {
public:
    enum class ClipTag : int32_t { UI_Tap = 0 };

    /// A designer entry: the clip of a tag and whether it plays backwards.
    struct ClipConfig {
        std::shared_ptr<const engine::AudioClip> clip;
        ClipTag tag = ClipTag::UI_Tap;
        bool reverse = false;
    };

    GlobalAudioManager() = default;
    explicit GlobalAudioManager(std::vector<ClipConfig> configs) : clipConfigs(std::move(configs)) {}

    /// Designer entries; read when created.
    std::vector<ClipConfig> clipConfigs;
    /// Built when created; a later entry of a tag replaces an earlier one.
    std::map<ClipTag, ClipConfig> clipDict;
    /// The audio source of this object, taken when created.
    engine::Ref<engine::AudioSource> source;
    /// Editor preview: ticking `playPreview` plays `previewTag` (see OnValidate).
    ClipTag previewTag = ClipTag::UI_Tap;
    bool playPreview = false;

    /// The tag's name as written in the enumeration; "Unknown" for other values.
    static std::string_view ClipTagName(ClipTag tag);

    /// Plays the configured clip of `tag`; a tag without a configuration logs an error.
    void Play(ClipTag tag);
    /// Plays `clip` on the source: forwards at pitch 1 from its first sample, or with `reverse` at pitch
    /// -1 from its last. A missing clip or source logs an error.
    void Play(std::shared_ptr<const engine::AudioClip> clip, bool reverse);

    /// After the designer changed a value: a ticked `playPreview` is cleared and, once this component
    /// runs, `previewTag` plays; before that the warning "Preview only works in play mode." is logged.
    void OnValidate();

protected:
    void Awake() override;

private:
    bool running_ = false;
};

} // namespace game
