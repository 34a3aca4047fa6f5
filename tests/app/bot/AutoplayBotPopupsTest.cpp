/*
 * Shows a merge popup to the autoplay bot on two fresh stages, one per setting, and checks that
 * the popup closes both times while the held ticket is spent only when the bot takes offers.
 */
#include "app/bot/AutoplayBot.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/popups/AdPassSequencePopup.h"
#include "game/popups/MergePopUp.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(AutoplayBot, ClosesAPopupUnclaimedByDefaultAndClaimsItWithTakeOffers) {
    for (const bool takeOffers : {false, true}) {
        game::BreakableCatalog catalog = game::test::SmallCatalog();
        for (game::BreakableKindDef& kind : catalog.kinds) {
            // A billion health keeps the breakables standing for the whole run, which lasts 600
            // popup frames at most.
            kind.maxHealth = 1e9f;
        }
        game::test::StageHarness s(game::test::SmallStage(), catalog);
        ASSERT_TRUE(s.StepUntilReady());
        game::ResourceController& tickets =
            *game::ResourceManager::instance->GetResource(game::ResourceType::Ticket);
        tickets.AddResource(1);
        app::AutoplayBot bot({.takeOffers = takeOffers});
        game::MergePopUp& popup = *game::MergePopUp::instance;
        popup.ShowPanel(3, 3, 9);
        int frames = 0;
        // The frame bound makes a popup that stays open fail the check below instead of hanging
        // the test.
        for (; frames < 600 && popup.isShown; ++frames) {
            s.host.Step();
            bot.AfterFrame();
        }
        EXPECT_FALSE(popup.isShown) << "takeOffers " << takeOffers;
        // The claim is paid with the ticket held, so it shows the ad pass instead of an ad.
        EXPECT_EQ(tickets.GetResource(), takeOffers ? 0 : 1) << "takeOffers " << takeOffers;
        EXPECT_EQ(game::AdPassSequencePopup::instance->isShown, takeOffers) << "takeOffers " << takeOffers;
    }
}

} // namespace
