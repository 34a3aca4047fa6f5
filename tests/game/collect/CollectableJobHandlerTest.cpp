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
        s.manager->SpawnCollectable(CollectableMeshType::BuildingBlue, s.WorldOf({-2, 0}), s.RoadAt({-2, 0}),
                                    1, price);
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
    s.manager->SpawnCollectable(CollectableMeshType::BuildingBlue, s.WorldOf({-2, 0}), s.RoadAt({-2, 0}), 3,
                                1);
    s.host.StepSeconds(1.0);
    EXPECT_EQ(s.handler->GetStackElementCount(), 0) << "two cells away";
    EXPECT_EQ(s.jobs->activeCollectables().size(), 3u);

    s.PlaceFront(s.WorldOf({-2, 0}));
    s.host.Step();
    EXPECT_EQ(s.handler->GetStackElementCount(), 3);
}

} // namespace
