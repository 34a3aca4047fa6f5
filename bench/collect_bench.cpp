// Cost of the debris lying on the roads of a shipped stage, built as the game builds it (its own stage file
// and the full list of stage managers), on the densest city (44 x 44, a first loop of 28 road cells):
// - one frame of CollectableJobHandler's pick-up pass alone, with N pieces out of the car's reach (up to
//   10,000, about the most a campaign's stage holds), once with room on the pile and once with it full;
// - one whole stage frame with an 8-part car driven by a held finger, with 0 or 512 pieces on the roads,
//   the pile with room or full, and with 10,000 far pieces; with a 60-part car, alone and with 1,000 pieces.
// The breakables are made too sturdy to fall or drop debris, so every frame does the same work.
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/files/DataFolder.h"
#include "engine/input/Input.h"
#include "engine/math/Vector3.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Screen.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/CollectableJobHandler.h"
#include "game/collect/CollectableManager.h"
#include "game/collect/ExchangeManager.h"
#include "game/collect/StackController.h"
#include "game/flow/GameManager.h"
#include "game/grid/CollectableMeshType.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadElement.h"
#include "game/scenes/GameBuild.h"
#include "game/scenes/StageLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr const char* STAGE_FILE = "06_neon_heights.json";
constexpr int32_t CAR_PARTS = 8;
constexpr int32_t LONG_CAR_PARTS = 60;
constexpr int DRIVING_FINGER = 3;
/// Road cells whose centre lies this far beyond the pick-up radius from the car's front are out of reach
/// even with a piece's spot on its tile (within about 0.55 of the centre).
constexpr float REACH_MARGIN = 1.5f;
/// Pieces thrown at once: their jumps fit the tweens' room.
constexpr int32_t SPAWN_BATCH = 2048;

/// Runs the handler's frame hook by itself. Update is the engine's protected hook; a pointer to it formed
/// through a derived class is the language's own way to call it from outside, and leaves the handler as is.
struct WalkAccess : game::CollectableJobHandler {
    static void Walk(game::CollectableJobHandler& jobs) { (jobs.*&WalkAccess::Update)(); }
};

struct Stage {
    game::CarController* car = nullptr;
    game::CollectableManager* manager = nullptr;
    game::CollectableJobHandler* jobs = nullptr;
    game::CollectableHandler* pile = nullptr;
    game::StackController* stack = nullptr;
};

int32_t PiecesOnRoads(const game::CollectableJobHandler& jobs) {
    int32_t count = 0;
    for (const Ref<game::CollectableController>& piece : jobs.activeCollectables()) {
        const game::CollectableController* p = piece.Get();
        count += p != nullptr && !p->collected && !p->insidePool() ? 1 : 0;
    }
    return count;
}

Vector3 FrontOf(const Stage& s) {
    return s.car->GetCarParts().front()->transform().position();
}

Vector2 ScreenCentre() {
    return {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f};
}

/// The player's finger on the play area: the first press starts the level, holding it drives.
void PressFinger() {
    Input::InjectTouch(DRIVING_FINGER, TouchPhase::Began, ScreenCentre());
}

