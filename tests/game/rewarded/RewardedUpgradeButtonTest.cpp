/*
 * Checks the free-level offers attached to the upgrade buttons: the rewarded one for a single
 * level and the bonus one for several. Both depend on game time since the app started, and the
 * rewarded one also on whether the upgrade is wanted, possible and beyond the player's gold. While
 * a bonus offer is up, the rewarded one steps aside. Claims go through an ad and raise the visible
 * level but not the price.
 */
#include "game/rewarded/RewardedUpgradeButton.h"

#include "engine/time/Time.h"
#include "game/car/CarController.h"
#include "game/rewarded/BonusUpgradeButton.h"
#include "game/upgrades/AddButtonManager.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "game/upgrades/SpeedButtonManager.h"
#include "tests/game/rewarded/RewardedFixture.h"

#include <gtest/gtest.h>

using namespace game;
using game::test::RewardedStage;

namespace {

/// Steps to `seconds` of game time since the app started, then pays a gold piece in, as an unload does:
/// the speed and capacity buttons recompute their offers on gold changes.
void StepTo(RewardedStage& s, double seconds) {
    // The target is an absolute time, so the time spent building the stage counts: from 1 s, a
    // target of 79 steps 78 s. Targets must therefore grow from call to call.
    s.harness.host.StepSeconds(seconds - engine::Time::timeAsDouble());
    s.Resource(ResourceType::Gold)->AddResource(1);
}

TEST(RewardedUpgradeButton, ShowsAfterItsInitialDelayAndCoolsDownAfterAClaim) {
    // No gold: the speed upgrade is wanted but cannot be paid for.
    RewardedStage s;
    SpeedButtonManager* speed = SpeedButtonManager::instance.Get();
    RewardedUpgradeButton* offer = speed->rewardedUpgradeButton();
    ASSERT_NE(offer, nullptr);

    StepTo(s, 79);
    // Shows that the upgrade already qualifies for an offer, so the initial delay is what hides
    // it.
    ASSERT_TRUE(speed->adsState());
    EXPECT_FALSE(offer->IsShown()) << "not in the first 80 s";
    StepTo(s, 81);
    ASSERT_TRUE(offer->IsShown());
    // Read before the claim, to compare with the price after the free level.
    const int32_t price = speed->CurrentPrice();
    EXPECT_EQ(offer->badge.adsIcon->sprite, offer->badge.adsSprite);
    s.Resource(ResourceType::Ticket)->AddResource(1);
    EXPECT_EQ(offer->badge.adsIcon->sprite, offer->badge.skipAdsSprite) << "the badge follows the Tickets";
    ASSERT_TRUE(s.Resource(ResourceType::Ticket)->TrySpendResource(1));
    EXPECT_EQ(offer->badge.adsIcon->sprite, offer->badge.adsSprite);

    RewardedStage::Tap(offer->button());
    RewardedStage::Tap(offer->button()); // ignored while the ad plays
    s.harness.host.StepFrames(6);
    EXPECT_EQ(s.rewardedAds, std::vector<std::string>{"upgade_button_speed"});
    EXPECT_EQ(speed->data().visibleLevel, 2);
    EXPECT_EQ(speed->CurrentPrice(), price) << "a free level leaves the price";
    EXPECT_FALSE(offer->IsShown());

    // At 108 s the gold paid in by StepTo forces a recompute, which must not end the cool-down
    // early. The 3 s after it bring the total to 111 s with no gold paid, so the return has to
    // come from the offer's own timer.
    StepTo(s, engine::Time::timeAsDouble() + 108);
    EXPECT_FALSE(offer->IsShown()) << "the 110 s cool-down holds it, wanted or not";
    s.harness.host.StepSeconds(3);
    EXPECT_TRUE(offer->IsShown()) << "back by itself";
}

TEST(RewardedUpgradeButton, IsNotOfferedWhileTheUpgradeIsAffordableOrImpossible) {
    RewardedStage s;
    StepTo(s, 81);
    AddButtonManager* add = AddButtonManager::instance.Get();
    EXPECT_TRUE(add->rewardedUpgradeButton()->IsShown());

    s.Resource(ResourceType::Gold)->AddResource(100000);
    s.harness.host.StepFrames(2);
    EXPECT_FALSE(add->rewardedUpgradeButton()->IsShown()) << "the player can pay";

    // Fills the car until no further part fits, which makes the upgrade impossible whatever the
    // gold.
    while (CarController::instance->IsNewCarPartAddable()) {
        CarController::instance->AddNewCarPart(CarController::AUTO_LEVEL);
    }
    // Takes the gold away again, so that being able to pay no longer explains the hidden offer.
    s.Resource(ResourceType::Gold)->TrySpendResource(100000);
    s.harness.host.StepFrames(2);
    EXPECT_FALSE(add->adsState());
    EXPECT_FALSE(add->rewardedUpgradeButton()->IsShown()) << "no room for a part";
}

TEST(BonusUpgradeButton, ClaimGivesItsLevelsWithoutRaisingThePriceAndHoldsTheRewardedOffer) {
    RewardedStage s;
    SpeedButtonManager* speed = SpeedButtonManager::instance.Get();
    BonusUpgradeButton* bonus = speed->bonusUpgradeButton.Get();
    RewardedUpgradeButton* rewarded = speed->rewardedUpgradeButton();
    ASSERT_NE(bonus, nullptr);
    ASSERT_EQ(bonus->bonusCount, 3);
    const int32_t price = speed->CurrentPrice();

    // The rewarded offer has been due since 80 s and the bonus comes at 200 s, so this is just
    // before the handover.
    StepTo(s, 199);
    EXPECT_FALSE(bonus->IsShown());
    EXPECT_TRUE(rewarded->IsShown());
    StepTo(s, 201);
    ASSERT_TRUE(bonus->IsShown());
    EXPECT_FALSE(rewarded->IsShown()) << "the rewarded offer steps aside for the bonus";

    RewardedStage::Tap(bonus->button());
    s.harness.host.StepFrames(6);
    EXPECT_EQ(s.rewardedAds, std::vector<std::string>{"bonus_button_bonus"});
    // Level 1 plus the bonus count of 3 gives 4. The cost level is counted separately and stays at
    // 1, which is why the price does not move.
    EXPECT_EQ(speed->data().visibleLevel, 4);
    EXPECT_EQ(speed->data().costLevel, 1);
    EXPECT_EQ(speed->CurrentPrice(), price);
    EXPECT_FALSE(bonus->IsShown());
    EXPECT_TRUE(rewarded->IsShown()) << "back once the bonus offer ended";

    StepTo(s, engine::Time::timeAsDouble() + 118);
    EXPECT_FALSE(bonus->IsShown());
    s.harness.host.StepSeconds(3);
    EXPECT_TRUE(bonus->IsShown()) << "the next bonus offer after 120 s, by itself";
}

TEST(BonusUpgradeButton, UnclaimedOfferExpiresAfterItsActiveDuration) {
    OffersContent offers = BuiltInOffersContent();
    // Must be set before the stage is built, as the stage takes its own copy of the offers.
    offers.bonusActiveDuration = 5;
    RewardedStage s(offers);
    BonusUpgradeButton* bonus = CapacityButtonManager::instance->bonusUpgradeButton.Get();
    int ended = 0;
    bonus->TimerEndedEvent.Subscribe([&ended](BonusUpgradeButton*) { ++ended; });
    StepTo(s, 201);
    ASSERT_TRUE(bonus->IsShown());
    // The offer was up by 201 s, so five more seconds use up its whole active time.
    s.harness.host.StepSeconds(5);
    EXPECT_FALSE(bonus->IsShown());
    EXPECT_EQ(ended, 1);
    // Expiry gives no levels; the upgrade is still at its first.
    EXPECT_EQ(CapacityButtonManager::instance->data().visibleLevel, 1);
}

} // namespace
