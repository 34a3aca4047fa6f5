#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/math/Vector3.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/roads/PathData.h"
#include "game/toolkit/SingletonComponent.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace game {

class GridCell;

/// The road loop as a closed polyline through the road cells' world positions, and the car's place on it
/// as one float, the path point: its integer part is the index of the road cell last passed, its fraction
/// the way to the next one. The car's parts follow the head at fixed path-point distances. A rebuilt road
/// keeps the car where it stood in the world; the head's position is saved with the level progress.
class PathManager : public SingletonComponent<PathManager> {
public:
    /// Raised after each rebuild of the polyline.
    engine::Event<> NewPathGeneratedEvent;

    /// The level-progress key of the saved car position.
    static constexpr std::string_view CURRENT_PATH_POINT_DATA = LevelProgressKeys::CURRENT_PATH_POINT;
    /// More samples than this between two positions are an error (a sweep never needs them).
    static constexpr int32_t MAX_INBETWEEN_POSES = 1000;

    /// Designer value: path-point distance between two consecutive car parts.
    float pathDelayOffset = 1;

    // --- Building the path ---

    /// Replaces the polyline by the world positions of `roads` in order, finds the head's old world
    /// position on it (or the saved one on a stage's first path), then raises NewPathGeneratedEvent.
    void GeneratePath(const std::vector<engine::Ref<GridCell>>& roads);
    /// Replaces the polyline by these points; otherwise as GeneratePath.
    void GeneratePath(std::vector<engine::Vector3> points);
    /// True when the path has at least one point.
    bool PathIsValid() const { return !path_.empty(); }

    // --- The car on the path ---

    /// Advances the head by `movementSpeed` path points per second of game time, wrapping at the end.
    void MoveAlongPath(float movementSpeed);
    /// The world position of car part `delayAmount` (0 the head), which follows the head at
    /// pathDelayOffset per part; (0, 0, 0) with no path. The head's position is also queued for saving.
    engine::Vector3 GetCurrentPathPos(int32_t delayAmount);
    /// Whether the whole car (its last part) has passed road entry `roadIndex` in driving order, looking
    /// at most half the loop back.
    bool CarIsAheadOfRoad(int32_t roadIndex) const;

    // --- Path points and positions ---

    /// The world position at a path point: the point's integer part picks the segment (clamped to the
    /// path), its fraction the way along it. (0, 0, 0) with no path.
    engine::Vector3 GetPathPos(float pathPoint) const;
    /// The path point of a world position: where the nearest stretch of the loop passes it; 0 when no
    /// point of the path is within distance 1. Inverse of GetPathPos for positions on the path.
    float GetPathPoint(const engine::Vector3& pathPos) const;
    /// The path positions at every multiple of `posInterval` after the path point of `startPos`, up to
    /// the first multiple after that of `endPos` (excluded), in driving order; at most 1000, with an
    /// error beyond. Valid until the next call.
    const std::vector<engine::Vector3>&
    GetPathPosesInbetween(const engine::Vector3& startPos, const engine::Vector3& endPos, float posInterval);

    // --- State ---

    float currentPathPoint() const { return currentPathPoint_; }
    /// Puts the head at `pathPoint`, wrapped into the path (left as given with no path).
    void SetCurrentPathPoint(float pathPoint);
    /// The polyline, one point per road cell; empty until the first rebuild.
    const std::vector<engine::Vector3>& path() const { return path_; }
    /// The saved record: loaded when the manager starts, created on the first path when none was saved.
    const std::shared_ptr<PathData>& pathData() const { return pathData_; }
    /// The number of car parts on the path (1 until the car says otherwise).
    int32_t CarPartCount() const { return carPartCount_; }
    /// The car keeps its part count here whenever its parts change, so that the path can tell where the
    /// tail is without knowing the car. Below 1 counts as 1 (the head alone).
    void SetCarPartCount(int32_t count) { carPartCount_ = count < 1 ? 1 : count; }

protected:
    void Awake() override;
    void Start() override;

private:
    /// Reads the saved record once (the first path may come before Start).
    void LoadSaveData();
    /// Rebuilds the boxes of path_'s blocks of stretches.
    void IndexBlocks();
    /// GetPathPoint's search of the loop, without the recent answers.
    float SearchPathPoint(const engine::Vector3& pathPos) const;

    /// Distance from pathPos to stretch k (from point k to the next), and the way along it of the nearest
    /// place; the whole-loop scan's expressions.
    float StretchDistance(const engine::Vector3& pathPos, size_t k) const;
    float StretchFraction(const engine::Vector3& pathPos, size_t k) const;

    /// Stretches per block: a box of each block's points lets the searches skip the block whole.
    static constexpr size_t BLOCK_STRETCHES = 4;
    /// The nearest-stretch search leaves out blocks farther than this beyond an upper bound of the
    /// nearest distance. Why that keeps the scan's answer: the in-order scan takes a stretch only when it
    /// is nearer than its current best by more than the 1e-6 tie. A left-out stretch (far) can make the
    /// full scan's state differ from the search's; the two agree again at the first stretch both take, and
    /// while they differ, each stretch only one of them takes lies within about 1.2e-6 below the other's
    /// best (distances here are below 1 + this, where a float's step is 1.2e-7). To end apart, such
    /// stretches would have to step down from a far distance to within 1e-6 of the nearest, which takes
    /// more than SKIP_BEYOND_NEAREST / 1.3e-6 of them: a loop with fewer stretches cannot.
    static constexpr float SKIP_BEYOND_NEAREST = 0.05f;
    /// Above this many stretches the search keeps to the exact tie-skip only.
    static constexpr size_t MAX_SKIPPING_STRETCHES = 20000;
    /// The box of the points of one block (stretches k..k+BLOCK_STRETCHES-1 and their end points), grown
    /// by a margin that covers the rounding of a point computed on one of its stretches.
    struct Block {
        engine::Vector3 min;
        engine::Vector3 max;
    };

    int32_t carPartCount_ = 1;
    float currentPathPoint_ = 0;
    std::vector<engine::Vector3> path_;
    std::vector<Block> blocks_;
    /// The block of the last answer: where the next search looks first for its bound.
    mutable size_t hintBlock_ = 0;
    /// GetPathPoint's latest answers on the current polyline. A sweep asks, a frame later, for the
    /// position that ended its last sweep; each answer keeps the hint its search left, so that a
    /// repeated question leaves the searches after it exactly as they were.
    struct RecentAnswer {
        engine::Vector3 position;
        float point = 0;
        size_t hintBlock = 0;
    };
    static constexpr size_t RECENT_ANSWERS = 16;
    mutable std::array<RecentAnswer, RECENT_ANSWERS> recentAnswers_{};
    mutable size_t recentCount_ = 0;
    mutable size_t recentNext_ = 0;
    std::shared_ptr<PathData> pathData_;
    bool saveLoaded_ = false;
    std::vector<engine::Vector3> inbetweenPoses_;
};

} // namespace game
