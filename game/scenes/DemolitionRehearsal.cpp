#include "game/scenes/DemolitionRehearsal.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/Scene.h"
#include "game/flow/GameManager.h"
#include "game/grid/BreakableElement.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/roads/EndingManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadElement.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/StageBuild.h"
#include "game/scenes/StageLoader.h"
#include "game/scenes/StageScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>
#include <unordered_set>

namespace game {

using engine::Ref;
using engine::Vector2Int;

namespace {

/// Broken-road findings kept per stage; one broken step tends to break every later one.
constexpr size_t MAX_VIOLATIONS = 20;
/// Frames without any change of the road or the grid after which a hit has played out (a stranded check
/// runs a frame after its cell empties, its own reroute a frame after that).
constexpr int32_t SETTLE_FRAMES = 3;
/// Frames for the first loop to appear (the road manager waits two).
constexpr int32_t FIRST_LOOP_FRAMES = 30;

/// The car of the rehearsal: drives the loop at a steady speed while the level runs and asks for its
/// parts' positions, as the real car does every frame.
class RehearsalCar : public engine::Component {
public:
    RehearsalCar(float speed, int32_t parts) : speed_(speed), parts_(parts) {}

protected:
    void Update() override {
        const GameManager* game = GameManager::instance.Get();
        PathManager* path = PathManager::instance.Get();
        if (game == nullptr || !game->isLevelActive || path == nullptr || !path->PathIsValid()) {
            return;
        }
        path->MoveAlongPath(speed_);
        for (int32_t part = 0; part < parts_; ++part) {
            path->GetCurrentPathPos(part);
        }
    }

private:
    float speed_;
    int32_t parts_;
};

/// +1 when the loop turns clockwise seen from above (x right, y up), -1 otherwise; the outer side of a
/// clockwise loop is on the driver's left.
int32_t Orientation(const std::vector<Ref<GridCell>>& roads) {
    int64_t twiceArea = 0;
    for (size_t k = 0; k < roads.size(); ++k) {
        const Vector2Int a = roads[k]->gridPosition();
        const Vector2Int b = roads[(k + 1) % roads.size()]->gridPosition();
        twiceArea += static_cast<int64_t>(a.x) * b.y - static_cast<int64_t>(b.x) * a.y;
    }
    return twiceArea < 0 ? 1 : -1;
}

/// The outward side of travel direction `d` on a loop of that orientation.
Vector2Int OuterSide(Vector2Int d, int32_t orientation) {
    return orientation > 0 ? Vector2Int{-d.y, d.x} : Vector2Int{d.y, -d.x};
}

engine::HeadlessHostConfig HostConfig(const RehearsalOptions& options) {
    engine::HeadlessHostConfig config;
    config.seed = options.seed;
    return config; // no data folder: nothing of the rehearsal reaches the disk
}

} // namespace

/// The rehearsal's stage, managers and bookkeeping; the report is filled as it plays.
class DemolitionRehearsal::Session {
public:
    Session(const StageDef& stage, const BreakableCatalog& breakables, const RehearsalOptions& options)
        : stage_(stage), options_(options), host_(HostConfig(options)),
          errors_(
              [this](engine::LogLevel, std::string_view message) { report_.errors.emplace_back(message); },
              engine::LogLevel::Error) {
        report_.stage = stage.name;
        objects_ = BuildStage(host_.engine().activeScene(), stage, breakables,
                              {&InstallCore, &InstallGrid, &InstallRoadLoop})
                       .objects;
        report_.built = objects_.ok() && GridManager::instance && RoadManager::instance &&
                        PathManager::instance && GameManager::instance;
        if (!report_.built) {
            return;
        }
        grid_ = GridManager::instance.Get();
        roads_ = RoadManager::instance.Get();
        path_ = PathManager::instance.Get();
        game_ = GameManager::instance.Get();
        path_->SetCarPartCount(options_.carParts);
        engine::SceneObject::Create("RehearsalCar")
            ->AddComponent<RehearsalCar>(options_.carSpeed, options_.carParts);
        grid_->BreakableObjectDestroyedEvent.Subscribe([this](GridCell*) { ++report_.breakablesDestroyed; });
        // The loop can change only through a search or a cell's occupant changing; between those, the
        // last check still holds.
        grid_->GridCellUpdatedEvent.Subscribe(
            [this](GridCell*, GridElement*) { loopMayHaveChanged_ = true; });
        game_->LevelSuccessEvent.Subscribe([this] { OnLevelEnded(); });
    }

