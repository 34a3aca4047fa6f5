/*
 * Runs the shipped build headless with the autoplay bot playing it, and checks that the first
 * stage gets cleared, that the trace agrees with the stage's summary, that a destroyed bot stops
 * listening, and that a killed game resumes where its last flush left it. Play goes through
 * PlayUntil, which steps the host and then the bot. For the resume test a forked child plays,
 * writes a JSON snapshot and kills itself; the parent then opens the same data folder, takes its
 * own snapshot and compares the two. The build list has to be set before a scene is loaded by
 * index.
 */
#include "app/bot/AutoplayBot.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/files/DataFolder.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/car/MergeableCarPart.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/CollectableJobHandler.h"
#include "game/collect/CollectableManager.h"
#include "game/collect/ExchangeManager.h"
#include "game/demolition/BreakableObject.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/flow/GameManager.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/roads/PathManager.h"
#include "game/scenes/GameBuild.h"
#include "game/upgrades/AddButtonManager.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "game/upgrades/MergeButtonManager.h"
#include "game/upgrades/SpeedButtonManager.h"
#include "support/TempFolder.h"
#include "tests/support/AnsweringServices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using game::CarController;

// Sixty frames for each of sixty seconds is 3600, so a bound of ten minutes is 36000 frames.
constexpr int FRAMES_PER_MINUTE = 60 * 60;

/// The shipped game's build list, entry scene first.
game::GameBuild ShippedBuild() {
    game::GameBuild build = game::MakeGameBuild(game::DefaultContentFolder(), game::StageOptions{});
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(build.complete);
    return build;
}

/// Runs frames with the bot until `done` or the frame bound; returns whether `done` came.
template <class Done>
bool PlayUntil(engine::HeadlessHost& host, app::AutoplayBot& bot, int maxFrames, Done done) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        // The bot acts on the frame just stepped, and `done` is asked after both, so it sees the
        // state with the bot's latest move in it. At least one frame runs even if `done` would
        // hold from the start.
        host.Step();
        bot.AfterFrame();
        if (done()) {
            return true;
        }
    }
    return false;
}

/// The trace holds a row per second of the stage's play, in order, whose running counts end where the
/// stage's summary does.
void ExpectTraceOfTheStage(const std::string& trace, const app::StageSummary& stage) {
    std::istringstream lines(trace);
    std::string header;
    std::getline(lines, header);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test; columns after gold_earned may change freely.
    EXPECT_EQ(header.rfind("stage,name,time_in_stage,gold,gold_earned,", 0), 0u) << header;
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) {
            cells.push_back(cell);
        }
        // getline yields no field after a trailing comma: "a,b," gives two cells, not three. The
        // empty last column is put back here so that the count of 16 holds.
        if (!line.empty() && line.back() == ',') {
            cells.emplace_back(); // no buff running
        }
        // A fatal check leaves only this function, so the calling test still goes on with its own
        // checks. The split ignores quotes, so the count relies on a stage name without commas.
        ASSERT_EQ(cells.size(), 16u) << line;
        EXPECT_EQ(cells[0], "1");
        EXPECT_EQ(cells[1], '"' + stage.name + '"');
        // This bot takes no offers, so no buff ever runs.
        EXPECT_EQ(cells[14], "0") << line;
        EXPECT_EQ(cells[15], "") << line;
        rows.push_back(cells);
    }
    // Besides asking for a real length of play, this guarantees that rows.back() below has a row
    // to return.
    ASSERT_GT(rows.size(), 10u);
    // A row per second from the stage's start, waiting for the first loop aside.
    EXPECT_NEAR(static_cast<double>(rows.size()), stage.seconds, 3);
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(std::stoi(rows[i][2]), std::stoi(rows[i - 1][2]) + 1) << "row " << i;
        EXPECT_GE(std::stoll(rows[i][4]), std::stoll(rows[i - 1][4])) << "gold earned fell at row " << i;
    }
    const std::vector<std::string>& last = rows.back();
    // The last row can be up to about a second older than the summary, so its counts may lag but
    // not lead. With 1000 gold earned in the stage, a last row from 900 to 1000 passes; for
    // upgrades the lag may be one purchase.
    EXPECT_LE(std::stoll(last[4]), stage.goldEarned);
    EXPECT_GE(std::stoll(last[4]), stage.goldEarned * 9 / 10);
    EXPECT_GE(std::stoi(last[12]), stage.upgradesBought - 1);
    EXPECT_LE(std::stoi(last[12]), stage.upgradesBought);
}

