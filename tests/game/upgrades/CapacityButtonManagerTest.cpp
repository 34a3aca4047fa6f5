/*
 * Checks that a state update of the capacity button calls a linked hook to hide the bar's marker,
 * except while a buff runs, and that a paid press is relayed through the collect links.
 */
#include "game/upgrades/CapacityButtonManager.h"
#include "game/collect/CollectLinks.h"
#include "game/upgrades/UpgradeLinks.h"
#include "tests/game/upgrades/UpgradeFixture.h"

#include <gtest/gtest.h>

using game::CollectLinks;
using game::UpgradeLinks;
using game::test::UpgradeStage;

namespace {

TEST(CapacityButtonManager, EachStateUpdateHidesTheBarsMaxMarkerUnlessACapacityBuffRuns) {
    UpgradeStage s;
    bool buffRunning = false;
    int hidden = 0;
    UpgradeLinks& links = UpgradeLinks::Current();
    // The hooks are set before `WaitUntilReady` so that the state update made during start-up
    // reaches them.
    links.capacityBuffActive = [&buffRunning] { return buffRunning; };
    links.hideCapacityMaxHolder = [&hidden] { ++hidden; };
    s.WaitUntilReady();
    EXPECT_GE(hidden, 1) << "the start-up's state update";

    hidden = 0;
    s.SetGold(5);
    EXPECT_EQ(hidden, 1);

    buffRunning = true;
    s.SetGold(500);
    EXPECT_EQ(hidden, 1) << "the bar shows its marker for the buff";
    EXPECT_TRUE(s.capacity->buttonIsAvailable()) << "the button's own state still follows the gold";

    int relayed = 0;
    CollectLinks::Current().capacityUpgradePerformedEvent.Subscribe([&relayed] { ++relayed; });
    UpgradeStage::Press(*s.capacity);
    EXPECT_EQ(relayed, 1);
}

} // namespace