/// Opens the stage file with every breakable too sturdy to fall and waits until the car of `parts` parts
/// stands on the path with its pile restored, then starts the level and parks the car away from the
/// exchange station; it stays there until a finger is held again.
bool OpenStage(HeadlessHost& host, Stage& out, benchmark::State& state, int32_t parts = CAR_PARTS) {
    // The eject jumps of 2048 pieces at once and the city's idle tweens: room made once, not grown.
    Tween::SetCapacity(4096, 256);
    game::StageLoadResult loaded =
        game::LoadStage(JoinPath(JoinPath(game::DefaultContentFolder(), "stages"), STAGE_FILE));
    if (!loaded.ok()) {
        state.SkipWithError("the stage file was refused");
        return false;
    }
    for (game::BreakableKindDef& kind : loaded.breakables.kinds) {
        kind.maxHealth = 1e12f; // hits still flash and shake, but no debris drops and no layer clears
    }
    SceneManager::LoadScene(
        game::MakeStageSceneBuilder(std::move(loaded.stage), std::move(loaded.breakables), nullptr));
    if (!host.StepUntil([] { return game::CarController::instance && game::CollectableManager::instance; },
                        5)) {
        state.SkipWithError("the stage scene was not built");
        return false;
    }
    out.car = game::CarController::instance.Get();
    out.manager = game::CollectableManager::instance.Get();
    out.jobs = game::CollectableJobHandler::instance.Get();
    out.pile = out.car->sceneObject().GetComponentInChildren<game::CollectableHandler>(true);
    out.stack = out.pile != nullptr ? out.pile->stackController() : nullptr;
    if (out.jobs == nullptr || out.stack == nullptr) {
        state.SkipWithError("the stage has no pick-up handler or no car pile");
        return false;
    }
    Stage& s = out;
    if (!host.StepUntil(
            [&s] {
                return game::PathManager::instance && game::PathManager::instance->PathIsValid() &&
                       s.car->partsPlaced() && s.pile->loaded() && s.manager->restored();
            },
            120)) {
        state.SkipWithError("the car was never placed");
        return false;
    }
    while (static_cast<int32_t>(s.car->GetCarParts().size()) < parts) {
        if (s.car->SpawnNewCarPart(game::CarController::AUTO_LEVEL) == nullptr) {
            state.SkipWithError("no car part could be added");
            return false;
        }
    }
    // The car stands at the station, which would take any pile from a standing car: one press starts the
    // level, and the car drives a few cells away and stops there when the finger lifts.
    PressFinger();
    host.StepSeconds(1.5);
    Input::InjectTouch(DRIVING_FINGER, TouchPhase::Ended, ScreenCentre());
    host.StepSeconds(0.5);
    const game::ExchangeManager* station = game::ExchangeManager::instance.Get();
    if (!game::GameManager::instance->isLevelActive || s.car->GetCarSpeed() != 0 || station == nullptr ||
        station->CarStopPos() == nullptr ||
        Vector3::Distance(station->CarStopPos()->position(), FrontOf(s)) <
            game::ExchangeManager::CAR_STOP_DISTANCE + 1) {
        state.SkipWithError("the car did not leave the station and stop");
        return false;
    }
    return true;
}

/// The road tiles ordered by their distance from the car's front, nearest first.
std::vector<game::RoadElement*> RoadsByDistance(const Stage& s) {
    std::vector<game::RoadElement*> roads = FindObjectsOfType<game::RoadElement>();
    const Vector3 front = FrontOf(s);
    std::sort(roads.begin(), roads.end(), [&front](const game::RoadElement* a, const game::RoadElement* b) {
        return (a->transform().position() - front).SqrMagnitude() <
               (b->transform().position() - front).SqrMagnitude();
    });
    return roads;
}

/// Throws pieces onto the road under the car's front and lets the pick-up walk take them until the pile is
/// full, as driving through debris fills it.
bool FillPile(HeadlessHost& host, Stage& s, benchmark::State& state) {
    const std::vector<game::RoadElement*> roads = RoadsByDistance(s);
    if (roads.empty()) {
        state.SkipWithError("no road tiles");
        return false;
    }
    const int32_t room = s.stack->maxStackCount - s.stack->Count();
    s.manager->SpawnCollectable(game::CollectableMeshType::BuildingBlue,
                                roads.front()->transform().position(), roads.front(), room, 1);
    host.StepSeconds(1.0); // the jumps land, then the walk takes them
    if (s.stack->IsAvaiableForStacking()) {
        state.SkipWithError("the pile did not fill");
        return false;
    }
    return true;
}

/// Throws `count` pieces, spread round-robin, onto the road tiles out of the front's reach and lets their
/// jumps finish; false (skipped) when they did not all land on the roads.
bool SpawnFarPieces(HeadlessHost& host, Stage& s, int32_t count, benchmark::State& state) {
    const Vector3 front = FrontOf(s);
    const float reach = s.jobs->collectRange + REACH_MARGIN;
    std::vector<game::RoadElement*> far;
    for (game::RoadElement* road : RoadsByDistance(s)) {
        if ((road->transform().position() - front).SqrMagnitude() > reach * reach) {
            far.push_back(road);
        }
    }
    if (far.empty()) {
        state.SkipWithError("no road tile out of the car's reach");
        return false;
    }
    const int32_t before = PiecesOnRoads(*s.jobs);
    // In batches the tweens' room holds: each batch's jumps end before the next is thrown.
    for (int32_t i = 0; i < count; ++i) {
        game::RoadElement* road = far[static_cast<size_t>(i) % far.size()];
        s.manager->SpawnCollectable(game::CollectableMeshType::BuildingRed,
                                    road->transform().position() + Vector3{0, 2, 0}, road, 1, 1);
        if ((i + 1) % SPAWN_BATCH == 0 || i + 1 == count) {
            host.StepSeconds(1.0); // past the 0.6 s jump
        }
    }
    if (PiecesOnRoads(*s.jobs) != before + count) {
        state.SkipWithError("some pieces did not stay on the roads");
        return false;
    }
    for (const Ref<game::CollectableController>& piece : s.jobs->activeCollectables()) {
        if (piece && !piece->CanBeCollected()) {
            state.SkipWithError("a piece is still in its jump");
            return false;
        }
    }
    return true;
}