TEST(AutoplayBot, ClearsTheFirstStageWithinTenMinutesOfPlayUsingOnlyThePlayersInputs) {
    engine::test::TempFolder data;
    engine::HeadlessHost host({.seed = 7, .dataFolder = data.Path()});
    game::test::AnsweringServices services(host.engine());
    const game::GameBuild build = ShippedBuild();
    engine::SceneManager::SetBuildList(build.scenes);
    std::ostringstream trace;
    // The bot subscribes to scene loads when it is constructed, so it is made before LoadScene to
    // hear the first one.
    app::AutoplayBot bot({.trace = &trace});
    engine::SceneManager::LoadScene(0);

    ASSERT_TRUE(PlayUntil(host, bot, 10 * FRAMES_PER_MINUTE, [&] { return !bot.clearedStages().empty(); }))
        << "the first stage was not cleared within ten minutes of play";
    ExpectTraceOfTheStage(trace.str(), bot.clearedStages().front());
    const app::StageSummary& first = bot.clearedStages().front();
    // Index 0 is the entry scene, so the first stage has build index 1 and the next city, awaited
    // below, has 2.
    EXPECT_EQ(first.buildIndex, 1);
    EXPECT_GT(first.destroyedBreakables, 50);
    EXPECT_GT(first.goldEarned, 0);
    EXPECT_GT(bot.stationStops(), 0);
    EXPECT_GT(bot.upgradesBought(), 3);
    EXPECT_GT(first.topLevel, 1) << "the bot never merged";

    // The end panel's button takes it on to the next city.
    ASSERT_TRUE(PlayUntil(host, bot, 10 * 60, [] {
        return engine::SceneManager::GetActiveScene().buildIndex() == 2 && game::CarController::instance;
    }));
}

TEST(AutoplayBot, OneDestroyedBeforeTheEngineContextStopsListeningToSceneLoads) {
    engine::HeadlessHost host;
    game::test::AnsweringServices services(host.engine());
    const game::GameBuild build = ShippedBuild();
    engine::SceneManager::SetBuildList(build.scenes);
    const size_t listenersBefore = engine::SceneManager::sceneLoaded().Count();
    // Held by pointer so that it can be destroyed at a chosen point while the host is still alive;
    // a local declared after the host would go only at the end of the test.
    auto bot = std::make_unique<app::AutoplayBot>(app::AutoplayBot::Options{});
    EXPECT_EQ(engine::SceneManager::sceneLoaded().Count(), listenersBefore + 1);
    bot.reset();
    EXPECT_EQ(engine::SceneManager::sceneLoaded().Count(), listenersBefore);
    // The scene loads go on without it.
    engine::SceneManager::LoadScene(1);
    host.StepFrames(3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), 1);
}

// --- Kill and resume ---

/// What a player would see again after the game was killed: the car, its pile, the debris on the roads,
/// the gold, the damaged breakables and the upgrade buttons' levels.
struct Snapshot {
    std::vector<int32_t> carLevels;
    float carSpeed = 0;
    std::vector<std::pair<int32_t, int32_t>> pile;
    // Price, type index and road cell x and y. The damaged list below holds grid x and y and the
    // damage taken; each button pair holds the visible level and the cost level.
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> debris;
    int32_t gold = 0;
    std::vector<std::tuple<int32_t, int32_t, float>> damaged;
    std::vector<std::pair<int32_t, int32_t>> buttons;

    // Generates the JSON conversion both ways. A field missing from this list would not be written
    // by the child and would reach the parent with its default value.
    NLOHMANN_DEFINE_TYPE_INTRUSIVE(Snapshot, carLevels, carSpeed, pile, debris, gold, damaged, buttons)
};

template <class Button> std::pair<int32_t, int32_t> LevelsOf() {
    const Button* button = Button::instance.Get();
    // A missing button reads as -1, so a check such as "level above 1" simply fails while the
    // scene is still loading, with no null dereference.
    return button != nullptr ? std::pair{button->data().visibleLevel, button->data().costLevel}
                             : std::pair{-1, -1};
}

game::CollectableHandler* CarPile() {
    // The search starts from the car, so CarController::instance must exist before this is called.
    // The result may be null while the stage loads, which the resume test checks for.
    return CarController::instance->sceneObject().GetComponentInChildren<game::CollectableHandler>(true);
}

