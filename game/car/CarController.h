#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "game/car/CarControllerSaveData.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/toolkit/SingletonComponent.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

class CarPart;
class MergeableCarPart;

/// The player's demolition car: a chain of parts that drives along the road loop while a finger is held
/// (or by itself with autoMove), each part one path spacing behind the part in front of it. Index 0 is the
/// front, index 1 the second fixed part, and from index 2 on come the mergeable parts in non-increasing
/// merge level. Owns the movement, the speed upgrades, adding and merging parts, and the car's record in
/// the level progress. One per stage scene, reached through `instance`.
class CarController : public SingletonComponent<CarController> {
public:
    /// Ascending thresholds on the highest merge level; each one reached raises the lowest level a new
    /// part may get by one.
    static constexpr std::array<int32_t, 3> minCarPartUpgradeLevels{4, 8, 10};
    /// The level-progress key of the car's record.
    static constexpr std::string_view SAVE_NAME = LevelProgressKeys::CAR_CONTROLLER;
    /// The level that lets the car choose a new part's level itself.
    static constexpr int32_t AUTO_LEVEL = -1;
    /// Upper bound on the speed terms one change may add: a counter beyond it can only come from a damaged
    /// record, and would otherwise keep the frame busy for ever.
    static constexpr int32_t MAX_SPEED_UPGRADE_TERMS = 10000;

    /// Raised when AddNewCarPart has added a part.
    engine::Event<> NewCarPartAddedEvent;
    /// Raised when two parts were merged.
    engine::Event<> CarPartsMergedEvent;

    // --- Designer values ---

    /// Upper bound on the number of parts, the two fixed ones included (asked through IsNewCarPartAddable).
    int32_t maxCarParts = 12;
    /// Parts the free-vehicle reward adds (AddRewardedCarParts).
    int32_t rewardedCarPartCount = 1;
    /// Base speed in path units per second; speed upgrades add to it at run time.
    float moveSpeed = 3.0f;
    /// Fraction of the target speed gained per second while driving; also the engine sound's pitch rate.
    float acceleration = 2.0f;
    /// Turning rate of the parts per unit of speed.
    float rotationSpeedMultiplier = 4.0f;
    /// Base of the geometric series of speed upgrades.
    float speedUpgradeMultiplier = 0.9f;
    /// The template of a new mergeable part (its root carries the MergeableCarPart).
    engine::Template carPartTemplate;
    /// The effect shown on a newly added part for one second; none when it has no build.
    engine::Template carAddEffect;
    /// Development builds toggle autoMove with the Space key.
    bool developmentBuild = false;

    // --- Run-time state ---

    /// The player drove (held a finger) in the latest frame.
    bool isMoving = false;
    /// Drive without touch.
    bool autoMove = false;
    /// Movement is suspended (tutorial).
    bool forceStop = false;
    /// Path units per second.
    float currentSpeed = 0;
    /// The speed-upgrade counter; 1 means none bought.
    float moveSpeedMultiplier = 1;
    /// Development: when set, the car drives at this many path points per second (negative: backwards)
    /// instead of as the finger says, as long as the level runs; the debug joystick sets it.
    std::optional<float> devDriveSpeed;
    /// The record loaded and saved.
    CarControllerSaveData saveData;
    /// The merge level the latest spawned part received.
    int32_t lowestLevel = 0;

    CarController() = default;
    explicit CarController(bool developmentBuild) : developmentBuild(developmentBuild) {}

    // --- Parts ---

    /// Spawns a part (SpawnNewCarPart), raises NewCarPartAddedEvent, saves, and shows the add effect on the
    /// new part for a second. AUTO_LEVEL lets the car choose the level. Does not check maxCarParts.
    void AddNewCarPart(int32_t carPartLevel);
    /// The free-vehicle reward: rewardedCarPartCount parts at the car's own level (AUTO_LEVEL).
    void AddRewardedCarParts();
    /// Creates a part one spacing behind the last, gives it its level (at least the minimum the highest
    /// level allows; with AUTO_LEVEL no more than the last part's) and inserts it behind every part of an
    /// equal or higher level. No event, no save. Null (logged) when the template makes no mergeable part.
    MergeableCarPart* SpawnNewCarPart(int32_t spawnLevel);
    /// The merge level the latest spawned part received.
    int32_t GetLowestLevel() const { return lowestLevel; }
    /// Merges the first (highest) adjacent pair of equal levels into one part of the next level; a merge
    /// that raises the lead part opens the merge panel. Turns the parts behind to face their leaders and
    /// saves, merged or not.
    void MergeCarParts();
    /// All parts, front first; valid until the next add or merge.
    const std::vector<engine::Ref<CarPart>>& GetCarParts() const { return carParts; }
    /// The part count, fixed parts included, is below maxCarParts.
    bool IsNewCarPartAddable() const;
    /// Two adjacent mergeable parts have equal levels.
    bool IsCarPartsMergable() const;
    /// The level of the part at index 2 (the highest); 0 without a mergeable part.
    int32_t GetMaxMergeableCarPartLevel() const;

    // --- Speed ---

    /// One speed upgrade: the counter m goes up by 1 and moveSpeed by speedUpgradeMultiplier^m / 3; saves.
    void AddSpeedUpgrade();
    /// Changes the counter by any amount; a rise adds the series' terms for ceil(modification) steps to
    /// moveSpeed, a fall never lowers it. Does not save. A value that is not a number is refused (logged).
    void ModifyMoveSpeedMultiplier(float modification);
    float GetMoveSpeedMultiplier() const { return moveSpeedMultiplier; }
    float GetCarSpeed() const { return currentSpeed; }

    // --- Driving ---

    /// The hammers spin and hit while this holds: the player drives, or autoMove is on.
    bool GetIsMoving() const { return isMoving || autoMove; }
    /// The front part's transform (null without parts).
    engine::Transform* GetEnginePos() const;
    /// Suspends (true) or resumes (false) movement; isMoving becomes the opposite until the next update.
    void ForceToStopCar(bool active);

    // --- Saving ---

    /// Writes the counter and every mergeable part's level to the level progress at once.
    void Save();
    /// Rebuilds the upgraded speed from the record, spawns parts until there is one per saved level and
    /// gives them the saved levels. A damaged record (a counter that is not a number, levels below 0 or out
    /// of order) is repaired with a warning.
    void Load();

    // --- State ---

    /// True once the start routine has restored the record and placed the parts on the path.
    bool partsPlaced() const { return partsPlaced_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// Loads the record, registers the handlers, waits for the path, restores and places the parts.
    engine::Routine StartCar();
    /// Subscribes to the car-part buff and tells the path the car's length.
    void RegisterHandlers();
    /// Keeps the path's count of car parts in step with carParts (its tail check needs it).
    void TellPathPartCount() const;
    /// The mergeable part at `index`, or null.
    MergeableCarPart* MergeableAt(size_t index) const;
    /// Puts every part from `firstIndex` on at its place on the path without counting it as travel, each
    /// facing the part in front of it (or, for the front, the point one spacing ahead).
    void PlacePartsFrom(size_t firstIndex);
    /// Adds the speed series' terms for `steps` steps from counter value `from` to moveSpeed.
    void AddSpeedTerms(float from, float steps);

    std::vector<engine::Ref<CarPart>> carParts;
    bool partsPlaced_ = false;
};

} // namespace game
