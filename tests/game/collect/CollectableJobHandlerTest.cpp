#include "tests/game/collect/CollectFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using game::CollectableController;
using game::CollectableMeshType;
using game::test::CollectStage;

namespace {

TEST(CollectableJobHandler, TakesPiecesInRegistrationOrderOnlyWhileThePileHasRoom) {
    CollectStage s;
    s.WaitUntilReady();
    s.carStack->maxStackCount = 2;
    s.PlaceFront(s.WorldOf({-2, 0}));
    for (const int32_t price : {1, 2, 3}) {
        s.SpawnOnRoad({-2, 0}, 1, price);
    }
    s.host.StepSeconds(1.0);

    ASSERT_EQ(s.handler->GetStackElementCount(), 2);
    EXPECT_EQ(s.carStack->stacklist[0]->price, 1);
    EXPECT_EQ(s.carStack->stacklist[1]->price, 2);
    ASSERT_EQ(s.jobs->activeCollectables().size(), 1u);
    CollectableController* left = s.jobs->activeCollectables().front().Get();
    EXPECT_EQ(left->price, 3);
    EXPECT_TRUE(left->CanBeCollected()) << "close and landed, but the pile is full";

    s.handler->OnMaxStackCountIncreased();
    s.host.Step();
    EXPECT_TRUE(left->collected);
    EXPECT_TRUE(s.jobs->activeCollectables().empty());
}

TEST(CollectableJobHandler, LeavesPiecesOutOfReach) {
    CollectStage s;
    s.WaitUntilReady();
    s.PlaceFront(s.WorldOf({-2, -2}));
    s.SpawnOnRoad({-2, 0}, 3, 1);
    s.host.StepSeconds(1.0);
    EXPECT_EQ(s.handler->GetStackElementCount(), 0) << "two cells away";
    EXPECT_EQ(s.jobs->activeCollectables().size(), 3u);

    s.PlaceFront(s.WorldOf({-2, 0}));
    s.host.Step();
    EXPECT_EQ(s.handler->GetStackElementCount(), 3);
}

// The walk keeps its own copy of where each piece lies; a piece moved after landing, by itself or by the
// object above it, is picked up where it is now and not where it landed.
TEST(CollectableJobHandler, PicksUpAPieceWhereItMovedAfterLanding) {
    for (const bool byParent : {false, true}) {
        SCOPED_TRACE(byParent ? "moved with its parent" : "moved itself");
        CollectStage s;
        s.WaitUntilReady();
        s.PlaceFront(s.WorldOf({-2, -2}));
        s.SpawnOnRoad({-2, 0}, 1, 1);
        s.host.StepSeconds(1.0);
        ASSERT_EQ(s.jobs->activeCollectables().size(), 1u);
        CollectableController* piece = s.jobs->activeCollectables().front().Get();
        ASSERT_FALSE(piece->collected) << "two cells away";

        ASSERT_NE(piece->transform().parent(), nullptr) << "pieces lie under their pool's holder";
        const Vector3 shift = s.Front().transform().position() - piece->transform().position();
        Transform& moved = byParent ? *piece->transform().parent() : piece->transform();
        moved.SetPosition(moved.position() + shift);
        s.host.Step();
        EXPECT_TRUE(piece->collected);
        EXPECT_TRUE(s.jobs->activeCollectables().empty());
    }
}

// A piece returned to its pool while the full pile kept the walk from reaching its entry, then thrown
// again, is live at its old place in the order as well as at its new one: with room for one, it is taken
// before a piece registered between the two.
TEST(CollectableJobHandler, APooledPieceThrownAgainKeepsItsOldPlaceInTheOrder) {
    CollectStage s;
    s.WaitUntilReady();
    s.carStack->maxStackCount = 0;
    s.PlaceFront(s.WorldOf({-2, 0}));
    s.SpawnOnRoad({-2, 0}, 2, 1);
    s.host.StepSeconds(1.0);
    ASSERT_EQ(s.jobs->activeCollectables().size(), 2u);
    CollectableController* first = s.jobs->activeCollectables()[0].Get();
    CollectableController* second = s.jobs->activeCollectables()[1].Get();

    // Empty the pool's queue, so that the next throw is served the piece put back.
    game::Pool* pool = first->pool();
    ASSERT_NE(pool, nullptr);
    while (pool->queuedCount() > 0) {
        ASSERT_NE(pool->Request(), nullptr);
    }
    first->DestroyCollectable();
    s.host.Step();
    s.SpawnOnRoad({-2, 0}, 1, 3);
    ASSERT_EQ(s.jobs->activeCollectables().size(), 3u);
    ASSERT_EQ(s.jobs->activeCollectables()[2].Get(), first) << "the pool served the piece put back";
    s.host.StepSeconds(1.0);

    s.carStack->maxStackCount = 1;
    s.host.Step();
    ASSERT_EQ(s.carStack->Count(), 1);
    EXPECT_EQ(s.carStack->stacklist[0].Get(), first);
    ASSERT_EQ(s.jobs->activeCollectables().size(), 2u) << "the walk stopped at the full pile";
    EXPECT_EQ(s.jobs->activeCollectables()[0].Get(), second);
    EXPECT_EQ(s.jobs->activeCollectables()[1].Get(), first);
}

// A destroyed piece's entry stays listed (reading null) until a walk reaches it; the pieces thrown meanwhile
// must not take over what the walk knows of it.
TEST(CollectableJobHandler, ADestroyedPieceIsDroppedAndThePiecesAfterItArePickedUp) {
    CollectStage s;
    s.WaitUntilReady();
    s.carStack->maxStackCount = 0;
    s.PlaceFront(s.WorldOf({-2, 0}));
    s.SpawnOnRoad({-2, 0}, 1, 1);
    s.host.StepSeconds(1.0);
    ASSERT_EQ(s.jobs->activeCollectables().size(), 1u);
    engine::Destroy(&s.jobs->activeCollectables().front()->sceneObject());
    s.host.Step();
    ASSERT_EQ(s.jobs->activeCollectables().size(), 1u) << "the full pile kept the walk from reaching it";
    EXPECT_EQ(s.jobs->activeCollectables().front().Get(), nullptr);

    s.SpawnOnRoad({-2, 0}, 2, 2);
    s.host.StepSeconds(1.0);
    s.carStack->maxStackCount = 5;
    s.host.Step();
    EXPECT_EQ(s.carStack->Count(), 2);
    EXPECT_TRUE(s.jobs->activeCollectables().empty());
}

// The walk finds pieces by the cell they lie in: a piece carried across several cells while the pile is full
// is looked for where it is now, not where it landed.
TEST(CollectableJobHandler, FindsAPieceInTheCellItWasCarriedTo) {
    CollectStage s;
    s.WaitUntilReady();
    s.carStack->maxStackCount = 0;
    s.PlaceFront(s.WorldOf({-2, 0}));
    s.SpawnOnRoad({-2, 0}, 1, 1);
    s.host.StepSeconds(1.0);
    ASSERT_EQ(s.jobs->activeCollectables().size(), 1u);
    CollectableController* piece = s.jobs->activeCollectables().front().Get();
    const Vector3 landed = piece->transform().position();
    for (const Vector3 shift : {Vector3{10, 0, 0}, Vector3{-10, 0, 7}, Vector3{9, 0, -9}}) {
        piece->transform().SetPosition(landed + shift);
        s.host.Step();
    }
    s.carStack->maxStackCount = 5;
    s.host.Step();
    EXPECT_FALSE(piece->collected) << "carried away from the front";

    s.PlaceFront(landed + Vector3{9, 0, -9});
    s.host.Step();
    EXPECT_TRUE(piece->collected);
    EXPECT_TRUE(s.jobs->activeCollectables().empty());
}

// A pick-up's events may register pieces and return others to their pool: the pass meets a piece registered
// meanwhile at the end of the list, passes over those returned (dropping their entries), and still stops
// right after the pick-up that fills the pile, leaving the entries after it as they were.
TEST(CollectableJobHandler, PiecesRegisteredOrPooledByAPickUpAreMetInTheSamePass) {
    for (const int32_t room : {10, 2}) {
        SCOPED_TRACE(room == 10 ? "room for all" : "the pile fills at the third piece");
        CollectStage s;
        s.WaitUntilReady();
        s.carStack->maxStackCount = 0;
        s.PlaceFront(s.WorldOf({-2, 0}));
        for (const int32_t price : {1, 2, 3, 5}) {
            s.SpawnOnRoad({-2, 0}, 1, price);
        }
        s.host.StepSeconds(1.0);
        ASSERT_EQ(s.jobs->activeCollectables().size(), 4u);
        CollectableController* first = s.jobs->activeCollectables()[0].Get();
        CollectableController* second = s.jobs->activeCollectables()[1].Get();
        CollectableController* last = s.jobs->activeCollectables()[3].Get();
        CollectableController* added = nullptr;
        first->CollectableCollectedEvent.Subscribe([&](CollectableController*) {
            // Requested before the others go back, so that the pool cannot serve one of them.
            added = s.manager->RequestCollectable(CollectableMeshType::BuildingRed, 4);
            ASSERT_NE(added, nullptr);
            added->SetOwnerRoad(s.RoadAt({-2, 0}));
            s.manager->RegisterCollectable(*added);
            second->DestroyCollectable();
            last->DestroyCollectable();
        });

        s.carStack->maxStackCount = room;
        s.host.Step();
        std::vector<int32_t> piled;
        for (const Ref<CollectableController>& piece : s.carStack->stacklist) {
            piled.push_back(piece->price);
        }
        ASSERT_NE(added, nullptr);
        if (room == 10) {
            EXPECT_EQ(piled, (std::vector<int32_t>{1, 3, 4}));
            EXPECT_TRUE(s.jobs->activeCollectables().empty());
            continue;
        }
        EXPECT_EQ(piled, (std::vector<int32_t>{1, 3}));
        ASSERT_EQ(s.jobs->activeCollectables().size(), 2u) << "the pass stopped before these two";
        EXPECT_EQ(s.jobs->activeCollectables()[0].Get(), last) << "returned to its pool, not passed yet";
        EXPECT_EQ(s.jobs->activeCollectables()[1].Get(), added);

        s.carStack->maxStackCount = 10;
        s.host.Step();
        EXPECT_TRUE(added->collected);
        EXPECT_TRUE(s.jobs->activeCollectables().empty());
    }
}

// Many pick-ups in one frame leave the list with many holes, closed at the end of the frame: the pieces left
// keep their order and are still found afterwards.
TEST(CollectableJobHandler, AfterManyPickUpsTheRestKeepTheirOrder) {
    CollectStage s;
    s.WaitUntilReady();
    s.carStack->maxStackCount = 0;
    s.PlaceFront(s.WorldOf({-2, 0}));
    for (int32_t price = 1; price <= 40; ++price) {
        s.SpawnOnRoad({-2, 0}, 1, price);
    }
    s.host.StepSeconds(1.0);
    const auto prices = [](const std::vector<Ref<CollectableController>>& pieces) {
        std::vector<int32_t> out;
        for (const Ref<CollectableController>& piece : pieces) {
            out.push_back(piece->price);
        }
        return out;
    };

    s.carStack->maxStackCount = 35;
    s.host.Step();
    ASSERT_EQ(s.carStack->Count(), 35);
    EXPECT_EQ(s.carStack->stacklist.back()->price, 35);
    EXPECT_EQ(prices(s.jobs->activeCollectables()), (std::vector<int32_t>{36, 37, 38, 39, 40}));

    s.carStack->maxStackCount = 38;
    s.host.Step();
    EXPECT_EQ(prices(s.jobs->activeCollectables()), (std::vector<int32_t>{39, 40}));
    s.carStack->maxStackCount = 50;
    s.host.Step();
    EXPECT_EQ(prices(s.carStack->stacklist).back(), 40);
    EXPECT_TRUE(s.jobs->activeCollectables().empty());
}

} // namespace
