#pragma once

#include "game/grid/BreakableKindDef.h"
#include "game/scenes/StageDef.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class HeadlessHost;
}

namespace game {

class GridManager;
class PathManager;
class RoadManager;

/// What a demolition rehearsal of one stage found.
struct RehearsalReport {
    /// The stage file (or the stage's name when rehearsed from a definition).
    std::string stage;
    /// False when the stage could not be loaded or built; its faults are then among the errors.
    bool built = false;
    /// Breakables the rehearsal knocked down next to the road (the hammers' part).
    int32_t breakablesHit = 0;
    /// Every destroyed breakable the grid reported: those hit and those the road left stranded inside.
    int32_t breakablesDestroyed = 0;
    /// Road searches run, the first loop included.
    int32_t roadGenerations = 0;
    /// Frames played.
    int32_t frames = 0;
    /// The level ended with success.
    bool levelEnded = false;
    /// Every cell of the outermost ring held a road tile when the level ended.
    bool outerRingCovered = false;
    /// Every error line logged during the rehearsal, in order.
    std::vector<std::string> errors;
    /// Each time the road was not a closed loop of orthogonal neighbours with a tile on every cell, or the
    /// demolition could not go on; the first few are kept.
    std::vector<std::string> violations;

    /// The level ended with the ring covered, without an error or a broken road.
    bool ok() const {
        return built && levelEnded && outerRingCovered && errors.empty() && violations.empty();
    }
};

/// How the rehearsal drives its car.
struct RehearsalOptions {
    /// Path points per second (the car drives at a steady speed while the level runs).
    float carSpeed = 30;
    /// Car parts; the last one must pass a stretch before it is rebuilt.
    int32_t carParts = 3;
    /// Breakables knocked down before the road is left to settle.
    int32_t hitsPerStep = 1;
    /// Hit a breakable drawn at random among all those next to the road, not the nearest ahead of the car.
    bool scatteredHits = false;
    /// Seed of the engine context's random source (which draws the scattered hits).
    uint64_t seed = 1;
};

/// Plays a stage the way the hammers would, without the car's physics: over the built stage (grid
/// manager, road loop and ending check, in its own headless engine context, so no other context may
/// exist while this lives) a car drives the loop while the breakable next to the road's outer side nearest
/// ahead of it is destroyed (or, as the options say, several, or ones drawn at random), then the road is
/// left to settle, until the level ends or nothing is left to hit. Every frame the road is checked to be
/// a closed loop of orthogonal neighbours, each holding a road tile.
class DemolitionRehearsal {
public:
    /// Builds the stage with its managers and the rehearsal's car in a fresh headless engine context.
    DemolitionRehearsal(const StageDef& stage, const BreakableCatalog& breakables,
                        const RehearsalOptions& options = {});
    ~DemolitionRehearsal();
    DemolitionRehearsal(const DemolitionRehearsal&) = delete;
    DemolitionRehearsal& operator=(const DemolitionRehearsal&) = delete;

    /// Plays until the first loop exists, then starts the level; false when the stage was not built or no
    /// loop came.
    bool Begin();
    /// One round of hits and the frames until the road settles; false once the level has ended or the
    /// demolition cannot go on (the report says why).
    bool Step();
    /// Begin, then Step until it returns false; the report as it ends.
    const RehearsalReport& Play();
    /// What the rehearsal found so far.
    const RehearsalReport& report() const;

    /// The engine context and the stage's managers (null when the stage was not built), for measurements.
    engine::HeadlessHost& host();
    RoadManager* roads() const;
    PathManager* path() const;
    GridManager* grid() const;

private:
    class Session;
    std::unique_ptr<Session> session_;
};

/// Rehearses a stage definition to its end (DemolitionRehearsal::Play).
RehearsalReport RehearseStage(const StageDef& stage, const BreakableCatalog& breakables,
                              const RehearsalOptions& options = {});
/// Loads the stage file (and its breakables file) and rehearses it; a file that does not load is
/// reported with its faults as errors.
RehearsalReport RehearseStage(const std::string& stageFile);
/// Rehearses every file and prints, per file, the breakables destroyed, the road generations, every
/// error logged and whether the level ended; true when every stage ended cleanly.
bool RehearseStageFiles(const std::vector<std::string>& paths, std::ostream& out);

} // namespace game