    bool Begin() {
        if (!report_.built) {
            return false;
        }
        for (int32_t frame = 0; frame < FIRST_LOOP_FRAMES && !RoadManager::IsStageReady(); ++frame) {
            Frame();
        }
        Finish();
        if (!RoadManager::IsStageReady()) {
            Violation(fmt::format("no road loop after {} frames", FIRST_LOOP_FRAMES));
            return false;
        }
        // The player's first tap.
        game_->StartGame();
        return true;
    }

    bool Step() {
        // Each hit ends at least one standing breakable, so their number bounds the hits.
        const size_t maxHits = objects_.breakables.size() + 1;
        if (!report_.built || !path_->PathIsValid() || report_.levelEnded ||
            static_cast<size_t>(report_.breakablesHit) >= maxHits ||
            report_.violations.size() >= MAX_VIOLATIONS) {
            return false;
        }
        // Several hits before the road settles, as when the hammers knock down more than one at a pass.
        int32_t hits = 0;
        for (; hits < std::max(options_.hitsPerStep, 1); ++hits) {
            BreakableElement* target = PickTarget();
            if (target == nullptr) {
                break;
            }
            Hit(*target);
        }
        if (hits == 0) {
            // The road may still be growing on its own, over holes of the map it has come up to.
            const int32_t generations = roads_->generationCount();
            if (!Settle()) {
                return false;
            }
            Finish();
            if (report_.levelEnded) {
                return false;
            }
            if (roads_->generationCount() != generations) {
                return true;
            }
            Violation(
                "nothing is left to hit next to the road's outer side, and the level has not ended; the "
                "grid (o road, # standing, x destroyed, . empty):\n" +
                DrawGrid());
            return false;
        }
        const bool settled = Settle();
        Finish();
        return settled && !report_.levelEnded;
    }

    const RehearsalReport& report() const { return report_; }
    engine::HeadlessHost& host() { return host_; }
    RoadManager* roads() const { return roads_; }
    PathManager* path() const { return path_; }
    GridManager* grid() const { return grid_; }

private:
    /// One frame, then the checks.
    void Frame() {
        host_.Step();
        ++report_.frames;
        CheckLoop();
    }

    void Hit(BreakableElement& breakable) {
        ++report_.breakablesHit;
        // A breakable reports its own end through the grid manager, as a hammer's last hit makes it do.
        breakable.DestroyBreakableObject();
    }

    /// Plays frames until the road and the grid have been still for a few frames; false (with a
    /// violation) when they never settle.
    bool Settle() {
        const auto loopLength = static_cast<float>(std::max<size_t>(roads_->roads().size(), 1));
        const float pointsPerFrame = std::max(options_.carSpeed / 60.0f, 0.01f);
        // Two laps at most: a rebuild waits for the car to pass the stretch at most once round the loop.
        const auto maxFrames = static_cast<int32_t>(2 * loopLength / pointsPerFrame) + 120;
        int32_t quiet = 0;
        for (int32_t frame = 0; quiet < SETTLE_FRAMES && !report_.levelEnded; ++frame) {
            if (frame >= maxFrames) {
                Violation(fmt::format("the road did not settle within {} frames after hit {}", maxFrames,
                                      report_.breakablesHit));
                return false;
            }
            const int32_t destroyed = report_.breakablesDestroyed;
            const int32_t generations = roads_->generationCount();
            Frame();
            const bool changed = roads_->waitingGenerationCount() > 0 ||
                                 report_.breakablesDestroyed != destroyed ||
                                 roads_->generationCount() != generations;
            quiet = changed ? 0 : quiet + 1;
        }
        return true;
    }

