/*
 * Plays the first stage file of the content folder with the finger held down, until no breakable
 * of the first ring is left standing. The ring is collected before the level starts, because the
 * cells change their contents as the road grows. The loop then only polls those saved references
 * while the stage steps.
 */
#include "engine/grid/GridLayout.h"
#include "game/car/CarDevControls.h"
#include "game/grid/LevelGridData.h"
#include "game/scenes/StageLoader.h"
#include "tests/game/car/CarFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using game::test::CarStage;
using game::test::CarStageOptions;

namespace {

/// The breakables of the ring round the centre square (a destroyed one goes once the road takes its cell).
std::vector<Ref<game::BreakableObject>> FirstRing(const CarStage& s, int32_t centreSide) {
    std::vector<Ref<game::BreakableObject>> ring;
    for (const auto& cell : s.objects.cells) {
        if (game::GridLayerOf(cell->gridPosition(), centreSide) != 1) {
            continue;
        }
        if (auto* b = dynamic_cast<game::BreakableObject*>(cell->GetCellElement())) {
            ring.emplace_back(b);
        }
    }
    return ring;
}

size_t Standing(const std::vector<Ref<game::BreakableObject>>& ring) {
    size_t standing = 0;
    for (const Ref<game::BreakableObject>& b : ring) {
        // A reference whose object is gone tests false and counts as 0, and the short circuit
        // keeps IsValidTarget from being called on it.
        standing += b && b->IsValidTarget() ? 1 : 0;
    }
    return standing;
}

TEST(CarPlay, HoldingTheFingerWithAddedPartsClearsTheFirstRingOfTheFirstStage) {
    const std::vector<std::string> files =
        game::ListStageFiles((game::test::ContentFolder() / "stages").string());
    ASSERT_FALSE(files.empty());
    ASSERT_NE(files[0].find("01_"), std::string::npos);
    const game::StageLoadResult loaded = game::LoadStage(files[0]);
    ASSERT_TRUE(loaded.ok());

    CarStage s(loaded.stage, loaded.breakables,
               CarStageOptions{.developmentBuild = true, .startLevel = false});
    ASSERT_TRUE(s.objects.ok());
    ASSERT_TRUE(s.host.StepUntil([&] { return s.car->partsPlaced(); }, 30));
    const std::vector<Ref<game::BreakableObject>> ring = FirstRing(s, loaded.stage.centreSide);
    // A ring round a square of side n has (n + 2)² - n² = 4(n + 1) cells; for n = 4 that is 36 -
    // 16 = 20. Equality means each cell of the ring starts with a breakable.
    ASSERT_EQ(ring.size(), static_cast<size_t>(4 * (loaded.stage.centreSide + 1)));

    // The first tap starts the level; the finger then stays down.
    s.PressFinger();
    ASSERT_TRUE(s.game->isLevelActive);
    auto* controls = s.car->GetComponent<game::CarDevControls>();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(controls->AddPart());
    }

    // The limit of 18000 frames ends the loop even if some breakable never falls, so the test
    // fails instead of hanging.
    const int maxFrames = 60 * 60 * 5;
    int frames = 0;
    while (Standing(ring) > 0 && frames < maxFrames) {
        s.host.Step();
        ++frames;
    }
    EXPECT_EQ(Standing(ring), 0u) << "after " << frames << " frames";
    EXPECT_EQ(s.input->touchState, game::InputManager::TouchState::Continue);
    EXPECT_GT(s.car->GetCarSpeed(), 0);
}

} // namespace