Snapshot TakeSnapshot(bool debrisFromRoads) {
    Snapshot shot;
    const CarController& car = *CarController::instance;
    for (const engine::Ref<game::CarPart>& part : car.GetCarParts()) {
        // Parts that cannot be merged have no level and are left out; the others keep their order
        // along the car, which the comparison depends on.
        if (const auto* mergeable = dynamic_cast<const game::MergeableCarPart*>(part.Get())) {
            shot.carLevels.push_back(mergeable->GetMergeLevel());
        }
    }
    shot.carSpeed = car.moveSpeed;
    for (const engine::Ref<game::CollectableController>& piece : CarPile()->GetStackList()) {
        shot.pile.emplace_back(piece->price, piece->collectableTypeIndex);
    }
    // The child passes false and records the debris held in the save data; the parent passes true
    // and records live pieces. Equal lists therefore show that the saved entries became real
    // pieces in the right cells.
    if (debrisFromRoads) {
        // After a restart: the pieces really lying on the roads.
        for (const engine::Ref<game::CollectableController>& piece :
             game::CollectableJobHandler::instance->activeCollectables()) {
            const game::CollectableController* p = piece.Get();
            if (p == nullptr || p->collected) {
                continue;
            }
            const std::optional<engine::Vector2Int> cell = p->GetRoadCellPos();
            // A piece that lies on no road cell is kept with -999 for both coordinates, so it
            // shows up in the comparison instead of silently dropping out.
            shot.debris.emplace_back(p->price, p->collectableTypeIndex, cell ? cell->x : -999,
                                     cell ? cell->y : -999);
        }
    } else {
        for (const game::CollectableRoadData& entry :
             game::CollectableManager::instance->collectableData->roadData) {
            shot.debris.emplace_back(entry.price, entry.collectableTypeIndex, entry.collectableRoadPos.x,
                                     entry.collectableRoadPos.y);
        }
    }
    // The saved entries and the live pieces come from different containers whose orders need not
    // agree, so both sides are sorted before they are compared as lists.
    std::sort(shot.debris.begin(), shot.debris.end());
    shot.gold = game::ResourceManager::instance->GetResource(game::ResourceType::Gold)->GetResource();
    for (const engine::Ref<game::GridCell>& cell : game::GridManager::instance->gridCells()) {
        const auto* breakable =
            cell ? dynamic_cast<const game::BreakableObject*>(cell->GetCellElement()) : nullptr;
        // Only breakables that are still valid targets and have taken damage count. Untouched ones
        // would add nothing to the comparison, and a cell without a breakable gives null from the
        // cast.
        if (breakable != nullptr && breakable->IsValidTarget() && breakable->takenDamageAmount > 0) {
            const engine::Vector2Int pos = cell->gridPosition();
            shot.damaged.emplace_back(pos.x, pos.y, breakable->takenDamageAmount);
        }
    }
    std::sort(shot.damaged.begin(), shot.damaged.end());
    shot.buttons = {LevelsOf<game::AddButtonManager>(), LevelsOf<game::MergeButtonManager>(),
                    LevelsOf<game::SpeedButtonManager>(), LevelsOf<game::CapacityButtonManager>()};
    return shot;
}

/// The child's part: plays until the stage is well under way at a moment that a restart can show
/// exactly (the level progress just flushed, the gold written since its last change, the car away from
/// the station and from loose debris), writes what the player sees, and is killed without another frame.
[[noreturn]] void PlayAndGetKilled(const std::string& dataFolder, const std::string& snapshotFile) {
    engine::HeadlessHost host({.seed = 11, .dataFolder = dataFolder});
    game::test::AnsweringServices services(host.engine());
    const game::GameBuild build = ShippedBuild();
    engine::SceneManager::SetBuildList(build.scenes);
    app::AutoplayBot bot({});
    engine::SceneManager::LoadScene(0);

    // Times of the latest change and the latest write of the gold. A change at 61.7 after a write
    // at 61.5 makes the moment unsuitable until the next write; both start at 0, so nothing passes
    // before a first write.
    double goldChanged = 0;
    double goldWritten = 0;
    bool subscribed = false;
    const bool ready = PlayUntil(host, bot, 8 * FRAMES_PER_MINUTE, [&] {
        // These instances are null until a stage has been loaded, and everything below
        // dereferences them.
        if (!game::ResourceManager::instance || !CarController::instance ||
            !game::ExchangeManager::instance) {
            return false;
        }
        game::ResourceController* gold =
            game::ResourceManager::instance->GetResource(game::ResourceType::Gold);
        // Subscribed once, on the first frame the managers exist; repeating it would add a
        // listener every frame. The listeners hold references to locals of this function, which
        // stay valid because it ends only with the process.
        if (!subscribed) {
            subscribed = true;
            gold->ResourceChangedEvent.Subscribe(
                [&](game::ResourceController*) { goldChanged = engine::Time::timeAsDouble(); });
            gold->ResourceChangedDelayedEvent.Subscribe(
                [&](game::ResourceController*) { goldWritten = engine::Time::timeAsDouble(); });
        }
        const CarController& car = *CarController::instance;
        const engine::Vector3 front = car.GetEnginePos()->position();
        const bool farFromStation =
            engine::Vector3::Distance(front, game::ExchangeManager::instance->CarStopPos()->position()) > 3;
        bool debrisNearby = false;
        for (const engine::Ref<game::CollectableController>& piece :
             game::CollectableJobHandler::instance->activeCollectables()) {
            if (piece && !piece->collected &&
                engine::Vector3::Distance(piece->transform().position(), front) < 2.5f) {
                debrisNearby = true;
            }
        }
        const auto add = LevelsOf<game::AddButtonManager>();
        const auto speed = LevelsOf<game::SpeedButtonManager>();
        // The pile and the debris must not be empty because the parent asserts the same of the
        // snapshot, and levels above 1 make the button comparison tell a restored button from a
        // fresh one. The layer limit keeps the kill well before the end of the stage.
        return engine::Time::timeAsDouble() > 60 && game::GridManager::instance->lastFinishedLayerNo() < 3 &&
               add.first > 1 && speed.first > 1 && CarPile()->GetStackElementCount() > 3 &&
               !game::CollectableManager::instance->collectableData->roadData.empty() &&
               goldWritten > goldChanged && farFromStation && !debrisNearby;
    });
    if (!ready) {
        // Leaves without running the exit handlers and destructors inherited from the test
        // process. Code 3 appears in the parent's failure message and means that no suitable
        // moment came.
        _exit(3);
    }
    // The periodic flush, at this very moment, then the kill: nothing more reaches the disk.
    game::LevelProgressSaver::instance->SavePendingData();
    {
        // The inner block closes the file, and so flushes it, before the kill; SIGKILL runs no
        // destructors, and buffered text would be lost.
        std::ofstream out(snapshotFile);
        out << nlohmann::json(TakeSnapshot(false)).dump();
    }
    // SIGKILL cannot be caught, so neither the host nor the game gets an orderly shutdown in which
    // to save more. The exit below is reached only if raising the signal fails.
    std::raise(SIGKILL);
    _exit(4);
}