// --- The pick-up walk alone ---

/// Args: pieces on the road, pile full (0/1).
void BM_PickUpWalk(benchmark::State& state) {
    const auto pieces = static_cast<int32_t>(state.range(0));
    const bool full = state.range(1) != 0;
    HeadlessHost host;
    Stage s;
    if (!OpenStage(host, s, state) || (full && !FillPile(host, s, state)) ||
        !SpawnFarPieces(host, s, pieces, state)) {
        return;
    }
    const int32_t pileBefore = s.stack->Count();
    for (auto _ : state) {
        WalkAccess::Walk(*s.jobs);
    }
    // Every piece was out of reach: the list and the pile must be as they were, else the walk measured
    // something other than the steady frame.
    if (PiecesOnRoads(*s.jobs) != pieces || s.stack->Count() != pileBefore) {
        state.SkipWithError("the walk changed the pieces or the pile");
        return;
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["pile"] = static_cast<double>(s.stack->Count());
    // Seconds per piece and frame (shown with an SI prefix: 2.5n is 2.5 ns).
    state.counters["per_piece"] =
        benchmark::Counter(static_cast<double>(pieces),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PickUpWalk)
    ->ArgNames({"pieces", "full"})
    ->ArgsProduct({{64, 512, 2048, 10000}, {0, 1}})
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kNanosecond);

// --- A whole stage frame ---

/// Args: pieces on the road, pile full (0/1), car parts. With room on the pile, the pick-up radius is shrunk
/// to 0 so the car passes the pieces without taking any: the walk still visits all of them every frame, and
/// the count stays the same for the whole run (a real pick-up is a one-off per piece, not a per-frame cost).
void BM_StageFrameWithDebris(benchmark::State& state) {
    const auto pieces = static_cast<int32_t>(state.range(0));
    const bool full = state.range(1) != 0;
    const auto parts = static_cast<int32_t>(state.range(2));
    HeadlessHost host;
    Stage s;
    if (!OpenStage(host, s, state, parts) || (full && !FillPile(host, s, state)) ||
        !SpawnFarPieces(host, s, pieces, state)) {
        return;
    }
    if (!full) {
        s.jobs->collectRange = 0;
    }
    PressFinger();
    host.StepSeconds(2); // full speed, every part moving
    if (!game::GameManager::instance || !game::GameManager::instance->isLevelActive ||
        s.car->GetCarSpeed() <= 0) {
        state.SkipWithError("the held finger did not start the car");
        return;
    }
    const int32_t pileBefore = s.stack->Count();
    for (auto _ : state) {
        host.Step();
    }
    if (PiecesOnRoads(*s.jobs) != pieces || s.stack->Count() != pileBefore) {
        state.SkipWithError("the pieces on the roads or the pile changed during the run");
        return;
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["pile"] = static_cast<double>(s.stack->Count());
    state.counters["parts"] = static_cast<double>(s.car->GetCarParts().size());
    state.counters["speed"] = s.car->GetCarSpeed();
    // Path points are one per road cell and the speed is in points per second.
    state.counters["laps"] = static_cast<double>(state.iterations()) * host.frameTime() *
                             s.car->GetCarSpeed() /
                             static_cast<double>(game::PathManager::instance->path().size());
}

// A frame's cost depends on where the car is (which breakables its hammers hit), so every run covers the
// same whole laps: two laps of the 28-cell loop at 3 cells a second (the laps counter shows it).
constexpr int64_t TWO_LAPS_FRAMES = 2 * 28 * 60 / 3;

BENCHMARK(BM_StageFrameWithDebris)
    ->ArgNames({"pieces", "full", "parts"})
    ->ArgsProduct({{0, 512}, {0, 1}, {CAR_PARTS}})
    ->Args({10000, 0, CAR_PARTS})
    ->Args({0, 0, LONG_CAR_PARTS})
    ->Args({1000, 0, LONG_CAR_PARTS})
    ->Iterations(TWO_LAPS_FRAMES)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