    /// A standing breakable on the road's outer side: the first from the car's head onwards, or one drawn
    /// from the engine's random source among them all; failing any, one on the outer corner of a bend.
    BreakableElement* PickTarget() const {
        const std::vector<Ref<GridCell>>& loop = roads_->roads();
        const auto count = static_cast<int32_t>(loop.size());
        if (count < 2) {
            return nullptr;
        }
        const int32_t orientation = Orientation(loop);
        const int32_t head = std::clamp(static_cast<int32_t>(path_->currentPathPoint()), 0, count - 1);
        const auto standingAt = [this](Vector2Int position) -> BreakableElement* {
            GridCell* cell = grid_->GetCell(position);
            auto* breakable =
                cell != nullptr ? dynamic_cast<BreakableElement*>(cell->GetCellElement()) : nullptr;
            return breakable != nullptr && breakable->IsValidTarget() ? breakable : nullptr;
        };
        std::vector<BreakableElement*> found;
        for (const bool corners : {false, true}) {
            for (int32_t step = 0; step < count; ++step) {
                const int32_t k = (head + step) % count;
                const Vector2Int at = loop[static_cast<size_t>(k)]->gridPosition();
                const Vector2Int in = at - loop[static_cast<size_t>((k + count - 1) % count)]->gridPosition();
                const Vector2Int out = loop[static_cast<size_t>((k + 1) % count)]->gridPosition() - at;
                if (!corners) {
                    for (const Vector2Int d : {in, out}) {
                        if (BreakableElement* breakable = standingAt(at + OuterSide(d, orientation))) {
                            found.push_back(breakable);
                        }
                    }
                } else if (in != out) {
                    if (BreakableElement* breakable =
                            standingAt(at + OuterSide(in, orientation) + OuterSide(out, orientation))) {
                        found.push_back(breakable);
                    }
                }
                if (!found.empty() && !options_.scatteredHits) {
                    return found.front();
                }
            }
            if (!found.empty()) {
                return found[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(found.size())))];
            }
        }
        return nullptr;
    }

    /// The road must be a closed loop of distinct cells, each an orthogonal neighbour of the next and
    /// holding a road tile, with one path point per cell.
    void CheckLoop() {
        const std::vector<Ref<GridCell>>& loop = roads_->roads();
        if (loop.empty()) {
            return;
        }
        if (!loopMayHaveChanged_ && roads_->generationCount() == checkedGenerations_ &&
            loop.size() == checkedLength_ && path_->path().size() == checkedLength_) {
            return;
        }
        loopMayHaveChanged_ = false;
        checkedGenerations_ = roads_->generationCount();
        checkedLength_ = loop.size();
        const size_t count = loop.size();
        if (count <= static_cast<size_t>(RoadManager::MIN_ROAD_LENGTH)) {
            Violation(fmt::format("frame {}: the loop has only {} cells", report_.frames, count));
            return;
        }
        seen_.clear();
        for (size_t k = 0; k < count; ++k) {
            const GridCell* cell = loop[k].Get();
            const GridCell* next = loop[(k + 1) % count].Get();
            if (cell == nullptr || next == nullptr) {
                Violation(fmt::format("frame {}: road entry {} is gone", report_.frames, k));
                return;
            }
            if (!seen_.insert(cell).second) {
                Violation(fmt::format("frame {}: cell {} is on the loop twice", report_.frames,
                                      cell->gridPosition().ToString()));
                return;
            }
            const Vector2Int step = next->gridPosition() - cell->gridPosition();
            if (std::abs(step.x) + std::abs(step.y) != 1) {
                Violation(fmt::format("frame {}: road entries {} {} and {} {} are not orthogonal neighbours",
                                      report_.frames, k, cell->gridPosition().ToString(), (k + 1) % count,
                                      next->gridPosition().ToString()));
                return;
            }
            if (dynamic_cast<const RoadElement*>(cell->GetCellElement()) == nullptr) {
                Violation(fmt::format("frame {}: road cell {} holds no road tile", report_.frames,
                                      cell->gridPosition().ToString()));
                return;
            }
        }
        if (path_->path().size() != count) {
            Violation(fmt::format("frame {}: the path has {} points for {} road cells", report_.frames,
                                  path_->path().size(), count));
        }
    }

    /// The grid as rows of characters, the top row first, for a report of a stalled stage.
    std::string DrawGrid() const {
        const CellBounds bounds = stage_.Bounds();
        std::string text;
        for (int32_t y = bounds.yMax; y >= bounds.yMin; --y) {
            text += "    ";
            for (int32_t x = bounds.xMin; x <= bounds.xMax; ++x) {
                const GridCell* cell = objects_.CellAt({x, y});
                const GridElement* element = cell != nullptr ? cell->GetCellElement() : nullptr;
                const auto* breakable = dynamic_cast<const BreakableElement*>(element);
                text += element == nullptr                                     ? '.'
                        : dynamic_cast<const RoadElement*>(element) != nullptr ? 'o'
                        : breakable != nullptr && breakable->IsValidTarget()   ? '#'
                                                                               : 'x';
            }
            if (y > bounds.yMin) {
                text += '\n';
            }
        }
        return text;
    }

    void OnLevelEnded() {
        report_.levelEnded = true;
        const CellBounds bounds = stage_.Bounds();
        bool covered = true;
        for (const auto& [position, cell] : objects_.cellsByPosition) {
            const bool outer = position.x == bounds.xMin || position.x == bounds.xMax ||
                               position.y == bounds.yMin || position.y == bounds.yMax;
            if (outer && (!cell || dynamic_cast<const RoadElement*>(cell->GetCellElement()) == nullptr)) {
                covered = false;
            }
        }
        report_.outerRingCovered = covered;
    }

    void Violation(std::string text) {
        if (report_.violations.size() < MAX_VIOLATIONS) {
            report_.violations.push_back(std::move(text));
        }
    }

    void Finish() { report_.roadGenerations = roads_ != nullptr ? roads_->generationCount() : 0; }

    StageDef stage_;
    RehearsalOptions options_;
    RehearsalReport report_;
    engine::HeadlessHost host_;
    engine::ScopedLogListener errors_;
    StageSceneObjects objects_;
    GridManager* grid_ = nullptr;
    RoadManager* roads_ = nullptr;
    PathManager* path_ = nullptr;
    GameManager* game_ = nullptr;
    std::unordered_set<const GridCell*> seen_;
    bool loopMayHaveChanged_ = true;
    int32_t checkedGenerations_ = -1;
    size_t checkedLength_ = 0;
};

