/*
 * Follows a collectable piece through its life: thrown or laid on a road, moved to another road,
 * picked up onto the car's pile, and returned to its pool. Each test builds a stage, waits until
 * it is ready and places the car's front where a pick-up is or isn't wanted, then advances the
 * host's clock by hand. The checks compare the piece's own flags with two shared lists, the job
 * handler's active pieces and the manager's saved road entries, which have to change together when
 * a piece is picked up.
 */
#include "engine/tween/Tween.h"
#include "tests/game/collect/CollectFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using game::CollectableController;
using game::CollectableMeshType;
using game::test::CollectStage;

namespace {

/// The pieces' save entries as (cell, price) pairs.
std::vector<std::pair<Vector2Int, int32_t>> Entries(const CollectStage& s) {
    // The pairs keep the order of the record, so a comparison with them also checks order. The
    // type index is left out.
    std::vector<std::pair<Vector2Int, int32_t>> out;
    for (const game::CollectableRoadData& entry : s.manager->collectableData->roadData) {
        out.emplace_back(entry.collectableRoadPos.GetValue(), entry.price);
    }
    return out;
}

TEST(CollectableController, LiesOnItsRoadWithinHalfACellAndJustAboveIt) {
    CollectStage s;
    s.WaitUntilReady();
    game::RoadElement* road = s.RoadAt({-1, -2});
    ASSERT_NE(road, nullptr);
    // The offset is random, so the bounds are checked over fifty draws. Each axis is limited
    // separately, which makes the landing area a square and not a circle.
    for (int i = 0; i < 50; ++i) {
        const Vector3 offset = CollectableController::GetRandomPos();
        EXPECT_LE(std::abs(offset.x), 0.5f);
        EXPECT_LE(std::abs(offset.z), 0.5f);
        EXPECT_GE(offset.y, 0.05f);
        EXPECT_LE(offset.y, 0.2f);
    }
    // Requesting a piece and giving it a road directly bypasses SpawnCollectable and its throw, so
    // the piece can be collected without any time passing.
    CollectableController* piece = s.manager->RequestCollectable(CollectableMeshType::TreeGreen, 2);
    ASSERT_NE(piece, nullptr);
    piece->SetOwnerRoad(road);
    const Vector3 offset = piece->transform().position() - road->transform().position();
    // The farthest allowed point is a corner of the square: 0.5² + 0.5² = 0.5, compared as a
    // squared distance to avoid the root.
    EXPECT_LE(offset.x * offset.x + offset.z * offset.z, 0.5f * 0.5f * 2);
    EXPECT_TRUE(piece->CanBeCollected()) << "a piece laid on its road skips the throw";
    EXPECT_EQ(piece->GetRoadCellPos(), std::optional<Vector2Int>(Vector2Int{-1, -2}));
}

TEST(CollectableController, CannotBePickedUpDuringItsJumpEvenUnderTheCarsFront) {
    CollectStage s;
    s.WaitUntilReady();
    // Left of the loop, away from the exchange station's stop at (0, -2), which would take the pile.
    s.PlaceFront(s.WorldOf({-2, 0}));
    // The last two arguments are the number of pieces and the price of each: one piece worth 3,
    // starting right above the car's front so that only the jump can hold back the pick-up.
    s.manager->SpawnCollectable(CollectableMeshType::BuildingBlue, s.WorldOf({-2, 0}) + Vector3{0, 0.5f, 0},
                                s.RoadAt({-2, 0}), 1, 3);
    ASSERT_EQ(s.jobs->activeCollectables().size(), 1u);
    CollectableController* piece = s.jobs->activeCollectables().front().Get();
    EXPECT_TRUE(piece->blockCollect);

    s.host.StepSeconds(0.55);
    EXPECT_FALSE(piece->collected);
    EXPECT_EQ(s.handler->GetStackElementCount(), 0);

    ASSERT_TRUE(s.host.StepUntil([&] { return piece->collected; }, 6)) << "picked up once it has landed";
    // Landing and pick-up touch four places: the pile gains the piece, the active list and the
    // saved record lose it, and its mesh parent is shrunk.
    EXPECT_EQ(s.handler->GetStackElementCount(), 1);
    EXPECT_TRUE(s.jobs->activeCollectables().empty());
    EXPECT_TRUE(s.manager->collectableData->roadData.empty());
    EXPECT_FLOAT_EQ(piece->meshParent->localScale().x, CollectableController::COLLECTED_MESH_SCALE);
}

TEST(CollectableController, ARemovedRoadsPiecesGatherOnTheNextNewTileAndLandAtOnce) {
    CollectStage s;
    s.WaitUntilReady();
    s.PlaceFront(s.WorldOf({1, 1})); // far from both cells
    game::GridCell& from = *s.objects.CellAt({0, -2});
    game::GridCell& to = *s.objects.CellAt({0, -1});
    s.manager->SpawnCollectable(CollectableMeshType::BuildingRed, s.WorldOf({0, -3}) + Vector3{0, 1, 0},
                                s.RoadAt({0, -2}), 2, 4);
    ASSERT_EQ(s.jobs->activeCollectables().size(), 2u);
    // The first throw above is still blocked after 0.55 seconds, so 0.2 seconds leaves both pieces
    // in mid-air when their road goes.
    s.host.StepSeconds(0.2);

    s.roads->RemoveRoad(s.roads->IndexOfRoad(&from));
    for (const Ref<CollectableController>& piece : s.jobs->activeCollectables()) {
        EXPECT_TRUE(piece->awaitingRelocation());
        EXPECT_TRUE(piece->blockCollect) << "the throw goes on until a new tile appears";
    }

    // No step follows before the checks, so the relocation has to happen inside SpawnRoad itself.
    s.roads->SpawnRoad(to);
    game::RoadElement* newRoad = s.RoadAt({0, -1});
    ASSERT_NE(newRoad, nullptr);
    for (const Ref<CollectableController>& piece : s.jobs->activeCollectables()) {
        EXPECT_FALSE(piece->awaitingRelocation());
        EXPECT_FALSE(piece->blockCollect) << "the throw is cut off";
        EXPECT_FALSE(piece->initialJumpTween.IsActive());
        EXPECT_EQ(piece->ownerRoad.Get(), newRoad);
    }
    // Both entries are moved, not added again: two pieces still give two entries, with their price
    // of 4 and the new cell.
    EXPECT_EQ(Entries(s), (std::vector<std::pair<Vector2Int, int32_t>>{{{0, -1}, 4}, {{0, -1}, 4}}));

    s.host.StepSeconds(0.3);
    for (const Ref<CollectableController>& piece : s.jobs->activeCollectables()) {
        const Vector3 offset = piece->transform().position() - newRoad->transform().position();
        // 0.71 is just above the corner distance √0.5 ≈ 0.707, so a piece may lie anywhere in the
        // square around its new road.
        EXPECT_LT(std::sqrt(offset.x * offset.x + offset.z * offset.z), 0.71f);
    }

    // A second tile does not move them again, and the new road carries them on when it goes.
    s.roads->SpawnRoad(from);
    EXPECT_EQ(s.jobs->activeCollectables().front()->ownerRoad.Get(), newRoad);
    // Here the road goes by clearing its cell's element instead of through RemoveRoad. The pieces
    // must start waiting in this case too, or the tile at (-1, -1) would not receive them.
    to.ChangeCellElement(nullptr);
    s.roads->SpawnRoad(*s.objects.CellAt({-1, -1}));
    EXPECT_EQ(Entries(s), (std::vector<std::pair<Vector2Int, int32_t>>{{{-1, -1}, 4}, {{-1, -1}, 4}}));
}

TEST(CollectableController, APiecePickedUpWhileWaitingForANewRoadLeavesNoEntryAndStaysOnThePile) {
    CollectStage s;
    s.WaitUntilReady();
    s.PlaceFront(s.WorldOf({-2, 1}));
    game::GridCell& cell = *s.objects.CellAt({1, 0});
    s.manager->SpawnCollectable(CollectableMeshType::BuildingRed, s.WorldOf({1, 0}), s.RoadAt({1, 0}), 1, 4);
    s.host.StepSeconds(0.7);
    s.roads->RemoveRoad(s.roads->IndexOfRoad(&cell));
    // The pointer is taken now because the pick-up removes the piece from the active list.
    CollectableController* piece = s.jobs->activeCollectables().front().Get();

    s.PlaceFront(s.WorldOf({1, 0}));
    ASSERT_TRUE(s.host.StepUntil([&] { return piece->collected; }, 3));
    EXPECT_TRUE(s.manager->collectableData->roadData.empty());

    // A new tile claims the pieces still waiting for a road. The pick-up must have ended that
    // wait, otherwise this call would take the piece from the pile's holder and give it a road
    // entry again.
    s.roads->SpawnRoad(*s.objects.CellAt({0, 0}));
    EXPECT_EQ(piece->transform().parent(), s.carStack->holder.Get()) << "not pulled off the pile";
    EXPECT_TRUE(s.manager->collectableData->roadData.empty());
}

TEST(CollectableController, DestroyingAPieceReturnsItToThePoolReset) {
    CollectStage s;
    s.WaitUntilReady();
    s.LoadCar({7});
    CollectableController* piece = s.carStack->stacklist.front().Get();
    s.host.StepSeconds(0.1); // mid-jump onto the pile
    // The piece leaves the pile before it is returned, so the pile does not keep a reference to a
    // pooled piece.
    s.carStack->RemoveElement();
    piece->DestroyCollectable();

    // The piece can still be read after DestroyCollectable because it goes back to its pool.
    EXPECT_TRUE(piece->insidePool());
    EXPECT_FALSE(piece->collected);
    // A jump left running would keep moving the pooled piece, and would disturb its next use.
    EXPECT_FALSE(Tween::IsTweening(piece->transform()));
    EXPECT_TRUE(piece->meshParent->localScale() == piece->initialScale);
    EXPECT_TRUE(piece->transform().localScale() == Vector3::One());
}

} // namespace
