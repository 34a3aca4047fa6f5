#pragma once

#include "game/persistence/SaveData.h"
#include "game/persistence/SaveUtility.h"
#include "game/toolkit/SingletonComponent.h"

#include "engine/core/Assert.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

/// The keys under which the stage's owners keep their level-progress records.
namespace LevelProgressKeys {
inline constexpr std::string_view BREAKABLE_OBJECTS = "BreakableObjects";
inline constexpr std::string_view CURRENT_PATH_POINT = "CurrentPathPoint";
inline constexpr std::string_view COLLECTABLE_DATA = "CollectableData";
inline constexpr std::string_view CAR_STACK = "CarStack";
inline constexpr std::string_view CAR_CONTROLLER = "CarController";
/// Followed by the upgrade button's object name.
inline constexpr std::string_view UPGRADE_LEVEL_PREFIX = "Level";
inline constexpr std::string_view PROGRESS_BAR = "progress_Bar";
inline constexpr std::string_view ELAPSED_TIME = "elapsedTime";
inline constexpr std::string_view NEW_MAP_UNLOCKED_POPUP = "NewMapUnlockedPopUp";
inline constexpr std::string_view FREE_VEHICLE_POPUP = "free_Vehicle_Popup";
} // namespace LevelProgressKeys

/// Keeps the records of the stage being played in the save files "LevelProgressSave_<key>.pelko":
/// written at once, or queued and flushed together once a second. Leaving the stage erases them all, so
/// the next stage starts from scratch while an interrupted one resumes. One per stage scene, reached
/// through `instance`.
class LevelProgressSaver : public SingletonComponent<LevelProgressSaver> {
public:
    /// Seconds of real time between two flushes of the queue.
    static constexpr float SAVE_GAP = 1.0f;
    static constexpr std::string_view SAVE_KEY_PREFIX = "LevelProgressSave_";
    /// Begins the error line of a level-progress file that could not be listed or deleted.
    static constexpr std::string_view ERASE_ERROR_PREFIX = "EraseLevelProgress errored out: ";

    // --- Saving ---

    /// Queues the live record under dataKey, replacing what was queued there; the saver shares it until
    /// the flush that writes it, as it is then. When saveImmediately, flushes the whole queue at once.
    template <SaveRecord T>
    void UpdatePendingSaveData(std::shared_ptr<T> data, std::string_view dataKey, bool saveImmediately);
    /// Queues a copy of data as it is now under dataKey, replacing what was queued there; when
    /// saveImmediately, flushes the whole queue at once.
    template <SaveRecord T>
    void UpdatePendingSaveData(const T& data, std::string_view dataKey, bool saveImmediately);
    /// Writes data at once as "LevelProgressSave_<dataKey>"; returns whether it was written. Once the
    /// stage has been left (EraseLevelProgress) nothing more is written for it.
    template <SaveRecord T> bool SaveLevelData(const T& data, std::string_view dataKey);
    /// Returns the record saved under dataKey in this stage, or none (missing or unreadable file).
    template <SaveRecord T> std::optional<T> LoadLevelData(std::string_view dataKey) const;
    /// Writes every queued record and restarts the one-second timer. A record whose write fails stays
    /// queued (unless requeued meanwhile) and is written again at the next flush.
    void SavePendingData();
    /// Deletes every level-progress file of the data folder, and drops what the current saver still
    /// has queued: nothing of the stage being left may reach the disk after this.
    static void EraseLevelProgress();

    // --- State ---

    /// Seconds since the last flush.
    float saveTimer() const { return saveTimer_; }
    /// How many records wait for the next flush.
    std::size_t PendingCount() const { return saveData_.size(); }
    /// Whether a record is queued under dataKey.
    bool IsPending(std::string_view dataKey) const;

protected:
    void Update() override;
    /// A suspended app may be killed without another frame: write the queue while we still can.
    void OnApplicationPause(bool paused) override;

private:
    /// A queued record and the typed write that knows its fields.
    struct PendingRecord {
        std::shared_ptr<const SaveData> record;
        bool (*write)(const SaveData& record, const std::string& saveName) = nullptr;
    };

    template <SaveRecord T> static bool WriteTyped(const SaveData& record, const std::string& saveName) {
        return SaveUtility::SaveToDisk(static_cast<const T&>(record), saveName);
    }

    /// "LevelProgressSave_" + dataKey.
    static std::string SaveNameOf(std::string_view dataKey) {
        return std::string(SAVE_KEY_PREFIX).append(dataKey);
    }
    /// Queues or replaces, then flushes when asked.
    void Enqueue(std::string_view dataKey, PendingRecord pending, bool saveImmediately);
    /// Whether this stage has been left in the current frame (the scene goes at its end).
    bool StageLeft() const;
    /// Reports a write refused because the stage has been left.
    void DropAfterLeaving(std::string_view dataKey) const;
    /// Called by EraseLevelProgress on the registered saver.
    void OnStageLeft();

    float saveTimer_ = 0;
    // Insertion order, like the flush order of the queue; a handful of keys, so a scan beats a map.
    std::vector<std::pair<std::string, PendingRecord>> saveData_;
    std::optional<std::int64_t> stageLeftInFrame_;
};

// --- Template definitions ---

template <SaveRecord T>
void LevelProgressSaver::UpdatePendingSaveData(std::shared_ptr<T> data, std::string_view dataKey,
                                               bool saveImmediately) {
    ENGINE_ASSERT(data != nullptr, "a level-progress record queued as null");
    Enqueue(dataKey, PendingRecord{std::move(data), &WriteTyped<T>}, saveImmediately);
}

template <SaveRecord T>
void LevelProgressSaver::UpdatePendingSaveData(const T& data, std::string_view dataKey,
                                               bool saveImmediately) {
    UpdatePendingSaveData(std::make_shared<T>(data), dataKey, saveImmediately);
}

template <SaveRecord T> bool LevelProgressSaver::SaveLevelData(const T& data, std::string_view dataKey) {
    if (StageLeft()) {
        DropAfterLeaving(dataKey);
        return false;
    }
    return SaveUtility::SaveToDisk(data, SaveNameOf(dataKey));
}

template <SaveRecord T> std::optional<T> LevelProgressSaver::LoadLevelData(std::string_view dataKey) const {
    return SaveUtility::LoadFromDisk<T>(SaveNameOf(dataKey));
}

} // namespace game
