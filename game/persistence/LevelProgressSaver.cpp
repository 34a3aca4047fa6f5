#include "game/persistence/LevelProgressSaver.h"

#include "engine/log/Log.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace game {

// --- Saving ---

void LevelProgressSaver::SavePendingData() {
    saveTimer_ = 0;
    if (StageLeft()) {
        return;
    }
    // Failed writes stay queued: the owner may never queue that record again, and its latest state
    // should still reach the disk once the disk takes it.
    std::vector<std::pair<std::string, PendingRecord>> failed;
    for (auto& [key, pending] : saveData_) {
        if (!pending.write(*pending.record, SaveNameOf(key))) {
            failed.emplace_back(key, std::move(pending));
        }
    }
    saveData_ = std::move(failed);
}

void LevelProgressSaver::EraseLevelProgress() {
    if (LevelProgressSaver* saver = instance.Get()) {
        saver->OnStageLeft();
    }
    SaveUtility::EraseMatching(std::string(SAVE_KEY_PREFIX) + "*" +
                                   std::string(SaveUtility::SAVE_FILE_EXTENSION),
                               ERASE_ERROR_PREFIX);
}

// --- State ---

bool LevelProgressSaver::IsPending(std::string_view dataKey) const {
    return std::any_of(saveData_.begin(), saveData_.end(),
                       [&](const auto& entry) { return entry.first == dataKey; });
}

// --- Frame ---

void LevelProgressSaver::Update() {
    if (IsStray()) {
        return;
    }
    // Real time, not game time: a game paused behind a prompt (time scale 0) still writes what was
    // queued before the pause.
    saveTimer_ += engine::Time::unscaledDeltaTime();
    if (saveTimer_ >= SAVE_GAP) {
        SavePendingData();
    }
}

void LevelProgressSaver::OnApplicationPause(bool paused) {
    if (paused && !IsStray()) {
        SavePendingData();
    }
}

// --- Internals ---

void LevelProgressSaver::Enqueue(std::string_view dataKey, PendingRecord pending, bool saveImmediately) {
    if (StageLeft()) {
        DropAfterLeaving(dataKey);
        return;
    }
    const auto found = std::find_if(saveData_.begin(), saveData_.end(),
                                    [&](const auto& entry) { return entry.first == dataKey; });
    if (found != saveData_.end()) {
        found->second = std::move(pending);
    } else {
        saveData_.emplace_back(dataKey, std::move(pending));
    }
    if (saveImmediately) {
        SavePendingData();
    }
}

bool LevelProgressSaver::StageLeft() const {
    // The scene load that follows the erase destroys this saver at the end of the same frame (or as the
    // next frame begins, when asked between frames). A saver still alive a frame later was not unloaded,
    // the load having been refused, so it takes writes again.
    return stageLeftInFrame_.has_value() && *stageLeftInFrame_ == engine::Time::frameCount();
}

void LevelProgressSaver::DropAfterLeaving(std::string_view dataKey) const {
    engine::Log::Info("LevelProgressSaver | The stage is being left; not saving {}{}", SAVE_KEY_PREFIX,
                      dataKey);
}

void LevelProgressSaver::OnStageLeft() {
    saveData_.clear();
    stageLeftInFrame_ = engine::Time::frameCount();
}

} // namespace game