// --- DemolitionRehearsal ---

DemolitionRehearsal::DemolitionRehearsal(const StageDef& stage, const BreakableCatalog& breakables,
                                         const RehearsalOptions& options)
    : session_(std::make_unique<Session>(stage, breakables, options)) {}

DemolitionRehearsal::~DemolitionRehearsal() = default;

bool DemolitionRehearsal::Begin() {
    return session_->Begin();
}

bool DemolitionRehearsal::Step() {
    return session_->Step();
}

const RehearsalReport& DemolitionRehearsal::Play() {
    if (session_->Begin()) {
        while (session_->Step()) {
        }
    }
    return session_->report();
}

const RehearsalReport& DemolitionRehearsal::report() const {
    return session_->report();
}

engine::HeadlessHost& DemolitionRehearsal::host() {
    return session_->host();
}

RoadManager* DemolitionRehearsal::roads() const {
    return session_->roads();
}

PathManager* DemolitionRehearsal::path() const {
    return session_->path();
}

GridManager* DemolitionRehearsal::grid() const {
    return session_->grid();
}

// --- Running stages ---

RehearsalReport RehearseStage(const StageDef& stage, const BreakableCatalog& breakables,
                              const RehearsalOptions& options) {
    // The engine context and the error listener go before the report is handed back.
    DemolitionRehearsal rehearsal(stage, breakables, options);
    return rehearsal.Play();
}

RehearsalReport RehearseStage(const std::string& stageFile) {
    const StageLoadResult loaded = LoadStage(stageFile);
    if (!loaded.ok()) {
        RehearsalReport report;
        report.stage = stageFile;
        for (const ContentFault& fault : loaded.faults) {
            report.errors.push_back(fault.ToString());
        }
        return report;
    }
    RehearsalReport report = RehearseStage(loaded.stage, loaded.breakables);
    report.stage = stageFile;
    return report;
}

bool RehearseStageFiles(const std::vector<std::string>& paths, std::ostream& out) {
    bool allOk = true;
    for (const std::string& path : paths) {
        const RehearsalReport report = RehearseStage(path);
        allOk = allOk && report.ok();
        out << (report.ok() ? "OK " : "FAILED ") << report.stage << ": ";
        if (!report.built) {
            out << "not rehearsed, the stage could not be built\n";
        } else {
            out << fmt::format("{} breakables destroyed ({} hit next to the road), {} road generations, "
                               "{} frames, {} errors logged, level {}\n",
                               report.breakablesDestroyed, report.breakablesHit, report.roadGenerations,
                               report.frames, report.errors.size(),
                               report.levelEnded
                                   ? (report.outerRingCovered ? "ended with the outer ring covered"
                                                              : "ended with the outer ring open")
                                   : "did not end");
        }
        for (const std::string& error : report.errors) {
            out << "  error: " << error << '\n';
        }
        for (const std::string& violation : report.violations) {
            out << "  road: " << violation << '\n';
        }
    }
    return allOk;
}

} // namespace game
