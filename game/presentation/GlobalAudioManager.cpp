/*
 * Awake fetches the object's audio source and turns the designer's list into a tag lookup; playing
 * by tag then resolves the clip and hands it to the overload that drives the source. Since there
 * is a single source, each play replaces the clip and pitch of the one before.
 */
#include "game/presentation/GlobalAudioManager.h"

#include "engine/log/Log.h"
#include "game/services/Logger.h"

#include <string>

namespace game {

namespace {

const NamedLogger& Log() {
    static const NamedLogger LOGGER("GlobalAudioManager");
    return LOGGER;
}

} // namespace

std::string_view GlobalAudioManager::ClipTagName(ClipTag tag) {
    switch (tag) {
    case ClipTag::UI_Tap:
        return "UI_Tap";
    }
    return "Unknown";
}

void GlobalAudioManager::Play(ClipTag tag) {
    auto found = clipDict.find(tag);
    if (found == clipDict.end()) {
        Log().LogError("no clip configured for " + std::string(ClipTagName(tag)));
        return;
    }
    Play(found->second.clip, found->second.reverse);
}

void GlobalAudioManager::Play(std::shared_ptr<const engine::AudioClip> clip, bool reverse) {
    engine::AudioSource* player = source.Get();
    if (player == nullptr) {
        Log().LogError(sceneObject().name() + " has no audio source to play on");
        return;
    }
    if (clip == nullptr) {
        Log().LogError("asked to play no clip");
        return;
    }
    // Clip and pitch are both set on every play, so a reversed clip does not leave the next one
    // running backwards.
    player->SetClip(std::move(clip));
    // The source starts a negative pitch from the clip's last sample, a positive one from its first.
    player->SetPitch(reverse ? -1.0f : 1.0f);
    player->Play();
}

void GlobalAudioManager::OnValidate() {
    if (!playPreview) {
        return;
    }
    // Cleared before the running check, so the tick acts as a button: it is used up even when only
    // the warning follows.
    playPreview = false;
    if (!running_) {
        engine::Log::Warning("Preview only works in play mode.");
        return;
    }
    Play(previewTag);
}

void GlobalAudioManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    source = GetComponent<engine::AudioSource>();
    if (!source) {
        Log().LogError(sceneObject().name() + " has no audio source; nothing will play");
    }
    // Starting from an empty map means the lookup holds just what clipConfigs lists now.
    clipDict.clear();
    for (const ClipConfig& config : clipConfigs) {
        clipDict[config.tag] = config;
    }
    // Set last and not reached by a stray manager, so OnValidate previews only once the source and
    // the lookup have been set up.
    running_ = true;
}

} // namespace game