TEST(AutoplayBot, AKilledGameResumesTheStageAsItWasAtTheLastFlushAndFinishesIt) {
    engine::test::TempFolder data;
    // The snapshot lies beside the game's data folder and not in it, so the game's own files stay
    // apart from the test's.
    const std::string snapshotFile = engine::JoinPath(data.Path(), "snapshot.json");
    const std::string dataFolder = engine::JoinPath(data.Path(), "data");

    // Forked before this test makes a host, so each process builds an engine of its own. The
    // folder exists already and both know its path; the child ends without destructors, so it does
    // not delete the folder under the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlayAndGetKilled(dataFolder, snapshotFile);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Death by SIGKILL is the success case here: a normal exit, whatever its code, means that the
    // child never got as far as its kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the first run did not reach a resumable moment (exit "
        << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
    Snapshot before;
    {
        std::ifstream in(snapshotFile);
        ASSERT_TRUE(in.good());
        before = nlohmann::json::parse(in).get<Snapshot>();
    }
    ASSERT_FALSE(before.pile.empty());
    ASSERT_FALSE(before.debris.empty());
    ASSERT_FALSE(before.damaged.empty());

    // The same data folder with another seed than the child's 11, so matching state has to come
    // from the disk and not from a repeated run of chance.
    engine::HeadlessHost host({.seed = 12, .dataFolder = dataFolder});

    game::test::AnsweringServices services(host.engine());
    const game::GameBuild build = ShippedBuild();
    engine::SceneManager::SetBuildList(build.scenes);
    app::AutoplayBot bot({});
    engine::SceneManager::LoadScene(0);
    // No input yet: the stage reopens and restores itself.
    ASSERT_TRUE(host.StepUntil(
        [] {
            return engine::SceneManager::GetActiveScene().buildIndex() == 1 &&
                   game::CollectableManager::instance && game::CollectableManager::instance->restored() &&
                   CarController::instance && CarPile() && CarPile()->loaded() &&
                   game::AddButtonManager::instance && game::AddButtonManager::instance->startedUp() &&
                   game::SpeedButtonManager::instance->startedUp();
        },
        600));
    // The bot's AfterFrame has not been called so far, and these frames leave it out too, so the
    // snapshot shows what the restore did and not new play.
    host.StepFrames(5);

    const Snapshot after = TakeSnapshot(true);
    EXPECT_EQ(after.carLevels, before.carLevels);
    EXPECT_FLOAT_EQ(after.carSpeed, before.carSpeed);
    EXPECT_EQ(after.pile, before.pile);
    EXPECT_EQ(after.debris, before.debris);
    EXPECT_EQ(after.gold, before.gold);
    EXPECT_EQ(after.damaged, before.damaged);
    EXPECT_EQ(after.buttons, before.buttons);

    // The bot takes over only now, which shows that the restored state can be played on and not
    // merely looked at.
    ASSERT_TRUE(PlayUntil(host, bot, 10 * FRAMES_PER_MINUTE, [&] { return !bot.clearedStages().empty(); }))
        << "the resumed stage was not finished";
    EXPECT_EQ(bot.clearedStages().front().buildIndex, 1);
}

} // namespace
